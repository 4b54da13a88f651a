#include "engine/page/text/SimpleFontDecoder.h"

#include "engine/page/font/EncodingGlyphNames.h"
#include "engine/page/font/FontTextInfo.h"
#include "engine/page/font/OrelFont.h"
#include "engine/page/text/CodeUnitClasses.h"
#include "engine/page/text/GlyphNameTable.h"
#include "platform/text/GlyphNameText.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string_view>
#include <unordered_map>

namespace {

constexpr char16_t kNoUnicode = 0xFFFF;

// Asked for every shown byte: most names fail on their first letter.
bool IsNotdef(const char* glyph)
{
    return glyph[0] == '.' && std::strcmp(glyph, ".notdef") == 0;
}

class Decoder {
public:
    Decoder(std::u16string& text, const FontTextInfo& info, std::vector<GlyphMetrics>& metrics,
            const OrelFont& font, bool twoByteCodes, bool useToUnicode)
        : text_(text), info_(info), metrics_(metrics), font_(font), twoByteCodes_(twoByteCodes),
          useToUnicode_(useToUnicode)
    {
    }

    void Append(char16_t unit, int width) { Append(unit, width, lacked_); }

    void Append(char16_t unit, int width, bool lacked)
    {
        brokeLine_ |= unit == u'\n' || unit == u'\r';
        text_.push_back(unit);
        // Filled in place: a record built aside and copied in is read back before its stores
        // have landed.
        GlyphMetrics& record = metrics_.emplace_back();
        record.width = width;
        record.lacked = lacked;
    }

    // The text of a glyph name, its width shared over its units; `unknown` when nothing
    // knows the name.
    void AppendGlyph(uint8_t c, char16_t unknown, int width)
    {
        const std::u16string_view units = GlyphText(c);
        if (units.size() <= 1) {
            Append(units.empty() ? unknown : units[0], width);
            return;
        }
        int rest = width;
        for (std::size_t i = 0; i < units.size(); ++i) {
            const int share = rest / static_cast<int>(units.size() - i);
            rest -= share;
            Append(units[i], share);
            metrics_.back().moreOfCode = i + 1 < units.size();
        }
    }

    // What the glyph name of c reads as; empty when nothing knows it.
    std::u16string_view GlyphText(uint8_t c) const
    {
        if (!info_.glyphNameTexts.known[c]) {
            const auto lookUp = info_.isZapfDingbats ? &GlyphNameToUnicode : &TextGlyphNameToUnicode;
            info_.glyphNameTexts.Set(c, platform::GlyphNameText(info_.glyphNames[c], lookUp));
        }
        return info_.glyphNameTexts.Of(c);
    }

    bool IsType3() const { return info_.subtype == "Type3"; }
    int Type3Width(uint8_t c) const { return static_cast<int>(info_.type3Widths[c]); }

    // Appends the ToUnicode units of c; false when the data has nothing for it. An empty
    // destination shows nothing and leaves no record.
    bool AppendToUnicode(uint8_t c, int width)
    {
        if (!info_.hasToUnicode || !useToUnicode_)
            return false;
        const std::u16string_view mapped = MappedUnits(c);
        if (mapped.empty())
            return true;
        const auto units = static_cast<uint32_t>(mapped.size());
        if (units == 1 && mapped[0] == 0) {
            // A code the map lacks: the font's own program, else its glyph name speaks for it.
            if (!AppendProgramText(c, width))
                AppendGlyph(c, c, width);
            return true;
        }
        const unsigned share = static_cast<unsigned>(width) / units;
        for (uint32_t i = 0; i < units; ++i)
            Append(mapped[i], static_cast<int>(share));
        return true;
    }

    // The text the embedded program gives c, its width shared over its units; false for none.
    bool AppendProgramText(uint8_t c, int width)
    {
        if (!info_.programTexts || (*info_.programTexts)[c].empty())
            return false;
        const std::u16string& units = (*info_.programTexts)[c];
        int rest = width;
        for (std::size_t i = 0; i < units.size(); ++i) {
            const int share = rest / static_cast<int>(units.size() - i);
            rest -= share;
            Append(units[i], share);
            metrics_.back().moreOfCode = i + 1 < units.size();
        }
        return true;
    }

    // The map's units for c (a single byte: two-byte codes play no part), asked once a font.
    std::u16string_view MappedUnits(uint8_t c)
    {
        if (!info_.mappedUnits.known[c]) {
            const uint32_t n = font_.MapCodesToUnicode(&c, 1, nullptr, 0, twoByteCodes_);
            std::u16string units;
            if (n >= 2) {
                std::vector<uint8_t> buffer(n + 2);
                const uint32_t got = font_.MapCodesToUnicode(&c, 1, buffer.data(),
                                                             static_cast<uint32_t>(buffer.size()), twoByteCodes_);
                for (uint32_t i = 0; i < got / 2; ++i) {
                    uint16_t unit;
                    std::memcpy(&unit, &buffer[2 * i], 2);
                    if constexpr (std::endian::native == std::endian::little)
                        SwapBytes16(unit);
                    units.push_back(unit);
                }
            }
            info_.mappedUnits.Set(c, units);
        }
        return info_.mappedUnits.Of(c);
    }

