/*
 * Gathers a document's info, catalog, pages and named destinations in one context, and shares that
 * context and the objects through counted handles. Each CosObjectContainer holds a CosDocRef, so
 * the document outlives the objects built from it. Containers fill their children on request with
 * references left as they are; ResolveChild later swaps a single reference for its target. The
 * counts start at one in the handle that first wraps a raw pointer, and the last handle deletes
 * it.
 */
#include "engine/reader/CosHandles.h"

#include "engine/reader/CosArray.h"
#include "engine/reader/CosDict.h"
#include "engine/reader/CosDoc.h"
#include "engine/reader/CosLimits.h"
#include "engine/reader/CosScalars.h"
#include "engine/reader/CosStream.h"
#include "platform/memory/ObjectPool.h"

#include <cstring>
#include <set>
#include <tuple>
#include <typeinfo>

namespace {

// Where an object's text starts: unique per object, so a tree that reaches a node twice is seen.
using SourceKey = std::tuple<int, int, int>;

SourceKey KeyOf(const CosObj& object)
{
    return {object.GetOffset(), object.GetStreamNumber(), object.GetStreamPosition()};
}

// The result is borrowed from `object` and lives no longer than it. A null or any other kind of
// object gives null.
const CosDict* AsDict(const CosObj* object)
{
    if (auto* stream = dynamic_cast<const CosStream*>(object))
        return &stream->Dict();
    return dynamic_cast<const CosDict*>(object);
}

// Flattens the page tree depth first, in the order of the Kids arrays. Only inner nodes are
// remembered as visited, so a page listed twice is added twice.
class PageTreeWalker {
public:
    explicit PageTreeWalker(std::vector<CosObj*>& pages) : pages_(pages) {}

    void WalkRoot(const CosDict& root)
    {
        // The root is marked first, so a kid that points back to it is not walked again.
        visited_.insert(KeyOf(root));
        WalkKids(root, 0);
    }

    void WalkKids(const CosDict& node, int depth)
    {
        // The root has depth 0. With a limit of 2, nodes at depths 0 to 2 are read and the pages
        // below a deeper node are dropped without an error.
        if (depth > ReaderLimitsInForce().maxTreeDepth)
            return;
        CosObjOwner kidsValue = node.Get("Kids", true);
        auto* kids = CosAs<CosArray>(kidsValue);
        if (!kids)
            return;
        struct Context {
            PageTreeWalker* walker;
            int depth;
        } context{this, depth};
        kids->Enumerate(
            [](int, CosObjOwner kid, void* user) {
                auto* context = static_cast<Context*>(user);
                context->walker->Visit(std::move(kid), context->depth);
                return true;
            },
            &context, true);
    }

private:
    void Visit(CosObjOwner kid, int depth)
    {
        auto* dict = CosAs<CosDict>(kid);
        // A kid that names a missing object arrives as a CosNull and fails here, which ends the
        // loading of the whole document.
        if (!dict)
            throw CosDoc::InvalidPDFFile();
        CosObjOwner typeValue = dict->Get("Type", true);
        bool node;
        if (!typeValue) {
            // A kid without a type (some writers' updates leave it out) is a node when it has
            // Kids, else a page.
            node = dict->Contains("Kids");
        } else {
            auto* type = CosAs<CosName>(typeValue);
            if (!type)
                throw CosDoc::InvalidPDFFile();
            // A dictionary of some other type is passed over quietly, whereas a Type that is not a
            // name is treated as a broken file.
            if (std::strcmp(type->GetName(), "Pages") != 0 && std::strcmp(type->GetName(), "Page") != 0)
                return;
            node = std::strcmp(type->GetName(), "Pages") == 0;
        }
        if (node) {
            // The insertion fails for a node already seen, which stops loops. `kid` still owns the
            // node while its own kids are walked.
            if (visited_.insert(KeyOf(*dict)).second)
                WalkKids(*dict, depth + 1);
        } else {
            // Ownership passes to the list; CosDocContext::Destroy deletes the pages.
            pages_.push_back(kid.release());
        }
    }

    std::vector<CosObj*>& pages_;
    std::set<SourceKey> visited_;
};

// Collects the elements of the Names arrays into one flat list, so keys and values keep
// alternating: two names give four entries. Unlike the page walk, it ignores entries of the wrong
// kind instead of throwing.
class NameTreeWalker {
public:
    explicit NameTreeWalker(std::vector<CosObj*>& entries) : entries_(entries) {}

