#include "engine/rtf/measure/FindCharSet.h"

#include "engine/layout/cleaning/RightToLeft.h"
#include "engine/page/model/CEDOCFont.h"
#include "engine/page/model/CEDOCPhrase.h"
#include "engine/page/model/InstalledFontTable.h"
#include "engine/rtf/measure/CEDOCLOGFONT.h"
#include "engine/rtf/measure/FontNames.h"
#include "engine/rtf/measure/MeasureContext.h"
#include "platform/fonts/LogicalFont.h"
#include "platform/text/Clusters.h"
#include "platform/text/CodePages.h"
#include "platform/text/TextCodec.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

constexpr int kFirstRow = 1;
constexpr int kLastRow = 20;
// Rows past this one are the East Asian, Thai and Vietnamese ones: no split is tried there.
constexpr int kLastSplitRow = 13;
// A split is weighed once, when this many candidates are left after the current one.
constexpr size_t kSplitRemaining = 7;

struct Counts {
    long supported = 0;
    long unsupported = 0;
    long notConvertible = 0;
};

[[gnu::noinline]] bool IsOtherPhrase(const CEDOCObject* object)
{
    const auto* construct = dynamic_cast<const CEDOCConstruct*>(object);
    return construct && construct->GetType() == CEDOCPhrase::kType;
}

// Each font walks all the page's phrases: the exact class answers without a cast's walk of
// the class tree, and without a call.
[[gnu::always_inline]] inline bool IsPhrase(const CEDOCObject* object)
{
    if (object && typeid(*object) == typeid(CEDOCPhrase))
        return true;
    return IsOtherPhrase(object);
}

std::u16string_view TextOf(const CEDOCPhrase& phrase)
{
    return {phrase.text.GetBuffer(), static_cast<size_t>(phrase.text.GetLength())};
}

std::string FirstWord(const std::string& face)
{
    return face.substr(0, face.find(' '));
}

bool IsBlank(char32_t c)
{
    return c == U' ';
}

// Most characters of a page are counted in a table by code; the list is made at the end.
struct Tally {
    std::array<long, 256> low{};
    std::map<char32_t, long> high;

    // Called for every phrase of every page.
    [[gnu::always_inline]] void Add(const CEDOCPhrase& phrase)
    {
        const std::u16string_view text = TextOf(phrase);
        bool invalid = false;
        for (size_t i = 0; i < text.size();) {
            const char16_t unit = text[i];
            // Blanks are counted here too and left out of the list at the end.
            if (unit < low.size()) {
                ++i;
                ++low[unit];
                continue;
            }
            // A unit outside the surrogates is its own character.
            const char32_t c = unit < 0xD800 || unit > 0xDFFF ? (++i, unit) : platform::NextCodePoint(text, i, invalid);
            if (!IsBlank(c))
                ++high[c];
        }
    }
    CharacterCounts Finish() const
    {
        // The low codes are gathered aside in one walk, so that the list is allocated once.
        std::array<std::pair<char32_t, long>, 256> lowCounts;
        size_t n = 0;
        for (char32_t c = 0; c < low.size(); ++c)
            if (low[c] > 0 && !IsBlank(c))
                lowCounts[n++] = {c, low[c]};
        CharacterCounts counts;
        counts.reserve(n + high.size());
        counts.assign(lowCounts.begin(), lowCounts.begin() + static_cast<std::ptrdiff_t>(n));
        counts.insert(counts.end(), high.begin(), high.end());
        return counts;
    }
};

// Every candidate is weighed over these.
CharacterCounts CharactersOf(const CEDOCObList& phrases, const CEDOCFont& font)
{
    Tally tally;
    for (ListPosition p = phrases.GetHeadPosition(); p;) {
        const CEDOCObject* object = phrases.GetNextValue(p);
        if (IsPhrase(object) && static_cast<const CEDOCPhrase*>(object)->font == &font)
            tally.Add(*static_cast<const CEDOCPhrase*>(object));
    }
    return tally.Finish();
}

bool ConvertsToOneByteUncached(int codePage, char32_t c)
{
    std::u16string units;
    if (c >= 0x10000) {
        units += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
        units += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
        units += static_cast<char16_t>(c);
    }
    bool usedDefault = false;
    const std::string bytes = platform::Utf16ToCodePage(codePage, units, &usedDefault);
    return !usedDefault && bytes.size() == 1;
}

