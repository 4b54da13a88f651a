/*
 * Matches text against keyword patterns by dynamic programming and keeps the named value lists
 * that patterns can refer to. MatchKeyword and MatchPatternAt check their input, create one
 * Matcher for the text and read single entries of the table that Build returns. Build fills its
 * table through Step, and Step hands braces to Group. A named group leads back into Build, once
 * for each of its values, so nested patterns share one matcher's text, budget and cache. A matcher
 * lives for one call and only reads the store.
 */
#include "engine/layout/configuration/KeywordMatch.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <memory>

namespace {

bool IsDigit(char16_t unit)
{
    return unit >= u'0' && unit <= u'9';
}

// Stops at the first unit that is not a digit, so "31x" gives 31 and empty text gives 0. Capping
// at INT_MAX after each digit keeps the next multiplication by ten within long long.
long long ReadDecimal(std::u16string_view text)
{
    long long value = 0;
    for (char16_t unit : text) {
        if (!IsDigit(unit))
            break;
        value = std::min<long long>(value * 10 + (unit - u'0'), INT_MAX);
    }
    return value;
}

// All the tables of one match share this many entries at most.
constexpr size_t kCellBudget = size_t{1} << 22;

// Entry (i, j) of a table holds the text position where pattern[j..] ends when matched from
// text[i..], or -1. The text is only a view, so the caller's string must outlive the matcher.
class Matcher {
public:
    Matcher(std::u16string_view text, bool fullMode, bool ignoreCase, const KeywordStore* store)
        : text_(text), fullMode_(fullMode), ignoreCase_(ignoreCase), store_(store)
    {
    }

    // The table of `pattern` over the whole text; null when the budget does not allow it.
    const std::vector<int32_t>* Build(std::u16string_view pattern, int depth)
    {
        const size_t t = text_.size();
        const size_t p = pattern.size();
        // `used_` never exceeds the budget, so the subtraction cannot wrap. A text of 4096 units
        // and a pattern of 256 need 4097 x 257 = 1052929 entries: three such tables fit into
        // 4194304, a fourth is refused.
        if (p > kMaxMatchPattern || (t + 1) * (p + 1) > kCellBudget - used_)
            return nullptr;
        // The entries are charged before the fill, because Step may build tables for groups in the
        // meantime.
        used_ += (t + 1) * (p + 1);
        auto table = std::make_unique<std::vector<int32_t>>((t + 1) * (p + 1), -1);
        auto& r = *table;
        const size_t width = p + 1;
        // Filling from the last row and column backwards matters: Step reads only later rows, or
        // later columns of the same row, and those must be final by then.
        for (size_t i = t + 1; i-- > 0;)
            for (size_t j = p + 1; j-- > 0;)
                r[i * width + j] = Step(r, width, pattern, i, j, depth);
        tables_.push_back(std::move(table));
        return tables_.back().get();
    }

private:
    int32_t Step(const std::vector<int32_t>& r, size_t width, std::u16string_view pattern, size_t i, size_t j,
                 int depth)
    {
        const size_t t = text_.size();
        auto at = [&](size_t row, size_t column) { return r[row * width + column]; };
        // This also ends the values of a group, so a group value too must stop at the text's end
        // or before a separator.
        if (j == pattern.size())
            return i < t && !IsKeywordSeparator(text_[i]) ? -1 : static_cast<int32_t>(i);
        const char16_t c = pattern[j];
        if (c == u'*') {
            // The star either takes nothing and goes on with the next column, or takes one unit
            // and stays in its own column one row down.
            const int32_t here = at(i, j + 1);
            if (i == t)
                return here;
            // Any result that reaches the end is also the largest one.
            return fullMode_ ? std::max(here, at(i + 1, j)) : (here >= 0 ? here : at(i + 1, j));
        }
        if (c == u'#') {
            if (i >= t || !IsDigit(text_[i]))
                return -1;
            // A further digit keeps the same `#` active. Each `#` takes at least one digit, so
            // "##" matches "19" but not "9".
            const int32_t longer = i + 1 < t && IsDigit(text_[i + 1]) ? at(i + 1, j) : -1;
            return std::max(at(i + 1, j + 1), longer);
        }
        if (c == u'{') {
            // A brace that is never closed falls through to the last line and is compared as an
            // ordinary character.
            const size_t close = pattern.find(u'}', j + 1);
            if (close != std::u16string_view::npos)
                return Group(r, width, pattern.substr(j + 1, close - j - 1), i, close + 1, depth);
        }
        if (c == u'\\' && j + 1 < pattern.size())
            return i < t && text_[i] == pattern[j + 1] ? at(i + 1, j + 2) : -1;
        return i < t && text_[i] == c ? at(i + 1, j + 1) : -1;
    }

