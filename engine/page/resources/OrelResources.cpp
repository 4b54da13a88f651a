#include "engine/page/resources/OrelResources.h"
#include "engine/page/limits/PageLimits.h"

#include "engine/page/font/OrelFont.h"
#include "engine/page/pattern/OrelPattern.h"
#include "engine/page/pattern/OrelShading.h"
#include "engine/page/resources/OrelXObject.h"
#include "engine/page/failure/PageFailure.h"
#include "engine/reader/CosInterface.h"

namespace {

CosObjRef Get(CosObjRef dict, const char* key)
{
    CosObjRef value;
    CosDictGet(value, dict, key);
    return value;
}

bool IsNull(CosObjRef object)
{
    return CosGetType(object) == kCosTypeNone;
}

} // namespace

OrelResources::OrelResources()
{
    CosMakeNull(owner_);
    CosMakeNull(resourceDict_);
}

OrelResources::~OrelResources()
{
    fonts_.clear();
    xobjects_.clear();
    shadings_.clear();
    patterns_.clear();
}

std::vector<OrelShading*> OrelResources::GetShadings() const
{
    std::vector<OrelShading*> shadings;
    for (const auto& shading : shadings_)
        shadings.push_back(shading.get());
    return shadings;
}

std::vector<OrelPattern*> OrelResources::GetPatterns() const
{
    std::vector<OrelPattern*> patterns;
    for (const auto& pattern : patterns_)
        patterns.push_back(pattern.get());
    return patterns;
}

std::vector<OrelFont*> OrelResources::GetFonts() const
{
    std::vector<OrelFont*> fonts;
    fonts.reserve(fonts_.size());
    for (const auto& font : fonts_)
        fonts.push_back(font.get());
    return fonts;
}

void OrelResources::Load(CosObjRef owner, ContentInterpreter* interpreter, const char* name,
                         VisitedXObjectSet* visited, bool formResources)
{
    owner_ = owner;
    interpreter_ = interpreter;
    name_ = name ? name : "";
    fonts_.clear();
    xobjects_.clear();
    shadings_.clear();
    patterns_.clear();

    CosObjRef resources = Get(owner, formResources ? "DR" : "Resources");
    if (IsNull(resources)) {
        CosObjRef dict;
        CosStreamGetDict(dict, owner);
        resources = Get(dict, "Resources");
    }
    if (IsNull(resources))
        resources = GetInheritedAttribute(owner, "Resources");
    if (IsNull(resources))
        return;
    resourceDict_ = resources;

    if (CosDictHasKey(resources, "Font"))
        LoadFonts(Get(resources, "Font"));
    if (CosDictHasKey(resources, "XObject")) {
        VisitedXObjectSet local;
        LoadXObjects(Get(resources, "XObject"), visited ? *visited : local);
    }
    if (CosDictHasKey(resources, "Shading"))
        LoadShadings(Get(resources, "Shading"));
    if (CosDictHasKey(resources, "Pattern"))
        LoadPatterns(Get(resources, "Pattern"));
}

void OrelResources::LoadShadings(CosObjRef shadingDict)
{
    CosEnumerate(
        shadingDict,
        [](CosObjRef key, CosObjRef value, void* self, void*) {
            std::unique_ptr<OrelShading> shading(CreateShading(value));
            if (shading) {
                CosGetName(shading->name, key);
                static_cast<OrelResources*>(self)->shadings_.push_back(std::move(shading));
            }
            return true;
        },
        this, nullptr);
}

void OrelResources::LoadPatterns(CosObjRef patternDict)
{
    CosEnumerate(
        patternDict,
        [](CosObjRef key, CosObjRef value, void* self, void*) {
            std::unique_ptr<OrelPattern> pattern(CreatePattern(value));
            if (pattern) {
                CosGetName(pattern->name, key);
                static_cast<OrelResources*>(self)->patterns_.push_back(std::move(pattern));
            }
            return true;
        },
        this, nullptr);
}