// Every font of every page weighs the same characters against the same code pages; each
// answer is worked out by the converter once per process.
bool ConvertsToOneByte(int codePage, char32_t c)
{
    static std::mutex mutex;
    static std::unordered_map<uint64_t, bool> answers;
    constexpr size_t kMaxAnswers = 1 << 16;
    const uint64_t key = static_cast<uint64_t>(static_cast<uint32_t>(codePage)) << 32 | c;
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (auto it = answers.find(key); it != answers.end())
            return it->second;
    }
    const bool converts = ConvertsToOneByteUncached(codePage, c);
    std::lock_guard<std::mutex> lock(mutex);
    if (answers.size() >= kMaxAnswers)
        answers.clear();
    answers.emplace(key, converts);
    return converts;
}

// Text in the Western code page, its Latin ligatures (ff, fi, fl, ffi, ffl, long st, st) counted
// as the letters they join. The glyph sets of the faces that stand in for a missing face differ
// per charset; for such text they must not pull the font into another script's row.
bool IsWesternText(const CharacterCounts& characters)
{
    for (const auto& [c, n] : characters)
        if (!(c >= 0xFB00 && c <= 0xFB06) && !ConvertsToOneByte(1252, c))
            return false;
    return !characters.empty();
}

// The script of the letters a row's code page is made for; Latin for the Western, Central
// European, Turkish, Baltic and Vietnamese rows and for the symbol rows.
bool IsRowsScript(int row, char32_t c)
{
    auto in = [c](char32_t from, char32_t to) { return c >= from && c <= to; };
    switch (row) {
    case 5:
    case 13:
        return in(0x0400, 0x052F) || in(0x1C80, 0x1C8F) || in(0x2DE0, 0x2DFF) || in(0xA640, 0xA69F);
    case 6:
        return in(0x0370, 0x03FF) || in(0x1F00, 0x1FFF);
    case 8:
        return in(0x0590, 0x05FF) || in(0xFB1D, 0xFB4F);
    case 9:
        return in(0x0600, 0x06FF) || in(0x0750, 0x077F) || in(0x08A0, 0x08FF) || in(0xFB50, 0xFDFF) ||
               in(0xFE70, 0xFEFF);
    case 14:
    case 15:
    case 16:
    case 17:
    case 18:
        return in(0x1100, 0x11FF) || in(0x2E80, 0xA4CF) || in(0xAC00, 0xD7AF) || in(0xF900, 0xFAFF) ||
               in(0xFE30, 0xFE4F) || in(0xFF00, 0xFFEF) || c >= 0x20000;
    case 19:
        return in(0x0E00, 0x0E7F);
    default:
        return true;
    }
}

bool IsLatinLetter(char32_t c)
{
    auto in = [c](char32_t from, char32_t to) { return c >= from && c <= to; };
    return in(U'A', U'Z') || in(U'a', U'z') || (in(0x00C0, 0x024F) && c != 0x00D7 && c != 0x00F7) ||
           in(0x1E00, 0x1EFF) || in(0x2C60, 0x2C7F) || in(0xA720, 0xA7FF) || in(0xFB00, 0xFB06);
}

// A row made for another script than Latin fits only text whose letters are mostly of that
// script, unless the face is installed with it: the stand-ins for a missing face under other
// scripts' charsets, and best-fit conversions into their code pages, cover much Latin text too.
bool RowsScriptLeads(int row, const CharacterCounts& characters)
{
    if (IsRowsScript(row, U'A'))
        return true;
    long own = 0;
    long latin = 0;
    for (const auto& [c, n] : characters) {
        // The Baht sign sits among the Thai letters.
        if (c != 0x0E3F && IsRowsScript(row, c))
            own += n;
        else if (IsLatinLetter(c))
            latin += n;
    }
    return own > 0 && own >= latin;
}

Counts Weigh(const platform::LogicalFont* face, int codePage, const CharacterCounts& characters)
{
    Counts counts;
    for (const auto& [c, n] : characters) {
        if (face && face->Covers(c))
            counts.supported += n;
        else
            counts.unsupported += n;
        if (!ConvertsToOneByte(codePage, c))
            counts.notConvertible += n;
    }
    return counts;
}

