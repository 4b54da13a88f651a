/*
 * Walks a decoded character map and fills two maps from code to Unicode. ReadToUnicode lets
 * FindKeyword pick the next section, then one Reader on the same StringIterator parses entries
 * until one does not fit, and the search goes on from there. The helpers share that cursor, so
 * each must leave it where the next one expects it. The end of the data surfaces as EndOfString
 * and is caught once at the top, so the parsing loops do not test for it. A destination is stored
 * after it has been read whole, so one cut short leaves nothing behind.
 */
#include "engine/page/font/ToUnicodeReader.h"
#include "engine/page/limits/PageLimits.h"

#include "engine/page/content/ContentScanners.h"
#include "engine/page/content/StringIterator.h"
#include "platform/lex/PdfChars.h"

#include <algorithm>

namespace {

bool IsCMapSpace(unsigned char c)
{
    return tide::lex::IsObjectWhiteSpace(c);
}

class Reader {
public:
    Reader(StringIterator& it, int defaultWidth, CIDInfoMap& infoMap, CIDStringMap& stringMap)
        : it_(it), defaultWidth_(defaultWidth), infoMap_(infoMap), stringMap_(stringMap)
    {
    }

    void SkipSpace()
    {
        while (IsCMapSpace(it_.Peek()))
            it_.Advance();
    }

    // Hex digits accumulated base 16; the first other byte ends the run and stays.
    uint32_t ReadHex()
    {
        // No digit at all gives 0, and more than eight significant digits wrap modulo 2^32. <005F>
        // reads as 95.
        uint32_t value = 0;
        for (int digit; (digit = HexDigitValue(it_.Peek())) >= 0; it_.Advance())
            value = value * 16 + static_cast<uint32_t>(digit);
        return value;
    }

    uint32_t ReadDecimal()
    {
        uint32_t value = 0;
        for (unsigned char c; (c = it_.Peek()) >= '0' && c <= '9'; it_.Advance())
            value = value * 10 + (c - '0');
        return value;
    }

    // Cursor after '<': units of up to four hex digits up to '>', which is consumed; other bytes
    // inside the brackets are passed over.
    std::vector<uint16_t> ReadDestination()
    {
        // Units are cut from the left, and a short last group is kept as it stands, not padded:
        // <0041004> gives 0x0041 and 0x0004, <41> gives 0x0041, and <> gives no unit.
        std::vector<uint16_t> units;
        uint32_t unit = 0;
        int digits = 0;
        for (unsigned char c; (c = it_.Peek()) != '>'; it_.Advance()) {
            const int digit = HexDigitValue(c);
            if (digit < 0)
                continue;
            unit = unit * 16 + static_cast<uint32_t>(digit);
            if (++digits == 4) {
                units.push_back(static_cast<uint16_t>(unit));
                unit = 0;
                digits = 0;
            }
        }
        it_.Advance();
        if (digits > 0)
            units.push_back(static_cast<uint16_t>(unit));
        return units;
    }

    // Cursor on what should be '<' of a code: consumes it and answers true, or false.
    bool OpenCode()
    {
        SkipSpace();
        if (it_.Peek() != '<')
            return false;
        it_.Advance();
        return true;
    }

    // After a code's digits: the '>' and the white space behind it.
    void CloseCode()
    {
        // A missing '>' is let pass here: after a first code <00 41> the space is skipped, the
        // caller then sees '4' where it wants '<', and the section ends.
        if (it_.Peek() == '>')
            it_.Advance();
        SkipSpace();
    }

    void Store(int code, std::vector<uint16_t> units)
    {
        if (units.size() == 1) {
            SetUnicode(code, units[0]);
            return;
        }
        auto [entry, inserted] = stringMap_.try_emplace(code, CIDString{std::move(units), defaultWidth_});
        if (!inserted)
            entry->second.units = std::move(units);
    }

    void SetUnicode(int code, uint16_t unicode)
    {
        // A code seen before takes the new value but keeps the width of its existing entry.
        auto [entry, inserted] = infoMap_.try_emplace(code, CIDInfo{unicode, defaultWidth_});
        if (!inserted)
            entry->second.unicode = unicode;
    }

    bool Visit()
    {
        if (codesLeft_ <= 0)
            return false;
        --codesLeft_;
        return true;
    }

    void ReadCharSection()
    {
        for (;;) {
            if (!OpenCode())
                return;
            const uint32_t code = ReadHex();
            CloseCode();
            if (it_.Peek() != '<')
                return;
            it_.Advance();
            std::vector<uint16_t> units = ReadDestination();
            // The destination is read before the budget is asked, so the cursor passes the entry
            // even when nothing more may be stored.
            if (Visit())
                Store(static_cast<int>(code), std::move(units));
        }
    }

