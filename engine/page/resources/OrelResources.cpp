#include "engine/page/resources/OrelResources.h"
#include "engine/page/limits/PageLimits.h"

#include "engine/page/font/OrelFont.h"
#include "engine/page/pattern/OrelPattern.h"
#include "engine/page/pattern/OrelShading.h"
#include "engine/page/resources/OrelXObject.h"
#include "engine/page/failure/PageFailure.h"
#include "engine/reader/CosInterface.h"

#include <algorithm>

namespace {

bool IsNull(CosObjRef object)
{
    return CosGetType(object) == kCosTypeNone;
}

// The fonts kept for the document, by place, CMap folder and the limits their reading obeyed.
// Bounded in number and in the map entries they hold, as every page reads them again otherwise.
using KeptFontKey = std::tuple<CosObjPlace, std::string, int, int, int, int>;
struct KeptFonts {
    std::map<KeptFontKey, std::unique_ptr<const OrelFont>> fonts;
    std::size_t dataSize = 0;
};
constexpr std::size_t kMostKeptFonts = 512;
constexpr std::size_t kMostKeptFontData = std::size_t{1} << 21;
const char kKeptFontsTag = 0;

KeptFonts* KeptFontsOf(CosObjRef fontDict)
{
    CosDocRef doc;
    CosObjGetDoc(doc, fontDict);
    CosDocContext* context = doc.Context();
    return context ? &context->LayerCache<KeptFonts>(&kKeptFontsTag) : nullptr;
}

KeptFontKey KeptKeyOf(const CosObjPlace& place, const std::string& folder)
{
    const PageLimits& limits = PageLimitsInForce();
    return {place, folder, limits.maxCodesPerCMapRange, limits.maxCodesPerCMap, limits.maxCodeTrieCells,
            limits.maxCIDVisits};
}

} // namespace

OrelResources::OrelResources()
{
    CosMakeNull(owner_);
    CosMakeNull(resourceDict_);
    CosMakeNull(fontDict_);
    CosMakeNull(xobjectDict_);
}