    int32_t Group(const std::vector<int32_t>& r, size_t width, std::u16string_view inner, size_t i, size_t next,
                  int depth)
    {
        const size_t t = text_.size();
        // This form is tested before the number range, so "{R-5}" is a range of characters and not
        // of numbers.
        if (inner.size() == 3 && inner[1] == u'-') {
            if (i < t && text_[i] >= inner[0] && text_[i] <= inner[2])
                return r[(i + 1) * width + next];
            return -1;
        }
        const size_t hyphen = inner.find(u'-');
        // The lower-case r is needed because ignoring case turns "{R1-31}" into "{r1-31}" before
        // it gets here. A group name that starts with R and contains a hyphen is taken as a number
        // range and never looked up.
        if (!inner.empty() && (inner[0] == u'R' || inner[0] == u'r') && hyphen != std::u16string_view::npos) {
            int end = 0;
            if (!MatchNumberRange(text_, static_cast<int>(i), ReadDecimal(inner.substr(1, hyphen - 1)),
                                  ReadDecimal(inner.substr(hyphen + 1)), end))
                return -1;
            return r[static_cast<size_t>(end) * width + next];
        }
        const int32_t end = MatchKeywordGroup(inner, i, depth);
        return end < 0 ? -1 : r[static_cast<size_t>(end) * width + next];
    }

    // The largest end of any value of the group matched from i.
    int32_t MatchKeywordGroup(std::u16string_view name, size_t i, int depth)
    {
        if (!store_ || depth >= kMaxGroupDepth)
            return -1;
        const std::u16string key = LowerCaseText(name);
        auto found = groups_.find(key);
        // The tables of a group are built once per matcher and reused for every start position.
        // The entry is added only after its values are built, so a group that reaches itself
        // meanwhile finds no half-filled list and is stopped by the depth limit.
        if (found == groups_.end()) {
            std::vector<const std::vector<int32_t>*> tables;
            if (const auto* values = store_->Find(key))
                for (const std::u16string& value : *values) {
                    // With ignoreCase the text is already lowered, so the stored values must be
                    // lowered as well.
                    const std::u16string pattern = ignoreCase_ ? LowerCaseText(value) : value;
                    if (const auto* table = Build(pattern, depth + 1))
                        tables.push_back(table);
                }
            found = groups_.emplace(key, std::move(tables)).first;
        }
        int32_t best = -1;
        for (const auto* table : found->second) {
            // Recovers the pattern length plus one, since the table does not store it. For
            // "{MONTH} #" on "march 5", the value "march" gives 5 in row 0, and the outer pattern
            // continues at text position 5, column 7.
            const size_t width = table->size() / (text_.size() + 1);
            best = std::max(best, (*table)[i * width]);
        }
        return best;
    }

    std::u16string_view text_;
    bool fullMode_;
    bool ignoreCase_;
    const KeywordStore* store_;
    size_t used_ = 0;
    // Owning each table through a pointer keeps the addresses in `groups_` valid while this vector
    // grows.
    std::vector<std::unique_ptr<std::vector<int32_t>>> tables_;
    std::map<std::u16string, std::vector<const std::vector<int32_t>*>> groups_;
};

} // namespace

void KeywordStore::Add(std::u16string_view name, std::u16string_view value)
{
    entries_[LowerCaseText(name)].emplace_back(value);
}

const std::vector<std::u16string>* KeywordStore::Find(std::u16string_view name) const
{
    const auto found = entries_.find(LowerCaseText(name));
    return found == entries_.end() ? nullptr : &found->second;
}

bool IsWordBoundaryChar(char16_t unit)
{
    switch (unit) {
    case u'.': case u',': case u':': case u';': case u'?': case u'!': case u')': case u'(': case u'\u2014':
    case u'/':
        return true;
    default:
        return false;
    }
}

bool IsKeywordSeparator(char16_t unit)
{
    return unit == u' ' || IsWordBoundaryChar(unit);
}