    int NonsymbolicWidth(uint8_t c) const
    {
        if (!info_.hasDifferences && info_.nonsymbolic == 1 && !info_.hasSubsetTag &&
            (info_.flags & FontTextInfo::kNoWidthsFlag)) {
            const int s = StandardCodeOfGlyph(c, info_.effectiveEncoding) & 0xFF;
            return s == 0 ? static_cast<int>(info_.averageWidth) : info_.widths[s];
        }
        return info_.widths[c];
    }

    void Nonsymbolic(uint8_t c)
    {
        lacked_ = info_.lackedGlyphs[c];
        if (AppendToUnicode(c, info_.widths[c]))
            return;
        const char* glyph = info_.glyphNames[c];
        if (IsNotdef(glyph))
            Append((c == 9 || c == 10 || c == 13) ? c : kNoUnicode, NonsymbolicWidth(c));
        else
            AppendGlyph(c, u'?', NonsymbolicWidth(c));
    }

    void Symbolic(uint8_t c)
    {
        lacked_ = info_.lackedGlyphs[c];
        const int width = IsType3() ? Type3Width(c) : info_.widths[c];
        if (info_.hasDifferences) {
            if (AppendToUnicode(c, width))
                return;
            // A Type 3 font of one glyph at a control code that nothing names draws a mark, not
            // a letter: list bullets are made so, and would otherwise vanish with the code.
            if (IsType3() && info_.type3Kind == 1 && c < 0x20 && GlyphText(c).empty()) {
                Append(u'\u2022', width);
                return;
            }
            const char* glyph = info_.glyphNames[c];
            if (IsNotdef(glyph)) {
                Append(kNoUnicode, width);
                return;
            }
            AppendGlyph(c, c, width);
            return;
        }
        // A subset with an encoding of its own names its characters only in its ToUnicode map;
        // the symbol families keep their codes for the writers' own character set.
        if (!SymbolFamily() && (AppendToUnicode(c, width) || AppendProgramText(c, width)))
            return;
        const char* const* table = PlatformTable();
        if (table) {
            const int value = GlyphNameToUnicode(table[c]);
            Append(value == -1 ? c : static_cast<char16_t>(value), width);
            return;
        }
        const char* glyph = kWinAnsiEncodingNames[c];
        if (IsNotdef(glyph)) {
            Append(kNoUnicode, width);
            return;
        }
        const int value = GlyphNameToUnicode(glyph);
        Append(value == -1 ? u'?' : static_cast<char16_t>(value), width);
    }

    bool SymbolFamily() const { return info_.isSymbol || info_.isZapfDingbats || info_.isWingdings; }

    // The base table of a symbolic font without Differences in a document whose platform is
    // known; null when the font is a Symbol, ZapfDingbats or Wingdings font or no platform is known.
    const char* const* PlatformTable() const
    {
        if (SymbolFamily())
            return nullptr;
        switch (info_.producerPlatform) {
        case 1:
            return kWinAnsiEncodingNames;
        case 2:
            return kMacRomanEncodingNames;
        case 3:
            return kStandardEncodingNames;
        default:
            return nullptr;
        }
    }

    // Whether a line break was appended: codes read before never give one.
    bool BrokeLine() const { return brokeLine_; }

    // Inner line breaks of the units appended since `start` become spaces, trailing ones go.
    void ReplaceLineBreaks(std::size_t start)
    {
        for (char16_t breakUnit : {u'\n', u'\r'}) {
            for (;;) {
                const std::size_t at = text_.rfind(breakUnit);
                if (at == std::u16string::npos || at < start)
                    break;
                if (at + 1 < text_.size()) {
                    text_[at] = u' ';
                } else {
                    text_.pop_back();
                    metrics_.pop_back();
                }
            }
        }
    }

private:
    std::u16string& text_;
    const FontTextInfo& info_;
    std::vector<GlyphMetrics>& metrics_;
    const OrelFont& font_;
    bool twoByteCodes_;
    bool useToUnicode_;
    bool lacked_ = false;
    bool brokeLine_ = false;
};

}  // namespace

int StandardCodeOfGlyph(int code, int encoding)
{
    if (encoding == 3)
        return code;
    if (code < 0 || code > 255)
        return 256;
    // Every shown byte asks this, so each table's answers are worked out once.
    static const std::array<std::array<int16_t, 256>, 3> answers = [] {
        std::array<std::array<int16_t, 256>, 3> result{};
        std::unordered_map<std::string_view, int16_t> standard;
        for (int i = 0; i < 256; ++i)
            standard.emplace(kStandardEncodingNames[i], static_cast<int16_t>(i)); // the first code of a name
        const char* const* tables[3] = {kMacRomanEncodingNames, kWinAnsiEncodingNames, kStandardEncodingNames};
        for (int t = 0; t < 3; ++t)
            for (int c = 0; c < 256; ++c) {
                const auto found = standard.find(tables[t][c]);
                result[t][c] = found == standard.end() ? 256 : found->second;
            }
        return result;
    }();
    return answers[encoding == 0 ? 0 : encoding == 2 ? 1 : 2][code];
}

