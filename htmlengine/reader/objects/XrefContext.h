#pragma once
// Answers every request for an object. Resolve() copies a direct value or fetches the object
// a reference names, at its file offset or inside its object stream, into a new node the
// caller owns. Throws C_PDF_Exception 1 when the object is not in the table or its header
// does not match; the document stays usable. The lexer position is restored after every
// fetch, so a caller in the middle of a parse may fetch.
#include "htmlengine/reader/objects/ConversionContext.h"
#include "htmlengine/reader/objects/XrefTable.h"

#include <cstdint>
#include <list>
#include <memory>
#include <vector>

namespace glean {

class CXrefContext;
class CStandardSecurityHandler;

// The stream pipeline as the object layer sees it: decoded bytes of a stream object, or -1.
class CStreamDecoding {
public:
    virtual ~CStreamDecoding() = default;
    virtual int32_t Decode(std::vector<uint8_t>& out, CPdfObject* stream, CXrefContext& context, bool noDecrypt) = 0;
};

class CXrefContext {
public:
    CXrefContext(CXrefTable* table, CPdfLexer* lexer, CStreamDecoding* decoding, const CConversionContext& conversion)
        : table(table), lexer(lexer), decoding(decoding), conversion(conversion)
    {
    }

    // A new node: a copy of `value`, or the object it references. `value` must not be null.
    std::unique_ptr<CPdfObject> Resolve(const CPdfObject* value);
    void FetchObject(CPdfObject* out, int32_t number, int32_t generation);
    // The object whose header stands at `offset`; `number` -1 accepts any number.
    void FetchObjectAt(CPdfObject* out, int32_t offset, int32_t number, int32_t generation);
    // Copies `length` raw bytes of the stream whose keyword "stream" ends at the lexer
    // position; answers how many the file held.
    int32_t ReadStreamData(std::string& destination, int32_t length);

    CXrefTable* table;
    CPdfLexer* lexer;
    CStreamDecoding* decoding;
    const CConversionContext& conversion;
    CStandardSecurityHandler* securityHandler = nullptr;

private:
    struct DecodedObjectStream {
        int32_t number;
        std::vector<uint8_t> bytes;
        int32_t first;
        std::vector<int32_t> offsets; // by index
    };
    void FetchCompressed(CPdfObject* out, const CXrefEntry& entry);
    // Whether "number generation" stands at `offset`.
    bool HeaderAt(int32_t offset, int32_t number, int32_t generation);
    const DecodedObjectStream* ObjectStream(int32_t number);
    int32_t FindEndstream(int32_t from);

    int depth_ = 0;
    std::list<DecodedObjectStream> objectStreams_; // a few recently used, newest first
};

} // namespace glean