    void ReadRangeSection()
    {
        for (;;) {
            if (!OpenCode())
                return;
            const uint32_t low = ReadHex();
            CloseCode();
            if (it_.Peek() != '<')
                return;
            it_.Advance();
            const uint32_t high = ReadHex();
            CloseCode();
            const unsigned char c = it_.Peek();
            if (c == '<') {
                it_.Advance();
                std::vector<uint16_t> units = ReadDestination();
                if (units.size() == 1)
                    StoreRun(low, high, units[0]);
                else if (!units.empty())
                    StoreStringRun(low, high, std::move(units));
            } else if (c == '[') {
                it_.Advance();
                // The counter is 64 bits wide: with high at 0xFFFFFFFF a 32-bit one would wrap to
                // 0 and the loop's test would never fail. Fewer elements than codes end the loop
                // early; more leave a '<' where ']' is due, which ends the section.
                for (uint64_t code = low; code <= high; ++code) {
                    SkipSpace();
                    if (it_.Peek() != '<')
                        break;
                    it_.Advance();
                    std::vector<uint16_t> units = ReadDestination();
                    if (Visit())
                        Store(static_cast<int>(code), std::move(units));
                }
                SkipSpace();
                if (it_.Peek() != ']')
                    return;
                it_.Advance();
            } else if (c >= '0' && c <= '9') {
                StoreRun(low, high, ReadDecimal());
            } else {
                return;
            }
        }
    }

    // Codes low to high get value, value + 1, ... as single units.
    void StoreRun(uint32_t low, uint32_t high, uint32_t value)
    {
        if (high < low)
            return;
        // Widening before the + 1 keeps the range 0 to 0xFFFFFFFF from coming out as 0 codes.
        const uint64_t span = std::min<uint64_t>(uint64_t{high} - low + 1, PageLimitsInForce().maxCodesPerCMapRange);
        // Codes 0x20 to 0x22 with value 0x41 get 0x41, 0x42 and 0x43; the sum is cut to 16 bits,
        // so 0xFFFF is followed by 0. Visit comes second in the test, so reaching the end of the
        // span costs no budget.
        for (uint64_t k = 0; k < span && Visit(); ++k)
            SetUnicode(static_cast<int>(low + k), static_cast<uint16_t>(value + k));
    }

    // Codes low to high get the units, the last one counting up: a character past U+FFFF (a
    // surrogate pair) or a ligature's letters stay whole.
    void StoreStringRun(uint32_t low, uint32_t high, std::vector<uint16_t> units)
    {
        if (high < low)
            return;
        const uint64_t span = std::min<uint64_t>(uint64_t{high} - low + 1, PageLimitsInForce().maxCodesPerCMapRange);
        // Needs at least one unit, which the caller has checked. From D835 DC00 a second code gets
        // D835 DC01; past 0xFFFF the last unit wraps to 0 without a carry into the one before it.
        const uint16_t last = units.back();
        for (uint64_t k = 0; k < span && Visit(); ++k) {
            units.back() = static_cast<uint16_t>(last + k);
            Store(static_cast<int>(low + k), units);
        }
    }

private:
    StringIterator& it_;
    int defaultWidth_;
    CIDInfoMap& infoMap_;
    CIDStringMap& stringMap_;
    int codesLeft_ = PageLimitsInForce().maxCodesPerCMap;
};

} // namespace

void ReadToUnicode(const char* data, int length, bool withCIDRanges, int defaultWidth, CIDInfoMap& infoMap,
                   CIDStringMap& stringMap)
{
    if (!data || length <= 0)
        return;
    static const char* const kSimpleKeywords[] = {"beginbfchar", "beginbfrange", ""};
    static const char* const kCIDKeywords[] = {"beginbfchar", "beginbfrange", "begincidrange", ""};
    StringIterator it(data, static_cast<std::size_t>(length));
    Reader reader(it, defaultWidth, infoMap, stringMap);
    try {
        for (;;) {
            // The result is the index into the list in use, so beginbfchar must stay first in
            // both; each later keyword is read as a range.
            const int keyword = FindKeyword(it, withCIDRanges ? kCIDKeywords : kSimpleKeywords);
            if (keyword < 0)
                return;
            if (keyword == 0)
                reader.ReadCharSection();
            else
                reader.ReadRangeSection();
        }
    } catch (const StringIterator::EndOfString&) {
        // A stream cut short keeps what was read.
    }
}
