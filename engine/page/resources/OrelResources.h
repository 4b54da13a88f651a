#pragma once
// OrelResources: the objects a page, a form XObject or an appearance stream runs its content
// against, read once from its resource dictionary: the fonts in Font order, the XObjects by name
// (each loaded recursively), the shadings and the patterns. It owns them and holds the owner and
// the resolved resource dictionary; it borrows the interpreter and the extraction context.
// Load lets through the shading and pattern builders' exceptions and the handle interface's;
// a font or an XObject that cannot be built, and an XObject entry that is not a stream, are
// left out.
//
// Recursion through form XObjects is guarded by the XObject dictionaries on the current load
// path (so two forms sharing one dictionary both get its XObjects, and a form naming itself is
// built once more, empty), with a bound on the depth of that path and on the XObjects of one
// page: past either, an XObject dictionary is not loaded. An XObject reached along several
// paths is built once per page and shared.
#include "engine/reader/CosHandles.h"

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


// The guard of one page's XObject loading, owned by the caller of OrelPage and passed down.
struct VisitedXObjectSet {
    std::set<int> onPath;  // object numbers of the XObject dictionaries being loaded
    int loaded = 0;        // OrelXObjects built so far
    std::vector<int> masksOnPath;  // images whose SMask and Mask are being built
    // The XObjects built so far, by stream object number, resource name and the object number
    // of the resources' owner: a form that many paths reach (forms sharing their children) is
    // built once per page, so the page's resource work stays within what the file holds.
    std::map<std::tuple<int, std::string, int>, std::shared_ptr<OrelXObject>> built;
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
    std::vector<OrelFont*> GetFonts() const;
    const XObjectMap& GetXObjects() const { return xobjects_; }
    std::vector<OrelShading*> GetShadings() const;
    std::vector<OrelPattern*> GetPatterns() const;
    ContentInterpreter* GetInterpreter() const { return interpreter_; }
    ExtractionContext* GetContext() const { return context_; }
    // The resource dictionary Load used, inheritance included; the null object when none.
    CosObjRef GetResourceDict() const { return resourceDict_; }
    // Why the font of that resource name was left out; null when it was not.
    const std::string* FontFailure(const std::string& name) const;

protected:
    ExtractionContext* context_ = nullptr;
    CosObjRef owner_;
    std::string name_;
    std::vector<std::unique_ptr<OrelFont>> fonts_;
    XObjectMap xobjects_;
    std::vector<std::unique_ptr<OrelShading>> shadings_;
    std::vector<std::unique_ptr<OrelPattern>> patterns_;
    ContentInterpreter* interpreter_ = nullptr;
    CosObjRef resourceDict_;
    std::map<std::string, std::string> fontFailures_;

private:
    void LoadFonts(CosObjRef fontDict);
    void LoadXObjects(CosObjRef xobjectDict, VisitedXObjectSet& visited);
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
