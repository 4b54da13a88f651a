/*
 * Drives one conversion from the page source to a single RTF text saved at the end, or to one
 * drawing per page. Run starts the font measurement and loops over the pages; WritePage settles
 * the paper and the page picture, puts the items in writing order and passes them to WriteChain,
 * which picks a block writer for each stretch of items. The block writers receive the writer
 * itself and share its public members, so the page state has to be reset before anything of a page
 * is written. Exceptions from the loop end in Run, which turns them into the failure text and
 * skips the save.
 */
#include "htmlengine/writers/rtf/RtfDxfWriter.h"

#include "htmlengine/reader/fonts/FontList.h"
#include "htmlengine/writers/layout/PageLayout.h"
#include "htmlengine/writers/rtf/DxfDrawing.h"
#include "htmlengine/writers/rtf/DxfPages.h"
#include "htmlengine/writers/rtf/RtfShapes.h"
#include "htmlengine/writers/rtf/RtfText.h"
#include "platform/file/SaveFile.h"

#include <algorithm>
#include <exception>
#include <new>
#include <stdexcept>

namespace glean {

namespace {

RtfDocumentOptions DocumentOptions(const RtfDxfParameters& p)
{
    RtfDocumentOptions options;
    options.tableMode = p.tableMode;
    options.fixedFont = p.fixedFont != 0;
    options.marginPoints = p.margin;
    return options;
}

// Strict on all four edges, so a box without width or height contains nothing, while two equal
// boxes of some size contain each other.
bool CentreInside(const CTextItem& a, const CTextItem& b)
{
    const double x = (a.left + a.textRight) / 2.0;
    const double y = (a.top + a.bottom) / 2.0;
    return x > b.left && x < b.textRight && y > b.top && y < b.bottom;
}

// The folder part of a path, with its final slash ("" for a bare name).
std::string FolderOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

} // namespace

// The page source and the font list are borrowed and have to outlive the writer. With a fixed font
// the list is not taken over and fonts starts as null.
CRtfDxfWriter::CRtfDxfWriter(CHtmlPageSource& pageSource, const CFontList* fontList, std::string outputPath,
                             RtfDxfParameters p)
    : parameters(p), source(pageSource), fonts(p.fixedFont ? nullptr : fontList), document(DocumentOptions(p)),
      output_(std::move(outputPath))
{
    // Any integer is accepted; beyond a page's width in either direction all values act alike,
    // and the detection's sums of widths must not overflow.
    constexpr int32_t kWidthBound = 1000000;
    pageState.minimumColumnWidth = std::clamp(p.columnMinWidth, -kWidthBound, kWidthBound);
}

// Defined here because the header only forward declares CDxfDrawing, and destroying the unique_ptr
// to it needs the complete type.
CRtfDxfWriter::~CRtfDxfWriter() = default;

// Compares neighbours only and counts a pair once even if each contains the other. A limit of 200
// gives at most 201, which is enough for the caller's comparison.
int32_t CRtfDxfWriter::CountOverlaps(const CTextItem* chain, int32_t limit)
{
    int32_t count = 0;
    for (const CTextItem* a = chain; a && a->next && count <= limit; a = a->next)
        if (CentreInside(*a, *a->next) || CentreInside(*a->next, *a)) ++count;
    return count;
}

// Does not cover everything: Run clears the tables and band numbers after each page, while
// shapeCount and documentTurned_ carry on through the document.
void CRtfDxfWriter::ResetPageState()
{
    text = RtfTextState();
    absoluteFrameOpen = false;
    linkOpen = false;
    currentFontId = 0;
    firstTextItem = nullptr;
    paragraphStart = lineTextStart = -1;
    lastSpaceBefore = -1;
    pictureWritten = false;
    marked.clear();
    vectorRecords.clear();
    clipCursor = 0;
    textPage = nullptr;
    // Points at the object recordCopy_ owns, so it is cleared before that copy is freed.
    pageRecord = nullptr;
    recordCopy_.reset();
}

void CRtfDxfWriter::WriteChain(CTextItem* chain)
{
    const bool tableMode = parameters.tableMode;
    bool textWritten = false;
    CTextItem* item = chain;
    while (item) {
        if (item->live != 1) {
            item = item->next;
            continue;
        }
        if (item->isPicture) {
            if (!pagePictureMode) {
                // Called ahead of the picture, so the shapes it appends come earlier in the
                // document.
                if (vectorMode) WriteVectorShapes(*this, item);
                WritePictureShape(*this, *item);
            }
            item = item->next;
            continue;
        }
        if (!firstTextItem) {
            if (pictureWritten) document.Append("\\pard\\sb0\\sl-240");
            document.WriteBookmark(pageNumber);
            firstTextItem = item;
        }
        textWritten = true;
        MeasureBand(item, false, pageState.band);
        // A block writer answers the last item it took, and the walk goes on behind it; null ends
        // the walk.
        CTextItem* last = nullptr;
        // A table number wins over a full row, and a full row over flow text; table mode changes
        // only the last case.
        if (item->tableNumber != 0) {
            last = WriteTableColumns(*this, item, parameters.absolute);
            lastTableBand = item->bandNumber;
        } else if (item->fullRow) {
            last = WriteFrameBlock(*this, item, parameters.absolute);
            lastTableBand = item->bandNumber;
        } else {
            last = tableMode ? WriteTableRows(*this, item) : WriteFlowBlock(*this, item, parameters.absolute);
            lastFlowBand = item->bandNumber;
        }
        if (tableMode) document.Append("\\par\\pard");
        // A writer that wrote nothing hands back its first item: the walk still moves on.
        item = last ? last->next : nullptr;
    }
    (void)textWritten;
}

void CRtfDxfWriter::WritePage(const HtmlPageBox& box)
{
    ResetPageState();
    const bool dxf = parameters.dxfVersion != 0;
    const bool fixed = parameters.fixedFont != 0;
    // Each drawing starts from an empty body, while RTF pages gather in it.
    if (dxf) document.MutableBody().clear();
    textPage = source.TextPage(pageNumber);

    // Items marked for a text box, and the row analysis.
    pagePictureMode = parameters.imagesToBackground;
    if (textPage) {
        for (CTextItem* item = textPage->firstItem; item; item = item->next) {
            if (item->markedForTextBox && static_cast<int32_t>(marked.size()) < kMaxMarkedItems)
                marked.push_back(item);
        }
        LayoutOptions options;
        options.rtfDxf = true;
        options.useOcr = parameters.useOcr;
        CPageLayout layout(*textPage, options);
        layout.ClearRowAnalysis();
        layout.AnalyzeRows();
        layout.ResolveColumns();
    }

    // Paper.
    // The renderer turns a page whose text runs sideways upright; the paper keeps the page's
    // own rotation, and the turn counts only where the OCR mode asks for it.
    const int32_t turn = textPage && textPage->page ? textPage->page->turnAngle : 0;
    // Stays set for the rest of the run: once page 2 was turned, page 3 counts as part of a turned
    // document even with a turn of 0.
    if (turn != 0) documentTurned_ = true;
    RtfTurnFacts facts;
    facts.rendererHasDocument = true;
    facts.useOcr = parameters.useOcr;
    facts.documentTurned = documentTurned_;
    facts.contentKind = textPage ? textPage->classification : 2;
    facts.turnAngle = turn;
    // Adding 360 lifts negative remainders into 0 to 359: rotation 0 with a turn of 90 gives -90,
    // then 270.
    const int32_t rotation = ((box.rotation - turn) % 360 + 360) % 360;
    const RtfPaper paper = fixed ? RtfPaper{612, 792} : EffectivePaper(box.width, box.height, rotation, facts);
    pageWidth = paper.width;
    pageHeight = paper.height;
    pageState.pageHeight = paper.height;
    if (!dxf) document.WritePaper(paper);

    // The page picture behind the text.
    if (!dxf && !parameters.tableMode && textPage && PagePictureDue()) {
        pictureWritten = WritePagePicture(*this);
        if (pictureWritten) ++shapeCount;
    }

    CTextItem* chain = nullptr;
    bool skipText = false;
    if (textPage) {
        // The copy lasts until the next reset; pageRecord stays null when the text page has no
        // drawing record.
        if (textPage->page) recordCopy_ = std::make_unique<CRenderPage>(*textPage->page);
        pageRecord = recordCopy_.get();
        pageState.ClearTables();
        // Drawings take the text page's own items (written in drawing order), not the layout's.
        chain = dxf ? textPage->firstItem : RtfLayoutOrder(*textPage, pageRecord, pageState);
        // In drawing mode such a page is still written, but with a null chain.
        if (CountOverlaps(chain, kMaxOverlaps) > kMaxOverlaps) {
            skipText = true;
            ++statistics_.overlapSkippedPages;
            statistics_.overlapSkipped.push_back(pageNumber);
        }
    }

    if (dxf) {
        // Thrown so that the handlers in Run end the whole conversion, not just this page.
        if (!WriteDxfPage(*this, skipText ? nullptr : chain))
            throw std::runtime_error("page " + std::to_string(pageNumber) + " drawing not written");
        return;
    }
    if (skipText) return;

    // Tables and columns are counted from 1 here, as table number 0 marks an item outside any
    // table.
    for (size_t t = 0; t < pageState.tables.size(); ++t)
        for (int32_t c = 1; c <= pageState.tables[t].columnCount; ++c)
            MarkCellParagraphs(*this, static_cast<int32_t>(t + 1), c);
    // The flag is read again because the layout has run since the items were collected.
    for (CTextItem* item : marked)
        if (item->markedForTextBox) WriteTextBox(*this, *item);
    marked.clear();

    // Otherwise WriteChain sets the page's bookmark at the first text item it meets.
    if (!chain) document.WritePageMark(pageNumber);
    WriteChain(chain);
    if (vectorMode && HasVectorShapesLeft(*this)) WriteVectorShapes(*this, nullptr);
    if (pictureWritten && !firstTextItem) document.Append("\\pard");
    document.EndPage();
}

bool CRtfDxfWriter::PagePictureDue() const
{
    // An upright page of no text that the renderer turned keeps no picture unless every page gets one.
    if (parameters.useOcr == 2) return false;
    if (parameters.useOcr == 3) return true;
    // Tests the flag of the whole document, so a page of classification 2 goes without a picture
    // even if only an earlier page was turned.
    return !(documentTurned_ && textPage && textPage->classification == 2);
}

// text_ is filled before anything is saved, so Text() also works with an empty output path, which
// counts as success without a file. randomName is tested first and takes only the folder from that
// path.
bool CRtfDxfWriter::Save()
{
    text_ = document.Finish(fonts);
    if (parameters.randomName) {
        savedPath_ = CRtfDocument::SaveUnique(text_, FolderOf(output_));
        return !savedPath_.empty();
    }
    if (output_.empty()) return true;
    savedPath_ = output_;
    return platform::SaveFile(output_, text_, platform::LineEnds::kCrLf);
}

bool CRtfDxfWriter::Run()
{
    if (!measure.Start()) {
        failure_ = "the font measurement cannot start";
        return false;
    }
    const bool dxf = parameters.dxfVersion != 0;
    if (dxf && !StartDxfDocument(*this)) {
        if (failure_.empty()) failure_ = "the drawing templates cannot be read";
        return false;
    }
    // 0 tells the handlers below that no page had begun.
    pageNumber = 0;
    try {
        HtmlPageBox box;
        for (int32_t n = 1; source.PageBox(n, box); ++n) {
            // Set after PageBox has answered, so an exception from PageBox itself is reported
            // under the page before.
            pageNumber = n;
            WritePage(box);
            ++statistics_.pages;
            pageState.ClearTables();
            lastTableBand = lastFlowBand = -1;
            // Tested after a page is complete, so a token raised early still lets the first page
            // through.
            if (parameters.cancel && parameters.cancel->load(std::memory_order_relaxed)) break;
        }
    } catch (const std::bad_alloc&) {
        // This handler has to stand before the one for std::exception, the base class, which would
        // otherwise take the error.
        failure_ = "out of memory at page " + std::to_string(pageNumber);
        return false;
    } catch (const std::exception& e) {
        failure_ = (pageNumber == 0 ? std::string("Conversion error before processing pages: ")
                                    : "Conversion error at page " + std::to_string(pageNumber) + ": ") +
                   e.what();
        return false;
    } catch (...) {
        failure_ = pageNumber == 0 ? std::string("Conversion error before processing pages.")
                                   : "Conversion error at page " + std::to_string(pageNumber);
        return false;
    }
    // The drawings were handled page by page inside the loop, so no document is left to save.
    if (dxf) return true;
    if (!Save()) {
        failure_ = "Converted Document Could Not be Saved - Check Disk Writing Permissions and Disk Space";
        return false;
    }
    return true;
}

} // namespace glean
