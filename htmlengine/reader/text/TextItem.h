#pragma once
// One text item of a page: a run of glyphs on one baseline (UTF-16 text with one x position
// and one font-list id per glyph, the run's box and style figures), or a picture placed on the
// page. Items form the page's chain through raw links; the text page owns every item of its
// chain and frees them with itself. Coordinates are page points from the top-left corner, y
// downward; a glyph's y is its baseline. Nothing here throws except allocation failure.
#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace glean {

class CTextPage;
class CDocumentBase;
struct CPdfFont;
struct CImageRecord;

// Glyphs [firstGlyph, lastGlyph] that lie inside page link `target`.
struct CTextLinkRange {
    int32_t firstGlyph = 0;
    int32_t lastGlyph = 0;
    std::string target;
};

// Glyphs [first, last] set higher (kind 1) or lower (kind -1) than the item's baseline.
struct CTextScriptRange {
    int32_t first = 0;
    int32_t last = 0;
    int32_t kind = 0;
};

// The UTF-16 units that end a word: U+00A0, space, CR, FF, LF, TAB and NUL.
bool IsTextWhiteSpace(char16_t ch);

// A glyph baseline that is not known.
inline constexpr float kUnknownBaseline = std::numeric_limits<float>::quiet_NaN();

class CTextItem {
public:
    static constexpr int32_t kInitialCapacity = 50;
    static constexpr int32_t kGrowth = 50;
    static constexpr int32_t kMaxLinks = 2;
    static constexpr int32_t kMaxScripts = 20;
    static constexpr float kOffPage = -100000.0f;

    CTextItem(float left, float bottom, float right, float top, uint8_t pageMode);
    ~CTextItem();
    CTextItem(const CTextItem&) = delete;
    CTextItem& operator=(const CTextItem&) = delete;

    // (Re)starts the item empty at (x, y) with room for 50 glyphs.
    void Init(float x, float y, float right, float top, int32_t recordNumber, int32_t orientation, int32_t rotation,
              uint8_t pageMode);
    // A new item holding a deep copy of this one, links and id included.
    CTextItem* CopyFrom() const;
    // Frees the glyph arrays, picture name and ranges; the item keeps no glyphs.
    void FreeContents();

    // Appends one glyph, (re)starting the item when it has none yet.
    void AppendGlyph(CTextPage& page, char16_t ch, float x, float y, float w, float h, uint32_t colour,
                     const CPdfFont* font, int32_t orientation, int32_t rotation);
    // Closes the item when the builder leaves it: trims it, removes dot leaders and repeated
    // characters, and sets the date, number and font figures. `remove` empties it at once.
    void Finish(bool remove, CTextPage& page, CDocumentBase* document);
    // Splits an upright item at x into itself and a copy linked after it; false when x does
    // not fall between two of its glyphs.
    bool SplitAt(float x);
    // Joins `other` into this item (left to right, with a space between them unless they
    // touch); `other` stays where it is linked. Always true.
    bool MergeWith(const CTextItem& other);
    // Gives the arrays room for `extra` more entries.
    void Grow(int32_t extra);
    // Baselines for every x position (items whose arrays were set up by hand lack them).
    void EnsureBaselines()
    {
        if (ypos.size() < xpos.size())
            ypos.resize(xpos.size(), kUnknownBaseline);
    }
    // Takes glyph `index` out; the later glyphs and the script ranges after it move down.
    void RemoveGlyph(int32_t index);
    // Empties the item and moves it off the page.
    void RemoveOffPage();

    std::u16string Text() const { return std::u16string(text.data(), text.data() + count); }
    bool Empty() const { return needsStart != 0; }

    CTextItem* next = nullptr;
    CTextItem* prevLinked = nullptr;
    CTextItem* previous = nullptr;
    uint8_t needsStart = 1; // no glyph yet, or emptied: the next glyph (re)starts it
    uint8_t closed = 0;     // takes no further glyph
    uint8_t live = 1;       // cleared whenever the item is emptied
    uint8_t isDate = 0;
    std::vector<char16_t> text; // capacity + 1 units, zero-terminated after count
    int32_t count = 0;
    int32_t capacity = kInitialCapacity;
    std::vector<int32_t> fontIds; // document font-list ids, 0 without a document
    int32_t commonFontId = 0;     // shared by every non-space glyph, else 0
    double avgFontSize = 0.0;
    double naturalWidth = 0.0; // the writers' measured width; 0 = not measured
    std::vector<float> xpos;
    // Each glyph's baseline; NaN where it is not known (an inserted space, a merged item).
    std::vector<float> ypos;
    float left = 0;
    float textRight = 0;    // right edge without trailing white space
    float inkRight = 0;     // right edge of the last glyph that is not white space
    float advanceRight = 0; // right edge of the last glyph
    float bottom = 0;       // baseline (largest y)
    float top = 0;          // smallest y - height
    int32_t recordNumber = 0;
    int32_t rotation = 0;
    float avgWidth = 0;
    float lastHeight = 0;

    // Layout fields of the page analysis and writers; the text side only keeps and copies them.
    uint8_t fullRow = 0;
    uint8_t proseColumn = 0;
    int32_t bandNumber = 0;
    int32_t rowNumber = 0;
    int32_t rowKey = -1;
    int32_t columnNumber = -1;
    int32_t edgeClass = -1;
    int32_t paragraphAlignment = -1;
    int32_t blockKind = 1;
    uint8_t paragraphEnd = 0;
    uint8_t isNumber = 0;
    uint8_t followsDotLeader = 0;
    int32_t linkCount = 0;
    int32_t currentLink = -1;
    std::array<CTextLinkRange, kMaxLinks> links;
    int32_t scriptCount = 0;
    std::array<CTextScriptRange, kMaxScripts> scripts{};
    int32_t tableNumber = 0;
    int32_t columnInTable = 0;
    uint8_t markedForTextBox = 0;
    uint8_t dollarMark = 0;
    float columnRight = 0; // the writers set it from textRight

    uint8_t pageMode = 0;
    int32_t id = 0;
    uint8_t isPicture = 0;
    // A picture painted opaque, so that text drawn before it beneath it is hidden.
    uint8_t coversText = 1;
    const CImageRecord* pictureRecord = nullptr; // an inline image's record (pictures only)
    int32_t objectNumber = 0;                    // the image XObject's reference (pictures only)
    int32_t generation = 0;
    std::optional<std::string> pictureName;
    uint32_t color = 0xFF000000; // picture colour; alpha 0 marks a stencil mask
    int32_t outlineId = 0;       // clip outline of the picture, -1 for a plain rectangle
    std::array<float, 4> crop{0, 0, 1, 1}; // visible part: left, top, width, height as fractions
    int32_t orientation = -1;              // -1 for text

private:
    void ClearArrays();
};

// The letter that an accent drawn over (or under) a base letter gives: (old, oldId) is the
// glyph already there, (ch, id) the one drawn over it. Spaces give way to the other glyph.
std::optional<std::pair<char16_t, int32_t>> CombineAccent(char16_t oldChar, int32_t oldId, char16_t newChar,
                                                          int32_t newId);
// Whether `ch` is a spacing accent that CombineAccent puts on letters.
bool IsSpacingAccent(char16_t ch);

// Empties the runs of `ch` (underscores) that end at x on baseline y, walking back from `item`.
void RemoveUnderscoreRun(CTextItem* item, char16_t ch, float x, float y);

} // namespace glean
