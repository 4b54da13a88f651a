#pragma once
// OrelResources: the objects a page, a form XObject or an appearance stream runs its content
// against: the fonts and the XObjects by name, the shadings and the patterns. It owns them
// (with the other resources of the page that share them) and holds the owner and the resolved
// resource dictionary; it borrows the interpreter and the extraction context. Load lets
// through the shading and pattern builders' exceptions and the handle interface's; a font or
// an XObject that cannot be built, and an XObject entry that is not a stream, are left out.
//
// Fonts and XObjects are built when content first names them (Tf, Do) or when a caller asks
// for all of them, not when the resources load, so a form whose resources list a hundred
// others builds none of them unless it paints them. What an object of the file builds is kept
// for the page in the ResourceCache that every resources object of the page shares: a font by
// the dictionary's place in the file, its resource name and the CMap folder (and, as the font
// reads the same on every page, a copy for the document by place and folder, within bounds of
// count and size, for the pages after to copy instead of reading it again); a shading or
// pattern by place and name; an XObject as VisitedXObjectSet tells.
//
// Recursion through form XObjects is guarded by the XObject dictionaries on the load path
// (so two forms sharing one dictionary both get its XObjects, and a form naming itself is
// built once more, empty), with a bound on the depth of that path and on the XObjects of one
// page: past either, an XObject dictionary gives nothing.
#include "engine/reader/CosHandles.h"
#include "engine/reader/CosInterface.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

class ContentInterpreter;
class ExtractionContext;
class OrelFont;
class OrelPattern;
class OrelShading;
class OrelXObject;


class OrelXObject;

// What the resources of one page (its forms and appearances included) have built from the
// file's objects. Shared by those resources, so it lives as long as the last of them.
struct ResourceCache {
    using FontKey = std::tuple<CosObjPlace, std::string, std::string>;
    // Null for a dictionary that failed to build: it is not tried again.
    std::map<FontKey, std::shared_ptr<OrelFont>> fonts;
    // Why a font that failed to build was left out, by the same key.
    std::map<FontKey, std::string> fontFailures;
    // Fonts built (or tried) so far, and of those the ones copied from the document's kept
    // fonts; tests count builds with them.
    int fontsBuilt = 0;
    int fontsFromDocument = 0;
    // Shadings and patterns by place and resource name; null for an object that is none.
    using NamedKey = std::pair<CosObjPlace, std::string>;
    std::map<NamedKey, std::shared_ptr<OrelShading>> shadings;
    std::map<NamedKey, std::shared_ptr<OrelPattern>> patterns;
    // The XObjects built so far, by stream object number, resource name, whether the parent
    // is a form, and the object number of the parent's owner (0 for a form that runs with
    // resources of its own): a form that many paths reach (forms sharing their children) is
    // built once while one of them holds it. Weak: the XObjects hold the cache.
    std::map<std::tuple<int, std::string, bool, int>, std::weak_ptr<OrelXObject>> xobjects;
    int xobjectsBuilt = 0;
};

// The state of one page's resource loading, owned by the caller of OrelPage and passed down.
struct VisitedXObjectSet {
    std::vector<int> masksOnPath;  // images whose SMask and Mask are being built
    std::shared_ptr<ResourceCache> cache = std::make_shared<ResourceCache>();
};

class OrelResources {
public:
    // Shared: an XObject reached from several resource dictionaries of one page is one object.
    using XObjectMap = std::map<std::string, std::shared_ptr<OrelXObject>>;

    OrelResources();
    virtual ~OrelResources();
    OrelResources(const OrelResources&) = delete;
    OrelResources& operator=(const OrelResources&) = delete;

    // formResources: the resources are under "DR" (an AcroForm's default resources). A null
    // `name` is an empty one (no CMap folder); a null `visited` guards this load on its own.
    void Load(CosObjRef owner, ContentInterpreter* interpreter, const char* name, VisitedXObjectSet* visited,
              bool formResources);