const std::string* OrelResources::FontFailure(const std::string& name) const
{
    auto found = fontFailures_.find(name);
    return found == fontFailures_.end() ? nullptr : &found->second;
}

void OrelResources::LoadFonts(CosObjRef fontDict)
{
    CosEnumerate(
        fontDict,
        [](CosObjRef key, CosObjRef value, void* self, void*) {
            auto* resources = static_cast<OrelResources*>(self);
            std::string name;
            CosGetName(name, key);
            // A font that cannot be built, for whatever reason, is left out; the page goes on
            // and says why when its text asks for it.
            try {
                auto font = std::make_unique<OrelFont>(name.c_str(), value);
                LoadUCS2CMapFile(*font, resources->name_);
                resources->fonts_.push_back(std::move(font));
            } catch (...) {
                resources->fontFailures_.emplace(name, CurrentPageFailure().message);
            }
            return true;
        },
        this, nullptr);
}

void OrelResources::LoadXObjects(CosObjRef xobjectDict, VisitedXObjectSet& visited)
{
    // Only the dictionaries on the path of this load guard it: a dictionary that two forms
    // share is loaded for each, one that leads back to itself is not loaded again.
    const int number = CosGetObjNum(xobjectDict);
    if (visited.onPath.count(number) || static_cast<int>(visited.onPath.size()) >= PageLimitsInForce().maxXObjectDepth)
        return;
    visited.onPath.insert(number);
    struct PathGuard {
        VisitedXObjectSet& visited;
        int number;
        ~PathGuard() { visited.onPath.erase(number); }
    } guard{visited, number};

    struct Walk {
        OrelResources* resources;
        VisitedXObjectSet* visited;
    } walk{this, &visited};
    CosEnumerate(
        xobjectDict,
        [](CosObjRef key, CosObjRef value, void* user, void*) {
            auto* w = static_cast<Walk*>(user);
            OrelResources& resources = *w->resources;
            VisitedXObjectSet& visited = *w->visited;
            std::string name;
            CosGetName(name, key);
            // An entry that is not a stream names nothing and is left out.
            if (CosGetType(value) != kCosTypeStream)
                return true;
            const auto cacheKey = std::make_tuple(CosGetObjNum(value), name, CosGetObjNum(resources.owner_));
            const bool cacheable = std::get<0>(cacheKey) > 0;
            if (cacheable) {
                auto found = visited.built.find(cacheKey);
                if (found != visited.built.end()) {
                    resources.xobjects_.emplace(name, found->second);
                    return true;
                }
            }
            if (visited.loaded >= PageLimitsInForce().maxXObjectsPerPage)
                return false;
            ++visited.loaded;
            // An XObject that cannot be built (its own resources fail) spoils only itself.
            SpoilsOnlyItself([&] {
                auto xobject = std::make_shared<OrelXObject>(name.c_str(), value, resources.interpreter_,
                                                             &resources, &visited);
                if (cacheable)
                    visited.built.emplace(cacheKey, xobject);
                resources.xobjects_.emplace(name, std::move(xobject));
            });
            return true;
        },
        &walk, nullptr);
}

CosObjRef GetColorSpaceResources(const OrelResources& resources)
{
    CosObjRef dict = resources.GetResourceDict();
    if (IsNull(dict))
        return dict;
    return Get(dict, "ColorSpace");
}

int PageRotation(CosObjRef page)
{
    const int rotation = CosGetInt(GetInheritedAttribute(page, "Rotate")) % 360;
    return rotation < 0 ? rotation + 360 : rotation;
}

CosObjRef GetInheritedAttribute(CosObjRef dict, const std::string& key)
{
    CosObjRef node = dict;
    for (int depth = 0; depth <= PageLimitsInForce().maxParentDepth; ++depth) {
        if (CosGetType(node) != kCosTypeDict)
            break;
        if (CosDictHasKey(node, key))
            return Get(node, key.c_str());
        if (!CosDictHasKey(node, "Parent"))
            break;
        node = Get(node, "Parent");
    }
    CosObjRef none;
    CosMakeNull(none);
    return none;
}