namespace {

// Writes the kept readings of `count` codes, each read before, to `units` and `records`.
void WriteKnownReadings(const FontTextInfo::CodeReadings& readings, const uint8_t* bytes, std::size_t count,
                        char16_t* units, GlyphMetrics* records)
{
    for (std::size_t i = 0; i < count; ++i) {
        const FontTextInfo::CodeReadings::Reading& reading = readings.codes[bytes[i]];
        units[i] = reading.unit;
        records[i].width = reading.width;
        records[i].lacked = reading.lacked;
        records[i].moreOfCode = false;
    }
}

}  // namespace

bool DecodeKnownSimpleFontText(const uint8_t* bytes, std::size_t count, std::u16string& text,
                               const FontTextInfo& info, std::vector<GlyphMetrics>& metrics)
{
    // Only codes that read as one unit other than a line break are kept, so the decoder would
    // write each kept reading as it is.
    const FontTextInfo::CodeReadings& readings = info.codeReadings[info.hasToUnicode ? 1 : 0];
    for (std::size_t i = 0; i < count; ++i)
        if (!readings.codes[bytes[i]].known)
            return false;
    // Sized without being emptied first: every unit and record is written whole below.
    text.resize(count);
    metrics.resize(count);
    char16_t* units = text.data();
    GlyphMetrics* records = metrics.data();
    for (std::size_t i = 0; i < count; ++i) {
        const FontTextInfo::CodeReadings::Reading& reading = readings.codes[bytes[i]];
        units[i] = reading.unit;
        GlyphMetrics& record = records[i];
        record = GlyphMetrics();
        record.width = reading.width;
        record.lacked = reading.lacked;
    }
    return true;
}

void DecodeSimpleFontText(const uint8_t* bytes, std::size_t count, std::u16string& text, const FontTextInfo& info,
                          std::vector<GlyphMetrics>& metrics, const OrelFont& font, bool twoByteCodes,
                          bool useToUnicode)
{
    Decoder decoder(text, info, metrics, font, twoByteCodes, useToUnicode);
    const std::size_t start = text.size();
    // Most codes give one unit. Only a fresh string is sized: one that grows a code at a time
    // keeps its doubling.
    if (text.empty())
        text.reserve(count);
    if (metrics.empty())
        metrics.reserve(count);
    enum : int8_t { kNonsymbolicRules = 1, kEuroRules, kSymbolicRules };
    int8_t& rules = info.simpleDecodingRules;
    if (rules == 0) {
        if (info.nonsymbolic != 0 || std::strcmp(info.name, "ZapfDingbats") == 0)
            rules = kNonsymbolicRules;
        else if (std::strstr(info.name, "EuroSans") || std::strstr(info.name, "EuroSerif") ||
                 std::strstr(info.name, "EuroMono"))
            rules = kEuroRules;
        else
            rules = kSymbolicRules;
    }
    const bool nonsymbolic = rules == kNonsymbolicRules;
    if (rules == kEuroRules) {
        for (std::size_t i = 0; i < count; ++i)
            decoder.Append(bytes[i] == 0x20 ? u' ' : u'\u20AC', info.widths[bytes[i]]);
        return;
    }
    // A code reads the same each time its font shows it, the ToUnicode map asked or not.
    FontTextInfo::CodeReadings& readings = info.codeReadings[info.hasToUnicode && useToUnicode ? 1 : 0];
    for (std::size_t i = 0; i < count; ++i) {
        const uint8_t c = bytes[i];
        if (readings.codes[c].known) {
            // A stretch of codes read before is written in one go, without a call a code.
            std::size_t end = i + 1;
            while (end < count && readings.codes[bytes[end]].known)
                ++end;
            const std::size_t units = text.size(), records = metrics.size();
            text.resize(units + (end - i));
            metrics.resize(records + (end - i));
            WriteKnownReadings(readings, bytes + i, end - i, text.data() + units, metrics.data() + records);
            i = end - 1;
            continue;
        }
        const std::size_t before = text.size();
        const std::size_t recordsBefore = metrics.size();
        if (nonsymbolic)
            decoder.Nonsymbolic(c);
        else
            decoder.Symbolic(c);
        if (text.size() == before + 1 && metrics.size() == recordsBefore + 1 && text.back() != u'\n' &&
            text.back() != u'\r') {
            FontTextInfo::CodeReadings::Reading& reading = readings.codes[c];
            reading.unit = text.back();
            reading.width = metrics.back().width;
            reading.lacked = info.lackedGlyphs[c];
            reading.known = true;
        }
    }
    if (nonsymbolic && decoder.BrokeLine())
        decoder.ReplaceLineBreaks(start);
}
