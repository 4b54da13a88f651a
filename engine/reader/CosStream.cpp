/*
 * Finds a stream's data behind its dictionary, then decrypts and decodes it on demand. The
 * constructor only locates the bytes and, where it can, keeps a view into the document's input;
 * TakeRaw turns that view into an owned buffer before anything alters it. Decode does its work
 * once: it decrypts, then passes data_ through the filters in order, each replacing the buffer
 * with its output. DecodeStart works beside this on the undecoded bytes and gives nothing after
 * Decode. An expectedDecodedSize has to be set before decoding to have an effect.
 */
#include "engine/reader/CosStream.h"

#include "engine/reader/CosArray.h"
#include "engine/reader/CosDoc.h"
#include "engine/reader/CosLexer.h"
#include "engine/reader/CosScalars.h"
#include "engine/reader/filters/DCTFilter.h"
#include "engine/reader/filters/FlateFilter.h"
#include "engine/reader/filters/Predictors.h"

#include <algorithm>
#include <cstring>
#include <ostream>
#include <stdexcept>

// Skips the rest of the keyword's line and exactly one line end, be it CR LF, LF or a lone CR:
// "stream\r\nAB" gives 8. Further line ends belong to the data. When no line end follows, the
// result is `length`, which leaves no room for data.
int CosStreamDataStart(const char* text, int length, int from)
{
    const void* keyword = from < length ? memmem(text + from, length - from, "stream", 6) : nullptr;
    if (!keyword)
        return -1;
    int at = static_cast<int>(static_cast<const char*>(keyword) - text) + 6;
    while (at < length && text[at] != '\n' && text[at] != '\r')
        ++at;
    if (at >= length)
        return length;
    if (text[at] == '\r' && at + 1 < length && text[at + 1] == '\n')
        ++at;
    return at + 1;
}

int CosStreamDataLength(const char* data, int room, int declared)
{
    if (room <= 0)
        return 0;
    if (declared >= 0 && declared <= room) {
        // Zero bytes and whitespace may stand between the data and the keyword; they are stepped
        // over for the check but not counted in the result.
        int at = declared;
        while (at < room && (data[at] == 0 || IsPdfWhitespace(static_cast<unsigned char>(data[at]))))
            ++at;
        if (room - at >= 9 && std::memcmp(data + at, "endstream", 9) == 0)
            return declared;
    }
    // A Length that is missing or does not end at "endstream" is a writer's slip: the data runs
    // to the keyword, without the line end before it.
    const void* keyword = memmem(data, static_cast<size_t>(room), "endstream", 9);
    // With no keyword to go by, a Length of 500 in a room of 300 gives 300.
    if (!keyword)
        return declared < 0 ? 0 : std::min(declared, room);
    int end = static_cast<int>(static_cast<const char*>(keyword) - data);
    // Takes off one line end at most, LF before CR: in "AB\r\nendstream" the end moves from 4 to 3
    // to 2. More than that could be real data.
    if (end > 0 && data[end - 1] == '\n')
        --end;
    if (end > 0 && data[end - 1] == '\r')
        --end;
    return end;
}

// The kept text covers the dictionary alone, while source.text must be readable for `available`
// bytes, since the search for the data goes on behind the dictionary.
CosStream::CosStream(const CosObjSource& source, int available)
    : CosObj(source, true), dict_(std::make_unique<CosDict>(source)), dictLength_(source.length)
{
    CosObjOwner length = dict_->Get("Length", true);
    auto* integer = CosAs<CosInteger>(length);
    // A missing or non-integer Length leaves declaredLength_ at 0, so the call below passes -1 in
    // that case to tell it from a Length that really is 0.
    if (integer)
        declaredLength_ = integer->GetValue();
    int start = CosStreamDataStart(source.text, available, source.length);
    if (start < 0)
        return;
    // Without "endstream" a Length past the end of the input takes what there is.
    int count = CosStreamDataLength(source.text + start, available - start, integer ? declaredLength_ : -1);
    if (count <= 0)
        return;
    const char* bytes = source.text + start;
    // Only bytes inside the document's input may be viewed, as that lives as long as the document;
    // bytes from any other buffer are copied. Comparing `count` with what remains also rejects a
    // start beyond the input's end.
    if (doc_ && bytes >= doc_->Bytes() && count <= doc_->Bytes() + doc_->Size() - bytes)
        raw_ = std::span<const char>(bytes, static_cast<size_t>(count));
    else
        data_.assign(bytes, bytes + count);
}

