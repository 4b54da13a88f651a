#pragma once
// Reference-counted handles through which the rest of the engine reads a document.
// CosDocRef holds a CosDocContext (the reader plus the objects kept for the document's life:
// Info, catalog, page dictionaries, named destinations); CosObjRef holds one object container,
// which keeps its document alive. Handles are values: pass by value, copy to keep.
// Counts are plain ints: a document and its handles belong to one thread at a time.
#include "engine/reader/CosObj.h"

#include <cstddef>
#include <map>
#include <memory>
#include <vector>

class CosDoc;
class CosObjRef;

class CosDocContext {
public:
    CosDocContext();                      // empty context
    explicit CosDocContext(CosDoc* doc);  // adopts the loaded reader; throws what reading throws
    ~CosDocContext();
    CosDocContext(const CosDocContext&) = delete;
    CosDocContext& operator=(const CosDocContext&) = delete;
    // Every empty handle makes one: pooled, as the heap call cost more than the rest of it.
    static void* operator new(std::size_t size);
    static void operator delete(void* memory, std::size_t size) noexcept;

    CosDoc* doc = nullptr;
    int refCount = 0;
    CosObj* info = nullptr;
    CosObj* catalog = nullptr;
    std::vector<CosObj*> pages;
    std::vector<CosObj*> namedDests;  // name, value, name, value ...
    // What the layers above keep per document, each under the address of a tag of its own;
    // freed with the context. The reader never looks inside.
    std::map<const void*, std::shared_ptr<void>> layerCaches;

    // The cache kept under `tag`, made empty on first use.
    template <class T>
    T& LayerCache(const void* tag)
    {
        std::shared_ptr<void>& slot = layerCaches[tag];
        if (!slot)
            slot = std::make_shared<T>();
        return *static_cast<T*>(slot.get());
    }

private:
    void Destroy();
};

class CosDocRef {
public:
    CosDocRef();
    explicit CosDocRef(CosDocContext* context);  // adopts, count 1
    CosDocRef(const CosDocRef& other);
    CosDocRef& operator=(const CosDocRef& other);
    ~CosDocRef();

    CosDocContext* Context() const { return context_; }

private:
    CosDocContext* context_;
};

class CosObjectContainer {
public:
    CosObjectContainer(CosObj* object, const CosDocRef& doc);
    virtual ~CosObjectContainer();
    // One per entry of every composite looked into: pooled.
    static void* operator new(std::size_t size);
    static void operator delete(void* memory, std::size_t size) noexcept;

    CosObj* object;
    std::vector<CosObjRef> children;
    int refCount = 0;
    CosDocRef doc;

    // Fills the child list on first use (empty composites are scanned at every call).
    void FillChildren();
    // Child `index` with a reference replaced by the object it names (read on first use; a
    // reader failure passes on and leaves the reference for the next try).
    const CosObjRef& ResolveChild(std::size_t index);
};

// A container whose object belongs to the document context (pages, catalog, Info, destinations).
class CosObjectHolder : public CosObjectContainer {
public:
    CosObjectHolder(CosObj* object, const CosDocRef& doc) : CosObjectContainer(object, doc) {}
    ~CosObjectHolder() override { object = nullptr; }
};

class CosObjRef {
public:
    CosObjRef();  // empty handle with a new empty context
    explicit CosObjRef(CosObjectContainer* container);  // adopts, count 1
    CosObjRef(const CosObjRef& other);
    CosObjRef& operator=(const CosObjRef& other);
    ~CosObjRef();

    CosObjectContainer* Container() const { return container_; }
    CosObj* Object() const { return container_->object; }

private:
    CosObjectContainer* container_;
};
