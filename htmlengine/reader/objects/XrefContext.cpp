/*
 * Turns an object number and generation into a parsed object. Resolve passes references to
 * FetchObject, which asks the table where the object stands and then parses it at a file offset or
 * takes it from a decoded object stream. Both routes can come back to Resolve, for a /Length or
 * for the object stream itself, so they share one depth counter. They also share the file lexer,
 * whose position is put back by guards. A table offset that proves wrong makes FetchObject switch
 * the table to a scan and look again.
 */
#include "htmlengine/reader/objects/XrefContext.h"

#include "htmlengine/reader/objects/PdfErrors.h"

#include <algorithm>
#include <cstring>

namespace glean {

namespace {

// Nested fetches (an object stream inside an object stream, a /Length that names a stream)
// go this deep at most.
constexpr int kMaxFetchDepth = 16;
// Decoded object streams kept at a time; loading a fifth drops the one unused for longest.
constexpr std::size_t kCachedObjectStreams = 4;

struct DepthGuard {
    explicit DepthGuard(int& depth) : depth(depth)
    {
        // A constructor that throws never has its destructor run, so the count is taken back here
        // before the throw.
        if (++depth > kMaxFetchDepth) {
            --depth;
            throw C_PDF_Exception(1);
        }
    }
    ~DepthGuard() { --depth; }
    int& depth;
};

// Puts the lexer position back on scope exit, also when an exception unwinds the fetch.
struct PositionGuard {
    explicit PositionGuard(CPdfLexer* lexer) : lexer(lexer), position(lexer->position) {}
    ~PositionGuard() { lexer->position = position; }
    CPdfLexer* lexer;
    int32_t position;
};

} // namespace

std::unique_ptr<CPdfObject> CXrefContext::Resolve(const CPdfObject* value)
{
    auto node = std::make_unique<CPdfObject>();
    if (value->type != kPdfReference) {
        node->CopyFrom(value, false); // the value alone, not the list it stands in
        return node;
    }
    node->objNum = value->objNum;
    node->genNum = value->genNum;
    FetchObject(node.get(), value->objNum, value->genNum);
    return node;
}

// Looks the object up and chooses the route. Before a scan the header is only peeked at, so a
// mismatch can lead to the scan instead of an exception; after a scan FetchObjectAt does the
// checking and throws.
void CXrefContext::FetchObject(CPdfObject* out, int32_t number, int32_t generation)
{
    const CXrefEntry* entry = table->Find(number, generation);
    if (!entry) throw C_PDF_Exception(1);
    if (entry->objectStream != 0) {
        // A copy, because fetching the object stream may itself trigger FallBackToScan, which
        // clears the map that `entry` points into.
        CXrefEntry copy = *entry;
        FetchCompressed(out, copy);
    } else if (table->rebuilt || HeaderAt(entry->position, number, generation)) {
        FetchObjectAt(out, entry->position, number, generation);
    } else {
        // The chain's offset does not hold its object: the file's own headers answer.
        if (!table->FallBackToScan()) throw C_PDF_Exception(1);
        // The scan emptied and refilled the table, so the old pointer is dead and the object must
        // be looked up again. It may now live in an object stream.
        entry = table->Find(number, generation);
        if (!entry) throw C_PDF_Exception(1);
        CXrefEntry copy = *entry;
        if (copy.objectStream != 0)
            FetchCompressed(out, copy);
        else
            FetchObjectAt(out, copy.position, number, generation);
    }
    // When the fetched object is itself a reference, its numbers name its target and must not be
    // overwritten.
    if (out->type != kPdfReference) {
        out->objNum = number;
        out->genNum = generation;
    }
}

bool CXrefContext::HeaderAt(int32_t offset, int32_t number, int32_t generation)
{
    PositionGuard restore(lexer);
    lexer->position = offset - 1;
    CPdfObject token;
    lexer->ParseObject(&token, false, false);
    if (token.type != kPdfNumber || PdfAtoi(token.Text()) != number) return false;
    lexer->ParseObject(&token, false, false);
    return token.type == kPdfNumber && PdfAtoi(token.Text()) == generation;
}

// Parses "number generation obj", then the value, then one more token to see whether stream data
// follows. A `generation` of -1 accepts any, like `number`.
void CXrefContext::FetchObjectAt(CPdfObject* out, int32_t offset, int32_t number, int32_t generation)
{
    DepthGuard depth(depth_);
    PositionGuard restore(lexer);
    // The lexer position is the last byte consumed, so parsing starts at `offset` itself.
    lexer->position = offset - 1;
    CPdfObject token;
    lexer->ParseObject(&token, false, false);
    if (token.type != kPdfNumber || (number >= 0 && PdfAtoi(token.Text()) != number)) throw C_PDF_Exception(1);
    int32_t foundNumber = PdfAtoi(token.Text());
    lexer->ParseObject(&token, false, false);
    if (token.type != kPdfNumber || (generation >= 0 && PdfAtoi(token.Text()) != generation)) throw C_PDF_Exception(1);
    int32_t foundGeneration = PdfAtoi(token.Text());
    lexer->ParseObject(&token, false, false); // "obj", not checked
    lexer->ParseObject(out, true, false);
    lexer->ParseObject(&token, false, false);
    if (token.type != kPdfKeyword || token.text != "stream") return;

    out->type = kPdfStream;
    // Taken from the header as found, since the caller may have passed -1 for both.
    out->objNum = foundNumber;
    out->genNum = foundGeneration;
    int32_t m = lexer->position; // last byte of "stream"
    int32_t declared = -1;
    if (CPdfObject* lengthValue = DictLookup(out, "Length")) {
        try {
            auto resolved = Resolve(lengthValue);
            if (resolved->type == kPdfNumber) declared = PdfAtoi(resolved->Text());
        } catch (const C_PDF_Exception&) {
            // An unreadable /Length counts as a missing one.
        }
        lexer->position = m;
    }
    // The distance q - m also counts line ends: with m = 1000, 500 data bytes and CR LF on both
    // sides, "endstream" stands at 1505, a difference of 5, and a declared 500 is kept. A larger
    // difference makes the found distance win. Without "endstream" the declared length stands, and
    // without either the length is 0.
    int32_t q = FindEndstream(m);
    int32_t length = declared;
    if (q >= 0 && (declared < 0 || std::abs(int64_t(declared) - int64_t(q - m)) > 5)) length = q - m;
    if (length < 0) length = 0;
    lexer->position = m;
    ReadStreamData(out->text, length);
    // The bytes really read, which are fewer than `length` when the file ends early.
    out->length = static_cast<int32_t>(out->text.size());
}

// Answers the offset of the first "endstream" at or after `from`, or -1.
int32_t CXrefContext::FindEndstream(int32_t from)
{
    static const char kWord[] = "endstream";
    CByteSource* source = lexer->Source();
    CByteCursor cursor(source);
    // Every stream is searched to its end: the candidates are found with memchr window by window.
    for (int32_t p = from; p + 9 <= source->size;) {
        int32_t start = 0, end = 0;
        const uint8_t* data = source->Window(p, &start, &end);
        if (!data || p < start || p >= end) return -1;
        const uint32_t loads = source->windowLoads;
        // The word has 9 bytes: in a source of 100 bytes it can start at 91 at the latest, so
        // `last` is at most 92.
        const int32_t last = std::min(end, source->size - 8); // the word may start before `last`
        while (p < last) {
            const void* e = std::memchr(data + (p - start), 'e', static_cast<std::size_t>(last - p));
            if (!e) {
                p = last;
                break;
            }
            p = start + static_cast<int32_t>(static_cast<const uint8_t*>(e) - data);
            if (cursor.Matches(p, kWord)) return p;
            ++p;
            // The word's end may have loaded another window over this one.
            if (source->windowLoads != loads) break;
        }
    }
    return -1;
}

// Works on its own offset and leaves the lexer position alone. `length` must not be negative;
// FetchObjectAt raises it to 0 first.
int32_t CXrefContext::ReadStreamData(std::string& destination, int32_t length)
{
    CByteSource* source = lexer->Source();
    CByteCursor cursor(source);
    int32_t p = lexer->position + 1;
    uint8_t b;
    // The line end after "stream": LF, CR LF, or a lone CR. Stray blanks before it are skipped.
    while (cursor.At(p, &b)) {
        if (b == '\n') {
            ++p;
            break;
        }
        if (b == '\r') {
            uint8_t after = 0;
            p += cursor.At(p + 1, &after) && after == '\n' ? 2 : 1;
            break;
        }
        if (b != ' ' && b != '\t') break;
        ++p;
    }
    // Negative when the line end was the last thing in the file and `p` ran past it.
    int64_t available = int64_t(source->size) - p;
    if (available < 0) available = 0;
    int32_t count = static_cast<int32_t>(std::min<int64_t>(length, available));
    destination.resize(std::size_t(count));
    int32_t copied = 0;
    while (copied < count) {
        int32_t start = 0, end = 0;
        const uint8_t* window = source->Window(p + copied, &start, &end);
        if (!window) break;
        // A window may end before the stream does, so the data is gathered one window's share at a
        // time.
        int32_t chunk = std::min(count - copied, end - (p + copied));
        std::memcpy(destination.data() + copied, window + (p + copied - start), std::size_t(chunk));
        copied += chunk;
    }
    destination.resize(std::size_t(copied));
    return copied;
}

// Answers the cached stream or decodes it, null when it is unusable. The pointer holds until the
// entry is evicted, so it should be used before another object stream is asked for.
const CXrefContext::DecodedObjectStream* CXrefContext::ObjectStream(int32_t number)
{
    for (auto it = objectStreams_.begin(); it != objectStreams_.end(); ++it) {
        if (it->number == number) {
            objectStreams_.splice(objectStreams_.begin(), objectStreams_, it);
            return &objectStreams_.front();
        }
    }
    CPdfObject reference;
    reference.type = kPdfReference;
    reference.objNum = number;
    reference.genNum = 0;
    // This goes through FetchObject again; an object stream listed as lying inside itself ends
    // when DepthGuard throws.
    auto stream = Resolve(&reference);
    if (stream->type != kPdfStream || !decoding) return nullptr;
    DecodedObjectStream decoded{number, {}, 0, {}};
    CPdfObject* first = DictLookup(stream.get(), "First");
    if (!first || first->type != kPdfNumber) return nullptr;
    decoded.first = PdfAtoi(first->Text());
    if (decoding->Decode(decoded.bytes, stream.get(), *this, false) < 0) return nullptr;

    // The header: pairs of object number and offset, up to /First.
    CMemoryByteSource source(decoded.bytes.data(), static_cast<int32_t>(decoded.bytes.size()));
    CPdfLexer header(&source, conversion.limits.maxNesting);
    CPdfObject a, b;
    // Only the offsets are kept, as the table addresses objects by index. A header "11 0 12 45"
    // gives offsets 0 and 45. The position test stops the loop from reading object data as further
    // pairs.
    while (header.position + 1 < decoded.first && header.ParseObject(&a, false, false) && a.type == kPdfNumber &&
           header.ParseObject(&b, false, false) && b.type == kPdfNumber)
        decoded.offsets.push_back(PdfAtoi(b.Text()));
    objectStreams_.push_front(std::move(decoded));
    if (objectStreams_.size() > kCachedObjectStreams) objectStreams_.pop_back();
    return &objectStreams_.front();
}

// Here `entry.position` is an index. With /First 10 and offset 45 the object starts at decoded
// byte 55. It has no "n g obj" header, so FetchObject fills in the numbers afterwards.
void CXrefContext::FetchCompressed(CPdfObject* out, const CXrefEntry& entry)
{
    DepthGuard depth(depth_);
    const DecodedObjectStream* stream = ObjectStream(entry.objectStream);
    if (!stream || entry.position < 0 || std::size_t(entry.position) >= stream->offsets.size())
        throw C_PDF_Exception(1);
    CMemoryByteSource source(stream->bytes.data(), static_cast<int32_t>(stream->bytes.size()));
    CPdfLexer objectLexer(&source, conversion.limits.maxNesting);
    // Both numbers come from the file, so they are added in 64 bits and checked before narrowing.
    int64_t start = int64_t(stream->first) + stream->offsets[std::size_t(entry.position)];
    if (start < 0 || start >= source.size) throw C_PDF_Exception(1);
    objectLexer.position = static_cast<int32_t>(start - 1);
    objectLexer.ParseObject(out, false, false);
}

} // namespace glean