    std::string GetName() const { return name_; }
    CosObjRef GetOwner() const { return owner_; }
    // Every font of the Font dictionary that builds, in its order (each built on first need).
    std::vector<OrelFont*> GetFonts();
    // The font under the resource name `name`, built on first need; null when the Font
    // dictionary has no such entry or it does not build.
    OrelFont* FindFont(const std::string& name);
    // Whether any entry of the Font dictionary builds.
    bool HasFonts();
    const ResourceCache& GetCache() const { return *cache_; }
    // Every XObject of the XObject dictionary that builds (each built on first need).
    const XObjectMap& GetXObjects() const;
    // The XObject under `name`, built on first need; null when there is none that builds.
    OrelXObject* FindXObject(const std::string& name);
    // Whether any entry of the XObject dictionary builds.
    bool HasXObjects();
    std::vector<OrelShading*> GetShadings() const;
    std::vector<OrelPattern*> GetPatterns() const;
    ContentInterpreter* GetInterpreter() const { return interpreter_; }
    ExtractionContext* GetContext() const { return context_; }
    // The resource dictionary Load used, inheritance included; the null object when none.
    CosObjRef GetResourceDict() const { return resourceDict_; }
    // Why the font of that resource name was left out; null when it was not.
    const std::string* FontFailure(const std::string& name) const;
    // The same for the shading and the pattern of that name.
    const std::string* ShadingFailure(const std::string& name) const;
    const std::string* PatternFailure(const std::string& name) const;

protected:
    ExtractionContext* context_ = nullptr;
    CosObjRef owner_;
    std::string name_;
    XObjectMap xobjects_;
    std::vector<std::shared_ptr<OrelShading>> shadings_;
    std::vector<std::shared_ptr<OrelPattern>> patterns_;
    // Why a shading or pattern that does not build was left out, by resource name: only the
    // fills that use it are lost.
    std::map<std::string, std::string> shadingFailures_;
    std::map<std::string, std::string> patternFailures_;
    ContentInterpreter* interpreter_ = nullptr;
    CosObjRef resourceDict_;
    CosObjRef fontDict_;
    CosObjRef xobjectDict_;
    // Object numbers of the XObject dictionaries on the path that led to these resources.
    std::vector<int> xobjectPath_;
    std::shared_ptr<ResourceCache> cache_ = std::make_shared<ResourceCache>();

private:
    // A form takes its place on the load path and the cache from the resources that name it.
    friend class OrelXObject;

    std::vector<std::string> FontNames() const;
    OrelFont* BuildFont(const std::string& name, CosObjRef fontDict);

    // Fonts looked up so far by resource name (null: none builds); the pointers are held by
    // fonts_ or by the cache.
    std::map<std::string, OrelFont*> fontsByName_;
    // Why the font of a resource name was left out, for the page's status notes.
    std::map<std::string, std::string> fontFailures_;
    std::vector<std::shared_ptr<OrelFont>> fonts_;

    std::vector<std::string> XObjectNames() const;
    // Whether this XObject dictionary may give XObjects: not one already on the path, and the
    // path within its bound.
    bool XObjectsAllowed() const;
    OrelXObject* BuildXObject(const std::string& name, CosObjRef stream);
    std::set<std::string> xobjectsTried_;
    bool allXObjectsTried_ = false;

    void LoadShadings(CosObjRef shadingDict);
    void LoadPatterns(CosObjRef patternDict);
};

// The ColorSpace dictionary of the resources: looked up in the same resource dictionary that
// Load resolved (page-tree inheritance included); the null object when there is none.
CosObjRef GetColorSpaceResources(const OrelResources& resources);

// The value of `key` in the dictionary or, when absent, in its nearest ancestor through Parent;
// the null object when no dictionary on the chain has it or the object is not a dictionary.
// A Parent chain longer than PageLimits::maxParentDepth (a loop) gives the null object.
CosObjRef GetInheritedAttribute(CosObjRef dict, const std::string& key);

// The page's inherited /Rotate taken modulo 360, from 0 to 359: 450 turns as 90, -90 as 270.
int PageRotation(CosObjRef page);