// Own row first within each group; the rows whose charset the face is installed with before
// the others.
std::vector<int> CandidateRows(int own, const std::set<int>* listed)
{
    auto isListed = [&](int row) { return listed && listed->count(CharsetTableRow(row).charset) > 0; };
    const bool ownInTable = own >= kFirstRow && own <= kLastRow;
    std::vector<int> rows;
    for (bool wantListed : {true, false}) {
        if (ownInTable && isListed(own) == wantListed)
            rows.push_back(own);
        for (int row = kFirstRow; row <= kLastRow; ++row)
            if (row != own && isListed(row) == wantListed)
                rows.push_back(row);
    }
    return rows;
}

// Cuts the phrase wherever the glyph set's coverage changes; uncovered pieces take `copy`.
// Blanks go with the text before them, so that they never make a piece of their own, and so do
// nonspacing marks and the other characters that continue a sign: a reader shows a sign cut over
// two faces as two.
void SplitByCoverage(CEDOCObList& phrases, ListPosition at, CEDOCPhrase& phrase, CEDOCFont& font,
                     CEDOCFont* copy, const platform::LogicalFont& glyphs)
{
    const std::u16string text(TextOf(phrase));
    std::vector<int> covered(text.size(), -1);
    int previous = -1;
    char32_t last = 0;
    bool invalid = false;
    for (size_t i = 0; i < text.size();) {
        const size_t start = i;
        const char32_t c = platform::NextCodePoint(text, i, invalid);
        // A nonspacing mark before a right-to-left letter (held in drawn order) goes with that letter.
        const bool mark = platform::IsNonspacingMark(c);
        if (mark && i < text.size() && platform::IsRightToLeftLetter(text[i])) {
            size_t next = i;
            const char32_t letter = platform::NextCodePoint(text, next, invalid);
            const int flag = glyphs.Covers(letter) ? 1 : 0;
            for (size_t k = start; k < i; ++k)
                covered[k] = flag;
            previous = flag;
            last = c;
            continue;
        }
        const bool continues = previous >= 0 && (mark || platform::ContinuesCluster(last, c));
        const int flag = IsBlank(c) || continues ? previous : glyphs.Covers(c) ? 1 : 0;
        for (size_t k = start; k < i; ++k)
            covered[k] = flag;
        previous = flag;
        last = c;
    }
    // Leading blanks go with the first character after them.
    int first = -1;
    for (int flag : covered)
        if (flag >= 0) {
            first = flag;
            break;
        }
    if (first < 0)
        return;
    for (int& flag : covered) {
        if (flag >= 0)
            break;
        flag = first;
    }
    CEDOCFont* const kept = &font;
    // The letters are cut by index along with the text: only a phrase with one letter per
    // unit can be cut.
    const bool cuttable = phrase.letters.GetCount() == static_cast<int>(text.size());
    size_t offset = 0;
    if (cuttable) {
        for (size_t k = 1; k < text.size(); ++k) {
            if (covered[k] == covered[k - 1])
                continue;
            CEDOCPhrase* head = SplitPhraseAt(phrase, static_cast<int>(k - offset));
            if (!head)
                continue;
            head->font = covered[offset] ? kept : copy;
            phrases.InsertBefore(at, head);
            offset = k;
        }
        phrase.font = covered[offset] ? kept : copy;
        return;
    }
    bool anyCovered = false;
    for (int flag : covered)
        anyCovered = anyCovered || flag == 1;
    if (!anyCovered)
        phrase.font = copy;
}

void SplitPhrases(CEDOCObList& phrases, CEDOCFont& font, CEDOCObList& documentFonts,
                  const platform::LogicalFont& glyphs)
{
    auto* copy = new CEDOCFont(font);
    documentFonts.AddTail(copy);
    for (ListPosition p = phrases.GetHeadPosition(); p;) {
        const ListPosition at = p;
        CEDOCObject* object = phrases.GetNext(p);
        if (IsPhrase(object) && static_cast<CEDOCPhrase*>(object)->font == &font)
            SplitByCoverage(phrases, at, *static_cast<CEDOCPhrase*>(object), font, copy, glyphs);
    }
}

} // namespace

