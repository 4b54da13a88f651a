/*
 * Turns a document's pages into one RTF text, with blocks placed as frames at page positions or,
 * in table mode, as table rows and unplaced paragraphs. Write asks the source for one page after
 * another and saves the finished text. WritePage lays a page out, writes its picture and vector
 * shapes, and walks the ordered items; each block writer returns the last item it used, and the
 * walk goes on behind it. The block writers share the band measures, the band numbers and the
 * current font as members, so WritePage has to set the band before it calls them.
 */
#include "htmlengine/writers/rtfframes/RtfWriter.h"

#include "htmlengine/reader/fonts/FontList.h"
#include "htmlengine/writers/layout/PageLayout.h"
#include "htmlengine/writers/layout/ReadingOrder.h"
#include "htmlengine/writers/rtf/RtfDrawing.h"
#include "htmlengine/writers/rtf/RtfText.h"
#include "platform/file/SaveFile.h"
#include "platform/gp/Bitmap.h"
#include "platform/gp/JpegFile.h"
#include "platform/gp/Targets.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

namespace glean {

namespace {

// An inch is 1440 twips, and 1440 / 22.5 = 64. A page 792 points high is 15840 twips, which makes
// 704 pixels.
constexpr double kPixelsPerTwip = 1.0 / 22.5; // 64 dots per inch
constexpr int32_t kMaxTwips = CRtfDocument::kMaxPaperTwips;

// Only the upper end is held. A negative value passes unchanged, so callers that need a positive
// position raise it first.
int32_t Capped(int32_t twips) { return std::min(twips, kMaxTwips); }


// An empty item gives 0, which counts as neither blank nor hyphen, so the callers still write a
// blank after it.
char16_t LastUnit(const CTextItem& item) { return item.count > 0 ? item.text[static_cast<size_t>(item.count - 1)] : 0; }

// Tells whether an item needs no blank after it. WriteItemText drops a final hyphen from ungrouped
// text, so "exam-" followed by "ple" must join without a blank to read "example".
bool EndsInBlankOrHyphen(const CTextItem& item)
{
    const char16_t last = LastUnit(item);
    return last == u' ' || last == u'-';
}

// The members of the block that `first` starts: visible items passing `member`, up to the first
// visible item that does not. Hidden items in between are passed over. `last` becomes the last
// item passed, null when the chain ended.
template <typename Item, typename Member>
std::vector<Item*> BlockMembers(Item* first, Member member, Item*& last)
{
    std::vector<Item*> members;
    last = nullptr;
    Item* item = first;
    for (; item; item = item->next) {
        if (item->live == 1) {
            // A visible picture ends the block as well, and WritePage then meets it as the next
            // item.
            if (item->isPicture != 0 || !member(*item)) break;
            members.push_back(item);
        }
        // Hidden items move this forward too. With a visible member, a hidden item and then a
        // visible item of another band, the hidden one is returned and the walk resumes at the
        // other band.
        last = item;
    }
    // The block's first item always belongs, so the walk moves on.
    if (members.empty() && first) {
        members.push_back(first);
        last = first;
    }
    // Null tells WritePage that nothing follows the block, and its loop ends there.
    if (!item) last = nullptr;
    return members;
}

// Accepts the column prose of one band. MarkColumnParagraphEnds and WriteFrameColumns both use it,
// so the paragraph marks are set on the same items that are written.
struct ProseMember {
    int32_t band;
    bool operator()(const CTextItem& item) const
    {
        return item.fullRow == 0 && item.proseColumn != 0 && item.bandNumber == band;
    }
};

} // namespace

// The source and the font list are not copied and must outlive the writer. An empty output path
// means the text is only built and not saved.
CRtfWriter::CRtfWriter(CHtmlPageSource& source, const CFontList* fonts, std::string outputPath,
                       RtfWriterOptions options)
    : source_(source), fonts_(fonts), output_(std::move(outputPath)), options_(options),
      document_(RtfDocumentOptions{options.tableMode, false, options.margin, false})
{
}

// Writes pages from number 1 until the source has no box for the next one, then finishes and saves
// the document. A false result means that saving failed or the output path could not be made
// absolute; the finished text is kept in either case.
bool CRtfWriter::Write()
{
    HtmlPageBox box;
    for (int32_t n = 1; source_.PageBox(n, box); ++n) {
        WritePage(n, box);
        // Cancelling is looked at after a page is complete, so the document holds whole pages, and
        // those written so far are still finished and saved.
        if (options_.cancel && options_.cancel->load(std::memory_order_relaxed)) break;
    }
    text_ = document_.Finish(fonts_);
    // Cleared before saving, so that after a failure no file name from an earlier run is left.
    written_.clear();
    if (output_.empty()) return true;
    if (options_.randomName) {
        std::error_code error;
        std::filesystem::path full = std::filesystem::absolute(output_, error);
        if (error) return false;
        // Only the folder of the output path is used here; its file name is dropped. For
        // "/a/b/out.rtf" the folder passed on is "/a/b/", and SaveUnique returns the name it
        // wrote, or an empty one on failure.
        std::string folder = full.parent_path().string();
        if (folder.empty() || folder.back() != '/') folder += '/';
        written_ = CRtfDocument::SaveUnique(text_, folder);
        return !written_.empty();
    }
    if (!platform::SaveFile(output_, text_, platform::LineEnds::kCrLf)) return false;
    written_ = output_;
    return true;
}

// Writes one page as a section of its own: paper size, page picture, blocks in reading order,
// section break. The picture comes before the text, and the \pard commands below depend on whether
// either was written.
void CRtfWriter::WritePage(int32_t pageNumber, const HtmlPageBox& box)
{
    CTextPage* textPage = source_.TextPage(pageNumber);
    // Stays null when the page has no text or its layout fails. The loop over the items then does
    // nothing, but the paper size and the section break are still written.
    CTextItem* blocks = nullptr;
    if (textPage) {
        LayoutOptions layout{false, false, options_.useOcr};
        layout.currencyWithAmount = options_.tableMode;
        if (CPageLayout(*textPage, layout).Run()) blocks = OrderBlocksForReading(*textPage);
    }

    // The renderer turns a page whose text runs sideways; the paper keeps the page's own rotation.
    const int32_t turn = textPage && textPage->page ? textPage->page->turnAngle : 0;
    // Set once and not reset here, so it also affects the picture choice on later pages.
    if (turn != 0) documentTurned_ = true;
    // The remainder can be negative in C++, hence the added 360: a rotation of 0 with a turn of 90
    // gives 270.
    const int32_t rotation = ((box.rotation - turn) % 360 + 360) % 360;
    const RtfPaper paper = EffectivePaper(box.width, box.height, rotation, RtfTurnFacts{});
    if (paper.width > paper.height) document_.Append("\\landscape");
    if (!options_.tableMode)
        document_.Printf("\\pgwsxn%d\\pghsxn%d", PaperTwips(paper.width), PaperTwips(paper.height));

    // State that belongs to one page starts afresh. With no current font, the first run writes its
    // format again. The shape ids are not reset and go on counting through the document.
    flowBand_ = fullRowBand_ = -1;
    blockKind_ = 0;
    shapeOrder_ = -10000;
    currentFont_ = 0;
    bool pictureMade = false;
    bool textWritten = false;
    // Once the renderer has turned a page, a page without text gets no picture unless every
    // page is to have one.
    const bool pictureDue = textPage && options_.useOcr != 2 &&
                            (options_.useOcr == 3 || !(documentTurned_ && textPage->classification == 2));
    if (!options_.tableMode && pictureDue) pictureMade = WritePagePicture(pageNumber, paper, *textPage);

    for (CTextItem* item = blocks; item; item = item->next) {
        if (item->live != 1) continue;
        if (item->isPicture) {
            // With imagesToBackground the images are already drawn into the page picture, so
            // writing them here as well would show them twice.
            if (!options_.tableMode && !options_.imagesToBackground) WritePictureItem(pageNumber, *item);
            continue;
        }
        // Sent once, before the first text, to reset the paragraph settings behind the picture.
        if (!options_.tableMode && pictureMade && !textWritten) document_.Append("\\pard");
        textWritten = true;
        // Has to run before the block writers, which take positions, widths and column counts from
        // these measures.
        MeasureBand(item, false, band_);
        const CTextItem* last = nullptr;
        // Text in columns takes one of three ways: prose columns become frames that flow, other
        // items become table rows in table mode and single positioned lines otherwise. Full rows
        // are written as one paragraph block.
        if (item->fullRow == 0) {
            flowBand_ = item->bandNumber;
            blockKind_ = 1;
            if (item->proseColumn != 0)
                last = WriteFrameColumns(item);
            else if (options_.tableMode)
                last = WriteTableRows(item);
            else
                last = WritePositionedLines(item);
        } else {
            fullRowBand_ = item->bandNumber;
            blockKind_ = 2;
            last = WriteParagraphBlock(item);
        }
        if (options_.tableMode) document_.Append("\\par\\pard");
        if (!last) break;
        // The loop's own step then moves to the item behind the block. Without this jump the
        // block's members would be written again.
        item = const_cast<CTextItem*>(last);
    }

    if (!options_.tableMode) {
        if (pictureMade && !textWritten) document_.Append("\\pard");
        // The page's frames end on a plain empty paragraph: a reader that anchors a frame to the
        // paragraph after it would otherwise carry them, and with them the page's text, into
        // the next section, one page below their picture.
        document_.Append("\\par\\pard\\par\\pard");
        document_.BreakSection("\\sect\\sectd");
    }
}

// Draws the page once, which gives both the picture and the vector paths, and then writes
// whichever of them are due. It returns true even if only vector shapes were written.
bool CRtfWriter::WritePagePicture(int32_t pageNumber, const RtfPaper& paper, const CTextPage& textPage)
{
    const PagePictureSize size = PagePictureSizeFor(paper.width, paper.height);
    gp::RasterTarget raster(size.width, size.height);
    std::vector<VectorPathRecord> vectors;
    bool flagged = false;
    if (raster.IsValid()) {
        // Sizes go from points to twips to pixels. The lower bound of 1 keeps an empty paper size
        // from giving a zero extent. Images are left out of the drawing unless they belong to the
        // background.
        source_.DrawPicture(pageNumber, raster, std::max(paper.height, 1) * 20 * kPixelsPerTwip,
                            std::max(paper.width, 1) * 20 * kPixelsPerTwip, size.zoom, !options_.imagesToBackground,
                            options_.vectorGraphics);
        // Asked after the drawing, because only the drawing finds out what needs a picture. The
        // paths are likewise collected during it and fetched afterwards.
        flagged = source_.PictureNeeded();
        if (options_.vectorGraphics) vectors = source_.TakeVectorPaths(pageNumber);
    }
    const std::vector<uint8_t> jpeg = EncodePagePicture(raster, PagePictureCut(options_.margin, size.zoom));
    // With vector shapes the picture is only needed for what they cannot show: what the
    // renderer says only a picture shows (turned text), images, shaped clips and fills.
    bool needed = !options_.vectorGraphics || flagged;
    if (const CRenderPage* record = textPage.page) {
        const DrawingStatistics& stats = record->statistics;
        needed = needed || stats.images > 0 || record->imageCount > 0 || stats.clippedDrawings > 0 ||
                 stats.complexPath > 0;
    }
    if (needed) WritePagePictureShape(document_, jpeg, paper.width, paper.height, options_.margin, shapeId_);
    if (options_.vectorGraphics) WriteVectorShapes(vectors);
    // Both counters move on even when no picture was written, so the picture items that follow get
    // a later order and another id.
    ++shapeOrder_;
    ++shapeId_;
    return true;
}

// Turns the record stream into shapes. A segment record is a complete line; a polygon is a start
// record with its box and vertex count, followed by vertex records, the last of which carries the
// fill colour. While a polygon is open its vertex list is unfinished RTF, so every path out of it
// has to go through closePolygon.
void CRtfWriter::WriteVectorShapes(const std::vector<VectorPathRecord>& records)
{
    bool open = false; // a polygon's vertex list is open
    int32_t polygons = 0;
    int32_t vertices = 0;
    VectorPathRecord start;
    auto closePolygon = [&](int32_t colour) {
        // The list's length must match its entries. Four vertices announce 2 * 4 + 2 = 10: two
        // entries for the start, three pairs from the loop and two for the end.
        document_.Printf("\n{\\sp{\\sn pSegmentInfo}{\\sv 2;%d;16384;45824;", 2 * vertices + 2);
        for (int32_t k = 1; k < vertices; ++k) document_.Append("1;45824;");
        document_.Append("24577;32768}}");
        document_.Printf("\n{\\sp{\\sn fFillOK}{\\sv 1}}{\\sp{\\sn fFilled}{\\sv 1}}{\\sp{\\sn fillColor}{\\sv %d}}"
                         "{\\sp{\\sn fLine}{\\sv 0}}{\\sp{\\sn lineType}{\\sv 0}}{\\sp{\\sn fArrowheadsOK}{\\sv 1}}"
                         "{\\sp{\\sn fBehindDocument}{\\sv 1}}{\\sp{\\sn lineColor}{\\sv 0}}\n}}",
                         colour & 0xFFFFFF);
        open = false;
        ++polygons;
    };
    for (const VectorPathRecord& r : records) {
        if (r.kind <= VectorPathRecord::kSegment) {
            // A polygon that lost its last vertex is closed where it stands.
            if (open) {
                document_.Append("}}");
                // The fill colour comes with the last vertex, so a polygon cut short gets colour
                // 0.
                closePolygon(0);
            }
            document_.Printf("\n{\\shp {\\*\\shpinst\\shpleft%d\\shptop%d\\shpright%d\\shpbottom%d\\shpfhdr0\\shpbxpage"
                             "\\shpbypage\\shpwr3\\shpwrk0\\shpfblwtxt1\\shpz0\\shplid1",
                             r.startX, r.startY, r.endX, r.endY);
            document_.Printf("{\\sp{\\sn shapeType}{\\sv 20}}{\\sp{\\sn fBehindDocument}{\\sv 1}}{\\sp{\\sn lineColor}{\\sv %d}}"
                             "{\\sp{\\sn posrelh}{\\sv 1}}{\\sp{\\sn lineWidth}{\\sv %d}} }} ",
                             r.value & 0xFFFFFF, r.lineWidth);
        } else if (r.kind == VectorPathRecord::kPolygonStart) {
            if (open) {
                document_.Append("}}");
                closePolygon(0);
            }
            // A polygon without vertices is dropped. As none is open then, its stray vertex
            // records are passed over too.
            if (r.value <= 0) continue;
            start = r;
            vertices = r.value;
            // The polygon count serves as both stacking order and id, so a later polygon lies
            // above an earlier one.
            document_.Printf("\n\n{\\shp {\\*\\shpinst\\shpleft%d\\shptop%d\\shpright%d\\shpbottom%d\\shpfhdr0\\shpbxpage"
                             "\\shpbypage\\shpwr3\\shpwrk0\\shpfblwtxt1\\shpz%d\\shplid%d",
                             r.startX, r.startY, r.endX, r.endY, polygons, polygons);
            document_.Printf("{\\sp{\\sn shapeType}{\\sv 0}}{\\sp{\\sn fFlipH}{\\sv 0}}{\\sp{\\sn fFlipV}{\\sv 0}}"
                             "{\\sp{\\sn geoRight}{\\sv %d}}{\\sp{\\sn geoBottom}{\\sv %d}}\n{\\sp{\\sn pVerticies}{\\sv 8;%d;",
                             r.endX - r.startX, r.endY - r.startY, vertices);
            open = true;
        } else if (open) {
            const bool last = r.kind == VectorPathRecord::kLastVertex;
            // Vertices are relative to the corner of the start record, matching the extents
            // written as geoRight and geoBottom. With a start at (100,200), a vertex at (150,260)
            // is written as (50,60).
            document_.Printf(last ? "(%d,%d)}}" : "(%d,%d);", r.startX - start.startX, r.startY - start.startY);
            if (last) closePolygon(r.value);
        }
    }
    // The records may end inside a polygon; its groups still have to be closed, or the rest of the
    // document would fall into them.
    if (open) {
        document_.Append("}}");
        closePolygon(0);
    }
}

// Writes one image of the page as a shape of its own, turned by the item's orientation. An early
// return leaves the order and id counters as they were, so no number is used up by an image that
// was not written.
void CRtfWriter::WritePictureItem(int32_t pageNumber, const CTextItem& item)
{
    const std::unique_ptr<gp::Bitmap> bitmap = source_.PictureBitmap(pageNumber, item);
    // An image whose record gives no bitmap is left out.
    if (!bitmap || bitmap->IsEmpty()) return;
    const std::unique_ptr<gp::RasterTarget> raster = PictureRaster(*bitmap, item.orientation);
    if (!raster) return;
    const std::vector<uint8_t> jpeg = gp::EncodeJpeg(*raster, 100);
    RtfShapeBox box = PictureShapeBox(item, options_.margin, options_.margin, shapeId_);
    box.order = shapeOrder_;
    // The call wants a cursor to update, but these shapes are placed on the page and the result is
    // not used.
    size_t cursor = 0;
    WritePictureShape(document_, box, jpeg, {}, -1, cursor);
    ++shapeOrder_;
    ++shapeId_;
}

// Gives each visible item of the band its own frame at its left and top, with no joining into
// paragraphs. This is the way for column text that is neither prose nor written as a table.
const CTextItem* CRtfWriter::WritePositionedLines(const CTextItem* first)
{
    const int32_t band = flowBand_;
    const CTextItem* last = nullptr;
    const auto members = BlockMembers(
        first, [band](const CTextItem& item) { return item.fullRow == 0 && item.proseColumn == 0 && item.bandNumber == band; },
        last);
    for (const CTextItem* item : members) {
        // A point is 20 twips, so a left edge at 72.5 gives 1450. A top at or above the page's
        // edge becomes 1.
        document_.Printf("\\par\\pard\\pvpg\\phpg\\posx%d\\posy%d ", Capped(TruncToInt32(item->left * 20)),
                         Capped(std::max(TruncToInt32(item->top * 20), 1)));
        WriteItemText(*item, false);
    }
    return last;
}

CTextItem* CRtfWriter::WriteTableRows(CTextItem* first)
{
    // The qualified name reaches the shared function; the bare name would find this method. Each
    // cell's text is written as a group, so its format ends with the cell.
    return glean::WriteTableRows(document_, first, band_.largestColumn, flowBand_,
                                 [this](const CTextItem& item) { WriteItemText(item, true); });
}

// Sets paragraphEnd on the lines of one column by comparing each line with the two before it.
// Marks are only added, never cleared, and a column of fewer than three lines gets none.
// WriteFrameColumns calls it before writing the column and turns the marks into paragraph breaks.
void MarkColumnParagraphEnds(CTextItem* first, int32_t column)
{
    if (!first) return;
    CTextItem* last = nullptr;
    const auto members = BlockMembers(first, ProseMember{first->bandNumber}, last);
    std::vector<CTextItem*> lines;
    for (CTextItem* item : members)
        if (item->columnNumber == column) lines.push_back(item);
    // Larger than any real gap, so the first round has no earlier gap to be measured against.
    double previousGap = 100000.0;
    for (size_t i = 2; i < lines.size(); ++i) {
        CTextItem* cur = lines[i];
        CTextItem* prev = lines[i - 1];
        CTextItem* pp = lines[i - 2];
        // A drop of more than 1.5 points, as from a heading to its text, ends the paragraph, and
        // so does a change of font. A font id of 0 on either side is not compared.
        if (prev->avgFontSize - cur->avgFontSize > 1.5 ||
            (prev->commonFontId != 0 && cur->commonFontId != 0 && prev->commonFontId != cur->commonFontId))
            prev->paragraphEnd = 1;
        const double curWidth = cur->textRight - cur->left;
        const double prevWidth = prev->textRight - prev->left;
        // A clearly shorter line ends a paragraph. With 200 points for the current line and 140
        // for the previous, 0.75 * 200 = 150 exceeds 140 and the previous line is marked; the next
        // test marks the current line in the reverse case.
        if (0.75 * curWidth > prevWidth) prev->paragraphEnd = 1;
        if (0.75 * prevWidth > curWidth) cur->paragraphEnd = 1;
        const int32_t b1 = TruncToInt32(pp->bottom), b2 = TruncToInt32(prev->bottom), b3 = TruncToInt32(cur->bottom);
        const double gap = b2 - b1;
        // A wide gap below a line ends its paragraph. Bottoms at 100, 118 and 130 give gaps of 18
        // and 12, and 18 is more than 1.44 * 12 = 17.28, so the first of the three is marked.
        if (gap > 1.44 * (b3 - b2) || gap > 1.44 * previousGap) pp->paragraphEnd = 1;
        previousGap = gap;
    }
}

// Writes a band of prose as one frame for each main column, whose lines run on as text. Sparse
// columns are joined to the main column on their left, since they are often just pieces of its
// lines.
const CTextItem* CRtfWriter::WriteFrameColumns(CTextItem* first)
{
    CTextItem* last = nullptr;
    const auto members = BlockMembers(first, ProseMember{flowBand_}, last);
    int32_t columnCount = 0;
    for (const CTextItem* item : members) columnCount = std::max(columnCount, item->columnNumber);
    // Column numbers index the arrays of the band measures below, so they are held under kColumns.
    columnCount = std::min(columnCount, BandMeasures::kColumns - 1);
    std::vector<int32_t> counts(static_cast<size_t>(columnCount) + 1, 0);
    for (const CTextItem* item : members)
        if (item->columnNumber >= 1 && item->columnNumber <= columnCount) ++counts[static_cast<size_t>(item->columnNumber)];
    const int32_t reference = counts.empty() ? 0 : *std::max_element(counts.begin(), counts.end());

    std::vector<int32_t> starts;
    // A column starts a frame when it has more than half as many items as the fullest one; column
    // 1 does so regardless. With counts of 10, 3 and 8, columns 1 and 3 start frames and column 2
    // goes into the first.
    for (int32_t c = 1; c <= columnCount; ++c)
        if (c == 1 || counts[static_cast<size_t>(c)] * 2 > reference) starts.push_back(c);
    for (size_t k = 0; k < starts.size(); ++k) {
        const int32_t s = starts[k];
        const int32_t e = k + 1 < starts.size() ? starts[k + 1] - 1 : columnCount;
        MarkColumnParagraphEnds(first, s);
        std::vector<const CTextItem*> items;
        for (const CTextItem* item : members)
            if (item->columnNumber >= s && item->columnNumber <= e) items.push_back(item);
        // Column 1 may have no items at all, and the sorted edges below need at least one.
        if (items.empty()) continue;
        std::vector<int32_t> lefts, rights;
        for (const CTextItem* item : items) {
            lefts.push_back(TruncToInt32(item->left));
            rights.push_back(TruncToInt32(item->textRight));
        }
        std::sort(lefts.begin(), lefts.end());
        std::sort(rights.begin(), rights.end());
        // Picking from sorted edges keeps a few outlying lines from setting the frame. With ten
        // items these are the ninth left edge and the fifth right edge. Both factors are below 1,
        // so the index stays inside the list.
        const int32_t left = lefts[static_cast<size_t>(TruncToInt32(0.8 * static_cast<double>(lefts.size())))];
        const int32_t right = rights[static_cast<size_t>(TruncToInt32(0.4 * static_cast<double>(rights.size())))];
        const int32_t posy = std::max(TruncToInt32(band_.columnTop[static_cast<size_t>(s)] * 20), 1);
        if (!options_.tableMode)
            document_.Printf("\\par\\pard\\qj\\pvpg\\phpg\\posx%d\\posy%d\\absw%d ", Capped(left * 20), Capped(posy),
                             std::abs(right - left) * 20);
        // A line counts as indented from 3.7 percent of the frame's width on: 7.4 points for a
        // width of 200.
        const double indentAt = TruncToInt32(band_.columnLeft[static_cast<size_t>(s)]) + 0.037 * (right - left);
        // Tells a first-line indent from a block indented as a whole. The first indented line gets
        // a tab and starts a paragraph; further indented lines directly after it belong to one run
        // and get none, and the line that ends such a run starts a new paragraph.
        enum { kNone, kTabWritten, kIndentedRun } state = kNone;
        bool ended = false;
        bool firstItem = true;
        for (const CTextItem* item : items) {
            // Items from joined columns continue a line, so their position says nothing about an
            // indent and leaves the state alone.
            if (item->columnNumber == s) {
                if (item->left > indentAt) {
                    if (state == kNone) {
                        // At the frame's start or after a marked end the text already stands at a
                        // new paragraph, so only the tab is written.
                        if (firstItem || ended)
                            document_.Append("\t");
                        else
                            document_.Append("\\par\t");
                        state = kTabWritten;
                    } else {
                        state = kIndentedRun;
                    }
                } else {
                    if (state == kIndentedRun && !ended) document_.Append("\\par ");
                    state = kNone;
                }
            }
            WriteItemText(*item, false);
            if (item->paragraphEnd) {
                document_.Append("\\par\\par ");
                ended = true;
            } else {
                // Lines run together in the frame, so a blank has to separate the last word of one
                // from the first of the next.
                if (!EndsInBlankOrHyphen(*item)) document_.Append(" ");
                ended = false;
            }
            firstItem = false;
        }
    }
    return last;
}

// Gives the line spacing of a block in twips. Several lines use the mean distance of their
// bottoms: from 100 to 148 over five lines is 48 / 4 * 20 = 240. A single line has no distance to
// measure, so its height is used to estimate one, which is then drawn to 240, 360 or 480 when near
// them.
int32_t ParagraphLineSpacing(float blockBottom, float firstTop, float firstBottom, int32_t lineCount)
{
    if (lineCount > 1)
        return static_cast<int32_t>(std::lround((blockBottom - firstBottom) / (lineCount - 1) * 20.0));
    // Measured from the line's middle: top 100 and bottom 112 give (112 - 106) * 20 = 120, which
    // becomes 240. The lower bound of 1 covers a line count of zero.
    const double estimate = (blockBottom - (static_cast<double>(firstTop) + firstBottom) * 0.5) / std::max(lineCount, 1) * 20.0;
    const int32_t s = static_cast<int32_t>(std::lround(estimate));
    if (s < 264) return 240;
    if (s >= 325 && s <= 395) return 360;
    if (s > 432) return 480;
    // Values between the steps stay as they are, such as 300.
    return s;
}

// Writes a band of full rows as one flowing block, aligned as its first item says. Outside table
// mode the block is a frame at the band's corner, with the spacing from ParagraphLineSpacing.
const CTextItem* CRtfWriter::WriteParagraphBlock(const CTextItem* first)
{
    const int32_t bandNumber = fullRowBand_;
    const CTextItem* last = nullptr;
    const auto members = BlockMembers(
        first, [bandNumber](const CTextItem& item) { return item.fullRow != 0 && item.bandNumber == bandNumber; }, last);
    document_.Append("\\par\\pard");
    WriteAlignment(*first);
    if (!options_.tableMode) {
        const int32_t spacing = ParagraphLineSpacing(band_.bottom, first->top, first->bottom, band_.lineCount);
        const int32_t posx = Capped(TruncToInt32(band_.left * 20));
        const int32_t posy = Capped(std::max(TruncToInt32(band_.top * 20), 1));
        // A single item gets no frame width, so the measured width cannot force it to wrap. Its
        // spacing is a multiple of a line, where 240 is single; with several items it is a
        // distance in twips.
        if (members.size() == 1)
            document_.Printf("\\pvpg\\phpg\\posx%d\\posy%d\\sl%d\\slmult1 ", posx, posy, spacing);
        else
            document_.Printf("\\pvpg\\phpg\\posx%d\\posy%d\\absw%d\\sl%d\\slmult0 ", posx, posy,
                             TruncToInt32(std::fabs(band_.right - band_.left) * 20), spacing);
    }
    const int32_t alignment = first->paragraphAlignment;
    // Tabs and the breaks that go with them are written only for left, justified or unset
    // alignment, because a tab would push centred or right-aligned text out of place.
    const bool tabAlignment = alignment <= 0 || alignment == kAlignLeft || alignment == kAlignJustified;
    // The same 3.7 percent as for frame columns, here of the band's width: a band from 72 to 540
    // sets the limit at 72 + 17.3 = 89.3 points.
    const double indentAt = band_.left + 0.037 * TruncToInt32(band_.right - band_.left);
    enum { kNone, kTabWritten, kIndentedRun } state = kNone;
    bool firstItem = true;
    for (const CTextItem* item : members) {
        const bool lineFirst = item->columnNumber == 1;
        if (lineFirst && item->left > indentAt) {
            if (state == kNone) {
                // The very first item already stands in a new paragraph and needs only the tab.
                // The state moves on even where alignment forbids the tab.
                if (tabAlignment) document_.Append(firstItem ? "\t" : "\\par\t");
                state = kTabWritten;
            } else {
                state = kIndentedRun;
            }
        } else {
            if (state == kIndentedRun && lineFirst && tabAlignment) document_.Append("\\par ");
            state = kNone;
        }
        WriteItemText(*item, false);
        if (!EndsInBlankOrHyphen(*item)) document_.Append(" ");
        firstItem = false;
    }
    return last;
}

// Follows directly on \pard, so an alignment not listed here leaves the paragraph at RTF's
// default, which is left.
void CRtfWriter::WriteAlignment(const CTextItem& item)
{
    switch (item.paragraphAlignment) {
    case kAlignLeft: document_.Append("\\ql "); break;
    case kAlignCentre: document_.Append("\\qc "); break;
    case kAlignRight: document_.Append("\\qr "); break;
    case kAlignJustified: document_.Append("\\qj "); break;
    default: break;
    }
}

// Writes an item's units, with a format command wherever the font changes. Ungrouped text carries
// the current font over from item to item, which works because \pard resets paragraph settings but
// not character settings.
void CRtfWriter::WriteItemText(const CTextItem& item, bool grouped)
{
    int32_t count = std::max(item.count, 0);
    if (grouped) {
        document_.Append("{");
        // A group states its own format, so it starts with no current font. It also keeps a final
        // hyphen, which only ungrouped text loses.
        currentFont_ = 0;
    } else if (count > 0 && item.text[static_cast<size_t>(count - 1)] == u'-') {
        --count; // a hyphen at a line's end joins the word to the next line
    }
    std::string units;
    for (int32_t i = 0; i < count; ++i) {
        // The list of font ids may be shorter than the text; units beyond it count as font 0.
        const int32_t font = static_cast<size_t>(i) < item.fontIds.size() ? item.fontIds[static_cast<size_t>(i)] : 0;
        if (font != currentFont_) {
            // Units collected so far belong to the old font and must go out before the new format
            // is written.
            document_.AppendText(units);
            units.clear();
            WriteRunFormat(font);
        }
        const char16_t unit = item.text[static_cast<size_t>(i)];
        if (unit == 0)
            units += 'X';
        else
            AppendRtfUnit(units, unit);
    }
    document_.AppendText(units);
    if (grouped) document_.Append("}");
}

// Writes the format of one font and remembers it as current. Without a font list, or for an
// unknown id, nothing is written and the current font stays, so the text goes on in the format
// before it.
void CRtfWriter::WriteRunFormat(int32_t fontId)
{
    const CFontListEntry* entry = fonts_ ? fonts_->FindById(fontId) : nullptr;
    // An id the font list does not hold keeps the current format.
    if (!entry) return;
    double size = entry->size;
    // Table text is at least 9 points high, so a 7 point font is written as \fs18.
    if (options_.tableMode) size = std::max(size, 9.0);
    // RTF counts font sizes in half points, so 10.5 points become 21. The colour number is the
    // font id less one: font 2 uses \cf1.
    document_.Printf("\\ul0\\nosupersub\\cf%d\\f%d\\fs%d", fontId - 1, fontId, static_cast<int32_t>(std::lround(size * 2)));
    // Both forms end in a blank, which closes the control word. Without it, text that starts with
    // digits would be read as part of the font size.
    document_.Append(entry->style ? "\\ul " : " ");
    currentFont_ = fontId;
}

} // namespace glean
