#include "engine/rtf/page/ListNumbering.h"

#include "engine/layout/markers/ListMarkers.h"
#include "engine/rtf/prologue/DocumentTables.h"
#include "platform/text/Formatted.h"

#include <algorithm>
#include <memory>

namespace {

constexpr size_t kMaxMarkerChars = 10;

std::u16string Widen(const std::string& text)
{
    return std::u16string(text.begin(), text.end());
}

// "\'NN": one byte of a level text written as hex.
std::u16string HexByte(int value)
{
    std::string out;
    platform::AppendPrintf(out, "\\'%02x", value & 0xFF);
    return Widen(out);
}

// A marker character as level-text content: printable ASCII stands for itself; RTF's own
// special characters and everything else go as \u with a "?" for readers without Unicode.
std::u16string LevelChar(char16_t c)
{
    if (c >= 0x20 && c < 0x7F && c != u'\\' && c != u'{' && c != u'}')
        return std::u16string(1, c);
    std::string out;
    platform::AppendPrintf(out, "\\u%d ?", static_cast<int>(static_cast<int16_t>(c)));
    return Widen(out);
}

std::u16string LevelChars(std::u16string_view text)
{
    std::u16string out;
    for (char16_t c : text)
        out += LevelChar(c);
    return out;
}

bool IsAsciiAlnum(char16_t c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

ListLevelDefinition& LevelOf(CEDOCObList& lists, int depth)
{
    auto* list = static_cast<ListDefinition*>(lists.GetTail());
    return list->levels[static_cast<size_t>(depth)];
}

// A symbol bullet's level text is a bullet of the ANSI code page, which the marker's own
// (symbol) face would show as another sign: its level keeps the default face.
void KeepMarkerFormat(ListLevelDefinition& level, int format, std::string_view markerFormat)
{
    if (format != 0 && level.markerFormat.empty())
        level.markerFormat = std::string(markerFormat);
}

} // namespace

LevelText BulletLevelText(std::u16string_view marker)
{
    const std::u16string_view kept = marker.substr(0, std::min(marker.size(), kMaxMarkerChars));
    LevelText result;
    result.text = HexByte(static_cast<int>(kept.size())) + LevelChars(kept);
    return result;
}

LevelText SymbolBulletLevelText()
{
    LevelText result;
    result.text = u"\\'01\\'95";
    return result;
}

LevelText NumberedLevelText(std::u16string_view marker, int levelIndex, int format)
{
    size_t end = marker.size();
    while (end > 0 && !IsAsciiAlnum(marker[end - 1]))
        --end;
    size_t start = end;
    while (start > 0 && IsAsciiAlnum(marker[start - 1]))
        --start;
    // The length is one byte: long prefixes and suffixes are cut.
    const std::u16string_view prefix = marker.substr(start > kMaxMarkerChars ? start - kMaxMarkerChars : 0,
                                                     std::min(start, kMaxMarkerChars));
    const std::u16string_view suffix = marker.substr(end, std::min(marker.size() - end, kMaxMarkerChars));
    LevelText result;
    result.text = HexByte(static_cast<int>(prefix.size() + suffix.size() + 1)) + LevelChars(prefix) +
                  HexByte(levelIndex - 1) + LevelChars(suffix);
    platform::AppendPrintf(result.numbers, "\\'%02x", static_cast<int>(prefix.size() + 1));
    const std::u16string token(marker.substr(start, end - start));
    const CEDOCString counter(token.c_str(), static_cast<int>(token.size()));
    // A start number readers take: a letter of the other case reads below zero, a long run of
    // digits beyond what a level counts to.
    result.number = std::clamp(ListMarkerToNumber(&counter, format), 0, 32767);
    return result;
}

void ListNumbering::BeginList(std::vector<ListLevelFormat> levels)
{
    if (levels.size() > kMaxLevels)
        levels.resize(kMaxLevels);
    formats_ = std::move(levels);
    NewDefinition();
}

void ListNumbering::AddLevel(ListDefinition& list, size_t index) const
{
    ListLevelDefinition level;
    level.style = formats_[index].format;
    LevelText text;
    if (level.style == 1)
        text = BulletLevelText(formats_[index].marker);
    else if (level.style >= 2 && level.style <= 6)
        text = NumberedLevelText(u"1", static_cast<int>(index) + 1, 2);
    else
        text = SymbolBulletLevelText();
    level.text = text.text;
    level.numbers = text.numbers;
    list.levels.push_back(std::move(level));
}

void ListNumbering::NewDefinition()
{
    auto list = std::make_unique<ListDefinition>();
    for (size_t i = 0; i < formats_.size(); ++i)
        AddLevel(*list, i);
    lists_.AddTail(list.release());
}

void ListNumbering::GoOn(const std::vector<ListLevelFormat>& levels)
{
    if (lists_.IsEmpty()) {
        BeginList(levels);
        return;
    }
    auto& list = *static_cast<ListDefinition*>(lists_.GetTail());
    for (size_t i = formats_.size(); i < std::min(levels.size(), static_cast<size_t>(kMaxLevels)); ++i) {
        formats_.push_back(levels[i]);
        AddLevel(list, i);
    }
}

void ListNumbering::EnterLevel(int depth)
{
    if (lists_.IsEmpty() || depth < 0 || static_cast<size_t>(depth) >= formats_.size())
        return;
    ListLevelDefinition& level = LevelOf(lists_, depth);
    level.next = level.start;
}

int ListNumbering::Item(int depth, int format, std::u16string_view marker, std::string_view markerFormat)
{
    depth = std::clamp(depth, 0, kMaxLevels - 1);
    const auto at = static_cast<size_t>(depth);
    bool fresh = lists_.IsEmpty();
    if (at >= formats_.size()) {
        formats_.resize(at + 1);
        fresh = true;
    }
    // Another kind of marker at this depth: the definition's level cannot number it.
    if (formats_[at].format != format) {
        formats_[at] = {format, std::u16string(marker)};
        fresh = true;
    }
    if (fresh)
        NewDefinition();
    if (format < 2 || format > 6) {
        if (format == 1 && BulletLevelText(marker).text != LevelOf(lists_, depth).text) {
            formats_[at].marker = std::u16string(marker);
            NewDefinition();
        }
        ListLevelDefinition& level = LevelOf(lists_, depth);
        if (level.start < 0)
            level.start = 1;
        KeepMarkerFormat(level, format, markerFormat);
        return Current();
    }
    const LevelText text = NumberedLevelText(marker, depth + 1, format);
    ListLevelDefinition* level = &LevelOf(lists_, depth);
    if (level->start < 0) {
        // A level first used below a started one belongs to it; one used first above deeper
        // levels already counting starts a definition of its own.
        const auto& levels = static_cast<ListDefinition*>(lists_.GetTail())->levels;
        bool earlier = false, later = false;
        for (size_t i = 0; i < levels.size(); ++i) {
            if (i < at && levels[i].start >= 0)
                earlier = true;
            if (i > at && levels[i].start >= 0)
                later = true;
        }
        if (!earlier && later) {
            NewDefinition();
            level = &LevelOf(lists_, depth);
        }
    } else if (text.text == level->text && text.number == level->next) {
        level->next = text.number + 1;
        KeepMarkerFormat(*level, format, markerFormat);
        return Current();
    } else {
        NewDefinition();
        level = &LevelOf(lists_, depth);
    }
    level->text = text.text;
    level->numbers = text.numbers;
    level->start = text.number;
    level->next = text.number + 1;
    KeepMarkerFormat(*level, format, markerFormat);
    return Current();
}
