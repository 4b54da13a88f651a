#pragma once
// ExtractionContext: the working state of one page extraction, made on the caller's stack and
// handed to every operation that runs during the page. It owns the page being built until the
// caller takes it with ReleasePage (a page never taken is deleted with the context), the grid,
// the regions, the objects on the object stack, the rotation matrix, the clip region, the font
// summaries and the CMap cache; it borrows the appearance matrix. Used on one thread. Throws
// nothing but std::bad_alloc.
#include "engine/page/cmap/CMapCache.h"
#include "engine/page/limits/PageLimits.h"
#include "engine/page/font/FontTextInfo.h"
#include "engine/page/geometry/OrelMatrix.h"
#include "engine/page/image/ImageLimits.h"
#include "engine/page/image/XObjectNodes.h"
#include "engine/page/model/CEDOCObList.h"
#include "engine/page/model/CEDOCPage.h"
#include "engine/page/model/CEDOCPath.h"
#include "engine/page/model/SpatialGrid.h"
#include "engine/page/paint/PaintState.h"
#include "engine/page/text/ActualText.h"
#include "engine/page/text/GlyphNameTable.h"
#include "engine/page/text/PhraseColors.h"
#include "engine/page/text/RunDirection.h"
#include "engine/page/text/SimpleTextString.h"
#include "engine/page/text/TextRun.h"
#include "platform/region/Region.h"

#include <climits>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CEDOCFont;

// Option flags of a page extraction.
enum ExtractionOption {
    kOptionPaintPaths = 0x0001,
    kOptionPaintPaths2 = 0x0002,
    kOptionPageImages = 0x0004,
    kOptionKeepSameColorText = 0x0010,
    kOptionNoPathsNoRegions = 0x0020,
    kOptionWidenWordGap = 0x0040,
    kOptionInstalledFaceNames = 0x0080,
    kOptionKeepPicturesUnderText = 0x0100,
    kOptionKeepInvisibleText = 0x0200,
    kOptionSplitStrokedRects = 0x0400,
    kOptionMergeRectangles = 0x0800,
    kOptionBuildFormFields = 0x1000,
    kOptionNoPushButtons = 0x2000,
    kOptionMarkedContent = 0x4000,
};

// The option word of the per-page loader: paths, images, same-colour text, the wider word
// gap, stroked rectangles, merged rectangles and marked content; its two settings add
// pictures kept under text and invisible text kept.
constexpr int PerPageLoaderOptions(bool keepPicturesUnderText = false, bool keepInvisibleText = false)
{
    return kOptionPaintPaths | kOptionPaintPaths2 | kOptionPageImages | kOptionKeepSameColorText |
           kOptionWidenWordGap | kOptionSplitStrokedRects | kOptionMergeRectangles | kOptionMarkedContent |
           (keepPicturesUnderText ? kOptionKeepPicturesUnderText : 0) |
           (keepInvisibleText ? kOptionKeepInvisibleText : 0);
}

// Warning bits handed back to the caller.
enum ExtractionStatus {
    kStatusOperandsLeftOrFontUnusable = 1,
    kStatusImageNotMade = 2,
    kStatusJBIG2Unknown = 4,
    // Part of the page's content was left out: a content stream that did not decode or is
    // missing, the rest of one that does not parse, a fill whose paint resource fails.
    kStatusContentLeftOut = 8,
    // The page's boxes enclosed nothing: a default page was taken.
    kStatusPageBoxTaken = 16,
};

class CEDOCPhrase;

class ExtractionContext {
public:
    static constexpr int kSpaceKeys = 10;

    ExtractionContext(int options, const std::string& resourceFolder, int imageLimit);
    ExtractionContext(const ExtractionContext&) = delete;
    ExtractionContext& operator=(const ExtractionContext&) = delete;
    ~ExtractionContext();

    CEDOCPage* Page() const { return page_.get(); }
    // Hands the page to the caller (the document it is appended to).
    CEDOCPage* ReleasePage() { return page_.release(); }