OrelResources::~OrelResources()
{
    fontsByName_.clear();
    fontFailures_.clear();
    fonts_.clear();
    xobjects_.clear();
    shadings_.clear();
    patterns_.clear();
    shadingFailures_.clear();
    patternFailures_.clear();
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

std::vector<std::string> OrelResources::FontNames() const
{
    return CosDictGetKeys(fontDict_);
}

std::vector<OrelFont*> OrelResources::GetFonts()
{
    std::vector<OrelFont*> fonts;
    if (CosGetType(fontDict_) != kCosTypeDict)
        return fonts;
    for (const std::string& name : FontNames())
        if (OrelFont* font = FindFont(name))
            fonts.push_back(font);
    return fonts;
}

bool OrelResources::HasFonts()
{
    if (CosGetType(fontDict_) != kCosTypeDict)
        return false;
    for (const auto& known : fontsByName_)
        if (known.second)
            return true;
    for (const std::string& name : FontNames())
        if (FindFont(name))
            return true;
    return false;
}

OrelFont* OrelResources::FindFont(const std::string& name)
{
    auto known = fontsByName_.find(name);
    if (known != fontsByName_.end())
        return known->second;
    OrelFont* font = nullptr;
    if (CosGetType(fontDict_) == kCosTypeDict) {
        CosObjRef value = CosDictValue(fontDict_, name.c_str());
        if (!IsNull(value))
            font = BuildFont(name, value);
    }
    fontsByName_.emplace(name, font);
    return font;
}

OrelFont* OrelResources::BuildFont(const std::string& name, CosObjRef fontDict)
{
    ResourceCache::FontKey key;
    const bool placed = CosGetObjPlace(fontDict, std::get<0>(key));
    if (placed) {
        std::get<1>(key) = name;
        std::get<2>(key) = name_;
        auto found = cache_->fonts.find(key);
        if (found != cache_->fonts.end()) {
            if (found->second)
                fonts_.push_back(found->second);
            else if (auto why = cache_->fontFailures.find(key); why != cache_->fontFailures.end())
                fontFailures_[name] = why->second;
            return found->second.get();
        }
    }
    ++cache_->fontsBuilt;
    std::shared_ptr<OrelFont> font;
    KeptFonts* kept = placed ? KeptFontsOf(fontDict) : nullptr;
    const KeptFontKey keptKey = kept ? KeptKeyOf(std::get<0>(key), name_) : KeptFontKey();
    if (kept) {
        if (auto found = kept->fonts.find(keptKey); found != kept->fonts.end()) {
            // A dictionary that no longer reads as it did is built afresh below.
            SpoilsOnlyItself([&] { font = found->second->Bound(name.c_str(), fontDict); });
            if (font)
                ++cache_->fontsFromDocument;
        }
    }
    if (!font) {
        // A font that cannot be built, for whatever reason, is left out; the page goes on and
        // says why when its text asks for it.
        try {
            auto built = std::make_shared<OrelFont>(name.c_str(), fontDict);
            LoadUCS2CMapFile(*built, name_);
            font = std::move(built);
        } catch (...) {
            fontFailures_[name] = CurrentPageFailure().message;
            if (placed)
                cache_->fontFailures.emplace(key, fontFailures_[name]);
        }
        if (font && kept && kept->fonts.size() < kMostKeptFonts)
            SpoilsOnlyItself([&] {
                const std::size_t size = font->DataSize();
                if (size > kMostKeptFontData - kept->dataSize)
                    return;
                if (auto copy = font->Unbound()) {
                    kept->fonts.emplace(keptKey, std::move(copy));
                    kept->dataSize += size;
                }
            });
    }
    if (placed)
        cache_->fonts.emplace(std::move(key), font);
    if (font)
        fonts_.push_back(font);
    return font.get();
}

void OrelResources::Load(CosObjRef owner, ContentInterpreter* interpreter, const char* name,
                         VisitedXObjectSet* visited, bool formResources)
{
    owner_ = owner;
    interpreter_ = interpreter;
    name_ = name ? name : "";
    if (visited)
        cache_ = visited->cache;
    fontsByName_.clear();
    fontFailures_.clear();
    fonts_.clear();
    CosMakeNull(fontDict_);
    CosMakeNull(xobjectDict_);
    xobjectsTried_.clear();
    allXObjectsTried_ = false;
    xobjects_.clear();
    shadings_.clear();
    patterns_.clear();

    CosObjRef resources = CosDictValue(owner, formResources ? "DR" : "Resources");
    if (IsNull(resources)) {
        CosObjRef dict;
        CosStreamGetDict(dict, owner);
        resources = CosDictValue(dict, "Resources");
    }
    if (IsNull(resources))
        resources = GetInheritedAttribute(owner, "Resources");
    if (IsNull(resources))
        return;
    resourceDict_ = resources;

    fontDict_ = CosDictValue(resources, "Font");
    xobjectDict_ = CosDictValue(resources, "XObject");
    if (CosDictHasKey(resources, "Shading"))
        LoadShadings(CosDictValue(resources, "Shading"));
    if (CosDictHasKey(resources, "Pattern"))
        LoadPatterns(CosDictValue(resources, "Pattern"));
}

namespace {

// Builds the entries of a Shading or Pattern dictionary into `list`, each object once per page:
// what a place and resource name built is taken from `built`. A null result (no shading, no
// pattern) is remembered too. An entry whose builder throws is left out, and `failures` keeps
// why under its name.
template <class T, class Build>
void LoadNamed(CosObjRef dict, std::map<ResourceCache::NamedKey, std::shared_ptr<T>>& built,
               std::vector<std::shared_ptr<T>>& list, std::map<std::string, std::string>& failures, Build build)
{
    struct Walk {
        std::map<ResourceCache::NamedKey, std::shared_ptr<T>>& built;
        std::vector<std::shared_ptr<T>>& list;
        std::map<std::string, std::string>& failures;
        Build& build;
    } walk{built, list, failures, build};
    CosEnumerate(
        dict,
        [](CosObjRef key, CosObjRef value, void* user, void*) {
            auto& w = *static_cast<Walk*>(user);
            ResourceCache::NamedKey cacheKey;
            const bool placed = CosGetObjPlace(value, cacheKey.first);
            CosGetName(cacheKey.second, key);
            std::shared_ptr<T> object;
            auto found = placed ? w.built.find(cacheKey) : w.built.end();
            if (found != w.built.end()) {
                object = found->second;
            } else {
                try {
                    object.reset(w.build(value));
                } catch (...) {
                    // Not remembered in `built`: each page that names it says why again.
                    w.failures[cacheKey.second] = CurrentPageFailure().message;
                    return true;
                }
                if (object)
                    object->name = cacheKey.second;
                if (placed)
                    w.built.emplace(cacheKey, object);
            }
            if (object)
                w.list.push_back(std::move(object));
            return true;
        },
        &walk, nullptr);
}

} // namespace

void OrelResources::LoadShadings(CosObjRef shadingDict)
{
    LoadNamed(shadingDict, cache_->shadings, shadings_, shadingFailures_,
              [](CosObjRef value) { return CreateShading(value); });
}

void OrelResources::LoadPatterns(CosObjRef patternDict)
{
    LoadNamed(patternDict, cache_->patterns, patterns_, patternFailures_,
              [](CosObjRef value) { return CreatePattern(value); });
}

namespace {

const std::string* FailureOf(const std::map<std::string, std::string>& failures, const std::string& name)
{
    auto found = failures.find(name);
    return found == failures.end() ? nullptr : &found->second;
}

} // namespace

const std::string* OrelResources::ShadingFailure(const std::string& name) const
{
    return FailureOf(shadingFailures_, name);
}

const std::string* OrelResources::PatternFailure(const std::string& name) const
{
    return FailureOf(patternFailures_, name);
}

const std::string* OrelResources::FontFailure(const std::string& name) const
{
    auto found = fontFailures_.find(name);
    return found == fontFailures_.end() ? nullptr : &found->second;
}

std::vector<std::string> OrelResources::XObjectNames() const
{
    return CosDictGetKeys(xobjectDict_);
}

bool OrelResources::XObjectsAllowed() const
{
    // Only the dictionaries on the path guard it: a dictionary that two forms share gives its
    // XObjects to each, one that leads back to itself gives none the second time.
    const int number = CosGetObjNum(xobjectDict_);
    return std::find(xobjectPath_.begin(), xobjectPath_.end(), number) == xobjectPath_.end() &&
           static_cast<int>(xobjectPath_.size()) < PageLimitsInForce().maxXObjectDepth;
}

const OrelResources::XObjectMap& OrelResources::GetXObjects() const
{
    // Building on demand changes no answer: the map is what loading them all would give.
    auto* self = const_cast<OrelResources*>(this);
    if (!self->allXObjectsTried_) {
        self->allXObjectsTried_ = true;
        for (const std::string& name : XObjectNames())
            self->FindXObject(name);
    }
    return xobjects_;
}

bool OrelResources::HasXObjects()
{
    if (!xobjects_.empty())
        return true;
    for (const std::string& name : XObjectNames())
        if (FindXObject(name))
            return true;
    return false;
}

OrelXObject* OrelResources::FindXObject(const std::string& name)
{
    auto known = xobjects_.find(name);
    if (known != xobjects_.end())
        return known->second.get();
    if (!xobjectsTried_.insert(name).second || CosGetType(xobjectDict_) != kCosTypeDict || !XObjectsAllowed())
        return nullptr;
    CosObjRef value = CosDictValue(xobjectDict_, name.c_str());
    // An entry that is not a stream names nothing and is left out.
    if (CosGetType(value) != kCosTypeStream)
        return nullptr;
    return BuildXObject(name, value);
}

OrelXObject* OrelResources::BuildXObject(const std::string& name, CosObjRef stream)
{
    // A form that runs with resources of its own behaves alike under every parent of one kind
    // (page or form): it is built once for all of them. One that borrows its parent's
    // resources, and an image, is built once per parent.
    const int streamNumber = CosGetObjNum(stream);
    const bool cacheable = streamNumber > 0;
    const bool parentIsForm = dynamic_cast<OrelXObject*>(this) != nullptr;
    const auto sharedKey = std::make_tuple(streamNumber, name, parentIsForm, 0);
    const auto ownerKey = std::make_tuple(streamNumber, name, parentIsForm, CosGetObjNum(owner_));
    if (cacheable) {
        for (const auto& key : {sharedKey, ownerKey}) {
            auto found = cache_->xobjects.find(key);
            if (found == cache_->xobjects.end())
                continue;
            if (std::shared_ptr<OrelXObject> xobject = found->second.lock()) {
                OrelXObject* result = xobject.get();
                xobjects_.emplace(name, std::move(xobject));
                return result;
            }
        }
    }
    if (cache_->xobjectsBuilt >= PageLimitsInForce().maxXObjectsPerPage)
        return nullptr;
    ++cache_->xobjectsBuilt;
    OrelXObject* result = nullptr;
    // An XObject that cannot be built (its own resources fail) spoils only itself.
    SpoilsOnlyItself([&] {
        VisitedXObjectSet visited;
        visited.cache = cache_;
        auto xobject = std::make_shared<OrelXObject>(name.c_str(), stream, interpreter_, this, &visited);
        if (cacheable)
            cache_->xobjects[xobject->IsFormWithOwnResources() ? sharedKey : ownerKey] = xobject;
        result = xobject.get();
        xobjects_.emplace(name, std::move(xobject));
    });
    return result;
}

CosObjRef GetColorSpaceResources(const OrelResources& resources)
{
    CosObjRef dict = resources.GetResourceDict();
    if (IsNull(dict))
        return dict;
    return CosDictValue(dict, "ColorSpace");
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
        // Each look-up reads the entry's value: it is read once.
        CosObjRef value = CosDictValue(node, key);
        if (value.Object())
            return value;
        CosObjRef parent = CosDictValue(node, "Parent");
        if (!parent.Object())
            break;
        node = parent;
    }
    CosObjRef none;
    CosMakeNull(none);
    return none;
}