    void Walk(const CosDict& node, int depth)
    {
        // Each node marks itself on entry, the starting one included, so a node reached twice adds
        // its names once.
        if (depth > ReaderLimitsInForce().maxTreeDepth || !visited_.insert(KeyOf(node)).second)
            return;
        struct Context {
            NameTreeWalker* walker;
            int depth;
        } context{this, depth};
        node.Enumerate(
            [](CosObjOwner key, CosObjOwner value, void* user) {
                auto* context = static_cast<Context*>(user);
                auto* name = CosAs<CosName>(key);
                auto* array = CosAs<CosArray>(value);
                if (!name || !array)
                    return true;
                if (std::strcmp(name->GetName(), "Names") == 0)
                    context->walker->TakeNames(*array);
                else if (std::strcmp(name->GetName(), "Kids") == 0)
                    context->walker->WalkKids(*array, context->depth);
                return true;
            },
            &context, true);
    }

private:
    void TakeNames(const CosArray& names)
    {
        names.Enumerate(
            [](int, CosObjOwner element, void* user) {
                static_cast<std::vector<CosObj*>*>(user)->push_back(element.release());
                return true;
            },
            &entries_, true);
    }

    void WalkKids(const CosArray& kids, int depth)
    {
        struct Context {
            NameTreeWalker* walker;
            int depth;
        } context{this, depth};
        kids.Enumerate(
            [](int, CosObjOwner kid, void* user) {
                auto* context = static_cast<Context*>(user);
                if (auto* dict = CosAs<CosDict>(kid))
                    context->walker->Walk(*dict, context->depth + 1);
                return true;
            },
            &context, true);
    }

    std::vector<CosObj*>& entries_;
    std::set<SourceKey> visited_;
};

} // namespace

// ---------------------------------------------------------------------------------------------

CosDocContext::CosDocContext() = default;

// Takes ownership of `reader` even on failure: a constructor that throws gets no destructor call,
// so the handler frees the reader and whatever was loaded. A missing info, page tree or name tree
// is accepted, but a root that is not a dictionary is not.
CosDocContext::CosDocContext(CosDoc* reader) : doc(reader)
{
    try {
        info = reader->GetInfo().release();
        CosObjOwner root = reader->GetRoot();
        if (!CosAs<CosDict>(root))
            throw CosDoc::InvalidPDFFile();
        catalog = root.release();
        const auto& catalogDict = static_cast<const CosDict&>(*catalog);

        CosObjOwner pagesValue = catalogDict.Get("Pages", true);
        if (const CosDict* pagesDict = AsDict(pagesValue.get())) {
            PageTreeWalker walker(pages);
            walker.WalkRoot(*pagesDict);
        }

        CosObjOwner namesValue = catalogDict.Get("Names", true);
        if (auto* names = CosAs<CosDict>(namesValue)) {
            CosObjOwner destsValue = names->Get("Dests", true);
            if (auto* dests = CosAs<CosDict>(destsValue)) {
                NameTreeWalker walker(namedDests);
                walker.Walk(*dests, 0);
            }
        }
    } catch (...) {
        Destroy();
        throw;
    }
}

CosDocContext::~CosDocContext() { Destroy(); }

// Both kept out of line, so that g++ sees no plain ::operator new paired with the pooled delete.
[[gnu::noinline]] void* CosDocContext::operator new(std::size_t size)
{
    // An allocation of another size, such as a larger derived class, bypasses the pool. The delete
    // operator makes the same test, so memory returns to where it came from.
    return size == sizeof(CosDocContext) ? ObjectPool<sizeof(CosDocContext), CosDocContext>::Allocate()
                                         : ::operator new(size);
}

[[gnu::noinline]] void CosDocContext::operator delete(void* memory, std::size_t size) noexcept
{
    if (size == sizeof(CosDocContext))
        ObjectPool<sizeof(CosDocContext), CosDocContext>::Release(memory);
    else
        ::operator delete(memory);
}

// The objects must go before `doc`, which they were built from. Emptied lists and null pointers
// make a second call harmless.
void CosDocContext::Destroy()
{
    for (CosObj* page : pages)
        delete page;
    pages.clear();
    for (CosObj* entry : namedDests)
        delete entry;
    namedDests.clear();
    delete catalog;
    catalog = nullptr;
    delete info;
    info = nullptr;
    delete doc;
    doc = nullptr;
}

// A default handle gets an empty context of its own, so `context_` is never null and the other
// methods need no test for it.
CosDocRef::CosDocRef() : context_(new CosDocContext()) { context_->refCount = 1; }

// The count is set, not raised, so the context must be new. Wrapping one that already has handles
// would lose their count and delete it too early; copy a handle instead.
CosDocRef::CosDocRef(CosDocContext* context) : context_(context) { context_->refCount = 1; }

CosDocRef::CosDocRef(const CosDocRef& other) : context_(other.context_) { ++context_->refCount; }

CosDocRef& CosDocRef::operator=(const CosDocRef& other)
{
    // Raising the new count first makes self-assignment work: a count of 1 goes to 2 and back to
    // 1. Lowering first would reach 0 and delete the context still in use.
    ++other.context_->refCount;
    CosDocContext* old = context_;
    context_ = other.context_;
    if (--old->refCount == 0)
        delete old;
    return *this;
}

