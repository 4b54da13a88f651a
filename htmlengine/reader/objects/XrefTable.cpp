/*
 * Builds the map from object number and generation to the place where the object stands. The
 * constructor either follows the chain of sections from startxref or reads a single section and
 * its predecessor, and a chain that breaks is replaced by a scan of the file. Each entry enters
 * through Add with a rank, and the higher rank wins: on the chain ranks count down in reading
 * order, after a scan they are file offsets. The `rebuilt` flag switches between the two, so it
 * must be set before scanned entries are added. Sections, trailers and streams move one shared
 * lexer, which is why positions are saved and restored around nested reads.
 */
#include "htmlengine/reader/objects/XrefTable.h"

#include "htmlengine/reader/objects/PdfErrors.h"
#include "htmlengine/reader/objects/XrefContext.h"

#include <algorithm>

namespace glean {

namespace {

// Number in the high half, generation in the low half. The casts through uint32_t keep a negative
// generation from spreading its sign bits into the number.
uint64_t Key(int32_t number, int32_t generation) { return (uint64_t(uint32_t(number)) << 32) | uint32_t(generation); }

bool IsDigitByte(uint8_t b) { return b >= '0' && b <= '9'; }

} // namespace

CXrefTable::CXrefTable(CPdfTrailer* head, CStreamDecoding* decoding, const CConversionContext& conversion)
    : head(head), lexer(head->lexer), decoding_(decoding), conversion_(conversion)
{
    if (head->sectionAtStartxref) {
        chainMode_ = true;
        // While this is set FallBackToScan refuses. Reading a cross-reference stream may fetch its
        // /Length through the unfinished table, and a scan started there would clear entries in
        // the middle of the chain.
        readingChain_ = true;
        bool read = ReadChainSection(head->xrefPosition);
        readingChain_ = false;
        // A break further down the chain also discards what the newer sections gave; chainBroken_
        // reports it, because the nested reads drop their results.
        if (!read || chainBroken_) FallBackToScan();
        return;
    }
    ReadSection(head->xrefPosition);
    if (head->Prev) ReadSection(PdfAtoi(head->Prev->Text()));
}

// On equal rank the entry already there stays. Entries of one cross-reference stream share a rank,
// so a number listed twice in it keeps its first row.
void CXrefTable::Add(const CXrefEntry& entry, int64_t rank)
{
    auto [it, inserted] = entries_.try_emplace(Key(entry.number, entry.generation), Ranked{entry, rank});
    if (!inserted && rank > it->second.rank) it->second = Ranked{entry, rank};
}

// Number and generation must both match. The pointer survives later insertions but not the
// clearing done by RebuildByScanning.
const CXrefEntry* CXrefTable::Find(int32_t number, int32_t generation) const
{
    auto it = entries_.find(Key(number, generation));
    return it == entries_.end() ? nullptr : &it->second.entry;
}

std::vector<CXrefEntry> CXrefTable::Entries() const
{
    std::vector<CXrefEntry> all;
    all.reserve(entries_.size());
    for (const auto& [key, ranked] : entries_) all.push_back(ranked.entry);
    std::sort(all.begin(), all.end(), [](const CXrefEntry& a, const CXrefEntry& b) {
        return a.number != b.number ? a.number < b.number : a.generation < b.generation;
    });
    return all;
}

// In chain mode a scan outweighs how the chain began. Otherwise ReadSection has scanned before it
// sets streamAtStart_, so the stream is tested first there.
CXrefTable::Form CXrefTable::form() const
{
    if (chainMode_) return rebuilt ? Form::Rebuilt : streamAtStart_ ? Form::Stream : Form::Classic;
    if (!rebuilt) return Form::Classic;
    return streamAtStart_ ? Form::Stream : Form::Rebuilt;
}

// Peeks at the first token to choose the reader: "xref" opens a classic table, a number is taken
// as the header of a cross-reference stream. Older sections are reached by recursion from
// ReadTrailer and ReadXrefStream.
bool CXrefTable::ReadChainSection(int32_t position)
{
    if (position < 0 || position >= lexer->Source()->size) {
        chainBroken_ = true;
        return false;
    }
    // A chain that loops back counts as read, so it ends without being marked broken.
    if (sectionsRead_.count(position) || streamsRead_.count(position)) return true;
    int32_t resume = lexer->position;
    lexer->position = position - 1;
    CPdfObject a;
    lexer->ParseObject(&a, false, false);
    lexer->position = resume;
    bool read = false;
    if (a.type == kPdfKeyword && a.text == "xref") {
        try {
            ReadSection(position);
            read = true;
        } catch (const C_PDF_Exception&) {
            // A damaged section trailer: the chain ends here and the scan takes over.
        }
    } else if (a.type == kPdfNumber) {
        // Must be worked out before ReadXrefStream, which records its position in streamsRead_.
        const bool first = sectionsRead_.empty() && streamsRead_.empty();
        read = ReadXrefStream(position, true);
        if (read && first) streamAtStart_ = true;
    }
    if (!read) chainBroken_ = true;
    lexer->position = resume;
    return read;
}

// Finds "trailer" after a white-space byte and leaves the lexer on the word's last byte, so
// ReadTrailer starts with the dictionary. /Prev is not followed, since the loop visits the other
// trailers itself.
void CXrefTable::ReadAllTrailers()
{
    CByteCursor cursor(lexer->Source());
    int32_t size = lexer->Source()->size;
    for (int32_t i = 0; i + 7 < size; ++i) {
        uint8_t byte;
        if (!cursor.At(i, &byte) || !IsPdfWhiteSpace(static_cast<char>(byte)) || !cursor.Matches(i + 1, "trailer"))
            continue;
        lexer->position = i + 7;
        try {
            ReadTrailer(true);
        } catch (const C_PDF_Exception&) {
            // A damaged trailer adds nothing; the others still count.
        }
        // Goes on behind the dictionary just parsed; the maximum keeps the loop from moving
        // backwards.
        i = std::max(i, lexer->position - 1);
    }
}

bool CXrefTable::FallBackToScan()
{
    if (rebuilt || readingChain_) return false;
    int32_t resume = lexer->position;
    RebuildByScanning();
    // The streams read on the chain give the compressed objects again, ranked by where they stand.
    std::vector<int32_t> streams;
    // Swapped out because ReadXrefStream appends to chainStreams_ while this list is being walked.
    streams.swap(chainStreams_);
    // All positions are forgotten before any is read again. Otherwise ReadXrefStream would answer
    // that they were done and add no entries.
    for (int32_t position : streams) streamsRead_.erase(position);
    for (int32_t position : streams) ReadXrefStream(position);
    ReadAllTrailers();
    lexer->position = resume;
    return true;
}

// Reads the classic table at `position`. When no "xref" stands there it scans the file instead,
// then adds the stream that a "startxref" at that place names.
void CXrefTable::ReadSection(int32_t position)
{
    if (position > lexer->Source()->size) throw C_PDF_Exception(1);
    if (!sectionsRead_.insert(position).second) return;
    lexer->position = position - 1;
    CPdfObject a, b, c;
    lexer->ParseObject(&a, false, false);
    if (a.type == kPdfKeyword && a.text == "xref") {
        int32_t first = -1, count = 1;
        // Tokens are taken in threes. In "0 2", "0000000000 65535 f", "0000000017 00000 n" the
        // third token of the first round is a number, so "0 2" is a subsection header and the
        // lexer goes back to `remembered`. The "f" row moves `first` to 1, and the "n" row adds
        // object 1, generation 0, at offset 17.
        do {
            lexer->ParseObject(&a, false, false);
            if (a.type != kPdfNumber) break;
            lexer->ParseObject(&b, false, false);
            int32_t remembered = lexer->position;
            lexer->ParseObject(&c, false, false);
            if (c.type == kPdfNumber) {
                first = PdfAtoi(a.Text());
                count = PdfAtoi(b.Text());
                lexer->position = remembered;
            } else if (c.text == "n") {
                Add({first, PdfAtoi(b.Text()), 0, PdfAtoi(a.Text())}, NextClassicRank());
                ++first;
                --count;
            } else if (c.text == "f") {
                ++first;
                --count;
            } else if (c.text == "trailer") {
                break;
            }
        } while (count >= 0);
        // The loop runs once more at count 0 to meet the next subsection header or the word
        // "trailer", which is consumed there, so the dictionary comes next.
        ReadTrailer(false);
        return;
    }

    RebuildByScanning();
    ReadAllTrailers();
    lexer->position = position - 1;
    lexer->ParseObject(&a, false, false);
    if (a.type == kPdfKeyword && a.text == "startxref") {
        lexer->ParseObject(&a, false, false);
        streamAtStart_ = true;
        ReadXrefStream(PdfAtoi(a.Text()));
    }
}

void CXrefTable::ReadTrailer(bool noPrev)
{
    // Also ends a very long /Prev chain, as nothing is read beyond the limit.
    if (static_cast<int>(trailers.size()) >= conversion_.limits.maxTrailers) return;
    auto dictionary = std::make_unique<CPdfObject>();
    try {
        lexer->ParseObject(dictionary.get(), true, false);
    } catch (const C_PDF_Exception&) {
        throw C_PDF_Exception(2);
    }
    CPdfObject* prev = DictLookup(dictionary.get(), "Prev");
    CPdfObject* root = DictLookup(dictionary.get(), "Root");
    CPdfObject* encrypt = DictLookup(dictionary.get(), "Encrypt");
    CPdfObject* id = DictLookup(dictionary.get(), "ID");
    CPdfObject* xrefStm = DictLookup(dictionary.get(), "XRefStm");
    // The first trailer to supply a value wins, which on the chain is the newest one.
    if (!head->Encrypt && encrypt) {
        head->Encrypt = encrypt;
        encrypted = true;
    }
    if (!head->Root && root) head->Root = root;
    if (!head->ID && id) head->ID = id;
    CPdfObject* kept = dictionary.get();
    // The head now points into this dictionary, so it is kept for the life of the table. Moving
    // the unique_ptr does not move the object.
    trailers.push_back(std::move(dictionary));
    int32_t resume = lexer->position;
    // The compressed objects of a hybrid section are newer than the older sections.
    if (xrefStm && xrefStm->type == kPdfNumber) ReadXrefStream(PdfAtoi(xrefStm->Text()));
    if (prev && !noPrev) {
        if (chainMode_ && !rebuilt)
            ReadChainSection(PdfAtoi(prev->Text()));
        else
            ReadSection(PdfAtoi(prev->Text()));
    }
    (void)kept;
    lexer->position = resume;
}

bool CXrefTable::ReadXrefStream(int32_t position, bool chain)
{
    if (position < 0 || position >= lexer->Source()->size) return false;
    if (static_cast<int>(streamsRead_.size()) >= conversion_.limits.maxTrailers) return false;
    if (!streamsRead_.insert(position).second) return true;
    int32_t resume = lexer->position;
    // A context of its own, with a fresh depth count, working on this table and the same lexer.
    CXrefContext context(this, lexer, decoding_, conversion_);
    CPdfObject stream;
    try {
        // Only the offset is known here, so any number and generation are accepted.
        context.FetchObjectAt(&stream, position, -1, -1);
    } catch (const C_PDF_Exception&) {
        lexer->position = resume;
        return false; // a stream that cannot be read adds nothing
    }
    CPdfObject* widths = DictLookup(&stream, "W");
    if (stream.type != kPdfStream || !widths || widths->type != kPdfArray) {
        lexer->position = resume;
        return false;
    }
    // Remembered so that FallBackToScan can read the stream again under the new ranking.
    chainStreams_.push_back(position);
    CPdfObject* prev = DictLookup(&stream, "Prev");
    int32_t prevPosition = prev && prev->type == kPdfNumber ? PdfAtoi(prev->Text()) : -1;
    const bool onChain = chain && !rebuilt;
    if (onChain) TakeTrailerValues(stream);
    // After a scan the order does not matter (entries are ranked by position); on the chain
    // this stream's entries are newer than its /Prev's and are read first.
    if (!onChain && prevPosition >= 0) ReadXrefStream(prevPosition);
    std::vector<uint8_t> data;
    // The last argument turns decryption off: cross-reference streams are not encrypted in PDF.
    int32_t length = stream.type == kPdfStream && decoding_ ? decoding_->Decode(data, &stream, context, true) : -1;
    lexer->position = resume;
    if (length >= 0) AddStreamEntries(stream, data, position);
    // Goes through ReadChainSection because the older section may be a classic table.
    if (onChain && prevPosition >= 0) ReadChainSection(prevPosition);
    lexer->position = resume;
    return true;
}

void CXrefTable::TakeTrailerValues(const CPdfObject& stream)
{
    CPdfObject* root = DictLookup(&stream, "Root");
    CPdfObject* encrypt = DictLookup(&stream, "Encrypt");
    CPdfObject* id = DictLookup(&stream, "ID");
    if ((head->Root || !root) && (head->Encrypt || !encrypt) && (head->ID || !id)) return;
    if (static_cast<int>(trailers.size()) >= conversion_.limits.maxTrailers) return;
    auto kept = std::make_unique<CPdfObject>();
    // `stream` is a local of ReadXrefStream, while the head needs pointers that last, so a copy
    // goes into `trailers`. Its data bytes are dropped, as only the dictionary is used.
    kept->CopyFrom(&stream, false);
    kept->text.clear();
    kept->length = 0;
    if (!head->Root) head->Root = DictLookup(kept.get(), "Root");
    if (!head->Encrypt && (head->Encrypt = DictLookup(kept.get(), "Encrypt"))) encrypted = true;
    if (!head->ID) head->ID = DictLookup(kept.get(), "ID");
    trailers.push_back(std::move(kept));
}

void CXrefTable::AddStreamEntries(const CPdfObject& stream, const std::vector<uint8_t>& data, int32_t position)
{
    int w[3] = {0, 0, 0};
    CPdfObject* widths = DictLookup(&stream, "W");
    int count = 0;
    for (CPdfObject* e = widths ? widths->child : nullptr; e && count < 3; e = e->next) {
        w[count] = PdfAtoi(e->Text());
        // A field is gathered in 64 bits, so more than 8 bytes would not fit.
        if (w[count] < 0 || w[count] > 8) return;
        ++count;
    }
    if (count < 3) return;
    int32_t rowSize = w[0] + w[1] + w[2];
    // Rows of no bytes would never use up the data, and the open-ended range below would not end.
    if (rowSize == 0) return;

    // (first, count) pairs; without /Index one range from 0 to the end of the data.
    std::vector<std::pair<int64_t, int64_t>> ranges;
    if (CPdfObject* index = DictLookup(&stream, "Index"); index && index->type == kPdfArray) {
        for (CPdfObject* e = index->child; e && e->next; e = e->next->next)
            ranges.emplace_back(PdfAtoi(e->Text()), PdfAtoi(e->next->Text()));
    } else {
        ranges.emplace_back(0, INT64_MAX);
    }

    // One rank for the whole stream. After a scan it is the stream's offset, so it competes with
    // object headers by place in the file.
    int64_t rank = rebuilt ? int64_t(position) : NextClassicRank();
    std::size_t pos = 0;
    // Reads big-endian and advances `pos`, so the three fields must be read in order. With /W [1 2
    // 1] the bytes 01 02 10 00 give type 1, offset 528, generation 0. A missing type field means
    // type 1.
    auto field = [&](int width, uint64_t fallback) {
        if (width == 0) return fallback;
        uint64_t value = 0;
        for (int i = 0; i < width; ++i) value = (value << 8) | data[pos++];
        return value;
    };
    for (auto [first, n] : ranges) {
        for (int64_t i = 0; i < n; ++i) {
            if (pos + std::size_t(rowSize) > data.size()) return;
            uint64_t type = field(w[0], 1);
            uint64_t f2 = field(w[1], 0);
            uint64_t f3 = field(w[2], 0);
            int64_t number = first + i;
            // Skipped only after the fields were read, so `pos` stays on a row boundary.
            if (number < 0 || number > INT32_MAX) continue;
            if (type == 2) {
                // Type 2 holds the object stream's number and the index inside it; the generation
                // is 0 by definition.
                Add({int32_t(number), 0, int32_t(uint32_t(f2)), int32_t(uint32_t(f3))}, rank);
            } else if (type == 1 && !rebuilt && f2 <= uint64_t(INT32_MAX) && f3 <= uint64_t(INT32_MAX)) {
                // Objects stored directly; after a scan the scan's own headers stand for them.
                Add({int32_t(number), int32_t(f3), 0, int32_t(f2)}, rank);
            }
        }
    }
}

void CXrefTable::RebuildByScanning()
{
    if (rebuilt) return;
    rebuilt = true;
    entries_.clear();
    CByteSource* source = lexer->Source();
    CByteCursor cursor(source);
    int32_t size = source->size;
    for (int32_t p = 1; p + 3 < size; ++p) {
        uint8_t b;
        // Looks for "obj" first and then reads backwards. The white space demanded before it rules
        // out "endobj".
        if (!cursor.At(p, &b) || b != 'o' || !cursor.Matches(p, "obj")) continue;
        uint8_t before, after;
        if (!cursor.At(p - 1, &before) || !IsPdfWhiteSpace(static_cast<char>(before))) continue;
        if (!cursor.At(p + 3, &after)) continue;
        if (!IsPdfWhiteSpace(static_cast<char>(after)) && after != '<' && after != '[' && after != '/') continue;
        // Back over "number generation": white space, digits, white space, digits.
        int32_t q = p - 1;
        while (q >= 0 && cursor.At(q, &b) && IsPdfWhiteSpace(static_cast<char>(b))) --q;
        int32_t genEnd = q;
        while (q >= 0 && cursor.At(q, &b) && IsDigitByte(b)) --q;
        // genEnd - q is the number of digits. At most 10 are taken, so the sums below stay well
        // inside 64 bits.
        if (q == genEnd || q < 0 || genEnd - q > 10) continue;
        int32_t genStart = q + 1;
        int32_t numEnd = q;
        while (q >= 0 && cursor.At(q, &b) && IsPdfWhiteSpace(static_cast<char>(b))) --q;
        if (q == numEnd) continue;
        int32_t numLast = q;
        while (q >= 0 && cursor.At(q, &b) && IsDigitByte(b)) --q;
        if (q == numLast || numLast - q > 10) continue;
        int32_t numStart = q + 1;
        int64_t number = 0, generation = 0;
        for (int32_t i = numStart; i <= numLast; ++i) cursor.At(i, &b), number = number * 10 + (b - '0');
        for (int32_t i = genStart; i <= genEnd; ++i) cursor.At(i, &b), generation = generation * 10 + (b - '0');
        if (number > INT32_MAX || generation > INT32_MAX) continue;
        // For "12 0 obj" starting at offset 100, "obj" is found at 105 and the walk back ends with
        // numStart 100. As that is also the rank, a later header for the same object replaces this
        // one.
        Add({int32_t(number), int32_t(generation), 0, numStart}, numStart);
    }
}

} // namespace glean
