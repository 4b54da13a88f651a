/*
 * Turns raw PDF text into the concrete object class that matches its kind. MakeCosObj classifies
 * the text, steps over an indirect object's header and measures the body, while MakeMeasuredCosObj
 * starts from a span whose extent is already known. Both end in Build, which drops leading filler
 * and picks the class; an unknown kind throws InvalidCosObject.
 */
#include "engine/reader/CosFactory.h"

#include "engine/reader/CosArray.h"
#include "engine/reader/CosDoc.h"
#include "engine/reader/CosLexer.h"
#include "engine/reader/CosScalars.h"
#include "engine/reader/CosStream.h"
#include "engine/reader/CosString.h"

#include <cstring>

namespace {

// `length` must reach beyond the dictionary, since the keyword stands behind it. Zero bytes are
// skipped like white space, and the length test keeps the comparison inside the text.
bool FollowedByStreamKeyword(const char* text, int length, int at)
{
    while (at < length && (text[at] == 0 || IsPdfWhitespace(static_cast<unsigned char>(text[at]))))
        ++at;
    return length - at >= 6 && std::memcmp(text + at, "stream", 6) == 0;
}

} // namespace

namespace {

// `extent` bytes of `source` hold the object, after `skip` bytes of filler.
CosObjOwner Build(CosObjSource source, int extent, int skip, bool resolve, int kind)
{
    // Taken before `source` shrinks to the object itself. With length 100, extent 40 and skip 3,
    // the object is 37 bytes and 97 remain available, so the stream keyword is sought from 37 on.
    // A measured source has nothing behind it and therefore gives a dictionary.
    int available = source.length - skip;
    source = source.Advanced(skip, extent - skip);

    switch (kind) {
    case kCosDict:
        return std::make_unique<CosDict>(source);
    case kCosStreamKind:
        if (FollowedByStreamKeyword(source.text, available, source.length))
            return std::make_unique<CosStream>(source, available);
        return std::make_unique<CosDict>(source);
    case kCosNullKind:
        return std::make_unique<CosNull>(source);
    case kCosNameKind:
        return std::make_unique<CosName>(source);
    case kCosIntegerKind:
        return std::make_unique<CosInteger>(source);
    case kCosRealKind:
        return std::make_unique<CosFixed>(source);
    case kCosRefKind:
        // Without a document there is nothing to look the number up in, so the reference stays a
        // CosRef even when `resolve` is set.
        if (resolve && source.doc)
            return source.doc->GetObject(ScanInteger(source.text, source.length));
        return std::make_unique<CosRef>(source);
    case kCosArrayKind:
        return std::make_unique<CosArray>(source);
    case kCosStringKind:
        return std::make_unique<CosString>(source);
    case kCosBooleanKind:
        return std::make_unique<CosBoolean>(source);
    default:
        throw CosObj::InvalidCosObject();
    }
}

} // namespace

CosObjOwner MakeCosObj(const CosObjSource& given, bool indirect, bool resolve, int kind, int bodyExtent)
{
    CosObjSource source = given;
    if (kind < 0)
        kind = indirect ? ClassifyIndirectObject(source.text, source.length) : ClassifyToken(source.text, source.length);
    if (indirect) {
        // Zero means the caller did not give the number. It has to be read here, because the next
        // step moves `source` past the header.
        if (source.objectNumber == 0) {
            source.objectNumber = ScanInteger(source.text, source.length);
            source.generation = ScanSecondInteger(source.text, source.length);
        }
        int body = SkipToObjectBody(source.text, source.length);
        source = source.Advanced(body, source.length - body);
    }
    int extent = std::min(indirect && bodyExtent >= 0 ? bodyExtent : ScanObjectExtent(source.text, source.length),
                          source.length);
    return Build(source, extent, SkipWhitespaceAndComments(source.text, extent), resolve, kind);
}

CosObjOwner MakeMeasuredCosObj(const CosObjSource& source, bool resolve)
{
    int kind = ClassifyToken(source.text, source.length);
    // Scanning a measured extent again ends where it did, except where only filler precedes its
    // end ("endobj" after a comment), which that scan rejects.
    int skip = SkipWhitespaceAndComments(source.text, source.length);
    if (skip >= source.length)
        throw CosObj::InvalidCosObject();
    return Build(source, source.length, skip, resolve, kind);
}
