/*
 * Loads a PDF's cross-reference data into a table of object positions and then reads single
 * objects through it. A constructor opens the input and runs Load, which follows the sections from
 * the newest to the oldest, sets up decryption and indexes the object streams. Afterwards
 * GetObject looks a number up and parses the object either at its place in the file, through
 * ReadIndirectObject, or inside a cached object stream, through ParseObject. Loading depends on
 * its order: an entry already stored is normally kept, so newer sections must come first, and the
 * decryptor must be ready before object streams are opened.
 */
#include "engine/reader/CosDoc.h"

#include "engine/reader/CosArray.h"
#include "engine/reader/CosDict.h"
#include "engine/reader/CosFactory.h"
#include "engine/reader/CosLexer.h"
#include "engine/reader/CosLimits.h"
#include "engine/reader/CosScalars.h"
#include "engine/reader/CosStream.h"
#include "engine/reader/CosString.h"
#include "platform/text/TextCodec.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <set>
#include <string>

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The candidate list runs up to its empty entry (two NULs in a row, or a lone NUL).
std::string CopyCandidates(const char* password)
{
    // A null password becomes a single NUL, the empty list, so the decryptor is handed a valid
    // pointer in this case too.
    if (!password)
        return std::string(1, '\0');
    // For "ab", NUL, "c", NUL, NUL the pointer steps from 0 to 3 to 5, and 5 + 1 = 6 bytes are
    // copied, the closing NUL included.
    const char* p = password;
    while (*p)
        p += std::strlen(p) + 1;
    return std::string(password, static_cast<size_t>(p - password) + 1);
}

// Gives the target's number for a reference, the object's own number for a direct value and 0 for
// a missing key. The value is not resolved, so this works while the table is still being filled.
int NumberOfValue(const CosDict& dict, const char* key)
{
    CosObjOwner value = dict.Get(key, false);
    if (auto* ref = CosAs<CosRef>(value))
        return ref->GetRefNumber();
    return value ? value->GetObjectNumber() : 0;
}

} // namespace

// Ends chains of objects whose whole body is a reference to another such object.
class ResolveGuard {
public:
    explicit ResolveGuard(CosDoc& doc) : doc_(doc)
    {
        // A constructor that throws runs no destructor, so the count is taken back by hand before
        // the throw. With a limit of 3, the fourth nested guard is refused and the depth stays at
        // 3.
        if (++doc_.resolveDepth_ > ReaderLimitsInForce().maxResolveDepth) {
            --doc_.resolveDepth_;
            throw CosDoc::InvalidPDFFile();
        }
    }
    ~ResolveGuard() { --doc_.resolveDepth_; }

private:
    CosDoc& doc_;
};

// The decryptor is given a pointer into candidates_, so candidates_ has to be declared before
// decryptor_ in the class: members are initialized in the order of their declaration, whatever the
// order written here.
CosDoc::CosDoc(const char16_t* path, const char* password)
    : candidates_(CopyCandidates(password)), decryptor_(candidates_.data())
{
    std::u16string_view wide = platform::Utf16View(path);
    if (!input_.OpenFile(platform::Utf16ToUtf8(wide)))
        throw UnableToOpenFile(platform::Utf16ToCp1252(wide));
    Load();
}

CosDoc::CosDoc(const CosMemorySource& source, const char* password)
    : candidates_(CopyCandidates(password)), decryptor_(candidates_.data())
{
    // A path wins over the memory block: data and size are looked at only when the path is null.
    if (source.path) {
        std::u16string_view wide = platform::Utf16View(source.path);
        if (!input_.OpenFile(platform::Utf16ToUtf8(wide)))
            throw UnableToOpenFile(platform::Utf16ToCp1252(wide));
    } else {
        // A size of 0 passes this test; ReadHeader refuses it, as it holds no "%PDF-".
        if (!source.data || source.size < 0)
            throw UnableToOpenFile("[memory stream]");
        input_.Borrow(source.data, source.size);
    }
    Load();
}

CosDoc::~CosDoc() = default;

// ---------------------------------------------------------------------------------------------
// Input helpers. Positions are relative to the header and always checked against size_.

int64_t CosDoc::SkipWhitespace(int64_t position) const
{
    while (position < size_ && IsPdfWhitespace(static_cast<unsigned char>(base_[position])))
        ++position;
    return position;
}

// Returns a distance, not a position: from `position` to just behind the keyword. A six-letter
// keyword that starts 10 bytes ahead gives 16. A keyword that is not found throws, so callers need
// no test of the result.
int64_t CosDoc::FindKeywordForward(int64_t position, const char* keyword) const
{
    size_t n = std::strlen(keyword);
    if (position < 0 || position >= size_)
        throw InvalidPDFFile();
    const void* found = memmem(base_ + position, static_cast<size_t>(size_ - position), keyword, n);
    if (!found)
        throw InvalidPDFFile();
    return static_cast<const char*>(found) - (base_ + position) + static_cast<int64_t>(n);
}

namespace {

constexpr int64_t kMaxCommentsBeforeObject = 4096;

} // namespace

bool CosDoc::IsObjectHeaderAhead(int64_t position) const
{
    return ObjectHeaderStart(position) >= 0;
}

// Returns the position of the first digit of "n g obj", behind any blanks and comments, or -1 when
// there is no such header. Callers can parse from the result directly.
int64_t CosDoc::ObjectHeaderStart(int64_t position) const
{
    if (position < 0 || position >= size_)
        return -1;
    // Comments are white space to the lexer: writers that put one above each object may
    // give the comment's offset as the object's. Such comments are short; a long one is no
    // object header, and looking no further keeps a table of many such entries linear.
    int64_t p = SkipWhitespace(position);
    // Counted from the first character that is not blank, so leading blanks use up none of the
    // allowance.
    const int64_t limit = std::min<int64_t>(size_, p + kMaxCommentsBeforeObject);
    while (p < limit && base_[p] == '%') {
        while (p < limit && base_[p] != '\r' && base_[p] != '\n')
            ++p;
        p = SkipWhitespace(p);
    }
    const int64_t start = p;
    // Object number and generation follow the same rule: at least one digit, then at least one
    // blank. "12 0 obj" passes, "12 0obj" gives -1.
    for (int part = 0; part < 2; ++part) {
        const int64_t digits = p;
        while (p < size_ && IsDigit(base_[p]))
            ++p;
        if (p == digits)
            return -1;
        int64_t afterDigits = p;
        p = SkipWhitespace(p);
        if (p == afterDigits)
            return -1;
    }
    return size_ - p >= 3 && std::memcmp(base_ + p, "obj", 3) == 0 ? start : -1;
}

