/*
 * Turns boxes, clip outlines, vector path records and text items into RTF shape groups and table
 * rows, and sizes, crops and encodes the page picture. The public writers open a shape group and
 * the small helpers fill in its position, outline and picture. Some helpers close groups that
 * another function opened, so a change to the braces in one string has to be matched in its
 * partner. The caller supplies shape ids and drawing orders, and state that outlives a call
 * travels through reference arguments.
 */
#include "htmlengine/writers/rtf/RtfDrawing.h"

#include "platform/gp/JpegFile.h"
#include "platform/gp/Targets.h"
#include "platform/text/RtfPictureText.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

namespace glean {

namespace {

constexpr double kPixelsPerTwip = 1.0 / 22.5; // 64 dots per inch
// Points beyond this count are dropped, while their path records are still taken from the chain.
constexpr size_t kMaxPolylinePoints = 1000;
// Vector shapes stop starting new shapes once one call has added this much text.
constexpr size_t kVectorTextBudget = 3 * 6291456;

// The cast cuts towards zero: 10.99 points are 219.8 twips and become 219.
int32_t Twips(double points) { return static_cast<int32_t>(points * 20); }
// Limits only the upper side, so an edge left of the page stays negative.
int32_t Capped(int32_t twips) { return std::min(twips, CRtfDocument::kMaxPaperTwips); }

// Leaves the instance group open after the position words so that the caller can add properties.
// With the caller's own \shp group two levels are then pending.
void WriteShapeInstance(CRtfDocument& doc, const RtfShapeBox& box, int behind)
{
    doc.Printf("\n{\\*\\shpinst\\shpleft%d\\shptop%d\\shpright%d\\shpbottom%d\\shpwr3\\shpfblwtxt%d\\shpz%d\\shplid%d",
               box.left, box.top, box.right, box.bottom, behind, box.order, box.id);
}

// The last line closes five groups: the picture, its value, its property, and the instance and
// shape groups opened before the call. Nothing can be added to the shape afterwards.
void WritePictureBody(CRtfDocument& doc, const std::vector<uint8_t>& jpeg, std::string_view missing)
{
    doc.Append("\n{\\sp{\\sn shapeType}{\\sv 75}}");
    doc.Append("\n{\\sp{\\sn fBehindDocument}{\\sv 1}}");
    doc.Append("\n{\\sp{\\sn pib}{\\sv {\\pict\\jpegblip\n");
    WritePictureHex(doc, jpeg, missing);
    doc.Append("}}}}}");
}

// Unlike WriteShapeInstance this opens no group: the caller has already written the \shp and
// \shpinst openings and closes them itself.
void WriteFloatingInstance(CRtfDocument& doc, const RtfShapeBox& box)
{
    doc.Printf("\\shpleft%d\\shptop%d\\shpright%d\\shpbottom%d\\shpfhdr0\\shpbxpage\\shpbypage\\shpwr3\\shpwrk0"
               "\\shpfblwtxt1\\shpz%d\\shplid%d",
               box.left, box.top, box.right, box.bottom, box.order, box.id);
}

// The number after "2;" counts the entries behind it and has to match them. Three points give
// 16384 and 45824, then 1 and 45824 twice, then 32768, which is 2 * 3 + 1 = 7 entries; a closed
// outline ends in 24577 and 32768 and has 8.
void WriteSegmentInfo(CRtfDocument& doc, int32_t points, bool closed)
{
    doc.Printf("\n{\\sp{\\sn pSegmentInfo}{\\sv 2;%d;16384;45824;", closed ? 2 * points + 2 : 2 * points + 1);
    for (int32_t k = 1; k < points; ++k) doc.Append("1;45824;");
    doc.Append(closed ? "24577;32768}}" : "32768}}");
}

int32_t Rgb(int32_t colour) { return colour & 0xFFFFFF; }

struct Point {
    int32_t x;
    int32_t y;
};

// Needs at least one point, since the box starts from points[0]. The box has to be complete before
// the first vertex is written, because vertices count from its left and top. Points (100,200) and
// (300,150) give a box from (100,150) to (300,200), extents 200 and 50, and vertices (0,50) and
// (200,0).
void WritePolyline(CRtfDocument& doc, const std::vector<Point>& points, int32_t order, int32_t width,
                   int32_t colour, int32_t id)
{
    RtfShapeBox box{points[0].x, points[0].y, points[0].x, points[0].y, order, id};
    for (const Point& p : points) {
        box.left = std::min(box.left, p.x);
        box.top = std::min(box.top, p.y);
        box.right = std::max(box.right, p.x);
        box.bottom = std::max(box.bottom, p.y);
    }
    doc.Append("\n\n{\\shp {\\*\\shpinst");
    WriteFloatingInstance(doc, box);
    doc.Append("\n{\\sp{\\sn shapeType}{\\sv 0}}{\\sp{\\sn fFlipH}{\\sv 0}}{\\sp{\\sn fFlipV}{\\sv 0}}");
    platform::AppendShapeProperty(doc.MutableBody(), "geoRight", box.right - box.left);
    platform::AppendShapeProperty(doc.MutableBody(), "geoBottom", box.bottom - box.top);
    doc.Append("{\\sp{\\sn shapePath}{\\sv 4}}");
    const int32_t count = static_cast<int32_t>(points.size());
    doc.Printf("\n{\\sp{\\sn pVerticies}{\\sv 8;%d;", count);
    for (size_t k = 0; k < points.size(); ++k)
        doc.Printf(k + 1 < points.size() ? "(%d,%d);" : "(%d,%d)}}", points[k].x - box.left, points[k].y - box.top);
    WriteSegmentInfo(doc, count, false);
    doc.Append("\n{\\sp{\\sn fFillOK}{\\sv 1}}{\\sp{\\sn fFilled}{\\sv 0}}");
    platform::AppendShapeProperty(doc.MutableBody(), "lineWidth", width);
    doc.Append("{\\sp{\\sn lineType}{\\sv 0}}{\\sp{\\sn fArrowheadsOK}{\\sv 1}}{\\sp{\\sn fBehindDocument}{\\sv 1}}");
    platform::AppendShapeProperty(doc.MutableBody(), "lineColor", Rgb(colour));
    doc.Append("\n}}");
}

// The ends have to meet exactly, without tolerance, and order, colour and width have to agree
// because a freeform has one value for each. The kind of a is not tested; the caller asks only
// when a is itself a segment.
bool Continues(const VectorPathRecord& a, const VectorPathRecord& b)
{
    return b.kind <= 0 && b.drawingOrder == a.drawingOrder && b.startX == a.endX && b.startY == a.endY &&
           b.value == a.value && b.lineWidth == a.lineWidth;
}

} // namespace

// The lower bound of one point keeps the division away from zero, and the floor of one pixel keeps
// a very narrow page drawable. A page of 612 by 792 points is 544 by 704 dots, the zoom is 1000 /
// 704 = 1.42, and the width becomes 772.
PagePictureSize PagePictureSizeFor(double pageWidth, double pageHeight)
{
    const double w = std::max(pageWidth, 1.0) * 20 * kPixelsPerTwip;
    const double h = std::max(pageHeight, 1.0) * 20 * kPixelsPerTwip;
    PagePictureSize size;
    size.zoom = 1000.0 / std::max(w, h);
    size.width = std::max(static_cast<int32_t>(w * size.zoom), 1);
    size.height = std::max(static_cast<int32_t>(h * size.zoom), 1);
    return size;
}

// The zoom has to be the one PagePictureSizeFor gave for the page: a margin of 36 points at zoom
// 1.42 is 45.4 pixels, cut to 45. Margins up to 0.01, negative ones included, cut nothing.
int32_t PagePictureCut(double margin, double zoom)
{
    return margin > 0.01 ? static_cast<int32_t>(margin * zoom * 20 * kPixelsPerTwip) : 0;
}

std::vector<uint8_t> EncodePagePicture(const gp::RasterTarget& raster, int32_t cut)
{
    if (!raster.IsValid()) return {};
    if (cut <= 0) return gp::EncodeJpeg(raster, 100);
    // A cut wider than the raster still leaves one pixel, so the target never gets a zero or
    // negative size.
    gp::RasterTarget cropped(std::max(raster.Width() - cut, 1), std::max(raster.Height() - cut, 1));
    if (!cropped.IsValid()) return {};
    cairo_t* cr = cairo_create(cropped.Surface());
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    // The negative offset moves pixel (cut, cut) of the raster to (0, 0), so the left and top
    // strips fall outside the new surface.
    cairo_set_source_surface(cr, raster.Surface(), -cut, -cut);
    cairo_paint(cr);
    cairo_destroy(cr);
    return gp::EncodeJpeg(cropped, 100);
}

void WritePictureHex(CRtfDocument& doc, const std::vector<uint8_t>& jpeg, std::string_view missing)
{
    if (jpeg.empty()) {
        doc.Append(missing);
        return;
    }
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string& body = doc.MutableBody();
    // Each byte becomes two digits, 0xAF for example "af", so the body can grow once here instead
    // of repeatedly in the loop.
    body.reserve(body.size() + 2 * jpeg.size() + 64);
    for (uint8_t byte : jpeg) {
        body += kDigits[byte >> 4];
        body += kDigits[byte & 15];
    }
}

void WritePagePictureShape(CRtfDocument& doc, const std::vector<uint8_t>& jpeg, double pageWidth, double pageHeight,
                           double margin, int32_t shapeId)
{
    // The casts come before the factor 20, so 611.9 points give 611 * 20 = 12220 twips, not 12238.
    const RtfShapeBox box{0, 0, static_cast<int32_t>(pageWidth - margin) * 20,
                          static_cast<int32_t>(pageHeight - margin) * 20, -10000, shapeId};
    doc.Append("{\\shp");
    // Below the text (\\shpfblwtxt1) as well as behind the document: a word processor that
    // reads the first word puts an opaque page picture over the page's text otherwise.
    WriteShapeInstance(doc, box, 1);
    WritePictureBody(doc, jpeg, "NO PIC IN BASIC RUN (1)!!!");
}

// fabs keeps the box from turning inside out when an item's edges are swapped. The bottom is
// counted from the top after its lower bound of 1, so the height survives that adjustment.
RtfShapeBox PictureShapeBox(const CTextItem& item, double leftMargin, double topMargin, int32_t shapeId)
{
    RtfShapeBox box;
    box.left = Twips(item.left - leftMargin);
    box.top = std::max(Twips(item.top - topMargin), 1);
    box.right = box.left + Twips(std::fabs(item.textRight - item.left));
    box.bottom = box.top + Twips(std::fabs(item.bottom - item.top));
    box.order = item.recordNumber;
    box.id = shapeId;
    return box;
}

void WritePictureShape(CRtfDocument& doc, const RtfShapeBox& box, const std::vector<uint8_t>& jpeg,
                       const std::vector<ClipPathRecord>& clips, int32_t group, size_t& cursor)
{
    static constexpr std::string_view kMissing = "NO PIC IN BASIC RUN (2)!!!";
    // One past the end stands for "no clip record", which is also what a negative group leaves.
    size_t at = clips.size();
    if (group >= 0) {
        // Groups are numbered in drawing order, so the search goes on from the last one used
        // unless the group lies behind it.
        const size_t from = cursor < clips.size() && clips[cursor].group <= group ? cursor : 0;
        for (size_t k = from; k < clips.size(); ++k)
            if (clips[k].group == group) {
                at = k;
                break;
            }
    }
    if (at >= clips.size()) {
        doc.Append("{\\shp");
        WriteShapeInstance(doc, box, 1);
        WritePictureBody(doc, jpeg, kMissing);
        return;
    }
    // Each turn writes one complete shape for one subpath, with the same box and id and its own
    // copy of the picture: 100,000 JPEG bytes under three subpaths add 600,000 hex digits.
    while (at < clips.size() && clips[at].group == group) {
        // The first record of a subpath is not a vertex: its x and y are the outline's extents and
        // vertexCount announces the records behind it. With the head at 4 and the next subpath at
        // 9, records 5 to 8 are the vertices and vertexCount has to be 4.
        const ClipPathRecord& head = clips[at];
        size_t end = at + 1;
        while (end < clips.size() && clips[end].group == group && clips[end].subpath == head.subpath) ++end;
        doc.Append("{\\shp");
        WriteShapeInstance(doc, box, 1);
        doc.Append("\n{\\sp{\\sn shapeType}{\\sv 0}}");
        doc.Append("\n{\\sp{\\sn fFlipH}{\\sv 0}}");
        doc.Append("\n{\\sp{\\sn fFlipV}{\\sv 0}}");
        doc.Append("\n{\\sp{\\sn rotation}{\\sv 0}}");
        platform::AppendShapeProperty(doc.MutableBody(), "geoRight", head.x);
        platform::AppendShapeProperty(doc.MutableBody(), "geoBottom", head.y);
        doc.Append("\n{\\sp{\\sn shapePath}{\\sv 4}}");
        doc.Printf("\n{\\sp{\\sn pVerticies}{\\sv 8;%d;", head.vertexCount);
        for (size_t k = at + 1; k < end; ++k) doc.Printf(k == at + 1 ? "(%d,%d)" : ";(%d,%d)", clips[k].x, clips[k].y);
        doc.Append("}}");
        WriteSegmentInfo(doc, head.vertexCount, true);
        doc.Append("\n{\\sp{\\sn fFillOK}{\\sv 1}}{\\sp{\\sn fFilled}{\\sv 1}}{\\sp{\\sn fillType}{\\sv 3}}"
                   "{\\sp{\\sn fLine}{\\sv 0}}{\\sp{\\sn lineColor}{\\sv 0}}{\\sp{\\sn lineType}{\\sv 0}}"
                   "{\\sp{\\sn fArrowheadsOK}{\\sv 1}}{\\sp{\\sn fBehindDocument}{\\sv 1}}");
        doc.Append("\n{\\sp{\\sn fillBlip}{\\sv {\\pict\\jpegblip\n");
        WritePictureHex(doc, jpeg, kMissing);
        doc.Append("}}}}}");
        at = end;
    }
    cursor = at > 0 ? at - 1 : 0;
}

// Only the width is scaled, not the left edge, and the right side gets 100 twips of room per point
// of font size. Left 72, textRight 172, scale 90 and size 10 give (90 + 72) * 20 + 1000 = 4240 on
// the right and 1440 - 140 = 1300 on the left.
RtfTextBox TextBoxFor(const CTextItem& item, double scale, double topMargin)
{
    const double size = item.avgFontSize;
    RtfTextBox box;
    box.left = Capped(Twips(item.left) - 140);
    box.top = Capped(Twips(item.top - topMargin));
    box.right = Capped(static_cast<int32_t>(((item.textRight - item.left) * scale / 100 + item.left) * 20 + 100 * size));
    const double height = item.bottom - item.top;
    // Leaves ten points below the text, or a tenth of the height once that exceeds 100 points.
    const int32_t bottom = Twips(item.bottom - topMargin + std::max(10.0, height / 10));
    box.bottom = std::clamp(bottom, 1, CRtfDocument::kMaxPaperTwips);
    box.lineSpacing = static_cast<int32_t>(size * 14.8);
    return box;
}

void WriteTextBox(CRtfDocument& doc, const RtfTextBox& box, int32_t expand, int32_t scale,
                  const std::function<void()>& writeRun)
{
    doc.Append("\n\n{\\shp {\\*\\shpinst");
    // The id serves as the drawing order too, so boxes with the default id share one order.
    WriteFloatingInstance(doc, {box.left, box.top, box.right, box.bottom, box.id, box.id});
    doc.Append("\n{\\sp{\\sn shapeType}{\\sv 202}}{\\sp{\\sn fFlipH}{\\sv 0}}{\\sp{\\sn fFlipV}{\\sv 0}}"
               "{\\sp{\\sn fRecolorFillAsPicture}{\\sv 0}}{\\sp{\\sn fUseShapeAnchor}{\\sv 0}}{\\sp{\\sn fLine}{\\sv 0}}"
               "{\\sp{\\sn fFilled}{\\sv 0}}{\\sp{\\sn fLayoutInCell}{\\sv 1}}{\\sp{\\sn fBehindDocument}{\\sv 1}}");
    doc.Printf("{\\shptxt\\pard\\plain \\qj\\sl%d \\li0\\ri0 ", box.lineSpacing);
    // No space follows the scale number, so a run starting with a digit would be read as part of
    // it; a group or control word ends it.
    doc.Printf("\\expndtw%d\\charscalex%d", expand, scale);
    if (writeRun) writeRun();
    doc.Append("{\\par}}}}");
}

int32_t WriteVectorShapes(CRtfDocument& doc, std::deque<VectorPathRecord>& chain, int32_t limit,
                          bool pagePictureMode, int32_t& shapeId)
{
    const size_t start = doc.Position();
    int32_t shapes = 0;
    std::vector<Point> polyline;
    // Above 0 this is the vertex count of the open polygon, 0 means none is open, and -1 marks a
    // polygon left out for the budget, whose vertices are then ignored.
    int32_t polygonPoints = 0;
    RtfShapeBox polygon;
    auto takes = [&](const VectorPathRecord& r) { return pagePictureMode || limit < 0 || r.drawingOrder < limit; };
    // A polygon whose last vertex never comes is still closed, so that the groups balance.
    auto closeBrokenPolygon = [&]() {
        if (polygonPoints <= 0) return;
        // The vertices before it end in a separator, so one more is needed to finish the list.
        doc.Append("(0,0)}}");
        WriteSegmentInfo(doc, polygonPoints, true);
        doc.Append("{\\sp{\\sn fBehindDocument}{\\sv 1}}\n}}");
        polygonPoints = 0;
        ++shapes;
    };
    while (!chain.empty() && takes(chain.front())) {
        // A copy, because pop_front destroys the record and the code below compares it with the
        // chain's new front.
        const VectorPathRecord r = chain.front();
        chain.pop_front();
        const bool mayStart = doc.Position() - start <= kVectorTextBudget;
        if (r.kind <= 1) closeBrokenPolygon();
        if (r.kind <= 0) {
            // The next record must pass the limit too. Otherwise the run would wait for a segment
            // that stays in the chain, and the points gathered so far would be lost at the end of
            // the call.
            const bool continued = !chain.empty() && takes(chain.front()) && Continues(r, chain.front());
            if (!polyline.empty() || continued) {
                if (polyline.empty() && !mayStart) continue;
                // A segment adds only its start, as its end is the next one's start; the last
                // segment adds its end as well. Segments A-B, B-C and C-D give A, B, C, D.
                if (polyline.size() < kMaxPolylinePoints) polyline.push_back({r.startX, r.startY});
                if (continued) continue;
                if (polyline.size() < kMaxPolylinePoints) polyline.push_back({r.endX, r.endY});
                WritePolyline(doc, polyline, r.drawingOrder, r.lineWidth, r.value, shapeId++);
                polyline.clear();
                ++shapes;
                continue;
            }
            if (!mayStart) continue;
            doc.Append("\n{\\shp {\\*\\shpinst");
            WriteFloatingInstance(doc, {r.startX, r.startY, r.endX, r.endY, r.drawingOrder, shapeId++});
            doc.Append("{\\sp{\\sn shapeType}{\\sv 20}}{\\sp{\\sn fBehindDocument}{\\sv 1}}");
            doc.Printf("{\\sp{\\sn lineColor}{\\sv %d}}{\\sp{\\sn lineWidth}{\\sv %d}}\n}}", Rgb(r.value), r.lineWidth);
            ++shapes;
        } else if (r.kind == 1) {
            if (!mayStart) {
                polygonPoints = -1;
                continue;
            }
            polygon = {r.startX, r.startY, r.endX, r.endY, r.drawingOrder, shapeId++};
            // For this kind the value is the number of vertices, not a colour.
            polygonPoints = std::max(r.value, 1);
            doc.Append("\n\n{\\shp {\\*\\shpinst");
            WriteFloatingInstance(doc, polygon);
            doc.Append("\n{\\sp{\\sn shapeType}{\\sv 0}}{\\sp{\\sn fFlipH}{\\sv 0}}{\\sp{\\sn fFlipV}{\\sv 0}}");
            platform::AppendShapeProperty(doc.MutableBody(), "geoRight", polygon.right - polygon.left);
            platform::AppendShapeProperty(doc.MutableBody(), "geoBottom", polygon.bottom - polygon.top);
            doc.Printf("\n{\\sp{\\sn pVerticies}{\\sv 8;%d;", polygonPoints);
        } else if (polygonPoints > 0) {
            // Kind 3 is the final vertex and its value carries the fill colour, so the fill can be
            // written only now.
            const bool last = r.kind == 3;
            doc.Printf(last ? "(%d,%d)}}" : "(%d,%d);", r.startX - polygon.left, r.startY - polygon.top);
            if (!last) continue;
            WriteSegmentInfo(doc, polygonPoints, true);
            doc.Append("\n{\\sp{\\sn fFillOK}{\\sv 1}}{\\sp{\\sn fFilled}{\\sv 1}}");
            platform::AppendShapeProperty(doc.MutableBody(), "fillColor", Rgb(r.value));
            doc.Append("{\\sp{\\sn fLine}{\\sv 0}}{\\sp{\\sn lineType}{\\sv 0}}{\\sp{\\sn fArrowheadsOK}{\\sv 1}}"
                       "{\\sp{\\sn fBehindDocument}{\\sv 1}}{\\sp{\\sn lineColor}{\\sv 0}}\n}}");
            polygonPoints = 0;
            ++shapes;
        }
    }
    // The chain or the limit may end inside a polygon. A polyline needs no such step, since it is
    // written as soon as no accepted record continues it.
    closeBrokenPolygon();
    return shapes;
}

CTextItem* WriteTableRows(CRtfDocument& doc, CTextItem* first, int32_t columns, int32_t flowBand,
                          const std::function<void(const CTextItem&)>& writeRun)
{
    columns = std::max(columns, 1);
    auto rowDefinition = [&]() {
        doc.Append("\n{\\trowd\\trautofit1\\intbl");
        // Multiplying before dividing lets the last edge reach exactly 8640: three columns end at
        // 2880, 5760 and 8640.
        for (int32_t k = 1; k <= columns; ++k)
            doc.Printf("\n\\cltxlrtb\\clftsWidth1\\cellx%d", 8640 * k / columns);
        doc.Append("\n\\row}");
    };
    doc.Append("\\par\\pard{");
    bool open = false;
    int32_t line = 0;
    int32_t cells = 0;
    CTextItem* last = nullptr;
    CTextItem* item = first;
    for (; item; item = item->next) {
        if (item->live != 1 || item->isPicture || item->fullRow || item->bandNumber != flowBand) break;
        // A row is finished only when the next one starts, so the previous row is padded and
        // defined here, and the last one after the loop.
        if (!open || item->rowNumber != line) {
            if (open) {
                for (; cells < columns; ++cells) doc.Append("\n\\cell\n");
                rowDefinition();
            }
            doc.Append("\n\n\\trowd\\trautofit1\\intbl");
            open = true;
            line = item->rowNumber;
            cells = 0;
        }
        // Empty cells stand for skipped columns: after column 1, an item of column 4 gets two of
        // them before its own.
        for (; cells < item->columnNumber - 1; ++cells) doc.Append("\n{}\\cell");
        writeRun(*item);
        doc.Append("\\cell");
        cells = item->columnNumber;
        last = item;
    }
    // With no item accepted this still writes one row of empty cells.
    for (; cells < columns; ++cells) doc.Append("\n{}\\cell");
    rowDefinition();
    doc.Append("\n\n}");
    // Giving first back when nothing was accepted lets a caller that goes on at the result's next
    // still advance.
    return item ? (last ? last : first) : nullptr;
}

} // namespace glean