// At most one of raw_ and data_ holds bytes. Both are mutable, so even the const Data() can change
// the stream here and must not run on two threads at once for one stream.
void CosStream::TakeRaw() const
{
    if (raw_.empty())
        return;
    data_.assign(raw_.begin(), raw_.end());
    // Has to follow the copy, which reads these bytes, and precede the reset of raw_, which still
    // says where they are.
    LetGoOfInput(raw_);
    raw_ = {};
}

// Passes on only spans of 262144 bytes or more. DecodeStart calls this while raw_ still views the
// bytes, so LetGo has to leave them readable for a later decode.
void CosStream::LetGoOfInput(std::span<const char> bytes) const
{
    // Small streams share their pages with their neighbours, which are read again soon.
    constexpr size_t kLargeBytes = size_t{256} << 10;
    if (doc_ && bytes.size() >= kLargeBytes)
        doc_->LetGo(bytes);
}

// Builds a new dictionary from the kept text on each call, so Write can hand it over to a modifier
// without touching dict_.
CosObjOwner CosStream::GetDict() const
{
    return std::make_unique<CosDict>(SourceAt(0, dictLength_));
}

// The dictionary goes out with its Filter and Length as they stand, so call this before Decode if
// the data is to match them. A modifier that returns null leaves the dictionary out.
void CosStream::Write(std::ostream& out, CosModifier* modifier) const
{
    CosObjOwner dict = GetDict();
    if (modifier)
        dict = modifier->Modify(std::move(dict));
    if (dict)
        dict->Write(out, modifier);
    out << "\nstream\n";
    const std::span<const char> data = Undecoded();
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
    out << "\nendstream";
}

// Null stands for empty data, not for failure, which throws. The pointer lasts only until the data
// buffer changes.
const char* CosStream::GetDecodedData()
{
    Decode(true);
    return data_.empty() ? nullptr : data_.data();
}

int CosStream::GetDecodedSize()
{
    Decode(true);
    return static_cast<int>(data_.size());
}

namespace {

// One row of the filter table. RunFilter replaces the parameters by null where takesParms is
// false, so such a step never sees them.
struct FilterEntry {
    const char* fullName;
    const char* abbreviation;  // null: none
    bool takesParms;
    void (*step)(CosStream& stream, const CosDict* parms);
};

// LZW takes its parameters as Flate does: EarlyChange 0 and predictors are common in real files
// and the data cannot be read without them.
constexpr FilterEntry kFilters[] = {
    {"FlateDecode", "Fl", true, [](CosStream& s, const CosDict* p) { s.DecodeFlate(p); }},
    {"ASCII85Decode", "A85", false, [](CosStream& s, const CosDict*) { s.DecodeASCII85(); }},
    {"LZWDecode", "LZW", true, [](CosStream& s, const CosDict* p) { s.DecodeLZW(p); }},
    {"DCTDecode", "DCT", false, [](CosStream& s, const CosDict*) { s.DecodeDCT(); }},
    {"CCITTFaxDecode", "CCF", true, [](CosStream& s, const CosDict* p) { s.DecodeCCITTFax(p); }},
    {"RunLengthDecode", "RL", false, [](CosStream& s, const CosDict*) { s.DecodeRunLength(); }},
    {"JPXDecode", nullptr, false, [](CosStream& s, const CosDict*) { s.DecodeJPX(); }},
    {"ASCIIHexDecode", "AHx", false, [](CosStream& s, const CosDict*) { s.DecodeASCIIHex(); }},
};

// The name only has to begin with the table's text, so "Fl" accepts "Flat" too. The null test is
// for entries without an abbreviation.
bool HasPrefix(const char* name, const char* prefix)
{
    return prefix && std::strncmp(name, prefix, std::strlen(prefix)) == 0;
}

// The first matching row wins, so a new row's names must not be the beginning of a name meant for
// a later row.
const FilterEntry* FindFilter(const char* name)
{
    for (const auto& entry : kFilters)
        if (HasPrefix(name, entry.fullName) || HasPrefix(name, entry.abbreviation))
            return &entry;
    return nullptr;
}

// A value of another type, a real included, counts as absent and gives the fallback.
int IntegerOr(const CosDict& dict, const char* key, int fallback)
{
    CosObjOwner value = dict.Get(key, true);
    auto* integer = CosAs<CosInteger>(value);
    return integer ? integer->GetValue() : fallback;
}

} // namespace

