#pragma once
// The text page of one page: the chain of text items that the first drawing of the page fills
// with its glyphs and pictures, and the builder that decides for each glyph whether it
// continues the current item, lands on one already there, starts a new item or is dropped.
// The renderer adds pictures while it draws (AddPicture) and hands every glyph over when the
// page ends (FinishPageText); the passes then tidy the chain and the page is `built`. The text
// page owns every item of its chain. Nothing throws except allocation failure.
#include "htmlengine/reader/objects/ConversionContext.h"
#include "htmlengine/reader/render/RenderPage.h"
#include "htmlengine/reader/text/AngledText.h"
#include "htmlengine/reader/text/TextItem.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace glean {

class CPdfAnnotList;

// What the page analysis of the writers keeps with a text page (rows, line sets, blocks);
// freed with the page.
class CTextPageLayout {
public:
    virtual ~CTextPageLayout() = default;
};

class CTextPage {
public:
    // The builder's backward walks over earlier items (overprint, items between) stop after
    // this many items, so that a page of many scattered glyphs is not quadratic in them.
    static constexpr int32_t kMaxBackwardWalk = 2000;
    // A glyph drawn as nothing (its font lacks it) comes with this share of its height as its
    // width: room enough to be kept, too little to cover or be covered by another glyph.
    static constexpr float kNoRoomShare = 0.001f;
    static bool TakesNoRoom(float w, float h) { return w <= 2 * kNoRoomShare * std::fabs(h); }

    // `page` gives the ruling tables and opaque fills that drawing collected; either may be
    // null (no document: font ids 0 and no overprint, script or size tests).
    CTextPage(CDocumentBase* document, uint8_t mode, const std::array<double, 5>& scales, const CRenderPage* page,
              const CTextOptions& options = CTextOptions());
    ~CTextPage();
    CTextPage(const CTextPage&) = delete;
    CTextPage& operator=(const CTextPage&) = delete;

    // One glyph (or, with isPicture, one picture) in paint order. ch is one UTF-16 unit; w the
    // advance width, h the height; `gutterLeft` tells that a column gutter lies just before
    // the glyph; `crop` four fractions (left, top, width, height) or null.
    void AddGlyph(char16_t ch, float x, float y, float w, float h, uint32_t colour, const CPdfFont* font,
                  bool isPicture, const CImageRecord* pictureRecord, const char* pictureName, uint32_t pictureColour,
                  int32_t outlineId, bool rawRun, bool gutterLeft, bool noOverprint, int32_t recordNumber,
                  const float* crop, int32_t orientation, int32_t rotation);
    // The picture maker's call: a picture of box (x, y - h) .. (x + w, y) painted by record
    // `recordNumber`. `color`'s alpha 0 marks a stencil mask; `outlineId` -1 a plain rectangle.
    void AddPicture(float x, float y, float w, float h, const CImageRecord* record, uint32_t color,
                    int32_t outlineId, int32_t recordNumber, const float* crop, int32_t orientation,
                    bool coversText = true);

    // The closing steps once every glyph is in: the last item finished, duplicates (shadows)
    // emptied, adjacent items of one baseline joined.
    void FinishItems();
    void RemoveDuplicateItems();
    void JoinAdjacentItems();
    // 1 text items and no picture, 3 both, 2 no text; clears `live` of emptied items.
    void Classify();
    // Records that the glyph just appended to the current item, centred at (cx, cy), lies
    // inside a page link.
    void MarkLink(float cx, float cy);
    // Frees every item and the writers' layout.
    void Release();

    // The items left for the writers in chain order: not emptied, pictures included.
    template <typename F> void ForEachLiveItem(F&& f) const
    {
        for (const CTextItem* item = firstItem; item; item = item->next)
            if (!item->needsStart)
                f(*item);
    }

    CDocumentBase* document = nullptr;
    uint8_t mode = 0;
    CTextItem* current = nullptr;
    CTextItem* previous = nullptr;
    char16_t lastChar = 0;
    uint8_t underscoreRunMerged = 0;
    std::array<double, 5> scales{1.0, 1.0, 1.0, 1.0, 1.0};
    std::unique_ptr<CTextPageLayout> layout;
    const CRenderPage* page = nullptr;
    // The page's links (loaded with its annotations); null when none.
    const CPdfAnnotList* linkList = nullptr;
    // Page geometry for turning link rectangles into page points.
    int32_t originX = 0;
    int32_t originY = 0;
    int32_t pageHeight = 0;
    // Record number of the last picture painted on the page; the picture maker raises it.
    int32_t lastPictureRecordOnPage = 0;
    int32_t glyphsHidden = 0; // characters left out because later paint covers them
    // Text set at an angle: no item holds it, the page picture shows it.
    std::vector<AngledGlyph> angledGlyphs;
    uint8_t built = 0;
    uint8_t classification = 0;
    uint8_t wholePageMark = 0; // the whole page is selected (region marking)
    CTextItem* firstItem = nullptr;
    CTextItem* secondChain = nullptr;
    std::array<int32_t, 1000> columnLengths{};
    double lastDotX = 0.0;
    double lastDotY = 0.0;
    int32_t dotCount = 0;
    uint8_t dotLeaderSeen = 0;
    CTextOptions options;

private:
    struct GlyphArgs;
    void AddOneGlyph(GlyphArgs& g);
    void AddPictureItem(const GlyphArgs& g);
    bool HiddenByLaterPaint(const GlyphArgs& g) const;
    // 0: go on; 1: the glyph is done (dropped or placed); 2: NEW ITEM.
    int Overprint(GlyphArgs& g);
    void NewItem(GlyphArgs& g);
    // Moves the dots from `start` on out of the current item into a new one with the glyph: a
    // leader begun.
    void StartLeader(GlyphArgs& g, int32_t start);
    void RejoinCutItem();
    void SplitNumberColumns(CTextItem* item);
    int32_t FontEntryId(const GlyphArgs& g);
    double FontEntrySize(int32_t id) const;

    std::vector<const CTextItem*> pictures_; // the picture items of the chain, in order
};

} // namespace glean
