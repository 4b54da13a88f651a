#include "htmlengine/reader/objects/XrefTable.h"

#include "htmlengine/reader/objects/PdfErrors.h"
#include "htmlengine/reader/objects/XrefContext.h"

#include <algorithm>

namespace glean {

namespace {

uint64_t Key(int32_t number, int32_t generation) { return (uint64_t(uint32_t(number)) << 32) | uint32_t(generation); }

bool IsDigitByte(uint8_t b) { return b >= '0' && b <= '9'; }

} // namespace

CXrefTable::CXrefTable(CPdfTrailer* head, CStreamDecoding* decoding, const CConversionContext& conversion)
    : head(head), lexer(head->lexer), decoding_(decoding), conversion_(conversion)
{
    ReadSection(head->xrefPosition);
    if (head->Prev) ReadSection(PdfAtoi(head->Prev->Text()));
}

void CXrefTable::Add(const CXrefEntry& entry, int64_t rank)
{
    auto [it, inserted] = entries_.try_emplace(Key(entry.number, entry.generation), Ranked{entry, rank});
    if (!inserted && rank > it->second.rank) it->second = Ranked{entry, rank};
}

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

CXrefTable::Form CXrefTable::form() const
{
    if (!rebuilt) return Form::Classic;
    return streamAtStart_ ? Form::Stream : Form::Rebuilt;
}

void CXrefTable::ReadSection(int32_t position)
{
    if (position > lexer->Source()->size) throw C_PDF_Exception(1);
    if (!sectionsRead_.insert(position).second) return;
    lexer->position = position - 1;
    CPdfObject a, b, c;
    lexer->ParseObject(&a, false, false);
    if (a.type == kPdfKeyword && a.text == "xref") {
        int32_t first = -1, count = 1;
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
        ReadTrailer(false);
        return;
    }

    RebuildByScanning();
    CByteCursor cursor(lexer->Source());
    int32_t size = lexer->Source()->size;
    for (int32_t i = 0; i + 7 < size; ++i) {
        uint8_t byte;
        if (!cursor.At(i, &byte) || !IsPdfWhiteSpace(static_cast<char>(byte)) || !cursor.Matches(i + 1, "trailer"))
            continue;
        lexer->position = i + 7;
        ReadTrailer(true);
        i = std::max(i, lexer->position - 1);
    }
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
    if (static_cast<int>(trailers.size()) >= conversion_.limits.maxTrailers) return;
    auto dictionary = std::make_unique<CPdfObject>();
    lexer->ParseObject(dictionary.get(), true, false);
    CPdfObject* prev = DictLookup(dictionary.get(), "Prev");
    CPdfObject* root = DictLookup(dictionary.get(), "Root");
    CPdfObject* encrypt = DictLookup(dictionary.get(), "Encrypt");
    CPdfObject* id = DictLookup(dictionary.get(), "ID");
    CPdfObject* xrefStm = DictLookup(dictionary.get(), "XRefStm");
    if (!head->Encrypt && encrypt) {
        head->Encrypt = encrypt;
        encrypted = true;
    }
    if (!head->Root && root) head->Root = root;
    if (!head->ID && id) head->ID = id;
    CPdfObject* kept = dictionary.get();
    trailers.push_back(std::move(dictionary));
    int32_t resume = lexer->position;
    // The compressed objects of a hybrid section are newer than the older sections.
    if (xrefStm && xrefStm->type == kPdfNumber) ReadXrefStream(PdfAtoi(xrefStm->Text()));
    if (prev && !noPrev) ReadSection(PdfAtoi(prev->Text()));
    (void)kept;
    lexer->position = resume;
}

void CXrefTable::ReadXrefStream(int32_t position)
{
    if (position < 0 || position >= lexer->Source()->size) return;
    if (static_cast<int>(streamsRead_.size()) >= conversion_.limits.maxTrailers) return;
    if (!streamsRead_.insert(position).second) return;
    int32_t resume = lexer->position;
    CXrefContext context(this, lexer, decoding_, conversion_);
    CPdfObject stream;
    try {
        context.FetchObjectAt(&stream, position, -1, -1);
    } catch (const C_PDF_Exception&) {
        lexer->position = resume;
        return; // a stream that cannot be read adds nothing
    }
    if (CPdfObject* prev = DictLookup(&stream, "Prev"); prev && prev->type == kPdfNumber)
        ReadXrefStream(PdfAtoi(prev->Text()));

    std::vector<uint8_t> data;
    int32_t length = stream.type == kPdfStream && decoding_ ? decoding_->Decode(data, &stream, context, true) : -1;
    lexer->position = resume;
    if (length < 0) return;

    int w[3] = {0, 0, 0};
    CPdfObject* widths = DictLookup(&stream, "W");
    int count = 0;
    for (CPdfObject* e = widths ? widths->child : nullptr; e && count < 3; e = e->next) {
        w[count] = PdfAtoi(e->Text());
        if (w[count] < 0 || w[count] > 8) return;
        ++count;
    }
    if (count < 3) return;
    int32_t rowSize = w[0] + w[1] + w[2];
    if (rowSize == 0) return;

    // (first, count) pairs; without /Index one range from 0 to the end of the data.
    std::vector<std::pair<int64_t, int64_t>> ranges;
    if (CPdfObject* index = DictLookup(&stream, "Index"); index && index->type == kPdfArray) {
        for (CPdfObject* e = index->child; e && e->next; e = e->next->next)
            ranges.emplace_back(PdfAtoi(e->Text()), PdfAtoi(e->next->Text()));
    } else {
        ranges.emplace_back(0, INT64_MAX);
    }

    int64_t rank = rebuilt ? int64_t(position) : NextClassicRank();
    std::size_t pos = 0;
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
            if (type == 2 && number >= 0 && number <= INT32_MAX)
                Add({int32_t(number), 0, int32_t(uint32_t(f2)), int32_t(uint32_t(f3))}, rank);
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
        Add({int32_t(number), int32_t(generation), 0, numStart}, numStart);
    }
}

} // namespace glean