void CosStream::RunFilter(const char* name, const CosDict* parms)
{
    // Looked up before the data is tested, so an unknown name throws even when an earlier step
    // left nothing.
    const FilterEntry* entry = FindFilter(name);
    if (!entry)
        throw UnknownFilter(name);
    if (!entry->takesParms)
        parms = nullptr;
    TakeRaw();
    // A step given nothing gives nothing.
    if (data_.empty())
        return;
    entry->step(*this, parms);
}

void CosStream::Decode(bool decrypt)
{
    // A failed decode throws again on later calls instead of passing off a half-decoded buffer as
    // the result.
    if (decoded_) {
        if (failed_)
            throw std::runtime_error("load stream failed");
        return;
    }
    // Set before the work starts, so a failure is not tried again: data_ may be decrypted already,
    // and a second run would decrypt it twice.
    decoded_ = true;
    TakeRaw();
    // An empty stream ends here, before its Filter is looked at, so even an unknown filter name
    // raises nothing.
    if (data_.empty())
        return;
    try {
        // With EncryptMetadata false the document's metadata streams are stored in clear.
        if (decrypt && doc_ && !doc_->Decryptor().EncryptsMetadata()) {
            CosObjOwner type = dict_->Get("Type", true);
            auto* name = CosAs<CosName>(type);
            decrypt = !name || std::strcmp(name->GetName(), "Metadata") != 0;
        }
        // Decryption comes before the filters because PDF encrypts the encoded bytes. It works in
        // place, and `length` comes back as the size to keep.
        if (decrypt && doc_) {
            unsigned length = static_cast<unsigned>(data_.size());
            doc_->Decryptor().Decrypt(this, data_.data(), &length, false);
            data_.resize(length);
        }
        // Without a filter, or with an explicit null, the decrypted bytes are already the result.
        CosObjOwner filter = dict_->Get("Filter", true);
        if (!filter || CosAs<CosNull>(filter))
            return;
        if (auto* name = CosAs<CosName>(filter)) {
            CosObjOwner parms = dict_->Get("DecodeParms", true);
            lastStep_ = true;
            RunFilter(name->GetName(), CosAs<CosDict>(parms));
        } else if (auto* array = CosAs<CosArray>(filter)) {
            // With an array of filters only an array of parameters counts, matched by index: [null
            // <<...>>] gives the first step none and the second its dictionary.
            CosObjOwner parmsValue = dict_->Get("DecodeParms", true);
            auto* parmsArray = CosAs<CosArray>(parmsValue);
            int count = array->GetCount();
            for (int i = 0; i < count; ++i) {
                CosObjOwner element = array->Get(i, true);
                auto* elementName = CosAs<CosName>(element);
                if (!elementName)
                    throw UnknownFilter("");
                CosObjOwner parms = parmsArray ? parmsArray->Get(i, true) : nullptr;
                // Lets only the final step use expectedDecodedSize, which describes the end of the
                // chain and not the output in between.
                lastStep_ = i == count - 1;
                RunFilter(elementName->GetName(), CosAs<CosDict>(parms));
            }
        } else {
            throw UnknownFilter("");
        }
    } catch (...) {
        failed_ = true;
        throw;
    }
}

