#pragma once
// Turns a stream object's raw bytes into its decoded bytes: decryption in place when the
// context carries a security handler, then the stream's /Filter, one name or a chain, with
// its /DecodeParms. Each step writes a buffer bounded by the conversion's largest decoded
// size. An unsupported filter or a failing step makes the whole decode answer -1; DCT, CCITT,
// JBIG2 and JPEG 2000 steps run the decoders plugged into the conversion context, and are
// unsupported while a slot is empty. Nothing here throws C_PDF_Exception except the resolve
// of an indirect /Filter or /DecodeParms; a null stream is fatal internal error 17.
#include "htmlengine/reader/objects/XrefContext.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace glean {

// Answers the decoded length and fills `out` with exactly those bytes; -1 on failure (`out`
// then empty). `overLimit`, when given, tells whether a failure was a step's output passing
// the decoded-size limit.
int32_t DecodeStream(std::vector<uint8_t>& out, CPdfObject* stream, CXrefContext& context, bool noDecrypt,
                     bool* overLimit = nullptr);

// The bytes the stream's JPXDecode step reads (the filters before it applied); -1 when the
// stream has no such step or an earlier step fails.
int32_t JpxInputOf(std::vector<uint8_t>& out, CPdfObject* stream, CXrefContext& context, bool noDecrypt);

// Undoes a TIFF (2) or PNG (10 and up) predictor in place; rows are sized from Colors,
// BitsPerComponent and Columns. May shorten `length`.
void ApplyPredictor(uint8_t* buffer, int32_t* length, const CPdfObject* parameters);

// Decodes inline image data with `filter` and `parameters` (which may be null), never
// decrypting: the data came from decrypted content.
int32_t DecodeInlineImageData(CXrefContext& context, std::vector<uint8_t>& out, const uint8_t* data, int32_t length,
                              std::unique_ptr<CPdfObject> filter, std::unique_ptr<CPdfObject> parameters);

// The pipeline behind the object layer's stream decoding (object and cross-reference streams).
class CStreamPipeline : public CStreamDecoding {
public:
    int32_t Decode(std::vector<uint8_t>& out, CPdfObject* stream, CXrefContext& context, bool noDecrypt) override
    {
        return DecodeStream(out, stream, context, noDecrypt);
    }
};

} // namespace glean