char16_t LowerCaseUnit(char16_t unit)
{
    // The two exceptions lie inside the capital ranges but are no capitals: 0xD7 is the
    // multiplication sign, and 0x3A2 is unassigned.
    if ((unit >= u'A' && unit <= u'Z') || (unit >= 0xC0 && unit <= 0xDE && unit != 0xD7) ||
        (unit >= 0x391 && unit <= 0x3AB && unit != 0x3A2) || (unit >= 0x410 && unit <= 0x42F))
        return static_cast<char16_t>(unit + 0x20);
    if (unit >= 0x400 && unit <= 0x40F)
        return static_cast<char16_t>(unit + 0x50);
    // Latin Extended-A pairs capitals with the next code unit.
    if (unit >= 0x100 && unit <= 0x137 && unit % 2 == 0)
        return static_cast<char16_t>(unit + 1);
    if (unit >= 0x14A && unit <= 0x177 && unit % 2 == 0)
        return static_cast<char16_t>(unit + 1);
    // In these two stretches the capitals are the odd units, so 0x139 becomes 0x13A.
    if ((unit >= 0x139 && unit <= 0x148 && unit % 2 == 1) || (unit >= 0x179 && unit <= 0x17E && unit % 2 == 1))
        return static_cast<char16_t>(unit + 1);
    return unit;
}

std::u16string LowerCaseText(std::u16string_view text)
{
    std::u16string lower(text);
    for (char16_t& unit : lower)
        unit = LowerCaseUnit(unit);
    return lower;
}

// All digits are read before the bounds are tested, so "2019" fails for 1 to 31 instead of
// matching its first digits. `end` is then set although the answer is false; without a digit at i
// it is left alone.
bool MatchNumberRange(std::u16string_view text, int i, long long low, long long high, int& end)
{
    if (i < 0 || static_cast<size_t>(i) >= text.size() || !IsDigit(text[static_cast<size_t>(i)]))
        return false;
    size_t k = static_cast<size_t>(i);
    long long value = 0;
    for (; k < text.size() && IsDigit(text[k]); ++k)
        value = std::min<long long>(value * 10 + (text[k] - u'0'), INT_MAX);
    end = static_cast<int>(k);
    return value >= low && value <= high;
}

int MatchPatternAt(std::u16string_view text, std::u16string_view pattern, int i, int j, bool fullMode,
                   const KeywordStore* store)
{
    if (text.size() > kMaxMatchText || i < 0 || j < 0 || static_cast<size_t>(i) > text.size() ||
        static_cast<size_t>(j) > pattern.size())
        return -1;
    Matcher matcher(text, fullMode, false, store);
    const auto* table = matcher.Build(pattern, 0);
    if (!table)
        return -1;
    return (*table)[static_cast<size_t>(i) * (pattern.size() + 1) + static_cast<size_t>(j)];
}

bool MatchKeyword(std::u16string_view pattern, std::u16string_view text, bool fullMatch, bool ignoreCase,
                  const KeywordStore* store)
{
    if (text.size() > kMaxMatchText || pattern.size() > kMaxMatchPattern)
        return false;
    // Declared outside the block because the views point into them until the function returns.
    // Lowering maps unit by unit, so lengths stay the same.
    std::u16string loweredPattern, loweredText;
    if (ignoreCase) {
        loweredPattern = LowerCaseText(pattern);
        loweredText = LowerCaseText(text);
        pattern = loweredPattern;
        text = loweredText;
    }
    Matcher matcher(text, fullMatch, ignoreCase, store);
    const auto* table = matcher.Build(pattern, 0);
    if (!table)
        return false;
    const size_t width = pattern.size() + 1;
    const int32_t length = static_cast<int32_t>(text.size());
    // Row 0 holds the furthest end. "net" on "net income" gives 3, short of 10, and fails.
    if (fullMatch)
        return (*table)[0] >= length;
    // One table serves all start positions. For "net" in "gross net", row 6 follows a space and
    // holds 9, the text's length. An empty text has no start position and never matches here.
    for (size_t s = 0; s < text.size(); ++s) {
        if (s > 0 && !IsKeywordSeparator(text[s - 1]))
            continue;
        const int32_t end = (*table)[s * width];
        if (end >= 0 && (end >= length || IsKeywordSeparator(text[static_cast<size_t>(end)])))
            return true;
    }
    return false;
}