std::vector<char> CosStream::DecodeStart(int64_t bytes)
{
    const std::span<const char> data = Undecoded();
    if (decoded_ || data.empty() || bytes < 0 || (doc_ && doc_->Decryptor().IsEncrypted()))
        return {};
    // The look is taken once; a whole decode reads the data again.
    struct LetGoAfter {
        const CosStream& stream;
        // Runs on every way out from here on, a throw included. raw_ stays set, so the stream can
        // still be decoded; if the stream owns its data, raw_ is empty and nothing is let go.
        ~LetGoAfter() { stream.LetGoOfInput(stream.raw_); }
    } letGo{*this};
    CosObjOwner filter = dict_->Get("Filter", true);
    auto* name = CosAs<CosName>(filter);
    // A Filter given as an array, even of one name, finds no entry here and ends in an empty
    // result.
    const FilterEntry* entry = name ? FindFilter(name->GetName()) : nullptr;
    if (entry == FindFilter("DCTDecode") && entry) {
        // A progressive JPEG's start costs about its whole decode: it is left to that one.
        if (cos_filters::IsProgressiveDCT({data.data(), data.size()}))
            return {};
        return cos_filters::DecodeDCT({data.data(), data.size()}, cos_filters::DefaultDecodeLimit(), bytes);
    }
    if (entry != FindFilter("FlateDecode") || !entry)
        return {};
    CosObjOwner parmsValue = dict_->Get("DecodeParms", true);
    auto* parms = CosAs<CosDict>(parmsValue);
    PredictorParams params;
    if (parms) {
        params.predictor = IntegerOr(*parms, "Predictor", 1);
        params.columns = IntegerOr(*parms, "Columns", 1);
        params.colors = IntegerOr(*parms, "Colors", 1);
        params.bitsPerComponent = IntegerOr(*parms, "BitsPerComponent", 8);
    }
    int64_t wanted = bytes;
    // These bounds keep a row above zero, as it is divided by below, and its bit count within
    // 2^37, so the 64-bit product cannot overflow.
    if (params.predictor > 1) {
        // Whole predicted rows, each with its tag byte under the PNG predictors.
        if (params.columns <= 0 || params.colors <= 0 || params.bitsPerComponent <= 0 || params.columns > (1 << 24) ||
            params.colors > 256 || params.bitsPerComponent > 32)
            return {};
        const int64_t row = (int64_t{params.bitsPerComponent} * params.colors * params.columns + 7) / 8;
        const int64_t tag = params.predictor >= 10 ? 1 : 0;
        // Rounds up to whole rows. For 1000 bytes at 8 bits, 3 colors and 100 columns a row is
        // 300, so 4 rows are needed: 1204 bytes with PNG tags, 1200 without.
        wanted = (bytes + row - 1) / row * (row + tag);
        std::vector<char> inflated = InflateData(data.data(), static_cast<int>(data.size()), wanted);
        // Drops a partial last row before the predictor runs: with rows of 301, 700 inflated bytes
        // are cut to 602.
        inflated.resize(std::min<size_t>(inflated.size(), static_cast<size_t>(wanted)) / (row + tag) * (row + tag));
        ApplyPredictor(inflated, params);
        return inflated;
    }
    std::vector<char> inflated = InflateData(data.data(), static_cast<int>(data.size()), wanted);
    if (inflated.size() > static_cast<size_t>(wanted))
        inflated.resize(static_cast<size_t>(wanted));
    return inflated;
}

void CosStream::DecodeFlate(const CosDict* parms)
{
    TakeRaw();
    // The expected size is that of the finished data, with the predictor undone, so it must be
    // adjusted before it can size the inflated buffer.
    int64_t expected = lastStep_ ? expectedDecodedSize : -1;
    if (expected > 0 && parms && IntegerOr(*parms, "Predictor", 1) >= 10) {
        // A tag byte before each row.
        const int64_t columns = IntegerOr(*parms, "Columns", 1), colors = IntegerOr(*parms, "Colors", 1),
                      bits = IntegerOr(*parms, "BitsPerComponent", 8);
        const int64_t row = (bits * colors * columns + 7) / 8;
        // Adds one tag for each row begun: 1200 bytes in rows of 300 become 1204. Parameters out
        // of range only make the size unknown (-1); they do not fail here.
        expected = columns > 0 && colors > 0 && bits > 0 && row > 0 && columns <= (1 << 24) && colors <= 256 &&
                           bits <= 32
                       ? expected + (expected + row - 1) / row
                       : -1;
    }
    std::vector<char> inflated = InflateData(data_.data(), static_cast<int>(data_.size()), -1, expected);
    // Inflating reads from data_, so the output is made in a separate buffer and swapped in
    // afterwards.
    data_.swap(inflated);
    UndoPredictor(parms);
}

void CosStream::UndoPredictor(const CosDict* parms)
{
    TakeRaw();
    if (!parms)
        return;
    PredictorParams params;
    params.predictor = IntegerOr(*parms, "Predictor", 1);
    // Predictor 1, or none given, means the data is final; the row layout is read only when there
    // is something to undo.
    if (params.predictor <= 1)
        return;
    params.columns = IntegerOr(*parms, "Columns", 1);
    params.colors = IntegerOr(*parms, "Colors", 1);
    params.bitsPerComponent = IntegerOr(*parms, "BitsPerComponent", 8);
    ApplyPredictor(data_, params);
}
