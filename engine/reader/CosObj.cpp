#include "engine/reader/CosObj.h"

#include <cstring>

CosObjSource CosObjSource::Advanced(int distance, int newLength) const
{
    CosObjSource next = *this;
    next.text = text + distance;
    next.length = newLength;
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
    if (keepText) {
        text_.reset(new char[source.length + 1]);
        if (source.length > 0)
            std::memcpy(text_.get(), source.text, source.length);
        text_[source.length] = '\0';
    }
}

CosObj::~CosObj() = default;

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