    // Its rectangle is the clip rectangle, its sub-paths the clip path list of path painting.
    CEDOCPath workingPath;
    CEDOCObList regions{10};  // CDocRegion, owned, most recent last
    std::unique_ptr<SpatialGrid> grid;
    int options;
    int result = 0;
    int status = 0;
    // Why the status has its bits, one note per cause, for people.
    std::vector<std::string> statusNotes;
    void AddStatusNote(const std::string& note);
    int fontCounter = 1;
    int phraseCounter = 1;
    int pathCounter = 1;
    int imageCounter = 1;
    int objectCounter = 1;  // ids of paths and images, in drawing order
    int imageLimit;
    int letterCounter = 1;
    platform::Region clipRegion;  // empty until the page rectangle is set
    std::unique_ptr<OrelMatrix> rotationMatrix;  // null when the page is not turned
    const OrelMatrix* appearanceMatrix = nullptr;
    // While a widget's appearance runs: its bounding box on the page, outside which it paints
    // nothing, so a fill there hides nothing. Null otherwise.
    const CEDOCRect* appearanceBox = nullptr;
    CEDOCObList objectStack{10};  // owned objects, the top last
    CMapCache cmapCache;
    int spaceKeyCount = 0;
    int spaceKeys[kSpaceKeys] = {};
    FontTextInfoList fontSummaries{GlyphNameToUnicode, TextGlyphNameToUnicode};  // Differences names through the glyph-name table
    // The summary text showing last used: a run mostly shows the font of the run before it.
    FontTextInfo* lastSummary = nullptr;
    // The string records and adjustments of the last run shown, kept for the next one.
    std::vector<DecodedString> runStrings;
    std::vector<double> runAdjustments;
    // String records beyond the last run's count, kept for a later run with more strings.
    std::vector<DecodedString> spareRunStrings;
    // The glyph buffers of the last run placed, empty, kept for the next one.
    std::vector<char16_t> pendingText;
    std::vector<PendingGlyph> pendingGlyphs;
    // The page's XObjects with the last image painted for each; filled by CollectXObjects,
    // its nodes owned.
    XObjectNodeList xobjectNodes;
    // What the page's pictures may still take, in bytes of samples and pixels.
    int64_t imageBytesLeft = PageLimitsInForce().maxPageImageBytes;
    // Letters the search for overprinted glyphs may still compare on this page.
    int64_t overprintWorkLeft = PageLimitsInForce().maxOverprintWork;
    // The search's phrases under one glyph, kept so that each glyph needs no allocation.
    std::vector<CEDOCPhrase*> overprintCandidates;
    // The replacement text of the marked-content span being shown, while one is open.
    platform::SpanText actualTextSpan;
    // Lone accents on this page that no letter under them has taken yet (not owned).
    std::vector<CEDOCPhrase*> looseAccents;
    // A letter of this page was hidden; without one, the hidden-text pass reads no letter.
    bool lettersHidden = false;
    std::u16string rasteriserFolder;
    // Set while the last text shown was an isolated glyph of a single-glyph Type 3 font; per
    // page, so one page's output never depends on earlier pages or documents.
    bool singleGlyphType3Guard = false;
    // Path painting's own per-page state: the start of the clip state and its allowances.
    PaintState paintState;
    // Text showing's memo of the style words in the name and the font kind of the font
    // summary it last used.
    const FontTextInfo* nameTraitsInfo = nullptr;
    int nameTraits = 0;
    int fontKind = 0;
    // Its memo of the last colours worked out for a phrase, by their arguments (the options
    // never change).
    PhraseColorsMemo phraseColors;
    // The text a phrase is made from, kept with its buffer from one phrase to the next.
    std::u16string phraseText;
    // Its memo of the page font the last phrase took and the summary it was taken for (not owned).
    const FontTextInfo* lastFontInfo = nullptr;
    CEDOCFont* lastFont = nullptr;
    // Its memo of the last extents above and below a phrase's glyph box, by the bits of the
    // distances they were truncated from.
    bool extentKnown[2] = {};
    uint32_t extentFrom[2] = {};
    float extentTo[2] = {};
    // Its memo of the last run direction worked out, by the bits of the matrix's a, b, c, d.
    bool directionKnown = false;
    double directionKey[4] = {};
    RunDirection direction;

private:
    std::unique_ptr<CEDOCPage> page_;
};