namespace {

// A decimal from the file, refused when it does not fit an int.
bool ReadNumber(const char* text, int64_t size, int64_t* at, int64_t* value)
{
    // On a value above 0x7FFFFFFF the position stays on the digit that went over and *value is
    // left untouched. Without any digit the answer is false too, but *value becomes 0. Signs are
    // not accepted.
    int64_t start = *at, v = 0;
    while (*at < size && IsDigit(text[*at])) {
        v = v * 10 + (text[*at] - '0');
        if (v > 0x7FFFFFFF)
            return false;
        ++*at;
    }
    *value = v;
    return *at > start;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Loading

void CosDoc::ReadHeader()
{
    // Tested before the search, so an input over the limit is refused without being scanned.
    if (input_.Size() > ReaderLimitsInForce().maxInputSize)
        throw InvalidPDFFile();
    const char* data = input_.Data();
    int64_t size = input_.Size();
    const void* header = size >= 5 ? memmem(data, static_cast<size_t>(size), "%PDF-", 5) : nullptr;
    if (!header)
        throw InvalidPDFFile();
    // Every later position counts from the header. With 10 bytes in front of "%PDF-", base_ starts
    // at byte 10 and size_ is 10 smaller, and offsets named in the file are taken as counted from
    // there.
    headerOffset_ = static_cast<int>(static_cast<const char*>(header) - data);
    base_ = data + headerOffset_;
    size_ = static_cast<int>(size - headerOffset_);
    // In "%PDF-1.7" the digits stand at 5 and 7 and give 1 and 7; a text that ends before them
    // gives 0.
    majorVersion_ = size_ > 5 ? base_[5] - '0' : 0;
    minorVersion_ = size_ > 7 ? base_[7] - '0' : 0;
}

// Only the first 1024 bytes are looked at. The word "Linearized" serves as a marker, and the
// number is read behind the first capital T in that window, so "/T 5120" stores 5120 in *t. When
// no number follows that T, the file is treated as not linearized.
bool CosDoc::ReadLinearization(int64_t* t) const
{
    int64_t n = std::min<int64_t>(1024, size_);
    if (n < 10 || !memmem(base_, static_cast<size_t>(n), "Linearized", 10))
        return false;
    const void* letter = std::memchr(base_, 'T', static_cast<size_t>(std::min<int64_t>(1023, n)));
    if (!letter)
        return false;
    int64_t at = static_cast<const char*>(letter) - base_ + 1;
    while (at < n && IsPdfWhitespace(static_cast<unsigned char>(base_[at])))
        ++at;
    return ReadNumber(base_, n, &at, t);
}

int64_t CosDoc::FindStartXRef() const
{
    static const char kKeyword[] = "startxref";
    const int64_t keywordLength = 9;
    // Searching backwards makes the last "startxref" of the file win. For 3000 bytes the windows
    // are 1976 to 3000, 952 to 1976 and 0 to 952.
    for (int64_t end = size_; end > 0; end -= 1024) {
        int64_t start = std::max<int64_t>(0, end - 1024);
        // The window reaches a keyword's length into the next one, so a keyword that straddles
        // two windows is found too.
        int64_t scanEnd = std::min<int64_t>(size_, end + keywordLength - 1);
        // In an input shorter than the keyword `at` begins below `start`, so nothing is compared.
        for (int64_t at = scanEnd - keywordLength; at >= start; --at) {
            if (base_[at] == 's' && std::memcmp(base_ + at, kKeyword, keywordLength) == 0) {
                int64_t p = SkipWhitespace(at + keywordLength);
                int64_t value = 0;
                if (!ReadNumber(base_, size_, &p, &value))
                    throw InvalidPDFFile();
                return value;
            }
        }
        // Only a window made up of NULs lets the search go on. Zero padding at the end of a file
        // is stepped over this way, but the first window with other bytes in it must hold the
        // keyword.
        bool allZero = std::all_of(base_ + start, base_ + end, [](char c) { return c == 0; });
        if (!allZero)
            throw InvalidPDFFile();
    }
    throw InvalidPDFFile();
}

// A first pass over the newest classic table that stores no entries. It steps over them to find
// where the trailer dictionary begins and how far the object numbers reach, because Load needs
// both before ReadXRefSection can fill the table.
int64_t CosDoc::ReadClassicHeaders(int64_t position, int* largestEnd) const
{
    int64_t p = position;
    for (;;) {
        if (size_ - p < 35)
            throw InvalidPDFFile();
        p = SkipWhitespace(p);
        if (size_ - p >= 7 && std::memcmp(base_ + p, "trailer", 7) == 0)
            return p + 7;
        // A section "3 4" covers the numbers 3 to 6 and raises *largestEnd to 7, capped at the
        // largest allowed object number plus one. A section without entries is accepted only when
        // its first number is 0.
        int64_t first = 0, count = 0;
        int64_t before = p;
        bool okFirst = ReadNumber(base_, size_, &p, &first);
        p = SkipWhitespace(p);
        bool okCount = ReadNumber(base_, size_, &p, &count);
        if ((!okFirst && !okCount) || p == before || (count == 0 && first != 0) || !okCount)
            throw InvalidPDFFile();
        *largestEnd = static_cast<int>(std::min<int64_t>(std::max<int64_t>(*largestEnd, first + count),
                                                        ReaderLimitsInForce().maxObjectNumber + 1));
        p = SkipWhitespace(p);
        for (int64_t i = 0; i < count; ++i) {
            // An entry such as "0000000017 00000 n" has 18 characters, and the step of 19 takes in
            // the first line end byte. The loop below takes a second one, or a few stray blanks,
            // so entries of 19 and of 20 bytes both keep in step.
            p += 19;
            if (p > size_)
                throw InvalidPDFFile();
            for (int k = 0; k < 5 && p < size_ && IsPdfWhitespace(static_cast<unsigned char>(base_[p])); ++k)
                ++p;
        }
    }
}

// Parses the dictionary behind the word "trailer" from a window of at most 1024 bytes. Null comes
// back only when the input ends there; an object of another type throws.
std::unique_ptr<CosDict> CosDoc::ReadTrailer(int64_t position) const
{
    int64_t n = std::min<int64_t>(1024, size_ - position);
    if (n <= 0)
        return nullptr;
    CosObjSource source;
    source.doc = const_cast<CosDoc*>(this);
    source.text = base_ + position;
    source.length = static_cast<int>(n);
    source.offset = static_cast<int>(position);
    CosObjOwner object = MakeCosObj(source, false, true);
    auto* dict = CosAs<CosDict>(object);
    if (!dict)
        throw InvalidPDFFile();
    object.release();
    return std::unique_ptr<CosDict>(dict);
}

// Reads the fields by fixed width: ten bytes of offset, five of generation, then the letter.
// "0000000017 00000 n" gives offset 17, generation 0, in use. An offset without digits, or one too
// large for an int, counts as 0, and GetObject answers position 0 with a null object.
bool CosDoc::ReadXRefEntry(int64_t* position, int64_t number)
{
    int64_t p = SkipWhitespace(*position);
    if (size_ - p < 10)
        throw InvalidPDFFile();
    int64_t offset = 0, generation = 0, at = p;
    ReadNumber(base_, p + 10, &at, &offset);
    p = SkipWhitespace(p + 10);
    if (size_ - p < 5)
        throw InvalidPDFFile();
    at = p;
    ReadNumber(base_, p + 5, &at, &generation);
    p = SkipWhitespace(p + 5);
    if (p >= size_)
        throw InvalidPDFFile();
    bool inUse = base_[p] == 'n';
    *position = SkipWhitespace(p + 1);

    // *position is already behind the entry, so the returns from here on leave it out without
    // putting the caller's loop out of step. With xrefKind_ 1 a free entry is not stored, which
    // leaves the number open for the stream that XRefStm names and that is read later.
    if (xrefKind_ == 1 && !inUse)
        return true;
    XRefEntry* slot = EntryToStore(number);
    if (!slot)
        return true;
    XRefEntry& entry = *slot;
    // The slot was already filled for this number by a newer section or an earlier entry, and that
    // one stays.
    if (entry.number == number)
        return true;
    entry = XRefEntry{};
    entry.position = offset;
    entry.number = static_cast<int>(number);
    entry.generation = static_cast<int>(generation);
    entry.inUse = inUse;
    return true;
}

// Stores the entries of one classic table and returns the position behind "trailer", where
// ReadTrailer goes on. If the input ends right after the entries, that end is returned, and
// ReadTrailer answers it with null.
int64_t CosDoc::ReadXRefSection(int64_t position, int* entriesRead, int* lastCount)
{
    int64_t p = position;
    *entriesRead = 0;
    for (;;) {
        int64_t left = size_ - p;
        if (left <= 0)
            return p;
        if (left < 35)
            throw InvalidPDFFile();
        p = SkipWhitespace(p);
        if (size_ - p >= 7 && std::memcmp(base_ + p, "trailer", 7) == 0)
            return p + 7;
        int64_t first = 0, count = 0, before = p;
        ReadNumber(base_, size_, &p, &first);
        p = SkipWhitespace(p);
        bool okCount = ReadNumber(base_, size_, &p, &count);
        if (p == before || !okCount)
            throw InvalidPDFFile();
        *lastCount = static_cast<int>(count);
        // The table holds every number the sections name, whatever the trailer's Size says.
        // Each entry takes at least 18 bytes: a count the input cannot hold sizes nothing.
        if (first >= 0 && count > 0)
            GrowTable(first + std::min<int64_t>(count, (size_ - p) / 18 + 1));
        // *entriesRead adds up over the whole table, while *lastCount holds only the latest
        // section's count. Load compares the two: they are equal when no earlier section held
        // entries.
        for (int64_t i = 0; i < count; ++i) {
            ReadXRefEntry(&p, first + i);
            ++*entriesRead;
        }
    }
}

namespace {

// Object numbers are bounded by the format, and a table can never need more entries than a
// few per byte of input.
int64_t DenseTableCap(int64_t inputSize)
{
    // An input of 10000 bytes allows 4 * 10000 + 1024 = 41024 slots, or fewer when the object
    // number limit is lower.
    return std::min<int64_t>(ReaderLimitsInForce().maxObjectNumber + 1, 4 * inputSize + 1024);
}

// Far numbers are rare: a file naming more of them is hostile, and the rest are left out.
constexpr size_t kMostFarEntries = 4096;

} // namespace

// The table only grows, and a size above the cap is cut without notice, so callers must test the
// real size afterwards. Growing may move the entries: a pointer from EntryToStore or FindEntry
// must not be kept across this call.
void CosDoc::GrowTable(int64_t size)
{
    size = std::min(size, DenseTableCap(size_));
    if (size > static_cast<int64_t>(table_.size()))
        table_.resize(static_cast<size_t>(size));
}

// Finds the place where the entry for `number` is to be written: a slot in the table when growth
// under the cap reaches it, otherwise a node in farEntries_. Null means that the number is out of
// range or that the far entries are used up.
CosDoc::XRefEntry* CosDoc::EntryToStore(int64_t number)
{
    if (number < 0 || number > INT_MAX)
        return nullptr;
    if (number >= static_cast<int64_t>(table_.size()))
        GrowTable(number + 1);
    if (number < static_cast<int64_t>(table_.size()))
        return &table_[static_cast<size_t>(number)];
    // Known far numbers are looked up before the count is tested, so they can still be reached
    // when the map is full.
    auto known = farEntries_.find(static_cast<int>(number));
    if (known != farEntries_.end())
        return &known->second;
    if (farEntries_.size() >= kMostFarEntries)
        return nullptr;
    return &farEntries_[static_cast<int>(number)];
}

// Looks in the same two places as EntryToStore but adds nothing. A slot inside the table may never
// have been filled, so a caller has to compare the entry's number with the one it asked for.
const CosDoc::XRefEntry* CosDoc::FindEntry(int64_t number) const
{
    if (number < 0)
        return nullptr;
    if (number < static_cast<int64_t>(table_.size()))
        return &table_[static_cast<size_t>(number)];
    if (number > INT_MAX)
        return nullptr;
    auto known = farEntries_.find(static_cast<int>(number));
    return known == farEntries_.end() ? nullptr : &known->second;
}

void CosDoc::TakeTrailerIds(const CosDict& dict)
{
    CosObjOwner ids = dict.Get("ID", true);
    auto* array = CosAs<CosArray>(ids);
    if (!array)
        return;
    struct State {
        std::string* ids;
        int taken;
    } state{fileIds_, 0};
    // Enumerate takes a plain function pointer, so the lambda captures nothing and reaches its
    // state through `user`. Elements that are not strings are passed over, and the walk ends once
    // two strings are taken.
    array->Enumerate(
        [](int, CosObjOwner element, void* user) {
            auto* state = static_cast<State*>(user);
            if (auto* string = CosAs<CosString>(element))
                state->ids[state->taken++] = std::string(string->GetText(), string->GetLength());
            return state->taken < 2;
        },
        &state, true);
}

// With `onlyUnset` a number that is already known stays. Without it all three are overwritten, and
// a key missing from this trailer resets its number to 0.
void CosDoc::TakeTrailerNumbers(const CosDict& trailer, bool onlyUnset)
{
    if (!onlyUnset || rootNumber_ == 0)
        rootNumber_ = NumberOfValue(trailer, "Root");
    if (!onlyUnset || infoNumber_ == 0)
        infoNumber_ = NumberOfValue(trailer, "Info");
    if (!onlyUnset || encryptNumber_ == 0)
        encryptNumber_ = NumberOfValue(trailer, "Encrypt");
}

// Reads cross-reference streams from `position` along their Prev values. Returns -1 when the chain
// ends, or the position of a classic table on which ReadClassicChain can go on. When `first` is
// set and *trailer is still empty, the first dictionary read becomes the trailer.
int64_t CosDoc::ReadXRefStreamChain(int64_t position, bool first, std::unique_ptr<CosDict>* trailer)
{
    for (;;) {
        // A chain that comes back to a section already read ends there: each section is read
        // once, as it stands.
        if (!visitedSections_.insert(position).second)
            return -1;
        if (!IsObjectHeaderAhead(position))
            throw InvalidPDFFile();
        std::unique_ptr<CosStream> stream = ReadIndirectStream(position, 0);
        CosObjOwner dictOwner = stream->GetDict();
        auto* dict = CosAs<CosDict>(dictOwner);
        CosObjOwner type = dict->Get("Type", true);
        auto* typeName = CosAs<CosName>(type);
        if (!typeName || std::strncmp(typeName->GetName(), "XRef", 4) != 0)
            throw InvalidPDFFile();
        TakeTrailerIds(*dict);

        CosObjOwner prevValue = dict->Get("Prev", true);
        auto* prev = CosAs<CosInteger>(prevValue);
        int64_t size = GetRequiredInteger(*dict, "Size")->GetValue();
        std::unique_ptr<CosArray> wArray = GetRequiredArray(*dict, "W");
        if (wArray->GetCount() < 3)
            throw InvalidPDFFile();
        // Widths of the three fields in bytes. More than 8 would not fit the 64-bit value that
        // `field` puts together.
        int w[3];
        for (int i = 0; i < 3; ++i) {
            CosObjOwner element = wArray->Get(i, true);
            auto* integer = CosAs<CosInteger>(element);
            if (!integer || integer->GetValue() < 0 || integer->GetValue() > 8)
                throw InvalidPDFFile();
            w[i] = integer->GetValue();
        }
        // Pairs of first object number and count. An Index of [0 1 20 3] describes the numbers 0,
        // 20, 21 and 22; without Index a single range covers 0 up to Size.
        std::vector<std::pair<int64_t, int64_t>> ranges;
        CosObjOwner indexValue = dict->Get("Index", true);
        if (indexValue) {
            auto* index = CosAs<CosArray>(indexValue);
            int count = index ? index->GetCount() : 0;
            if (!index || count == 0 || count % 2 != 0)
                throw InvalidPDFFile();
            for (int i = 0; i < count; i += 2) {
                CosObjOwner a = index->Get(i, true), b = index->Get(i + 1, true);
                auto* start = CosAs<CosInteger>(a);
                auto* length = CosAs<CosInteger>(b);
                if (!start || !length || start->GetValue() < 0 || length->GetValue() < 0)
                    throw InvalidPDFFile();
                ranges.emplace_back(start->GetValue(), length->GetValue());
            }
        } else {
            ranges.emplace_back(0, size);
        }
        // Numbers that a newer section has set stay as they are; this one fills only the gaps.
        if (rootNumber_ == 0 && dict->Get("Root", false))
            rootNumber_ = NumberOfValue(*dict, "Root");
        if (infoNumber_ == 0 && dict->Get("Info", false))
            infoNumber_ = NumberOfValue(*dict, "Info");
        if (encryptNumber_ == 0 && dict->Get("Encrypt", false))
            encryptNumber_ = NumberOfValue(*dict, "Encrypt");

        stream->Decode(false);
        GrowTable(size);

        struct Compressed {
            int number, streamNumber, index;
        };
        // Entries of type 2 wait until the whole section is read, so where one section gives the
        // same number both ways, the type 1 entry is stored first and wins.
        std::vector<Compressed> compressed;
        const auto* data = reinterpret_cast<const uint8_t*>(stream->Data().data());
        int64_t dataSize = static_cast<int64_t>(stream->Data().size());
        int64_t entryWidth = w[0] + w[1] + w[2];
        int64_t at = 0, entries = 0;
        bool stopped = false;
        // The bytes are read with the highest first: width 2 over 01 2C gives 0x012C, which is
        // 300. A width of 0 reads nothing and gives the fallback, so entries without a type field
        // count as type 1.
        auto field = [&](int width, uint64_t fallback) {
            if (width == 0)
                return fallback;
            uint64_t value = 0;
            for (int k = 0; k < width; ++k)
                value = (value << 8) | data[at++];
            return value;
        };
        for (size_t r = 0; r < ranges.size() && !stopped; ++r) {
            for (int64_t i = 0; i < ranges[r].second; ++i) {
                // An entry that is cut short is not read, and all ranges together give no more
                // than Size entries. Entries of width 0 would never use up the data, so they end
                // the loop at once.
                if (at + entryWidth > dataSize || entries >= size || entryWidth == 0) {
                    stopped = true;
                    break;
                }
                ++entries;
                // All three fields are read whatever the type is, which keeps `at` on an entry
                // boundary. Types other than 1 and 2, such as 0 for free objects, store nothing.
                uint64_t type = field(w[0], 1);
                uint64_t f2 = field(w[1], 0);
                uint64_t f3 = field(w[2], 0);
                int64_t number = ranges[r].first + i;
                if (type == 1) {
                    if (f2 > static_cast<uint64_t>(size_) || !IsObjectHeaderAhead(static_cast<int64_t>(f2)))
                        throw InvalidPDFFile();
                    // The entry is stored under the number written in the object's own header, not
                    // under the one counted from the range, so a range that is off by one still
                    // leads to the right object.
                    int headerNumber = ScanInteger(base_ + f2, static_cast<int>(size_ - f2));
                    if (headerNumber < 0)
                        throw InvalidPDFFile();
                    XRefEntry* slot = EntryToStore(headerNumber);
                    if (!slot)
                        continue;
                    XRefEntry& entry = *slot;
                    // An entry already stored for this number is kept, unless its generation is
                    // 65535: that one gives way.
                    if (entry.number != headerNumber || entry.generation == 65535) {
                        entry = XRefEntry{};
                        entry.position = static_cast<int64_t>(f2);
                        entry.number = headerNumber;
                        entry.generation = static_cast<int>(f3 & 0xFFFF);
                        entry.inUse = true;
                    }
                } else if (type == 2) {
                    // All three values are cast to int below, so larger ones are refused here.
                    if (number > INT_MAX || f2 > static_cast<uint64_t>(INT_MAX) || f3 > 0x7FFFFFFF)
                        throw InvalidPDFFile();
                    compressed.push_back({static_cast<int>(number), static_cast<int>(f2), static_cast<int>(f3)});
                }
            }
        }
        // Data past the last range is left unread: some writers add an entry for the
        // cross-reference stream itself without counting it in Index or Size.

        // The object stream may be defined by an older section, read later: the entry takes the
        // stream's position once every section is known.
        for (const Compressed& c : compressed) {
            XRefEntry* slot = EntryToStore(c.number);
            if (!slot)
                throw InvalidPDFFile();
            XRefEntry& entry = *slot;
            if (entry.number != c.number || entry.generation == 65535) {
                entry = XRefEntry{};
                entry.number = c.number;
                entry.generation = 0;
                entry.streamNumber = c.streamNumber;
                entry.indexInStream = c.index;
                entry.inUse = true;
            }
        }

        // The dictionary changes its owner from dictOwner to *trailer. `prev` is not affected, as
        // it belongs to prevValue.
        if (first && trailer && !*trailer) {
            dictOwner.release();
            trailer->reset(dict);
        }
        if (!prev)
            return -1;
        // A Prev outside the input is not followed to a table here: the next round starts with it,
        // and IsObjectHeaderAhead refuses it.
        position = prev->GetValue();
        // An older section written as a classic table: the caller goes on with it.
        int64_t q = position >= 0 && position < size_ ? SkipWhitespace(position) : position;
        if (q >= 0 && size_ - q >= 4 && std::memcmp(base_ + q, "xref", 4) == 0)
            return position;
    }
}

// Gives each compressed entry the file position of its object stream, which is also the key into
// objectStreams_. An entry for object 12 with streamNumber 40 takes over the position of entry 40.
// A streamNumber of -2 means that the object stands directly in the file, and the holder must be
// of that kind: a stream inside another object stream is refused.
void CosDoc::PlaceCompressedEntries()
{
    auto place = [&](XRefEntry& entry) {
        if (entry.streamNumber == -2 || entry.number < 0)
            return;
        const XRefEntry* holder = FindEntry(entry.streamNumber);
        if (!holder || holder->number != entry.streamNumber || holder->streamNumber != -2)
            throw InvalidPDFFile();
        entry.position = holder->position;
    };
    for (XRefEntry& entry : table_)
        place(entry);
    for (auto& [number, entry] : farEntries_)
        place(entry);
}

// Classic sections from `prev` on, each with the stream its XRefStm names.
void CosDoc::ReadClassicChain(int64_t prev, int64_t xrefStm)
{
    // An older classic trailer supplies the file identifiers only as long as none are known.
    bool idKnown = !fileIds_[0].empty();
    int64_t nextPrev = prev;
    int64_t nextStm = xrefStm;
    // A value of -1 stands for "none". Each round consumes both values and may set them again from
    // the older trailer it reads; a round that finds neither a classic table nor a further link
    // ends the chain.
    while (nextPrev >= 0 || nextStm >= 0) {
        int64_t passPrev = nextPrev, passStm = nextStm;
        nextPrev = nextStm = -1;
        bool readTable = false;
        // The stream named by XRefStm belongs to the newer section, so its entries come
        // before those of the older table at Prev: the first definition of a number wins.
        // Older tables are reached through the section's own Prev.
        if (passStm >= 0)
            ReadXRefStreamChain(passStm, false, nullptr);
        if (passPrev >= 0) {
            if (passPrev >= size_)
                throw InvalidPDFFile();
            int64_t q = SkipWhitespace(passPrev);
            if ((size_ - q < 4 || std::memcmp(base_ + q, "xref", 4) != 0) && IsObjectHeaderAhead(passPrev)) {
                // An older section written as a cross-reference stream (a classic update of a
                // file with object streams); a classic table older still goes on the chain.
                nextPrev = ReadXRefStreamChain(passPrev, false, nullptr);
                continue;
            }
            // visitedSections_ is shared with the stream chain, so a Prev that leads back to a
            // section already read ends the loop, whichever kind it is.
            if (!visitedSections_.insert(passPrev).second)
                break;
            if (size_ - q < 4 || std::memcmp(base_ + q, "xref", 4) != 0)
                throw InvalidPDFFile();
            int read = 0, count = 0;
            int64_t after = ReadXRefSection(q + 4, &read, &count);
            readTable = true;
            // Root, Info and Encrypt are not taken from these older trailers; only the links and,
            // if still needed, the identifiers are.
            std::unique_ptr<CosDict> older = ReadTrailer(after);
            if (older) {
                CosObjOwner olderPrev = older->Get("Prev", true);
                CosObjOwner olderStm = older->Get("XRefStm", true);
                if (auto* value = CosAs<CosInteger>(olderPrev))
                    nextPrev = value->GetValue();
                if (auto* value = CosAs<CosInteger>(olderStm))
                    nextStm = value->GetValue();
                if (!idKnown) {
                    TakeTrailerIds(*older);
                    idKnown = !fileIds_[0].empty();
                }
            }
        }
        if (!readTable)
            break;
    }
}

// Runs after PlaceCompressedEntries, because GetObject needs finished entries to find the
// encryption dictionary. No object stream is cached yet, so that dictionary has to stand directly
// in the file: GetObject throws for one that lies in an object stream.
void CosDoc::InitDecryptor(const CosDict& trailer)
{
    if (encryptNumber_ == 0)
        return;
    CosObjOwner encrypt = GetObject(encryptNumber_);
    auto* dict = CosAs<CosDict>(encrypt);
    if (!dict)
        throw InvalidPDFFile();
    std::string fileId;
    // Without an ID array the identifier stays empty. With one, the first element must be a string
    // written directly in the array, since nothing is resolved here.
    CosObjOwner ids = trailer.Get("ID", false);
    if (auto* array = CosAs<CosArray>(ids)) {
        CosObjOwner firstId = array->Get(0, false);
        auto* string = CosAs<CosString>(firstId);
        if (!string)
            throw InvalidPDFFile();
        int length = 0;
        // Identifiers are never encrypted; the handler does not exist yet, so nothing decrypts.
        std::unique_ptr<char[]> bytes(string->GetBytes(&length));
        fileId.assign(bytes.get(), length);
    }
    decryptor_.Create(dict, fileId.data(), static_cast<int>(fileId.size()));
}

// Finds out where the entry's object starts inside its object stream. The first entry of a stream
// reads and decodes it and caches the result under the stream's file position; the other entries
// of that stream use the cached copy.
void CosDoc::LoadObjectStream(XRefEntry& entry)
{
    auto cached = objectStreams_.find(entry.position);
    if (cached == objectStreams_.end()) {
        if (!IsObjectHeaderAhead(entry.position))
            throw InvalidPDFFile();
        std::unique_ptr<CosStream> stream = ReadIndirectStream(entry.position, 0);
        std::unique_ptr<CosName> type = GetRequiredName(stream->Dict(), "Type");
        if (std::strncmp(type->GetName(), "ObjS", 4) != 0)
            throw InvalidPDFFile();
        int n = GetRequiredInteger(stream->Dict(), "N")->GetValue();
        // Tested against the declared N first, so an index that cannot be right is refused before
        // the stream is decoded.
        if (entry.indexInStream < 0 || entry.indexInStream >= n)
            throw InvalidPDFFile();
        stream->Decode(true);
        const std::vector<char>& data = stream->Data();
        if (data.empty())
            throw InvalidPDFFile();
        // For data that begins "11 0 12 25" the pairs are (11, 0) and (12, 25): object 12 starts
        // 25 bytes into `area`.
        ObjectStream contents;
        contents.number = stream->GetObjectNumber();
        int64_t size = static_cast<int64_t>(data.size()), at = 0;
        auto skip = [&] {
            while (at < size && IsPdfWhitespace(static_cast<unsigned char>(data[at])))
                ++at;
        };
        // N comes from the file: the pairs that are really there are read, no more.
        for (int i = 0; i < n; ++i) {
            skip();
            int64_t number = 0, position = 0;
            if (!ReadNumber(data.data(), size, &at, &number))
                break;
            skip();
            if (!ReadNumber(data.data(), size, &at, &position))
                break;
            contents.pairs.emplace_back(static_cast<int>(number), static_cast<int>(position));
        }
        // A First that points back into the pairs or past the data is not used; the area then
        // starts at the first character behind the pairs that is not blank.
        const int64_t pairsEnd = at;
        skip();
        // First says where the objects start: bytes between the pairs and that point (a
        // comment, white space) belong to no object.
        CosObjOwner firstValue = stream->Dict().Get("First", true);
        if (auto* first = CosAs<CosInteger>(firstValue); first && first->GetValue() >= pairsEnd &&
                                                         first->GetValue() <= size)
            at = first->GetValue();
        // The bytes are copied because `stream` ends with this block, while GetObject goes on
        // parsing from the area.
        contents.area.assign(data.data() + at, data.data() + size);
        cached = objectStreams_.emplace(entry.position, std::move(contents)).first;
    }
    const ObjectStream& contents = cached->second;
    // N was only a claim, so the index is tested again, now against the pairs really read. For
    // entries that find the stream cached this is the only test.
    if (entry.indexInStream < 0 || entry.indexInStream >= static_cast<int>(contents.pairs.size()))
        throw InvalidPDFFile();
    const auto& pair = contents.pairs[entry.indexInStream];
    // The stream's own pair must name the number the entry is stored under; otherwise a lookup
    // would hand out a different object.
    if (entry.number != -2 && entry.number != pair.first)
        throw InvalidPDFFile();
    entry.number = pair.first;
    entry.positionInStream = pair.second;
}

void CosDoc::Load()
{
    ReadHeader();
    int64_t t = 0;
    bool linearized = ReadLinearization(&t);
    xrefPosition_ = FindStartXRef();

    if (xrefPosition_ >= size_)
        throw InvalidPDFFile();
    int64_t p = SkipWhitespace(xrefPosition_);
    std::unique_ptr<CosDict> trailer;
    // Whatever does not start with "xref" is tried as a cross-reference stream, and
    // ReadXRefStreamChain throws when it is not one.
    if (size_ - p < 4 || std::memcmp(base_ + p, "xref", 4) != 0) {
        xrefKind_ = 2;
        const int64_t classic = ReadXRefStreamChain(xrefPosition_, true, &trailer);
        if (!trailer)
            throw InvalidPDFFile();
        if (classic >= 0)
            ReadClassicChain(classic, -1);
    } else {
        int largestEnd = 0;
        int64_t trailerAt = ReadClassicHeaders(p + 4, &largestEnd);
        trailer = ReadTrailer(trailerAt);
        if (!trailer)
            throw InvalidPDFFile();
        std::unique_ptr<CosInteger> sizeValue = GetRequiredInteger(*trailer, "Size");
        // A Size of 1 is replaced by what the sections name: a single section "0 50" gives
        // largestEnd 50 and a size of 51.
        int64_t size = sizeValue->GetValue() == 1 ? int64_t{largestEnd} + 1 : sizeValue->GetValue();
        if (size < 0)
            throw InvalidPDFFile();
        // The main table of a linearized file takes the trailer's Size alone.
        const int64_t declaredSize = std::min(size, DenseTableCap(size_));
        // This has to be known before ReadXRefSection runs, because ReadXRefEntry consults
        // xrefKind_ to decide whether free entries are stored.
        CosObjOwner xrefStm = trailer->Get("XRefStm", true);
        if (xrefStm)
            xrefKind_ = 1;
        if (!trailer->Get("Root", true))
            throw InvalidPDFFile();
        TakeTrailerNumbers(*trailer, false);
        TakeTrailerIds(*trailer);
        GrowTable(std::max<int64_t>(size, largestEnd));

        int entriesRead = 0, lastCount = 0;
        ReadXRefSection(p + 4, &entriesRead, &lastCount);

        CosObjOwner prevValue = trailer->Get("Prev", true);
        auto* prev = CosAs<CosInteger>(prevValue);
        auto* stm = CosAs<CosInteger>(xrefStm);
        bool chain = true;
        if (linearized && !prev) {
            chain = false;
            // The first-page table of a linearized file: the main table's entries start at T.
            if (entriesRead == lastCount) {
                // With a declared size of 100 and 20 entries in the first-page table, 100 - 20 =
                // 80 entries are read from T on, for the numbers 0 to 79.
                int64_t at = t;
                int64_t extra = declaredSize - lastCount;
                for (int64_t i = 0; i < extra && at < size_; ++i) {
                    // Cleared first, because ReadXRefEntry would otherwise keep what the slot
                    // already holds.
                    table_[i] = XRefEntry{};
                    ReadXRefEntry(&at, static_cast<int>(i));
                }
            }
        }
        // Marks the newest table as read, so a Prev that points back to it ends the chain in
        // ReadClassicChain.
        visitedSections_.insert(xrefPosition_);
        if (chain)
            ReadClassicChain(prev ? prev->GetValue() : -1, stm ? stm->GetValue() : -1);
    }

    PlaceCompressedEntries();
    InitDecryptor(*trailer);
    // Object streams are all opened now, since GetObject does not load one by itself and throws
    // when it is not cached. Comparing the number with the index passes over slots that were never
    // filled.
    for (size_t i = 0; i < table_.size(); ++i)
        if (table_[i].streamNumber != -2 && table_[i].number == static_cast<int>(i))
            LoadObjectStream(table_[i]);
    for (auto& [number, entry] : farEntries_)
        if (entry.streamNumber != -2 && entry.number == number)
            LoadObjectStream(entry);
}

// ---------------------------------------------------------------------------------------------
// Objects

CosObjOwner CosDoc::GetObject(int number)
{
    // A number without a usable entry yields a CosNull object, not a null pointer: in PDF a
    // reference to an object that does not exist stands for null.
    auto null = [&] {
        CosObjSource source;
        source.doc = this;
        source.text = "";
        source.objectNumber = number;
        return std::make_unique<CosNull>(source);
    };
    const XRefEntry* found = FindEntry(number);
    if (!found)
        return null();
    const XRefEntry& entry = *found;
    if (entry.number != number || !entry.inUse || entry.position == 0)
        return null();
    // Held until the object is built, so lookups made while it is being parsed count as one level
    // deeper.
    ResolveGuard guard(*this);
    if (entry.streamNumber == -2)
        return ReadIndirectObject(entry.position, number);
    auto cached = objectStreams_.find(entry.position);
    if (cached == objectStreams_.end())
        throw InvalidPDFFile();
    ObjectStream& contents = cached->second;
    int position = entry.positionInStream;
    if (position < 0 || position >= static_cast<int>(contents.area.size()))
        throw InvalidPDFFile();
    const char* text = contents.area.data() + position;
    const int length = static_cast<int>(contents.area.size()) - position;
    // An object's extent is measured on its first read and kept by position, so later reads skip
    // the scan. The minimum keeps the extent inside the area.
    auto known = contents.extents.find(position);
    if (known == contents.extents.end())
        known = contents.extents.emplace(position, std::min(ScanObjectExtent(text, length), length)).first;
    return ParseObject(text, known->second, number, contents.number, position);
}

// The text lies in a decoded stream and not in the file, so the offset is -1 and the place is
// given by stream number and position instead. Objects in object streams have generation 0 by
// definition.
CosObjOwner CosDoc::ParseObject(const char* text, int extent, int number, int streamNumber, int streamPosition)
{
    CosObjSource source;
    source.doc = this;
    source.text = text;
    source.length = extent;
    source.offset = -1;
    source.objectNumber = number;
    source.generation = 0;
    source.fromObjectStream = true;
    source.streamNumber = streamNumber;
    source.streamPosition = streamPosition;
    return MakeMeasuredCosObj(source, true);
}

namespace {

// The text of an indirect object whose dictionary is left open before "endobj" (a writer's
// slip), with the missing ">>" written; empty when closing it does not make it whole.
std::string WithDictionaryClosed(const char* text, int length, int body)
{
    constexpr int kMostMissing = 8;
    // The text ends with the six letters of "endobj"; they are cut off here and written back
    // behind the added ">>".
    const int endobj = length - 6;
    int skip = SkipWhitespaceAndComments(text + body, endobj - body);
    int at = body + skip;
    if (endobj - at < 2 || text[at] != '<' || text[at + 1] != '<')
        return {};
    std::string closed(text, static_cast<std::size_t>(endobj));
    // Closers are added one at a time until the scan succeeds. "<< /A << /B 1" needs two rounds:
    // the first closes the inner dictionary, the second the outer one. After eight failures the
    // text is given up.
    for (int k = 0; k < kMostMissing; ++k) {
        closed += " >>";
        try {
            ScanObjectExtent(closed.data() + at, static_cast<int>(closed.size()) - at);
            return closed + "\nendobj";
        } catch (const CosObj::InvalidCosObject&) {
        }
    }
    return {};
}

} // namespace

// Settles the object's text and kind before building it. The text first runs to the nearest
// "endobj"; an open dictionary is then mended, and when "stream" follows the dictionary, the end
// is moved behind the stream's data. MakeCosObj receives the final text and kind.
CosObjOwner CosDoc::ReadIndirectObject(int64_t position, int number)
{
    // A cross-reference entry that does not lead to "n g obj" is damage: reading whatever
    // happens to be there would hand out the wrong object as if it were the right one.
    position = ObjectHeaderStart(position);
    if (position < 0)
        throw InvalidPDFFile();
    const char* text = base_ + position;
    int64_t available = size_ - position;
    // A stream cut short by the end of the input has no "endobj"; its Length decides below.
    const void* endobj = memmem(text, static_cast<size_t>(available), "endobj", 6);
    const bool unterminated = !endobj;
    int64_t n = endobj ? static_cast<const char*>(endobj) - text + 6 : available;
    int kind = ClassifyIndirectObject(text, static_cast<int>(n));

    // A dictionary left open is closed at its "endobj": the object spoils nothing else, and
    // a page tree that holds it still reads.
    std::string closed;
    // The dictionary's extent from its body, when the test above found it whole: it is not
    // scanned again below.
    int scannedExtent = -1;
    // Compared with `n` at the end: if a stream has moved the end, the extent measured here is no
    // longer passed on.
    const int64_t scannedLength = n;
    if (!unterminated && kind == kCosDict) {
        const int at = SkipToObjectBody(text, static_cast<int>(n));
        try {
            scannedExtent = ScanObjectExtent(text + at, static_cast<int>(n) - at);
        } catch (const CosObj::InvalidCosObject&) {
            closed = WithDictionaryClosed(text, static_cast<int>(n), at);
            if (closed.empty())
                throw;
            // From here on `text` points into `closed`, which therefore must live until the object
            // has been built.
            text = closed.data();
            n = static_cast<int64_t>(closed.size());
            available = n;
        }
    }

    // A stream's data may hold the bytes "endobj": when its Length is an integer, the data is
    // taken by its length first and the object's end is searched after it.
    int body = SkipToObjectBody(text, static_cast<int>(n));
    if (body > 0 && (kind == kCosDict || kind == kCosStreamKind)) {
        int skip = SkipWhitespaceAndComments(text + body, static_cast<int>(n) - body);
        // The scan skips the same blanks first and measures from the same text to the same end.
        int extent = scannedExtent >= 0 ? scannedExtent - skip
                                        : ScanObjectExtent(text + body + skip, static_cast<int>(n) - body - skip);
        int dictEnd = body + skip + extent;
        int at = dictEnd;
        while (at < n && (text[at] == 0 || IsPdfWhitespace(static_cast<unsigned char>(text[at]))))
            ++at;
        if (n - at >= 6 && std::memcmp(text + at, "stream", 6) == 0) {
            CosObjSource dictSource;
            dictSource.doc = this;
            dictSource.text = text + body + skip;
            dictSource.length = extent;
            dictSource.offset = static_cast<int>(position) + body + skip;
            CosDict dict(dictSource);
            CosObjOwner length = dict.Get("Length", true);
            auto* integer = CosAs<CosInteger>(length);
            // A Length that is missing, negative or not an integer becomes -1, and the data's end
            // then has to be found by searching.
            const int declared = integer && integer->GetValue() >= 0 ? integer->GetValue() : -1;
            const int within = static_cast<int>(std::min<int64_t>(available, 0x7FFFFFFF));
            const int start = CosStreamDataStart(text, within, dictEnd);
            // A wrong or missing Length is mended to the "endstream" that lies before the first
            // "endobj" after the declared data (or after the data's start): a stream that has
            // none does not swallow the objects after it.
            int limit = within;
            if (start >= 0) {
                // With data starting at 100 and a Length of 500 the search begins at 600, so an
                // "endobj" within the declared data is not taken for the end of the object.
                const int from = static_cast<int>(std::min<int64_t>(within, int64_t{start} + std::max(declared, 0)));
                if (const void* endobj = memmem(text + from, static_cast<size_t>(within - from), "endobj", 6))
                    limit = static_cast<int>(static_cast<const char*>(endobj) - text) + 6;
            }
            // The data ends where the stream itself will take it to end.
            const int count = start >= 0 ? CosStreamDataLength(text + start, limit - start, declared) : 0;
            // Without a usable Length the object counts as a stream only if an "endstream" stands
            // before the limit.
            const bool ended = declared < 0 && start >= 0 &&
                               memmem(text + start, static_cast<size_t>(limit - start), "endstream", 9);
            if (declared >= 0 || ended) {
                int64_t dataEnd = std::min<int64_t>(available, int64_t{start} + count);
                if (start >= 0 && dataEnd < available) {
                    // The call returns a distance that includes the keyword. With data ending at
                    // 600 and "endobj" at 612 it gives 18, and `n` becomes 618, just behind the
                    // keyword.
                    n = dataEnd + FindKeywordForward(position + dataEnd, "endobj");
                } else if (start >= 0) {
                    n = available;
                }
                kind = kCosStreamKind;
            }
        }
    }

    // Only a stream may lack its "endobj"; for other objects the text would run on to the end of
    // the input.
    if (unterminated && kind != kCosStreamKind)
        throw InvalidPDFFile();

    CosObjSource source;
    source.doc = this;
    source.text = text;
    source.length = static_cast<int>(n);
    source.offset = static_cast<int>(position);
    source.objectNumber = number;
    source.generation = ScanSecondInteger(text, static_cast<int>(n));
    // A dictionary measured above over the same text is not measured a third time.
    const bool measured = scannedExtent >= 0 && n == scannedLength;
    CosObjOwner object = MakeCosObj(source, true, true, kind, measured ? scannedExtent : -1);
    if (!object)
        throw InvalidPDFFile();
    return object;
}

// Never returns null: an object that is not a stream throws. Ownership is moved by hand after the
// type check, so a failed check still frees the object.
std::unique_ptr<CosStream> CosDoc::ReadIndirectStream(int64_t position, int number)
{
    CosObjOwner object = ReadIndirectObject(position, number);
    auto* stream = CosAs<CosStream>(object);
    if (!stream)
        throw InvalidPDFFile();
    object.release();
    return std::unique_ptr<CosStream>(stream);
}

CosObjOwner CosDoc::GetRoot() { return GetObject(rootNumber_); }

CosObjOwner CosDoc::GetInfo()
{
    if (infoNumber_ == 0)
        return nullptr;
    // The information dictionary is optional, so an InvalidCosObject raised while reading it
    // counts as having none. Exceptions of unrelated types still reach the caller.
    try {
        return GetObject(infoNumber_);
    } catch (const CosObj::InvalidCosObject&) {
        return nullptr;
    }
}

// Null means that no trailer named an Encrypt entry. Unlike in GetInfo, errors while reading the
// dictionary are passed on to the caller.
CosObjOwner CosDoc::GetEncrypt()
{
    if (encryptNumber_ == 0)
        return nullptr;
    return GetObject(encryptNumber_);
}
