/*
 * Carries an object's origin from container to child. The constructor copies a source's fields
 * into members, SourceAt rebuilds a source from them, and Advanced shifts it to the child's first
 * byte. Storage comes from pools chosen by object size, with the global heap behind them.
 */
#include "engine/reader/CosObj.h"

#include "platform/memory/ObjectPool.h"

#include <cstring>

CosObjSource CosObjSource::Advanced(int distance, int newLength) const
{
    CosObjSource next = *this;
    next.text = text + distance;
    next.length = newLength;
    // A negative position means there is none and has to stay negative: -1 moved by 10 would give
    // 9, which reads as a real offset.
    if (offset >= 0)
        next.offset = offset + distance;
    if (streamPosition >= 0)
        next.streamPosition = streamPosition + distance;
    return next;
}

CosObj::CosObj(const CosObjSource& source, bool keepText)
    : fromObjectStream_(source.fromObjectStream),
      doc_(source.doc),
      length_(source.length),
      offset_(source.offset),
      objectNumber_(source.objectNumber),
      generation_(source.generation),
      streamNumber_(source.streamNumber),
      streamPosition_(source.streamPosition)
{
    // The extra byte ends the copy as a C string, but length_ remains the measure, since raw text
    // may itself hold zero bytes.
    if (keepText) {
        text_.reset(new char[source.length + 1]);
        if (source.length > 0)
            std::memcpy(text_.get(), source.text, source.length);
        text_[source.length] = '\0';
    }
}

CosObj::~CosObj() = default;

namespace {

// Block sizes: every class but the name and the stream fits the first, those two the second.
constexpr std::size_t kSmallBlock = 64;
constexpr std::size_t kNameBlock = 192;

} // namespace

// Both kept out of line, so that g++ sees no plain ::operator new paired with the pooled delete.
[[gnu::noinline]] void* CosObj::operator new(std::size_t size)
{
    if (size <= kSmallBlock)
        return ObjectPool<kSmallBlock, CosObj>::Allocate();
    if (size <= kNameBlock)
        return ObjectPool<kNameBlock, CosObj>::Allocate();
    return ::operator new(size);
}

[[gnu::noinline]] void CosObj::operator delete(void* memory, std::size_t size) noexcept
{
    // The size tests must match those of operator new, so that a block goes back to the pool it
    // came from. The virtual destructor makes `size` that of the object's real class.
    if (size <= kSmallBlock)
        ObjectPool<kSmallBlock, CosObj>::Release(memory);
    else if (size <= kNameBlock)
        ObjectPool<kNameBlock, CosObj>::Release(memory);
    else
        ::operator delete(memory);
}

CosObjSource CosObj::SourceAt(int distance, int length) const
{
    CosObjSource source;
    source.doc = doc_;
    source.text = text_.get();
    source.length = length_;
    source.offset = offset_;
    source.objectNumber = objectNumber_;
    source.generation = generation_;
    source.fromObjectStream = fromObjectStream_;
    source.streamNumber = streamNumber_;
    source.streamPosition = streamPosition_;
    return source.Advanced(distance, length);
}
