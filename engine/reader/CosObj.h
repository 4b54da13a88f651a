#pragma once
// COS objects: every object keeps where it came from (document, file position, the numbers of
// its indirect object) and composites keep their raw source text, which lookups scan again on
// each call. Objects are not copyable; a getter hands out a new object in a CosObjOwner.
// Lexer failures throw CosObj::InvalidCosObject.
#include "engine/reader/CosException.h"

#include <cstddef>
#include <iosfwd>
#include <memory>

class CosDoc;
class CosObj;
class CosModifier;

using CosObjOwner = std::unique_ptr<CosObj>;

// What an object is built from. Children inherit the container's numbers and mark, and an
// offset (or object-stream position) moved by their distance from the container's start.
struct CosObjSource {
    CosDoc* doc = nullptr;
    const char* text = nullptr;
    int length = 0;
    int offset = -1;            // file position of text[0]; -1 inside an object stream
    int objectNumber = 0;
    int generation = 0;
    bool fromObjectStream = false;
    // Identity of text[0] inside an object stream: the holding stream's number and the
    // position within its object area (-1 when not from an object stream).
    int streamNumber = -1;
    int streamPosition = -1;

    // The source of the bytes that start `distance` bytes further on.
    CosObjSource Advanced(int distance, int newLength) const;
};

class CosObj {
public:
    class Exception : public CosException {};
    class InvalidCosObject : public Exception {
    public:
        const char* what() const noexcept override { return "Invalid COS object"; }
    };

    CosObj(const CosObj&) = delete;
    CosObj& operator=(const CosObj&) = delete;
    virtual ~CosObj();
    // Lookups build and drop objects by the thousand: the scalars and composites come from pools.
    static void* operator new(std::size_t size);
    static void operator delete(void* memory, std::size_t size) noexcept;

    // Writes the object in PDF syntax; keys, values and elements pass through `modifier` first.
    virtual void Write(std::ostream& out, CosModifier* modifier) const = 0;

    CosDoc* GetDoc() const { return doc_; }
    const char* GetText() const { return text_.get(); }
    int GetLength() const { return length_; }
    int GetOffset() const { return offset_; }
    int GetObjectNumber() const { return objectNumber_; }
    int GetGeneration() const { return generation_; }
    bool IsFromObjectStream() const { return fromObjectStream_; }
    int GetStreamNumber() const { return streamNumber_; }
    int GetStreamPosition() const { return streamPosition_; }

    // A source for the bytes of the kept raw text starting at `distance`.
    CosObjSource SourceAt(int distance, int length) const;

protected:
    // `keepText` copies the source's text (composites and strings); scalars keep none.
    CosObj(const CosObjSource& source, bool keepText);

    bool fromObjectStream_;
    CosDoc* doc_;
    std::unique_ptr<char[]> text_;
    int length_;
    int offset_;
    int objectNumber_;
    int generation_;
    int streamNumber_;
    int streamPosition_;
};

// Rewrites objects on their way into Write (the one-page PDF writer renumbers references).
class CosModifier {
public:
    virtual ~CosModifier() = default;
    virtual CosObjOwner Modify(CosObjOwner object) = 0;
};

inline void DeleteCosObj(CosObj* object) { delete object; }

// Typed view of an owned object; null when it holds another class.
template <class T>
T* CosAs(const CosObjOwner& object)
{
    return dynamic_cast<T*>(object.get());
}
