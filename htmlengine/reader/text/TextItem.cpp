/*
 * Builds, closes, splits and merges runs of glyphs, kept in parallel arrays of characters, font
 * entry ids and origins, of which the first `count` entries count. An item starts with the first
 * AppendGlyph that finds `needsStart` set, takes further glyphs, and is closed by Finish, which
 * drops filler, trims the end and works out font, date and number marks. Items hang in a linked
 * chain; a dropped one stays linked, with `needsStart` set and `live` cleared, so walks along the
 * chain still pass through it. Finish also reads and clears the dot leader state held by the page.
 */
#include "htmlengine/reader/text/TextItem.h"

#include "htmlengine/reader/objects/NumberTests.h"
#include "htmlengine/reader/pages/Document.h"
#include "htmlengine/reader/text/TextPage.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace glean {

namespace {

// Shared by the whole process and atomic, so items made on different threads get different ids.
std::atomic<int32_t> g_itemCounter{0};

// `base` is the character whose font id the composed one takes over in CombineAccent.
struct AccentRow {
    char16_t base;
    char16_t accent;
    char16_t composed;
};

// Spacing accents drawn as glyphs of their own over a letter, and the letters they make.
constexpr AccentRow kAccentRows[] = {
    {0x0041, 0x00B4, 0x00C1}, {0x0041, 0x02CA, 0x00C1}, {0x0041, 0x02C6, 0x00C2}, {0x0041, 0x00A8, 0x00C4},
    {0x0041, 0x0060, 0x00C0}, {0x0041, 0x02DA, 0x00C5}, {0x0041, 0x02DC, 0x00C3}, {0x0041, 0x02C9, 0x0100},
    {0x0041, 0x02D8, 0x0102}, {0x0041, 0x02DB, 0x0104}, {0x0041, 0x02C7, 0x01CD}, {0x0041, 0x030F, 0x0200},
    {0x0041, 0x0311, 0x0202}, {0x0061, 0x00B4, 0x00E1}, {0x0061, 0x02CA, 0x00E1}, {0x0061, 0x02C6, 0x00E2},
    {0x0061, 0x00A8, 0x00E4}, {0x0061, 0x0060, 0x00E0}, {0x0061, 0x02DA, 0x00E5}, {0x0061, 0x02DC, 0x00E3},
    {0x0061, 0x02C9, 0x0101}, {0x0061, 0x02D8, 0x0103}, {0x0061, 0x02DB, 0x0105}, {0x0061, 0x02C7, 0x01CE},
    {0x0061, 0x030F, 0x0201}, {0x0061, 0x0311, 0x0203}, {0x0043, 0x00B8, 0x00C7}, {0x0043, 0x00B4, 0x0106},
    {0x0043, 0x02CA, 0x0106}, {0x0043, 0x02C6, 0x0108}, {0x0043, 0x02D9, 0x010A}, {0x0043, 0x02C7, 0x010C},
    {0x0063, 0x00B8, 0x00E7}, {0x0063, 0x00B4, 0x0107}, {0x0063, 0x02CA, 0x0107}, {0x0063, 0x02C6, 0x0109},
    {0x0063, 0x02D9, 0x010B}, {0x0063, 0x02C7, 0x010D}, {0x0044, 0x02C7, 0x010E}, {0x0045, 0x00B4, 0x00C9},
    {0x0045, 0x02CA, 0x00C9}, {0x0045, 0x02C6, 0x00CA}, {0x0045, 0x00A8, 0x00CB}, {0x0045, 0x0060, 0x00C8},
    {0x0045, 0x02C9, 0x0112}, {0x0045, 0x02D8, 0x0114}, {0x0045, 0x02D9, 0x0116}, {0x0045, 0x02DB, 0x0118},
    {0x0045, 0x02C7, 0x011A}, {0x0045, 0x030F, 0x0204}, {0x0045, 0x0311, 0x0206}, {0x0065, 0x00B4, 0x00E9},
    {0x0065, 0x02CA, 0x00E9}, {0x0065, 0x02C6, 0x00EA}, {0x0065, 0x00A8, 0x00EB}, {0x0065, 0x0060, 0x00E8},
    {0x0065, 0x02C9, 0x0113}, {0x0065, 0x02D8, 0x0115}, {0x0065, 0x02D9, 0x0117}, {0x0065, 0x02DB, 0x0119},
    {0x0065, 0x02C7, 0x011B}, {0x0065, 0x030F, 0x0205}, {0x0065, 0x0311, 0x0207}, {0x0047, 0x02C6, 0x011C},
    {0x0047, 0x02D8, 0x011E}, {0x0047, 0x02D9, 0x0120}, {0x0047, 0x02C7, 0x01E6}, {0x0047, 0x02CA, 0x01F4},
    {0x0067, 0x02C6, 0x011D}, {0x0067, 0x02D8, 0x011F}, {0x0067, 0x02D9, 0x0121}, {0x0067, 0x02C7, 0x01E7},
    {0x0067, 0x02CA, 0x01F5}, {0x0048, 0x02C6, 0x0124}, {0x0068, 0x02C6, 0x0125}, {0x004A, 0x02C6, 0x0134},
    {0x0057, 0x02C6, 0x0174}, {0x0077, 0x02C6, 0x0175}, {0x0049, 0x00B4, 0x00CD}, {0x0049, 0x02CA, 0x00CD},
    {0x0049, 0x02C6, 0x00CE}, {0x0049, 0x00A8, 0x00CF}, {0x0049, 0x0060, 0x00CC}, {0x0049, 0x02DC, 0x0128},
    {0x0049, 0x02C9, 0x012A}, {0x0049, 0x02D8, 0x012C}, {0x0049, 0x02DB, 0x012E}, {0x0049, 0x02D9, 0x0130},
    {0x0049, 0x02C7, 0x01CF}, {0x0049, 0x030F, 0x0208}, {0x0049, 0x0311, 0x020A}, {0x004B, 0x02C7, 0x01E8},
    {0x006B, 0x02C7, 0x01E9}, {0x0054, 0x02C7, 0x0164}, {0x0074, 0x02C7, 0x0165}, {0x004C, 0x02CA, 0x0139},
    {0x004C, 0x02C7, 0x013D}, {0x006C, 0x02CA, 0x013A}, {0x006C, 0x02C7, 0x013E}, {0x004E, 0x02DC, 0x00D1},
    {0x004E, 0x02CA, 0x0143}, {0x004E, 0x02C7, 0x0147}, {0x006E, 0x02DC, 0x00F1}, {0x006E, 0x02CA, 0x0144},
    {0x006E, 0x02C7, 0x0148}, {0x004F, 0x00B4, 0x00D3}, {0x004F, 0x02CA, 0x00D3}, {0x004F, 0x02C6, 0x00D4},
    {0x004F, 0x00A8, 0x00D6}, {0x004F, 0x0060, 0x00D2}, {0x004F, 0x02DC, 0x00D5}, {0x004F, 0x02C9, 0x014C},
    {0x004F, 0x02D8, 0x014E}, {0x004F, 0x02DD, 0x0150}, {0x004F, 0x02C7, 0x01D1}, {0x004F, 0x02DB, 0x01EA},
    {0x004F, 0x030F, 0x020C}, {0x004F, 0x0311, 0x020E}, {0x006F, 0x00B4, 0x00F3}, {0x006F, 0x02CA, 0x00F3},
    {0x006F, 0x02C6, 0x00F4}, {0x006F, 0x00A8, 0x00F6}, {0x006F, 0x0060, 0x00F2}, {0x006F, 0x02DC, 0x00F5},
    {0x006F, 0x02C9, 0x014D}, {0x006F, 0x02D8, 0x014F}, {0x006F, 0x02DD, 0x0151}, {0x006F, 0x02C7, 0x01D2},
    {0x006F, 0x02DB, 0x01EB}, {0x006F, 0x030F, 0x020D}, {0x006F, 0x0311, 0x020F}, {0x0055, 0x00B4, 0x00DA},
    {0x0055, 0x02CA, 0x00DA}, {0x0055, 0x02C6, 0x00DB}, {0x0055, 0x00A8, 0x00DC}, {0x0055, 0x0060, 0x00D9},
    {0x0055, 0x02DC, 0x0168}, {0x0055, 0x02C9, 0x016A}, {0x0055, 0x02D8, 0x016C}, {0x0055, 0x02DD, 0x0170},
    {0x0055, 0x02C7, 0x01D3}, {0x0055, 0x02DB, 0x0172}, {0x0055, 0x030F, 0x0214}, {0x0055, 0x0311, 0x0216},
    {0x0075, 0x00B4, 0x00FA}, {0x0075, 0x02CA, 0x00FA}, {0x0075, 0x02C6, 0x00FB}, {0x0075, 0x00A8, 0x00FC},
    {0x0075, 0x0060, 0x00F9}, {0x0075, 0x02DC, 0x0169}, {0x0075, 0x02C9, 0x016B}, {0x0075, 0x02D8, 0x016D},
    {0x0075, 0x02DD, 0x0171}, {0x0075, 0x02C7, 0x01D4}, {0x0075, 0x02DB, 0x0173}, {0x0075, 0x030F, 0x0215},
    {0x0075, 0x0311, 0x0217}, {0x0055, 0x02DA, 0x016E}, {0x0075, 0x02DA, 0x016F}, {0x0052, 0x02CA, 0x0154},
    {0x0052, 0x02C7, 0x0158}, {0x0052, 0x030F, 0x0210}, {0x0052, 0x0311, 0x0212}, {0x0072, 0x02CA, 0x0155},
    {0x0072, 0x02C7, 0x0159}, {0x0072, 0x030F, 0x0211}, {0x0072, 0x0311, 0x0213}, {0x0053, 0x02C7, 0x0160},
    {0x0053, 0x02CA, 0x015A}, {0x0053, 0x02C6, 0x015C}, {0x0073, 0x02C7, 0x0161}, {0x0073, 0x02CA, 0x015B},
    {0x0073, 0x02C6, 0x015D}, {0x0059, 0x00B4, 0x00DD}, {0x0059, 0x02CA, 0x00DD}, {0x0059, 0x00A8, 0x0178},
    {0x0059, 0x02C6, 0x0176}, {0x0079, 0x00B4, 0x00FD}, {0x0079, 0x02CA, 0x00FD}, {0x0079, 0x00A8, 0x00FF},
    {0x0079, 0x02C6, 0x0177}, {0x005A, 0x02C7, 0x017D}, {0x005A, 0x02CA, 0x0179}, {0x005A, 0x02D9, 0x017B},
    {0x007A, 0x02C7, 0x017E}, {0x007A, 0x02CA, 0x017A}, {0x007A, 0x02D9, 0x017C}, {0x0043, 0x25CB, 0x00A9},
    {0x0043, 0x25E6, 0x00A9}, {0x0043, 0x25EF, 0x00A9}, {0x0043, 0x20DD, 0x00A9}, {0x0063, 0x25CB, 0x00A9},
    {0x0063, 0x25E6, 0x00A9}, {0x0063, 0x25EF, 0x00A9}, {0x0063, 0x20DD, 0x00A9}, {0x0052, 0x25CB, 0x00AE},
    {0x0052, 0x25E6, 0x00AE}, {0x0052, 0x25EF, 0x00AE}, {0x0052, 0x20DD, 0x00AE}, {0x0044, 0x002D, 0x00D0},
    {0x0044, 0x00AD, 0x00D0}, {0x0064, 0x02BC, 0x010F}, {0x0064, 0x02C9, 0x0111}, {0x0048, 0x02C9, 0x0126},
    {0x0068, 0x02C9, 0x0127}, {0x0047, 0x002C, 0x0122}, {0x004B, 0x002C, 0x0136}, {0x004C, 0x002C, 0x013B},
    {0x004E, 0x002C, 0x0145}, {0x0052, 0x002C, 0x0156}, {0x0053, 0x002C, 0x015E}, {0x0054, 0x002C, 0x0162},
    {0x006B, 0x002C, 0x0137}, {0x006C, 0x002C, 0x013C}, {0x006E, 0x002C, 0x0146}, {0x0072, 0x002C, 0x0157},
    {0x0073, 0x002C, 0x015F}, {0x0074, 0x002C, 0x0163}, {0x0067, 0x02BB, 0x0123}, {0x004C, 0x002F, 0x0141},
    {0x006C, 0x002F, 0x0142}, {0x004F, 0x002F, 0x00D8}, {0x006F, 0x002F, 0x00F8}, {0x0063, 0x002F, 0x00A2},
    {0x0054, 0x002D, 0x0166}, {0x0054, 0x00AD, 0x0166}, {0x0074, 0x002D, 0x0167}, {0x0074, 0x00AD, 0x0167},
    {0x005A, 0x002D, 0x01B5}, {0x005A, 0x00AD, 0x01B5}, {0x007A, 0x002D, 0x01B6}, {0x007A, 0x00AD, 0x01B6},
    {0x0059, 0x003D, 0x00A5}, {0x003D, 0x002F, 0x2260}, {0x002B, 0x002D, 0x00B1}, {0x002B, 0x005F, 0x00B1},
    {0x0131, 0x00B4, 0x00ED}, {0x0131, 0x02CA, 0x00ED}, {0x0131, 0x02C6, 0x00EE}, {0x0131, 0x00A8, 0x00EF},
    {0x0131, 0x0060, 0x00EC}, {0x0131, 0x02DC, 0x0129}, {0x0131, 0x02C9, 0x012B}, {0x0131, 0x02D8, 0x012D},
    {0x0131, 0x02DB, 0x012F}, {0x0131, 0x02C7, 0x01D0}, {0x0131, 0x030F, 0x0209}, {0x0131, 0x0311, 0x020B},
    {0xF6BE, 0x02C6, 0x0135}, {0xF6BE, 0x02C7, 0x01F0},
};

// Knows Latin-1 only: every character from 0x100 up answers false, whatever it is, so Finish can
// count a repeat of it as filler.
bool IsLatinAlphanumeric(char16_t ch)
{
    if (ch >= 0x100)
        return false;
    if ((ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z'))
        return true;
    // The letters above ASCII, with the ordinal signs and the micro sign; 0xD7 and 0xF7 are the
    // multiplication and division signs in the midst of the accented letters.
    return ch == 0xAA || ch == 0xB5 || ch == 0xBA || (ch >= 0xC0 && ch != 0xD7 && ch != 0xF7);
}

} // namespace

// A zero character counts as white space too, so Finish trims it from the end of an item like a
// blank.
bool IsTextWhiteSpace(char16_t ch)
{
    return ch == 0xA0 || ch == ' ' || ch == '\r' || ch == '\f' || ch == '\n' || ch == '\t' || ch == 0;
}

// Init leaves `id` alone, so an item that is restarted later keeps the number it gets here.
CTextItem::CTextItem(float left, float bottom, float right, float top, uint8_t mode) : pageMode(mode)
{
    id = g_itemCounter.fetch_add(1);
    Init(left, bottom, right, top, 0, -1, 0, mode);
}

CTextItem::~CTextItem() = default;

// `text` is one cell longer than the other arrays, so that the closing zero still fits when
// `count` equals `capacity`.
void CTextItem::ClearArrays()
{
    capacity = kInitialCapacity;
    text.assign(static_cast<std::size_t>(capacity) + 1, u'\0');
    fontIds.assign(static_cast<std::size_t>(capacity), 0);
    xpos.assign(static_cast<std::size_t>(capacity), 0.0f);
    ypos.assign(static_cast<std::size_t>(capacity), kUnknownBaseline);
    count = 0;
}

// Brings a new or reused item to the state before its first glyph. It cuts the chain pointers as
// well, so a caller restarting an item within a chain must save and restore them, as AppendGlyph
// does.
void CTextItem::Init(float x, float y, float right, float topY, int32_t record, int32_t orient, int32_t rot,
                     uint8_t mode)
{
    pageMode = mode;
    isPicture = 0;
    pictureRecord = nullptr;
    pictureName.reset();
    outlineId = 0;
    next = prevLinked = previous = nullptr;
    ClearArrays();
    commonFontId = 0;
    avgFontSize = 0.0;
    rowKey = columnNumber = edgeClass = paragraphAlignment = -1;
    left = x;
    bottom = y;
    top = topY;
    // For an upright item the argument is not used: Finish sets the right edge from `inkRight`.
    if (rot != 0)
        textRight = right;
    needsStart = 1;
    closed = 0;
    isDate = 0;
    blockKind = 1;
    avgWidth = 0;
    lastHeight = 0;
    fullRow = proseColumn = 0;
    bandNumber = rowNumber = 0;
    tableNumber = columnInTable = 0;
    paragraphEnd = 0;
    crop = {0, 0, 1, 1};
    recordNumber = record;
    rotation = rot;
    orientation = orient;
}

// Gives a new item that the caller must own or link in. The arrays are copied in full, but the
// neighbours in the chain still point at the original. Each field is listed by hand, so a new
// field has to be added here or a split loses it.
CTextItem* CTextItem::CopyFrom() const
{
    auto* copy = new CTextItem(left, bottom, textRight, top, pageMode);
    copy->next = next;
    copy->prevLinked = prevLinked;
    copy->previous = previous;
    copy->needsStart = needsStart;
    copy->closed = closed;
    copy->live = live;
    copy->isDate = isDate;
    copy->text = text;
    copy->count = count;
    copy->capacity = capacity;
    copy->fontIds = fontIds;
    copy->commonFontId = commonFontId;
    copy->avgFontSize = avgFontSize;
    copy->naturalWidth = naturalWidth;
    copy->xpos = xpos;
    copy->ypos = ypos;
    copy->left = left;
    copy->textRight = textRight;
    copy->inkRight = inkRight;
    copy->advanceRight = advanceRight;
    copy->bottom = bottom;
    copy->top = top;
    copy->recordNumber = recordNumber;
    copy->rotation = rotation;
    copy->avgWidth = avgWidth;
    copy->lastHeight = lastHeight;
    copy->fullRow = fullRow;
    copy->proseColumn = proseColumn;
    copy->bandNumber = bandNumber;
    copy->rowNumber = rowNumber;
    copy->rowKey = rowKey;
    copy->columnNumber = columnNumber;
    copy->edgeClass = edgeClass;
    copy->paragraphAlignment = paragraphAlignment;
    copy->blockKind = blockKind;
    copy->paragraphEnd = paragraphEnd;
    copy->isNumber = isNumber;
    copy->followsDotLeader = followsDotLeader;
    copy->linkCount = linkCount;
    copy->currentLink = currentLink;
    copy->links = links;
    copy->scriptCount = scriptCount;
    copy->scripts = scripts;
    copy->tableNumber = tableNumber;
    copy->columnInTable = columnInTable;
    copy->markedForTextBox = markedForTextBox;
    copy->dollarMark = dollarMark;
    copy->columnRight = columnRight;
    copy->pageMode = pageMode;
    // Replaces the number the constructor has just drawn: the copy and its original share one id.
    copy->id = id;
    copy->isPicture = isPicture;
    copy->pictureRecord = pictureRecord;
    copy->objectNumber = objectNumber;
    copy->generation = generation;
    copy->pictureName = pictureName;
    copy->color = color;
    copy->outlineId = outlineId;
    copy->crop = crop;
    copy->orientation = orientation;
    return copy;
}

// Swapping with an empty vector gives the memory back, where clear() would keep the capacity.
// Afterwards `text` has no cell even for the closing zero, so the arrays must not be indexed until
// they are grown or set up again.
void CTextItem::FreeContents()
{
    std::vector<char16_t>().swap(text);
    std::vector<int32_t>().swap(fontIds);
    std::vector<float>().swap(xpos);
    std::vector<float>().swap(ypos);
    pictureName.reset();
    for (auto& link : links)
        link.target.clear();
    scripts = {};
    count = 0;
    capacity = 0;
}

// Adds to the capacity and keeps what is stored; new cells get the same fill values as in
// ClearArrays.
void CTextItem::Grow(int32_t extra)
{
    capacity += extra;
    text.resize(static_cast<std::size_t>(capacity) + 1, u'\0');
    fontIds.resize(static_cast<std::size_t>(capacity), 0);
    xpos.resize(static_cast<std::size_t>(capacity), 0.0f);
    ypos.resize(static_cast<std::size_t>(capacity), kUnknownBaseline);
}

// Closes the gap in all four arrays alike, since one index must go on meaning the same glyph in
// each. An index outside the item is ignored, and the item's edges stay as they were.
void CTextItem::RemoveGlyph(int32_t index)
{
    if (index < 0 || index >= count)
        return;
    EnsureBaselines();
    for (int32_t i = index; i + 1 < count; ++i) {
        const auto k = static_cast<std::size_t>(i);
        text[k] = text[k + 1];
        fontIds[k] = fontIds[k + 1];
        xpos[k] = xpos[k + 1];
        ypos[k] = ypos[k + 1];
    }
    --count;
    text[static_cast<std::size_t>(count)] = 0;
    // `first` moves before `last` is tested, so a range behind the removed glyph shifts as a
    // whole: with index 1, 3..5 becomes 2..4 and 3..3 becomes 2..2. With index 4 inside 3..5 only
    // `last` moves, giving 3..4.
    for (int32_t r = 0; r < scriptCount; ++r) {
        CTextScriptRange& range = scripts[static_cast<std::size_t>(r)];
        if (range.first > index)
            --range.first;
        if (range.last >= index && range.last > range.first)
            --range.last;
    }
}

// Text and chain pointers stay, so a walk through `previous` can go on from here; the text is
// cleared when AppendGlyph restarts the item.
void CTextItem::RemoveOffPage()
{
    needsStart = 1;
    live = 0;
    left = textRight = inkRight = bottom = top = kOffPage;
}

// `y` is the baseline and becomes the bottom edge of a new item, with the top `h` above it. The
// right edge is not moved here, so `inkRight` must be kept up to date by the caller before Finish
// reads it.
void CTextItem::AppendGlyph(CTextPage& page, char16_t ch, float x, float y, float w, float h, uint32_t colour,
                            const CPdfFont* font, int32_t orient, int32_t rot)
{
    if (needsStart) {
        // A restarted item keeps its place in the chain.
        CTextItem* const keepNext = next;
        CTextItem* const keepPrevLinked = prevLinked;
        CTextItem* const keepPrevious = previous;
        Init(x, y, x + w, y - h, recordNumber, orient, rot, pageMode);
        next = keepNext;
        prevLinked = keepPrevLinked;
        // Init has cleared the link: the page's own `previous` goes first, and the old one serves
        // only when the page has none.
        previous = page.previous ? page.previous : keepPrevious;
        live = 1;
    }
    needsStart = 0;
    // Grows one glyph early, so the writes below always have a cell for the glyph and one for the
    // closing zero.
    if (count >= capacity - 1)
        Grow(kGrowth);
    EnsureBaselines();
    text[static_cast<std::size_t>(count)] = ch;
    xpos[static_cast<std::size_t>(count)] = x;
    ypos[static_cast<std::size_t>(count)] = y;
    lastHeight = h;
    // The mask drops the alpha byte, so glyphs that differ in opacity alone are registered with
    // the same colour. Id 0 stands for a glyph without a document or a font.
    fontIds[static_cast<std::size_t>(count)] =
        page.document && font ? page.document->AddFontEntry(ch, *font, lastHeight, colour & 0xFFFFFF) : 0;
    ++count;
    text[static_cast<std::size_t>(count)] = 0;
    // Running mean over the new count: widths 5 and then 7 give (0 * 0 + 5) / 1 = 5, then (1 * 5 +
    // 7) / 2 = 6. The absolute value keeps a negative width from pulling the mean down.
    avgWidth = ((count - 1) * avgWidth + std::fabs(w)) / count;
}

// Closes the item, and the order matters: filler goes first, then trailing blanks are cut, and
// only then are date, font and number judged, so that blanks at the end do not disturb them. The
// dot leader test comes late because it needs the mean font size.
void CTextItem::Finish(bool remove, CTextPage& page, CDocumentBase* document)
{
    textRight = inkRight;
    bool removal = remove;
    if (!removal && count > 0) {
        int32_t first = 0;
        while (first < count && text[static_cast<std::size_t>(first)] == ' ')
            ++first;
        // An item of one repeated character, blanks aside, is filler unless that character is a
        // Latin letter or digit. Dots go at any number, even a single one. With the option set,
        // asterisks go from three and others from six: six dashes are dropped, five stay.
        if (first < count) {
            const char16_t ch = text[static_cast<std::size_t>(first)];
            if (!IsLatinAlphanumeric(ch)) {
                int32_t repeats = 0;
                bool uniform = true;
                for (int32_t i = 0; i < count; ++i) {
                    const char16_t c = text[static_cast<std::size_t>(i)];
                    if (c == ch)
                        ++repeats;
                    else if (c != ' ')
                        uniform = false;
                }
                if (uniform) {
                    if (ch == '.')
                        removal = true;
                    else if (page.options.removeRepeatedChars && ((ch == '*' && repeats >= 3) || repeats >= 6))
                        removal = true;
                }
            }
        }
    }
    if (removal) {
        needsStart = 1;
        live = 0;
        float edge = left;
        // A removed underscore item takes with it the pieces of the same line drawn before it.
        // Each must lie within a point of this item's top and bottom, end within a point of where
        // the last piece began, and hold underscores only; the first that fails ends the walk.
        for (CTextItem* p = previous; p && rotation == 0; p = p->previous) {
            if (std::fabs(top - p->top) > 1 || std::fabs(bottom - p->bottom) > 1 || std::fabs(p->textRight - edge) > 1)
                break;
            if (count == 0 || text[0] != '_' || p->count == 0 || p->text[0] != '_')
                break;
            bool onlyUnderscores = true;
            for (int32_t i = 0; i < p->count; ++i)
                onlyUnderscores = onlyUnderscores && p->text[static_cast<std::size_t>(i)] == '_';
            if (!onlyUnderscores)
                break;
            // The next piece back has to touch this one's left end, so a line made of many pieces
            // is followed to its start.
            edge = p->left;
            p->needsStart = 1;
            p->live = 0;
        }
        // Only now may the edges go: the walk above compares against them.
        left = textRight = inkRight = bottom = top = kOffPage;
        advanceRight = inkRight;
        return;
    }

    if (count >= 0 && static_cast<std::size_t>(count) < text.size())
        text[static_cast<std::size_t>(count)] = 0;
    if (rotation == 0) {
        // Each blank cut pulls the right edge back to its own origin: with a blank at 30 and the
        // edge at 34, the edge becomes 30. One character is always left, so an item of blanks
        // alone keeps its first. Rotated items are not trimmed, as x does not run along their
        // text.
        while (count > 1 && IsTextWhiteSpace(text[static_cast<std::size_t>(count - 1)])) {
            const float x = xpos[static_cast<std::size_t>(count - 1)];
            if (x > left && x < textRight)
                textRight = inkRight = x;
            text[static_cast<std::size_t>(--count)] = 0;
        }
    }

    if (document && count > 0) {
        // The test works on a local copy of the digit count. Only answer 3 writes it back,
        // together with the date order, and so affects how later items of the document are read.
        int yearDigits = document->yearDigits;
        const int answer = ClassifySlashDate(text.data(), count, &yearDigits);
        if (answer > 0)
            isDate = 1;
        if (answer == 3) {
            document->dateOrder = 3;
            document->yearDigits = static_cast<uint8_t>(yearDigits);
        }
    }

    // Stays the first glyph's id only while every visible glyph has the same one; 0 stands for
    // mixed fonts. Blanks may differ without breaking this.
    commonFontId = count > 0 ? fontIds[0] : 0;
    avgFontSize = 0;
    naturalWidth = 0;
    if (document && count > 0) {
        for (int32_t i = 0; i < count; ++i) {
            const auto k = static_cast<std::size_t>(i);
            if (!IsTextWhiteSpace(text[k]) && fontIds[k] != fontIds[0])
                commonFontId = 0;
            if (const CFontListEntry* entry = document->fonts.FindById(fontIds[k]))
                avgFontSize += entry->size;
        }
        avgFontSize /= count;
    }

    if (count > 0 && LooksLikeNumber(text.data(), 0, count, page.options.trailingMinus, page.options.europeanNumbers))
        isNumber = 1;

    if (pageMode == 1 && count > 0)
        inkRight -= avgWidth / count;

    // An item without glyphs or under one point wide is dropped too, but keeps its coordinates.
    // Pictures are exempt, since they need no glyphs.
    if (!isPicture && (count == 0 || textRight - left < 1.0f || needsStart)) {
        needsStart = 1;
        live = 0;
    }

    // Marks the text that a row of dots leads to. With the last dot at 300 and a mean size of 10,
    // the item must start before 340, end beyond 300 and have its bottom within 2 points of the
    // dots.
    if (rotation == 0 && !needsStart && page.dotLeaderSeen) {
        if (std::fabs(page.lastDotY - bottom) < 2.0 && textRight - page.lastDotX > 0 &&
            left - page.lastDotX < 4 * avgFontSize)
            followsDotLeader = 1;
        // Cleared whether or not the item matched, so a dot leader is offered to one item only.
        page.dotLeaderSeen = 0;
        page.lastDotX = 0;
        page.dotCount = 0;
        page.lastDotY = 0;
    }
    advanceRight = inkRight;
}

// Cuts the item in two at the glyph origin nearest to `x`, leaving the left part here and linking
// the right part in as `next`. Every refusal comes before the first change, so false means the
// item is untouched.
bool CTextItem::SplitAt(float x)
{
    if (rotation != 0 || needsStart || count < 2)
        return false;
    if (!(left <= x && x < textRight))
        return false;
    // An origin outside the item's own edges means the positions cannot be relied on to find the
    // cut.
    for (int32_t i = 0; i < count; ++i) {
        const float px = xpos[static_cast<std::size_t>(i)];
        if (px < left || px > textRight)
            return false;
    }
    // Keeps a glyph on either side: with the first origins at 10 and 20, `x` must be at least 16,
    // and it may not lie beyond the last origin.
    if (x < xpos[1] - 0.4f * std::max(0.0f, xpos[1] - xpos[0]) || x > xpos[static_cast<std::size_t>(count - 1)])
        return false;
    int32_t k = 0;
    // `k` becomes the first glyph right of the cut. With origins 10, 20, 30, an `x` of 27 is
    // nearer to 30 and gives 2, while 22 gives 1, so the glyph at 20 moves to the right part.
    for (int32_t j = count - 1; j > 0; --j) {
        const float here = xpos[static_cast<std::size_t>(j)];
        const float before = xpos[static_cast<std::size_t>(j - 1)];
        if (here < x || (before < x && x - before > here - x)) {
            k = j;
            break;
        }
    }
    if (k <= 0)
        return false;
    // Blanks at the cut go to neither part; if nothing else follows them there is no right part to
    // make.
    int32_t firstKept = k;
    while (firstKept < count && IsTextWhiteSpace(text[static_cast<std::size_t>(firstKept)]))
        ++firstKept;
    if (firstKept >= count)
        return false;

    CTextItem* copy = CopyFrom();
    copy->id = id;
    copy->next = next;
    copy->prevLinked = this;
    copy->previous = this;
    // The following item has to point back at the new one, or a walk through `previous` would skip
    // the right part.
    if (next) {
        next->prevLinked = copy;
        next->previous = copy;
    }
    next = copy;

    const int32_t moved = count - firstKept;
    EnsureBaselines();
    copy->EnsureBaselines();
    // The copy holds the whole text, so its tail is written over its front and `count` cuts off
    // the rest.
    for (int32_t i = 0; i < moved; ++i) {
        const auto from = static_cast<std::size_t>(firstKept + i);
        const auto to = static_cast<std::size_t>(i);
        copy->text[to] = text[from];
        copy->fontIds[to] = fontIds[from];
        copy->xpos[to] = xpos[from];
        copy->ypos[to] = ypos[from];
    }
    copy->count = moved;
    copy->text[static_cast<std::size_t>(moved)] = 0;
    count = k;
    text[static_cast<std::size_t>(k)] = 0;

    const float copyFirst = copy->xpos[0];
    // The left part ends at `x`, or just short of the right part's first glyph when that starts at
    // or before `x`, so the two never overlap.
    textRight = x < copyFirst ? x : copyFirst - 0.1f;
    inkRight = textRight;
    copy->left = copyFirst;
    // Half a date is no date.
    isDate = 0;
    copy->isDate = 0;
    return true;
}

// Takes the other item's glyphs into this one, in reading order, and leaves the other as it is;
// dropping it is up to the caller.
bool CTextItem::MergeWith(const CTextItem& other)
{
    // Such an item has no text to take over, which counts as success.
    if (other.needsStart || other.isPicture || other.pictureRecord || other.count == 0)
        return true;
    bool thisFirst = left <= other.left;
    // When the centre of one lies within the width of the other, the two are stacked rather than
    // side by side, and the upper one, with the smaller y, goes first.
    const float thisCentreX = (left + textRight) / 2;
    const float otherCentreX = (other.left + other.textRight) / 2;
    if ((thisCentreX >= other.left && thisCentreX <= other.textRight) ||
        (otherCentreX >= left && otherCentreX <= textRight))
        thisFirst = (top + bottom) / 2 <= (other.top + other.bottom) / 2;
    const CTextItem& first = thisFirst ? *this : other;
    const CTextItem& second = thisFirst ? other : *this;
    const float gap = second.left - first.textRight;
    // Only a small gap joins without a blank: at a mean width of 6, a gap of 2 adds none and a gap
    // of 4 adds one. A negative gap, as between stacked lines, adds one too.
    const bool space = !(gap >= 0 && gap < 0.5f * first.avgWidth);

    // One cell more than both need, for the blank between them. The new arrays are filled apart,
    // because `first` or `second` is this very item and is still being read.
    const int32_t newCapacity = capacity + other.capacity + 1;
    std::vector<char16_t> newText(static_cast<std::size_t>(newCapacity) + 1, u'\0');
    std::vector<int32_t> newIds(static_cast<std::size_t>(newCapacity), 0);
    std::vector<float> newX(static_cast<std::size_t>(newCapacity), 0.0f);
    std::vector<float> newY(static_cast<std::size_t>(newCapacity), kUnknownBaseline);
    int32_t n = 0;
    auto append = [&](char16_t ch, int32_t fontId, float x, float y) {
        newText[static_cast<std::size_t>(n)] = ch;
        newIds[static_cast<std::size_t>(n)] = fontId;
        newX[static_cast<std::size_t>(n)] = x;
        newY[static_cast<std::size_t>(n)] = y;
        ++n;
    };
    // Guards against an item whose `ypos` is shorter than its text.
    auto baseline = [](const CTextItem& item, std::size_t k) {
        return k < item.ypos.size() ? item.ypos[k] : kUnknownBaseline;
    };
    for (int32_t i = 0; i < first.count; ++i) {
        const auto k = static_cast<std::size_t>(i);
        append(first.text[k], first.fontIds[k], first.xpos[k], baseline(first, k));
    }
    if (space)
        append(u' ', first.count > 0 ? first.fontIds[static_cast<std::size_t>(first.count - 1)] : 0,
               first.textRight, kUnknownBaseline);
    for (int32_t i = 0; i < second.count; ++i) {
        const auto k = static_cast<std::size_t>(i);
        append(second.text[k], second.fontIds[k], second.xpos[k], baseline(second, k));
    }

    const float newLeft = first.left;
    // If the other item comes first, this one is the right-hand part and its right edge already
    // holds.
    if (thisFirst) {
        textRight = other.textRight;
        inkRight = other.inkRight;
    }
    advanceRight = std::max(advanceRight, other.advanceRight);
    top = std::min(top, other.top);
    bottom = std::max(bottom, other.bottom);
    left = newLeft;
    text = std::move(newText);
    fontIds = std::move(newIds);
    xpos = std::move(newX);
    ypos = std::move(newY);
    count = n;
    capacity = newCapacity;
    lastHeight = other.lastHeight;
    // The joined text has not been tested as a date or number, so the marks of the parts no longer
    // apply.
    isDate = 0;
    isNumber = 0;
    if (commonFontId != other.commonFontId)
        commonFontId = 0;
    return true;
}

// Gives the one character that two glyphs on the same spot stand for, with the font id to use, or
// nothing when they do not combine. A blank gives way to the other character.
std::optional<std::pair<char16_t, int32_t>> CombineAccent(char16_t oldChar, int32_t oldId, char16_t newChar,
                                                          int32_t newId)
{
    if (oldChar == ' ')
        return std::make_pair(newChar, newId);
    if (newChar == ' ')
        return std::make_pair(oldChar, oldId);
    for (const AccentRow& row : kAccentRows)
        if (row.base == oldChar && row.accent == newChar)
            return std::make_pair(row.composed, oldId);
    // The accent may have been drawn before its letter, so the pair is tried the other way round;
    // the letter's font id is kept either way. 0x00B4 followed by 0x0065 gives 0x00E9, just as the
    // reverse does.
    for (const AccentRow& row : kAccentRows)
        if (row.base == newChar && row.accent == oldChar)
            return std::make_pair(row.composed, newId);
    return std::nullopt;
}

// The accent column also holds the plain hyphen, comma, slash, equals sign and underscore, so true
// means only that the character can combine with some base.
bool IsSpacingAccent(char16_t ch)
{
    for (const AccentRow& row : kAccentRows)
        if (row.accent == ch)
            return true;
    return false;
}

// Walks back from `item` and drops each piece that ends at `x` on the line `y` and consists of
// `ch` alone, stopping at the first that does not fit. A null or empty item ends it at once.
void RemoveUnderscoreRun(CTextItem* item, char16_t ch, float x, float y)
{
    for (CTextItem* it = item; it && it->count > 0; it = it->previous) {
        if (std::fabs(it->inkRight - x) >= 1 || std::fabs(it->bottom - y) >= 1)
            break;
        if (it->text[0] != ch)
            break;
        bool all = true;
        for (int32_t i = 0; i < it->count; ++i)
            all = all && it->text[static_cast<std::size_t>(i)] == ch;
        if (!all)
            break;
        // Must be read before RemoveOffPage overwrites it: the next piece back has to end where
        // this one began.
        x = it->left;
        it->RemoveOffPage();
    }
}

} // namespace glean
