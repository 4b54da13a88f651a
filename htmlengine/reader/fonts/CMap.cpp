#include "htmlengine/reader/fonts/CMap.h"

#include "htmlengine/reader/fonts/FontFiles.h"
#include "htmlengine/reader/objects/PdfObject.h"
#include "htmlengine/reader/objects/XrefContext.h"
#include "htmlengine/reader/streams/StreamPipeline.h"

#include <cstring>
#include <fstream>

namespace glean {

namespace {

// Longest code and destination kept; longer tokens are cut (a destination of 512 bytes gives
// the 256 units a caller's buffer holds with room to spare).
constexpr std::size_t kMaxCodeBytes = 8;
constexpr std::size_t kMaxDestBytes = 512;
// A CMap larger than this is damaged or hostile: what was read up to it stays. The largest
// predefined CMaps hold a few tens of thousands of entries.
constexpr std::size_t kMaxEntries = 262144;
constexpr std::size_t kMaxDestTotal = 16u << 20;

enum class TokenKind { kEnd, kHex, kString, kArrayOpen, kArrayClose, kOther };

struct Token {
    TokenKind kind = TokenKind::kEnd;
    std::string text; // bytes of a hex or literal string; the word otherwise
};

bool IsWhite(uint8_t c)
{
    return c == 0 || c == 9 || c == 10 || c == 12 || c == 13 || c == 32;
}

bool IsDelimiter(uint8_t c)
{
    return c == '(' || c == ')' || c == '<' || c == '>' || c == '[' || c == ']' || c == '{' || c == '}' ||
           c == '/' || c == '%';
}

int HexValue(uint8_t c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

class CMapTokenizer {
public:
    CMapTokenizer(const uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    Token Next()
    {
        Token token;
        for (;;) {
            while (pos_ < size_ && IsWhite(data_[pos_])) ++pos_;
            if (pos_ >= size_) return token;
            if (data_[pos_] == '%') {
                while (pos_ < size_ && data_[pos_] != '\n' && data_[pos_] != '\r') ++pos_;
                continue;
            }
            // Dictionaries inside the CMap program read as loose tokens.
            if (pos_ + 1 < size_ && ((data_[pos_] == '<' && data_[pos_ + 1] == '<') ||
                                     (data_[pos_] == '>' && data_[pos_ + 1] == '>'))) {
                pos_ += 2;
                continue;
            }
            break;
        }
        uint8_t c = data_[pos_];
        if (c == '<') {
            ++pos_;
            token.kind = TokenKind::kHex;
            int high = -1;
            while (pos_ < size_ && data_[pos_] != '>') {
                int v = HexValue(data_[pos_++]);
                if (v < 0) continue;
                if (high < 0) {
                    high = v;
                } else {
                    if (token.text.size() < kMaxDestBytes) token.text.push_back(static_cast<char>(high * 16 + v));
                    high = -1;
                }
            }
            if (high >= 0 && token.text.size() < kMaxDestBytes) token.text.push_back(static_cast<char>(high * 16));
            if (pos_ < size_) ++pos_;
            return token;
        }
        if (c == '(') {
            ++pos_;
            token.kind = TokenKind::kString;
            int depth = 1;
            while (pos_ < size_) {
                uint8_t b = data_[pos_++];
                if (b == '\\' && pos_ < size_) {
                    uint8_t e = data_[pos_++];
                    if (e >= '0' && e <= '7') {
                        int v = e - '0';
                        for (int i = 0; i < 2 && pos_ < size_ && data_[pos_] >= '0' && data_[pos_] <= '7'; ++i)
                            v = v * 8 + (data_[pos_++] - '0');
                        b = static_cast<uint8_t>(v);
                    } else {
                        b = e == 'n' ? '\n' : e == 'r' ? '\r' : e == 't' ? '\t' : e == 'b' ? '\b' : e == 'f' ? '\f' : e;
                    }
                } else if (b == '(') {
                    ++depth;
                } else if (b == ')' && --depth == 0) {
                    break;
                }
                if (token.text.size() < kMaxDestBytes) token.text.push_back(static_cast<char>(b));
            }
            return token;
        }
        if (c == '[' || c == ']') {
            ++pos_;
            token.kind = c == '[' ? TokenKind::kArrayOpen : TokenKind::kArrayClose;
            return token;
        }
        token.kind = TokenKind::kOther;
        std::size_t start = pos_++;
        while (pos_ < size_ && !IsWhite(data_[pos_]) && !IsDelimiter(data_[pos_])) ++pos_;
        token.text.assign(reinterpret_cast<const char*>(data_ + start), std::min<std::size_t>(pos_ - start, 100));
        return token;
    }

private:
    const uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

bool IsCode(const Token& t)
{
    return t.kind == TokenKind::kHex || t.kind == TokenKind::kString;
}

std::vector<uint8_t> Bytes(const std::string& text, std::size_t limit)
{
    std::size_t n = std::min(text.size(), limit);
    return std::vector<uint8_t>(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n));
}

// Sets the bounds of an entry; false when their lengths differ (the entry then never matches).
bool SetBounds(CCMapEntry& entry, const Token& low, const Token& high)
{
    if (low.text.size() != high.text.size() || low.text.empty() || low.text.size() > kMaxCodeBytes) return false;
    entry.low = Bytes(low.text, kMaxCodeBytes);
    entry.high = Bytes(high.text, kMaxCodeBytes);
    entry.length = static_cast<int32_t>(entry.low.size());
    return true;
}

const CCMapEntry* FindCodeRange(const std::vector<CCMapEntry>& list, const uint8_t* code, int32_t left,
                                int32_t required)
{
    for (const auto& entry : list) {
        if (entry.length == 0 || entry.length > left) continue;
        if (required != 0 && entry.length != required) continue;
        bool inside = true;
        for (int32_t i = 0; i < entry.length && inside; ++i)
            inside = entry.low[static_cast<std::size_t>(i)] <= code[i] && code[i] <= entry.high[static_cast<std::size_t>(i)];
        if (inside) return &entry;
    }
    return nullptr;
}

// The last entry of `list` that holds the code: a code mapped twice takes its later mapping.
const CCMapEntry* FindLastCodeRange(const std::vector<CCMapEntry>& list, const uint8_t* code, int32_t left,
                                    int32_t required)
{
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        const CCMapEntry& entry = *it;
        if (entry.length == 0 || entry.length > left || entry.length != required) continue;
        bool inside = true;
        for (int32_t i = 0; i < entry.length && inside; ++i)
            inside = entry.low[static_cast<std::size_t>(i)] <= code[i] && code[i] <= entry.high[static_cast<std::size_t>(i)];
        if (inside) return &entry;
    }
    return nullptr;
}

uint32_t Offset(const CCMapEntry& entry, const uint8_t* code)
{
    uint32_t offset = 0;
    for (int32_t i = 0; i < entry.length; ++i)
        offset = (offset << 8) + static_cast<uint32_t>(code[i] - entry.low[static_cast<std::size_t>(i)]);
    return offset & 0xFFFF;
}

// Pairs of bytes make units, first byte high; a last odd byte makes a unit of its own.
int32_t CopyUnits(const std::vector<uint8_t>& dest, char16_t* out)
{
    int32_t count = 0;
    for (std::size_t i = 0; i < dest.size() && count < kCMapUnitBufferSize; i += 2) {
        if (i + 1 < dest.size())
            out[count++] = static_cast<char16_t>(dest[i] << 8 | dest[i + 1]);
        else
            out[count++] = dest[i];
    }
    return count;
}

bool RangeToUnicode(const CCMapEntry& entry, const uint8_t* code, char16_t* out, int32_t* count)
{
    *count = 0;
    uint32_t offset = Offset(entry, code);
    if (entry.dests.size() == 1) {
        const auto& dest = entry.dests.front();
        if (dest.empty()) return false;
        *count = CopyUnits(dest, out);
        if (*count == 0) return false;
        // The range goes on past a last byte of 0xFF, as the fonts that write such ranges mean
        // it (U+12FF, U+1300, ...), but never out of its unit or its half of a surrogate pair.
        const uint32_t last = out[*count - 1];
        const uint32_t unit = last + offset;
        const bool lowHalf = last >= 0xDC00 && last <= 0xDFFF;
        if (unit > 0xFFFF || (lowHalf && unit > 0xDFFF) || (!lowHalf && last < 0xD800 && unit >= 0xD800)) {
            *count = 0;
            return false;
        }
        out[*count - 1] = static_cast<char16_t>(unit);
    } else if (offset < entry.dests.size()) {
        *count = CopyUnits(entry.dests[offset], out);
    }
    return *count > 0;
}

bool ReadStream(std::vector<uint8_t>& out, const CPdfObject* value, CXrefContext& context)
{
    auto stream = context.Resolve(value);
    if (!stream || stream->type != kPdfStream) return false;
    return DecodeStream(out, stream.get(), context, false) >= 0;
}

} // namespace

void ParseCMapText(CCMap& cmap, const uint8_t* data, std::size_t size, bool toUnicode)
{
    CMapTokenizer tokens(data, size);
    std::size_t destBytes = 0;
    auto full = [&] {
        return cmap.codeSpaces.size() + cmap.ranges.size() + cmap.chars.size() >= kMaxEntries ||
               destBytes >= kMaxDestTotal;
    };
    for (Token t = tokens.Next(); t.kind != TokenKind::kEnd && t.text != "endcmap" && !full(); t = tokens.Next()) {
        if (t.kind != TokenKind::kOther) continue;
        if (t.text == "begincodespacerange") {
            while (!full()) {
                Token low = tokens.Next();
                if (!IsCode(low)) break;
                Token high = tokens.Next();
                CCMapEntry entry;
                bool same = SetBounds(entry, low, high);
                cmap.codeSpaces.push_back(std::move(entry));
                if (!same) break;
            }
        } else if (toUnicode && t.text == "beginbfchar") {
            while (!full()) {
                Token source = tokens.Next();
                if (!IsCode(source)) break;
                Token dest = tokens.Next();
                if (!IsCode(dest)) break;
                CCMapEntry entry;
                SetBounds(entry, source, source);
                entry.dests.push_back(Bytes(dest.text, kMaxDestBytes));
                destBytes += dest.text.size();
                entry.order = static_cast<uint32_t>(cmap.chars.size() + cmap.ranges.size());
                cmap.chars.push_back(std::move(entry));
            }
        } else if (toUnicode && t.text == "beginbfrange") {
            while (!full()) {
                Token low = tokens.Next();
                if (!IsCode(low)) break;
                Token high = tokens.Next();
                Token dest = tokens.Next();
                CCMapEntry entry;
                bool same = SetBounds(entry, low, high);
                if (dest.kind == TokenKind::kArrayOpen) {
                    for (Token e = tokens.Next(); e.kind != TokenKind::kArrayClose && e.kind != TokenKind::kEnd;
                         e = tokens.Next()) {
                        if (entry.dests.size() < 65536 && destBytes < kMaxDestTotal) {
                            entry.dests.push_back(Bytes(e.text, kMaxDestBytes));
                            destBytes += e.text.size() + 1;
                        }
                    }
                } else {
                    entry.dests.push_back(Bytes(dest.text, kMaxDestBytes));
                    destBytes += dest.text.size();
                }
                entry.order = static_cast<uint32_t>(cmap.chars.size() + cmap.ranges.size());
                cmap.ranges.push_back(std::move(entry));
                if (!same) break;
            }
        } else if (!toUnicode && (t.text == "begincidrange" || t.text == "beginnotdefrange")) {
            auto& list = t.text == "begincidrange" ? cmap.ranges : cmap.chars;
            while (!full()) {
                Token low = tokens.Next();
                if (!IsCode(low)) break;
                Token high = tokens.Next();
                Token cid = tokens.Next();
                CCMapEntry entry;
                bool same = SetBounds(entry, low, high);
                entry.cid = static_cast<uint16_t>(PdfAtoi(cid.text.c_str()));
                list.push_back(std::move(entry));
                if (!same) break;
            }
        }
    }
}

bool ParseToUnicodeCMap(CCMap& cmap, const CPdfObject* value, CXrefContext& context)
{
    std::vector<uint8_t> bytes;
    if (!value || !ReadStream(bytes, value, context)) return false;
    ParseCMapText(cmap, bytes.data(), bytes.size(), true);
    return true;
}

bool ParseCidCMap(CXrefContext* context, const uint8_t* data, CCMap& cmap, const CPdfObject* value, std::size_t size)
{
    if (data && size > 0) {
        ParseCMapText(cmap, data, size, false);
        return true;
    }
    std::vector<uint8_t> bytes;
    if (!context || !value || !ReadStream(bytes, value, *context)) return false;
    ParseCMapText(cmap, bytes.data(), bytes.size(), false);
    return true;
}

std::string PredefinedCMapFolder()
{
    return ExecutableFolder() + "CMaps/";
}

namespace {

bool ReadCMapFile(CCMap& cmap, const std::string& name, const std::string& folder, bool toUnicode)
{
    std::string base = folder.empty() ? PredefinedCMapFolder() : folder;
    if (!base.empty() && base.back() != '/') base += '/';
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(base + name, kMaxCMapFileSize, bytes)) return false;
    ParseCMapText(cmap, bytes.data(), bytes.size(), toUnicode);
    return true;
}

} // namespace

bool LoadCidCMap(CCMap& cmap, const std::string& name, const std::string& folder)
{
    if (name == "Identity-H" || name == "Identity-V") {
        CCMapEntry space;
        space.low = {0, 0};
        space.high = {0xFF, 0xFF};
        space.length = 2;
        cmap.codeSpaces.push_back(space);
        cmap.ranges.push_back(space);
        return true;
    }
    // The name comes from the file: it must not reach outside the folder.
    if (name.empty() || name[0] == '.' || name.find('/') != std::string::npos || name.find('\\') != std::string::npos ||
        name.find('\0') != std::string::npos)
        return false;
    return ReadCMapFile(cmap, name, folder, false);
}

bool LoadUnicodeCMap(CCMap& cmap, const std::string& name, const std::string& folder)
{
    if (name.empty() || name[0] == '.' || name.find('/') != std::string::npos || name.find('\\') != std::string::npos ||
        name.find('\0') != std::string::npos)
        return false;
    return ReadCMapFile(cmap, name, folder, true);
}

std::vector<std::u16string> TwoByteCodeTexts(const CCMap& cmap)
{
    std::vector<std::u16string> texts(65536);
    char16_t units[kCMapUnitBufferSize];
    for (const CCMapEntry& entry : cmap.chars) {
        if (entry.length != 2 || entry.dests.empty())
            continue;
        const int32_t n = CopyUnits(entry.dests.front(), units);
        texts[static_cast<std::size_t>(entry.low[0] << 8 | entry.low[1])].assign(units, static_cast<std::size_t>(n));
    }
    // Ranges answer before single codes, and the first range that holds a code wins.
    for (auto it = cmap.ranges.rbegin(); it != cmap.ranges.rend(); ++it) {
        const CCMapEntry& entry = *it;
        if (entry.length != 2 || entry.low[0] != entry.high[0])
            continue;
        for (uint32_t low = entry.low[1]; low <= entry.high[1]; ++low) {
            const uint8_t code[2] = {entry.low[0], static_cast<uint8_t>(low)};
            int32_t n = 0;
            if (RangeToUnicode(entry, code, units, &n) && n > 0)
                texts[static_cast<std::size_t>(code[0] << 8 | code[1])].assign(units, static_cast<std::size_t>(n));
        }
    }
    return texts;
}

int32_t CodeLength(const CCMap& cmap, const uint8_t* code, int32_t left)
{
    if (!code || left <= 0) return 0;
    for (const auto* list : {&cmap.codeSpaces, &cmap.ranges, &cmap.chars})
        if (const CCMapEntry* entry = FindCodeRange(*list, code, left, 0)) return entry->length;
    return 0;
}

bool CodeToCid(const CCMap& cmap, const uint8_t* code, int32_t left, int32_t* length, uint16_t* cid)
{
    if (cmap.ranges.empty() || !code || left <= 0) return false;
    if (*length == 0) *length = CodeLength(cmap, code, left);
    if (*length == 0 || *length > left) return false;
    const CCMapEntry* entry = FindCodeRange(cmap.ranges, code, left, *length);
    if (!entry) entry = FindCodeRange(cmap.chars, code, left, *length);
    if (!entry) return false;
    *cid = static_cast<uint16_t>(entry->cid + Offset(*entry, code));
    return true;
}

int32_t CodeToUnicode(const CCMap& cmap, const uint8_t* code, int32_t left, int32_t* length, char16_t* out,
                      int32_t* count)
{
    if (!out) return kCMapUnitBufferSize;
    *count = 0;
    if (!code || left <= 0 || *length > left) return 0;
    if (*length == 0) *length = CodeLength(cmap, code, left);
    if (*length == 0) return 0;
    const CCMapEntry* range = FindLastCodeRange(cmap.ranges, code, left, *length);
    const CCMapEntry* single = FindLastCodeRange(cmap.chars, code, left, *length);
    // A bfchar written after a bfrange that holds its code corrects that range.
    if (range && !(single && single->order > range->order) && RangeToUnicode(*range, code, out, count)) return 1;
    if (single) {
        // A CID mapping (notdefrange, cidchar) read as a ToUnicode map has no text to give.
        if (single->dests.empty()) return 0;
        *count = CopyUnits(single->dests.front(), out);
        return *count > 0 ? 1 : 0;
    }
    return 0;
}

} // namespace glean