CosDocRef::~CosDocRef()
{
    if (--context_->refCount == 0)
        delete context_;
}

// Takes ownership of `owned`, which may be null, and adds one to the document's count.
CosObjectContainer::CosObjectContainer(CosObj* owned, const CosDocRef& document) : object(owned), doc(document) {}

CosObjectContainer::~CosObjectContainer()
{
    // Children go first: their objects were built from this document.
    children.clear();
    // The `doc` member is released only after this body, so the document still exists while the
    // object is destroyed.
    delete object;
}

[[gnu::noinline]] void* CosObjectContainer::operator new(std::size_t size)
{
    if (size == sizeof(CosObjectContainer))
        return ObjectPool<sizeof(CosObjectContainer), CosObjectContainer>::Allocate();
    return ::operator new(size);
}

[[gnu::noinline]] void CosObjectContainer::operator delete(void* memory, std::size_t size) noexcept
{
    if (size == sizeof(CosObjectContainer))
        ObjectPool<sizeof(CosObjectContainer), CosObjectContainer>::Release(memory);
    else
        ::operator delete(memory);
}

// Does its work once, as filled children end later calls at the top; an empty array or dictionary
// is merely enumerated again. An object that is neither gets no children.
void CosObjectContainer::FillChildren()
{
    if (!children.empty() || !object)
        return;
    // References stay unresolved until their entry is asked for (ResolveChild): a lookup of one
    // key must not read every object the other entries refer to.
    // Most arrays and dictionaries are small: one allocation then serves them whole.
    if (auto* array = dynamic_cast<CosArray*>(object)) {
        children.reserve(16);
        array->Enumerate(
            [](int, CosObjOwner element, void* user) {
                auto* self = static_cast<CosObjectContainer*>(user);
                self->children.emplace_back(new CosObjectContainer(element.release(), self->doc));
                return true;
            },
            this, false);
    } else if (auto* dict = dynamic_cast<CosDict*>(object)) {
        children.reserve(16);
        dict->Enumerate(
            [](CosObjOwner key, CosObjOwner value, void* user) {
                auto* self = static_cast<CosObjectContainer*>(user);
                // Keys and values take turns: entry i has its key at 2i and its value at 2i + 1,
                // so the second entry's value is child 3.
                self->children.emplace_back(new CosObjectContainer(key.release(), self->doc));
                self->children.emplace_back(new CosObjectContainer(value.release(), self->doc));
                return true;
            },
            this, false);
    }
}

// `index` is not checked, so FillChildren must have run and the index must lie within `children`.
// The object is replaced inside the shared container, so other handles to that child see the
// target too, and a raw pointer taken earlier to the reference becomes invalid.
const CosObjRef& CosObjectContainer::ResolveChild(std::size_t index)
{
    CosObjectContainer* child = children[index].Container();
    CosObj* object = child->object;
    CosRef* reference = nullptr;
    // An entry is asked for again and again once resolved: the classes an entry mostly is are
    // told by type id, a fraction of the cast's cost, which stays for the others.
    if (object) {
        const std::type_info& type = typeid(*object);
        if (type == typeid(CosRef))
            reference = static_cast<CosRef*>(object);
        else if (type != typeid(CosDict) && type != typeid(CosArray) && type != typeid(CosInteger))
            reference = dynamic_cast<CosRef*>(object);
    }
    if (reference && reference->GetDoc()) {
        // The target is fetched before the reference is deleted: its number is needed for the
        // lookup, and if reading throws, the child keeps its reference and can be asked for again.
        CosObjOwner target = reference->GetDoc()->GetObject(reference->GetRefNumber());
        delete child->object;
        child->object = target.release();
    }
    return children[index];
}

// An empty handle still has a container, with a null object and an empty document context, so
// `container_` is never null.
CosObjRef::CosObjRef() : container_(new CosObjectContainer(nullptr, CosDocRef())) { container_->refCount = 1; }

// As with CosDocRef, the container must be new, because its count is set to 1.
CosObjRef::CosObjRef(CosObjectContainer* container) : container_(container) { container_->refCount = 1; }

CosObjRef::CosObjRef(const CosObjRef& other) : container_(other.container_) { ++container_->refCount; }

CosObjRef& CosObjRef::operator=(const CosObjRef& other)
{
    // `other` may be a child of the container being replaced. Its count is raised and its pointer
    // copied before the old container goes, since deleting that one can destroy `other` itself.
    ++other.container_->refCount;
    CosObjectContainer* old = container_;
    container_ = other.container_;
    if (--old->refCount == 0)
        delete old;
    return *this;
}

CosObjRef::~CosObjRef()
{
    // The last handle deletes the container, and with it the object, its children's handles and
    // one count on the document.
    if (--container_->refCount == 0)
        delete container_;
}