std::unordered_map<const CEDOCFont*, CharacterCounts> CharactersByFont(const CEDOCObList& phrases,
                                                                       void (*visit)(CEDOCPhrase&, void*), void* data)
{
    std::unordered_map<const CEDOCFont*, Tally> tallies;
    // Phrases in a row mostly share their font.
    const CEDOCFont* lastFont = nullptr;
    Tally* last = nullptr;
    for (ListPosition p = phrases.GetHeadPosition(); p;) {
        const CEDOCObject* object = phrases.GetNextValue(p);
        if (!IsPhrase(object))
            continue;
        const auto& phrase = *static_cast<const CEDOCPhrase*>(object);
        if (!last || phrase.font != lastFont) {
            lastFont = phrase.font;
            last = &tallies[lastFont];
        }
        last->Add(phrase);
        if (visit)
            visit(*static_cast<CEDOCPhrase*>(const_cast<CEDOCObject*>(object)), data);
    }
    std::unordered_map<const CEDOCFont*, CharacterCounts> counts;
    for (auto& [font, tally] : tallies)
        counts.emplace(font, tally.Finish());
    return counts;
}

std::string CharSetFaceName(const CEDOCFont& font, const InstalledFontTable* installed)
{
    const std::string normalized = FontFaceName(font);
    std::string face = installed ? installed->Lookup(normalized) : std::string();
    if (face.empty())
        face = normalized;
    if (FirstWord(face) == "Courier")
        return "Courier New";
    if (face == "ZapfDingbats")
        return "Wingdings";
    return face;
}

void FindCharSet(AdjustPhrase::MeasureContext& /*context*/, CEDOCFont& font, CEDOCObList& phrases,
                 const InstalledFontTable* installed, const ConversionSettings* /*settings*/,
                 CEDOCObList& documentFonts, const CharacterCounts* counted)
{
    const std::string face = CharSetFaceName(font, installed);

    AdjustPhrase::CEDOCLOGFONT request;
    request.SetFromFont(font);
    request.weight = 400;
    request.outPrecision = 4;
    request.SetFaceName(face);

    CharacterCounts ownCount;
    if (!counted)
        ownCount = CharactersOf(phrases, font);
    const CharacterCounts& characters = counted ? *counted : ownCount;
    const int own = font.charsetRow;
    const std::set<int>* listed = installed ? installed->FindCharsets(request.faceName) : nullptr;
    // A font that brings no script row of its own, with text that the Western code page holds,
    // keeps the Western row where the face has it or is not installed at all.
    const bool westernFace = !listed || listed->empty() || listed->count(CharsetTableRow(kFirstRow).charset) > 0;
    if ((own < 2 || own > kLastRow) && westernFace && IsWesternText(characters)) {
        font.charsetRow = kFirstRow;
        return;
    }
    const std::vector<int> rows = CandidateRows(own, listed);
    auto isListed = [&](int row) { return listed && listed->count(CharsetTableRow(row).charset) > 0; };

    bool splitting = true;
    int best = -1;
    Counts bestCounts;
    std::shared_ptr<const platform::LogicalFont> bestGlyphs;
    for (size_t i = 0; i < rows.size(); ++i) {
        const int row = rows[i];
        if (row > kLastSplitRow)
            splitting = false;
        // The symbol rows are only for fonts that came with them.
        if ((row == 2 || row == 3) && own != 2 && own != 3)
            continue;
        request.charSet = CharsetTableRow(row).charset;
        auto glyphs = platform::CreateLogicalFont(request.Request());
        if (FirstWord(request.faceName) == "Helvetica") {
            int width = 0;
            if (!glyphs || !glyphs->TextExtent(u"abc", width)) {
                request.SetFaceName("Arial");
                glyphs = platform::CreateLogicalFont(request.Request());
            }
        }
        const Counts counts = Weigh(glyphs.get(), row < 4 ? 1252 : CharsetTableRow(row).ansiCodePage, characters);
        const bool dropped = (counts.unsupported > counts.supported && counts.unsupported >= 1) ||
                             (row != own && !isListed(row) && !RowsScriptLeads(row, characters));
        if (!dropped && (best < 0 || counts.unsupported < bestCounts.unsupported ||
                         (counts.unsupported == bestCounts.unsupported &&
                          counts.notConvertible < bestCounts.notConvertible))) {
            best = row;
            bestCounts = counts;
            bestGlyphs = glyphs;
        }
        if (best >= 0 && bestCounts.unsupported == 0 && bestCounts.notConvertible == 0)
            break;
        if (splitting && rows.size() - i - 1 == kSplitRemaining && best >= 0 && bestGlyphs &&
            bestCounts.unsupported >= 1 && 2 * bestCounts.unsupported < counts.supported + counts.unsupported) {
            SplitPhrases(phrases, font, documentFonts, *bestGlyphs);
            break;
        }
    }
    if (best >= 0)
        font.charsetRow = best;
}
