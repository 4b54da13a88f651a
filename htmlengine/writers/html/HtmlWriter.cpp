/*
 * Builds the HTML in three strings that grow side by side: head_ collects the font rules, body_
 * the page boxes and list_ the names of the files. Write resets this state, makes the picture
 * folder, looks for text in the document and then runs WritePage for each page in order. WritePage
 * lays out the text, puts the page picture and any line drawing first and the blocks after them,
 * and moves verticalOffset_ down for the next page. Pictures reach the disk during this walk and
 * are noted in written_, so that Cleanup can take them back after a failure or a cancelled run.
 * The file list and then the HTML file are saved last.
 */
#include "htmlengine/writers/html/HtmlWriter.h"
#include "platform/text/Formatted.h"

#include "htmlengine/reader/fonts/FontList.h"
#include "htmlengine/writers/html/HtmlText.h"
#include "htmlengine/writers/layout/ReadingOrder.h"
#include "platform/file/SaveFile.h"
#include "platform/gp/Bitmap.h"
#include "platform/gp/JpegFile.h"
#include "platform/gp/Targets.h"
#include "platform/text/MarkupText.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <system_error>

namespace glean {

namespace {

// A twip is 1/1440 inch, and 1440 / 22.5 = 64. A length in points is first multiplied by 20 to get
// twips, so 72 points become 64 pixels.
constexpr double kPixelsPerTwip = 1.0 / 22.5; // 64 dots per inch
constexpr const char* kLineEnd = "\r\n";

std::string PathText(const std::filesystem::path& path) { return path.string(); }

} // namespace

// The source is held by reference and the font list by pointer, so both must outlive the writer.
// The font list may be null, in which case no font rules are written.
CHtmlWriter::CHtmlWriter(CHtmlPageSource& source, const CFontList* fonts, std::filesystem::path outputPath,
                         HtmlWriterOptions options)
    : source_(source), fonts_(fonts), output_(std::move(outputPath)), options_(options)
{
}

void CHtmlWriter::AppendBody(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    platform::AppendFormatted(body_, format, args);
    va_end(args);
}

std::string CHtmlWriter::PictureFolderName(const std::filesystem::path& outputPath)
{
    // A name without an extension keeps all of itself.
    const std::filesystem::path name = outputPath.filename();
    // Only the last extension goes: "report.v2.html" gives "report.v2_files".
    return (name.has_extension() ? name.stem() : name).string() + "_files";
}

std::pair<int32_t, int32_t> CHtmlWriter::PictureSize(int32_t pageWidth, int32_t pageHeight, double* scale)
{
    // A page box without extent still gets a picture of one pixel on that side.
    const double e1 = std::max(pageHeight, 1) * 20 * kPixelsPerTwip;
    // For a page of 612 by 792 points the extents are 544 and 704 pixels. The smaller factor, 1000
    // / 704 = 1.42, wins and makes the picture 772 pixels wide and about 1000 high. The factor is
    // not capped at 1, so small pages are enlarged to the same longer side.
    const double e2 = std::max(pageWidth, 1) * 20 * kPixelsPerTwip;
    const double s = std::min(kPictureSide / e1, kPictureSide / e2);
    if (scale) *scale = s;
    return {std::max(static_cast<int32_t>(s * e2), 1), std::max(static_cast<int32_t>(s * e1), 1)};
}

bool CHtmlWriter::MakePictureFolder()
{
    // This form ends in a slash and goes into links and the file list, while pictureFolder_ is
    // used to reach the files on disk.
    relativeFolder_ = PictureFolderName(output_) + "/";
    pictureFolder_ = output_.parent_path() / PictureFolderName(output_);
    std::error_code error;
    // A folder that already stands there is used as it is. Otherwise only the last level is
    // created, so the output's parent folder must exist.
    if (std::filesystem::is_directory(pictureFolder_, error)) return true;
    madeFolder_ = std::filesystem::create_directory(pictureFolder_, error);
    return madeFolder_;
}

void CHtmlWriter::Cleanup()
{
    // Errors are collected and ignored, because this already runs on a failure path.
    std::error_code error;
    for (const auto& file : written_) std::filesystem::remove(file, error);
    written_.clear();
    // The files go first, since remove takes only an empty folder. A folder holding anything else
    // therefore stays.
    if (madeFolder_) std::filesystem::remove(pictureFolder_, error);
    madeFolder_ = false;
}

void CHtmlWriter::AddFontClass(int32_t fontId)
{
    // The set makes sure each font gets its rules once. An id without an entry in the list is
    // still remembered, and its class name then stands in the markup without a rule.
    if (!fontClasses_.insert(fontId).second || !fonts_) return;
    const CFontListEntry* entry = fonts_->FindById(fontId);
    if (!entry) return;
    char name[32];
    std::snprintf(name, sizeof name, "cls_%03d", fontId);
    const std::string family = FontFamilyCss(entry->faceName);
    // Rounds to whole pixels with halves going up: 10.5 becomes 11.
    const int size = static_cast<int>(std::trunc(entry->size + 0.5));
    const uint32_t c = entry->colour;
    const char* weight = entry->faceName.find("Bold") != std::string::npos ? "bold" : "normal";
    const std::string style = FontStyleCss(entry->faceName);
    // Both elements need a rule: blocks in one font carry the class on their div, mixed blocks on
    // the spans inside it.
    for (const char* element : {"span", "div"}) {
        char rule[512];
        std::snprintf(rule, sizeof rule,
                      "%s.%s{font-family:%s;font-size:%dpx;color:rgb(%d,%d,%d);font-weight:%s;font-style:%s}\r\n",
                      element, name, family.c_str(), size, static_cast<int>((c >> 16) & 0xFF),
                      static_cast<int>((c >> 8) & 0xFF), static_cast<int>(c & 0xFF), weight, style.c_str());
        // This lands inside the style element, which Write leaves open until the last page is
        // done. Rules can therefore be added while pages are being written, but not afterwards.
        head_ += rule;
    }
}

void CHtmlWriter::WriteRuns(const CTextItem& block)
{
    // Splits the block into the longest stretches of one font. Font ids 4, 4, 7 give a span
    // cls_004 with two characters and a span cls_007 with one. The block must hold a font id for
    // each of its count characters.
    int32_t start = 0;
    while (start < block.count) {
        const int32_t id = block.fontIds[static_cast<size_t>(start)];
        int32_t end = start + 1;
        while (end < block.count && block.fontIds[static_cast<size_t>(end)] == id) ++end;
        AddFontClass(id);
        const std::u16string_view run(block.text.data() + start, static_cast<size_t>(end - start));
        AppendBody("<span class=\"cls_%03d\">%s</span>\r\n", id, platform::Utf16ToUtf8Escaped(run).c_str());
        start = end;
    }
}

bool CHtmlWriter::RenderPagePicture(int32_t pageNumber, int32_t pageWidth, int32_t pageHeight, const std::string& file)
{
    double scale = 1;
    const auto [width, height] = PictureSize(pageWidth, pageHeight, &scale);
    gp::RasterTarget raster(width, height);
    if (!raster.IsValid()) return false;
    // Images that go to files of their own are skipped here, or they would show twice. When
    // vectors are drawn by script, this call also collects the records that WritePage takes
    // afterwards.
    source_.DrawPicture(pageNumber, raster, std::max(pageHeight, 1) * 20 * kPixelsPerTwip,
                        std::max(pageWidth, 1) * 20 * kPixelsPerTwip, scale,
                        !options_.imagesToBackground, DrawsVectors());
    // The margin is cut off at the left and the top only.
    const int32_t cut = options_.margin > 0.01 ? static_cast<int32_t>(options_.margin * scale * 20 * kPixelsPerTwip) : 0;
    if (cut <= 0) return gp::WriteJpeg(raster, file, options_.jpegQuality);
    // A margin of 36 points at a scale of 1.42 is 36 * 20 / 22.5 * 1.42, cut down to 45 pixels. At
    // least one pixel remains on each side, however large the margin.
    gp::RasterTarget cropped(std::max(width - cut, 1), std::max(height - cut, 1));
    if (!cropped.IsValid()) return false;
    cairo_t* cr = cairo_create(cropped.Surface());
    // SOURCE replaces the target's pixels instead of blending with them. The negative offsets
    // below push the first rows and columns off the target.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, raster.Surface(), -cut, -cut);
    cairo_paint(cr);
    cairo_destroy(cr);
    return gp::WriteJpeg(cropped, file, options_.jpegQuality);
}

std::string CHtmlWriter::NextPictureName()
{
    // Page pictures and single images share this counter, so their names cannot collide within a
    // run. The first is image001.jpg.
    ++pictureCount_;
    char name[32];
    std::snprintf(name, sizeof name, "image%03d.jpg", pictureCount_);
    return name;
}

std::unique_ptr<gp::RasterTarget> PictureRaster(const gp::Bitmap& bitmap, int32_t orientation)
{
    const int w = bitmap.Width(), h = bitmap.Height();
    // A quarter turn swaps width and height, a flip keeps them.
    const bool turned = orientation == 2;
    auto raster = std::make_unique<gp::RasterTarget>(turned ? h : w, turned ? w : h);
    if (!raster->IsValid()) return nullptr;
    raster->Clear(0xFFFFFF);
    cairo_surface_t* surface = raster->Surface();
    // Cairo wants pending drawing flushed before its pixels are touched directly, and the surface
    // marked dirty afterwards.
    cairo_surface_flush(surface);
    uint8_t* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const uint32_t argb = bitmap.GetPixel(x, y);
            const uint32_t a = argb >> 24;
            uint32_t rgb = 0;
            for (int shift = 0; shift < 24; shift += 8) {
                const uint32_t c = (argb >> shift) & 0xFF;
                // Mixes the channel with white by its alpha, where adding 127 rounds to the
                // nearest value. Black at alpha 128 gives (0 + 255 * 127 + 127) / 255 = 127, and
                // alpha 0 gives pure white.
                rgb |= ((c * a + 255 * (255 - a) + 127) / 255) << shift;
            }
            // In a turned image 4 wide and 3 high, the top right pixel (3, 0) goes to (0, 0) and
            // the top left one to (0, 3).
            const int tx = turned ? y : x;
            const int ty = turned ? w - 1 - x : orientation == 3 ? h - 1 - y : y;
            // The stride counts bytes, so the row is found on the byte pointer before the cast to
            // pixels.
            reinterpret_cast<uint32_t*>(data + static_cast<std::ptrdiff_t>(ty) * stride)[tx] = rgb;
        }
    }
    cairo_surface_mark_dirty(surface);
    return raster;
}

void CHtmlWriter::WritePictureBlock(int32_t pageNumber, const CTextItem& block, double left, double top)
{
    const std::unique_ptr<gp::Bitmap> bitmap = source_.PictureBitmap(pageNumber, block);
    // An image that cannot be converted is left out.
    if (!bitmap || bitmap->IsEmpty()) return;
    const std::unique_ptr<gp::RasterTarget> raster = PictureRaster(*bitmap, block.orientation);
    if (!raster) return;
    // The name is taken only once there is a raster, so an image left out uses up no number.
    const std::string name = NextPictureName();
    const std::string relative = relativeFolder_ + name;
    list_ += "<output_file>" + EscapeXml(relative) + "</output_file> " + kLineEnd;
    const std::filesystem::path absolute = pictureFolder_ / name;
    // Noted before the write, so that a half-written file is removed too. The exception below ends
    // in Write, which cleans up and answers false.
    written_.push_back(absolute);
    if (!gp::WriteJpeg(*raster, PathText(absolute), 100))
        throw std::filesystem::filesystem_error("picture not written", absolute,
                                                std::make_error_code(std::errc::io_error));
    // The block's sides may come in either order, so the larger value counts as right or bottom.
    // The caller picks left and top by the smaller one.
    const double right = std::max(block.left, block.textRight), bottom = std::max(block.bottom, block.top);
    AppendBody("<div style=\"position:absolute;left:%.2fpx;top:%.2fpx\">\r\n", left, top);
    AppendBody("<img src=\"%s\" width=%.2f height=%.2f></div>\r\n",
               platform::PercentEncodePath(relative, platform::UrlPathBytes()).c_str(), right - left,
               bottom - top);
}

namespace {

struct ScriptPoint {
    int32_t x, y;
};

// Twips to whole points, with halves rounded away from zero: 30 twips become 2.
int32_t Units(int32_t twips) { return static_cast<int32_t>(std::lround(twips / 20.0)); }

} // namespace

void CHtmlWriter::WriteVectorScript(const std::vector<VectorPathRecord>& records)
{
    // The records form a flat list. A segment stands alone, while a polygon is a start record,
    // whose value is its vertex count, followed by its vertices. A page without records gets no
    // script and does not cause the library to be copied.
    if (records.empty()) return;
    if (!wroteScript_) {
        // The page boxes load the library from the picture folder; one already there is kept.
        const std::filesystem::path copy = pictureFolder_ / "linework.js";
        std::error_code error;
        if (!std::filesystem::exists(copy, error)) {
            if (!std::filesystem::copy_file(options_.drawingLibrary, copy, error))
                throw std::filesystem::filesystem_error("drawing library not copied", copy, error);
            // Only a copy made here is noted, so Cleanup leaves a library that was there before.
            written_.push_back(copy);
        }
        wroteScript_ = true;
    }
    body_ += "<script type=\"text/javascript\">\r\n";
    // Colours are kept red lowest; the page wants them red first.
    auto setColor = [&](int32_t value) {
        // For example 0x332211 is written as #112233.
        const uint32_t c = static_cast<uint32_t>(value);
        AppendBody("jg.setColor(\"#%06x\");\r\n", (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF));
    };
    auto fillRect = [&](int32_t left, int32_t top, int32_t width, int32_t height) {
        // The callers pass the distance between first and last pixel, so one is added to count
        // both ends. A distance of 0 still gives a visible line one pixel wide.
        AppendBody("jg.fillRect(%d,%d,%d,%d);\r\n", left, top, width + 1, height + 1);
    };
    for (size_t i = 0; i < records.size();) {
        const VectorPathRecord& r = records[i];
        if (r.kind <= VectorPathRecord::kSegment) {
            ++i;
            setColor(r.value);
            const int32_t x0 = Units(r.startX), y0 = Units(r.startY), x1 = Units(r.endX), y1 = Units(r.endY);
            const double points = r.lineWidth * 7.874015748031496e-05;
            // A thin upright segment is a rectangle as thick as the stroke.
            const int32_t thickness = std::max<int32_t>(1, static_cast<int32_t>(std::lround(points)));
            // A nearly level line is a rectangle centred on the stroke. From (10,50) to (90,50)
            // with thickness 3 the script gets fillRect(10,49,81,3).
            if (std::abs(y1 - y0) < 2) {
                fillRect(std::min(x0, x1), std::min(y0, y1) - thickness / 2, std::abs(x1 - x0),
                         std::abs(y1 - y0) + thickness - 1);
            } else if (std::abs(x1 - x0) < 2) {
                fillRect(std::min(x0, x1) - thickness / 2, std::min(y0, y1), std::abs(x1 - x0) + thickness - 1,
                         std::abs(y1 - y0));
            } else {
                // Slanting lines are left to the library, with the unrounded stroke width.
                AppendBody("jg.setStroke(%.2f);\r\n", points);
                AppendBody("jg.drawLine(%d,%d,%d,%d);\r\n", x0, y0, x1, y1);
            }
            continue;
        }
        if (r.kind != VectorPathRecord::kPolygonStart) {
            ++i; // a vertex without its polygon start
            continue;
        }
        std::vector<ScriptPoint> polygon;
        int32_t color = 0;
        size_t j = i + 1;
        // Reading stops at the announced count, at a record that is no vertex, or after the
        // closing vertex. A negative count is taken as 0. Since j starts past the start record,
        // the outer loop moves on in each case.
        for (; j < records.size() && polygon.size() < static_cast<size_t>(std::max(r.value, 0)); ++j) {
            const VectorPathRecord& v = records[j];
            if (v.kind != VectorPathRecord::kVertex && v.kind != VectorPathRecord::kLastVertex) break;
            polygon.push_back({Units(v.startX), Units(v.startY)});
            // The last vertex read decides the polygon's colour.
            color = v.value;
            if (v.kind == VectorPathRecord::kLastVertex) {
                ++j;
                break;
            }
        }
        i = j;
        if (polygon.empty()) continue;
        int32_t left = polygon[0].x, right = left, top = polygon[0].y, bottom = top;
        for (const ScriptPoint& p : polygon) {
            left = std::min(left, p.x), right = std::max(right, p.x);
            top = std::min(top, p.y), bottom = std::max(bottom, p.y);
        }
        setColor(color);
        // A polygon is a rectangle when it has at least four points, each lies within 1 of a
        // corner of its bounds, and all four corners are met. The tolerance absorbs the rounding
        // to whole points. The last condition rejects a triangle with a repeated point.
        bool boxed = polygon.size() >= 4;
        bool corners[4] = {false, false, false, false};
        for (const ScriptPoint& p : polygon) {
            const bool atLeft = std::abs(p.x - left) <= 1, atRight = std::abs(p.x - right) <= 1;
            const bool atTop = std::abs(p.y - top) <= 1, atBottom = std::abs(p.y - bottom) <= 1;
            boxed = boxed && (atLeft || atRight) && (atTop || atBottom);
            corners[0] = corners[0] || (atLeft && atTop);
            corners[1] = corners[1] || (atRight && atTop);
            corners[2] = corners[2] || (atRight && atBottom);
            corners[3] = corners[3] || (atLeft && atBottom);
        }
        boxed = boxed && corners[0] && corners[1] && corners[2] && corners[3];
        // A shape less than 2 across is filled as its bounds, so that it still shows as at least
        // one pixel.
        if (boxed || right - left < 2 || bottom - top < 2) {
            fillRect(left, top, right - left, bottom - top);
            continue;
        }
        std::string xs, ys;
        for (const ScriptPoint& p : polygon) {
            xs += (xs.empty() ? "" : ",") + std::to_string(p.x);
            ys += (ys.empty() ? "" : ",") + std::to_string(p.y);
        }
        body_ += "jg.fillPolygon(new Array(" + xs + "),new Array(" + ys + "));\r\n";
    }
    // The library gathers the drawing calls and puts them on the page only at paint.
    body_ += "jg.paint();\r\n</script>\r\n";
}

void CHtmlWriter::WritePage(int32_t pageNumber, const HtmlPageBox& box)
{
    CTextPage* textPage = source_.TextPage(pageNumber);
    // Stays null when there is no text page or the layout fails. The page then still gets its box
    // and, where wanted, its picture.
    CTextItem* blocks = nullptr;
    if (textPage && CPageLayout(*textPage, LayoutOptions{false, false, options_.useOcr}).Run())
        blocks = OrderBlocksForReading(*textPage);

    // The box is given before rotation, so a quarter turn swaps its sides: 612 by 792 is shown 792
    // wide.
    const bool sideways = box.rotation != 0 && box.rotation != 180;
    const int32_t width = sideways ? box.height : box.width;
    const int32_t height = sideways ? box.width : box.height;
    AppendBody("<div style=\"position:absolute;left:%dpx;top:%dpx;width:%dpx;height:%dpx;overflow:hidden\">\r\n", 0,
               verticalOffset_, width, height);

    if (options_.useOcr != 2 && (options_.useOcr == 3 || documentHasText_)) {
        const std::string name = NextPictureName();
        const std::string relative = relativeFolder_ + name;
        AppendBody("<div style=\"position:absolute;left:0px;top:0px\">\r\n");
        AppendBody("<img src=\"%s\" width=%d height=%d></div>\r\n",
                   platform::PercentEncodePath(relative, platform::UrlPathBytes()).c_str(), width, height);
        list_ += "<output_file>" + EscapeXml(relative) + "</output_file> " + kLineEnd;
        const std::filesystem::path absolute = pictureFolder_ / name;
        written_.push_back(absolute);
        if (!RenderPagePicture(pageNumber, width, height, PathText(absolute)))
            throw std::filesystem::filesystem_error("page picture not written", absolute,
                                                    std::make_error_code(std::errc::io_error));
        // Must follow RenderPagePicture, whose drawing leaves the records behind.
        if (DrawsVectors()) WriteVectorScript(source_.TakeVectorPaths(pageNumber));
    }

    bool hasBlocks = false;
    for (const CTextItem* block = blocks; block; block = block->next) {
        // Blocks whose live value is not 1 are passed over and do not count for the rule below the
        // page.
        if (block->live != 1) continue;
        hasBlocks = true;
        // Blocks reaching past the left or top edge are moved to 0.
        const double left = std::max(0.0, static_cast<double>(std::min(block->left, block->textRight)));
        const double top = std::max(0.0, static_cast<double>(std::min(block->bottom, block->top)));
        // Pictures are part of the page picture unless they go to files of their own.
        if (block->isPicture) {
            if (!options_.imagesToBackground) WritePictureBlock(pageNumber, *block, left, top);
            continue;
        }
        AppendBody("<div style=\"position:absolute;left:%.2fpx;top:%.2fpx\"", left, top);
        // A common font id of 0 means the block has no single font, so WriteRuns gives each
        // stretch its own span.
        if (block->commonFontId != 0) {
            AddFontClass(block->commonFontId);
            AppendBody(" class=\"cls_%03d\">", block->commonFontId);
            body_ += platform::Utf16ToUtf8Escaped(block->Text());
        } else {
            body_ += ">\r\n";
            WriteRuns(*block);
        }
        body_ += "</div>\r\n";
    }
    body_ += "</div>\r\n";
    // The rule sits in the middle of the 20-pixel gap between pages. After a first page 792 high
    // it stands at 802, and the next page starts at 812.
    if (hasBlocks) AppendBody("<div style=\"position:absolute;top:%dpx;width:%dpx\"><HR></div>\r\n", verticalOffset_ + height + 10, width);
    // A page without blocks still takes its place in the stack.
    verticalOffset_ += height + 20;
}

bool CHtmlWriter::Write()
{
    head_ = "<html>\r\n<head><meta http-equiv=Content-Type content=\"text/html; charset=UTF-8\">\r\n"
            "<style type=\"text/css\"><!--\r\n";
    body_ = "<body>\r\n";
    list_ = "<output_files> <output_file> " + EscapeXml(PathText(output_)) + "</output_file>" + kLineEnd;
    verticalOffset_ = 0;
    pictureCount_ = 0;
    fontClasses_.clear();
    written_.clear();
    wroteScript_ = false;
    std::error_code missing;
    // Settled before the first page, because DrawsVectors depends on it. A path that cannot be
    // examined counts as not found instead of throwing.
    libraryFound_ = !options_.drawingLibrary.empty() && std::filesystem::is_regular_file(options_.drawingLibrary, missing);
    if (!MakePictureFolder()) return false;
    try {
        HtmlPageBox box;
        documentHasText_ = false;
        // This pass runs ahead because the first page's picture may depend on text found only on a
        // later page. It stops at the first page classified 1 or 3.
        for (int32_t n = 1; !documentHasText_ && source_.PageBox(n, box); ++n) {
            const CTextPage* page = source_.TextPage(n);
            documentHasText_ = page && (page->classification == 1 || page->classification == 3);
        }
        for (int32_t n = 1; source_.PageBox(n, box); ++n) {
            // Relaxed order is enough, as the flag is only a signal and no other data is read on
            // the strength of it.
            if (options_.cancel && options_.cancel->load(std::memory_order_relaxed)) {
                Cleanup();
                return false;
            }
            WritePage(n, box);
        }
        // The style element can be closed only now, since any page may have added font rules.
        head_ += "--></style>\r\n";
        if (wroteScript_) {
            // The library and the jg object stand in the head, so they exist before the scripts in
            // the page boxes use them.
            head_ += "<script type=\"text/javascript\" src=\"" +
                     platform::PercentEncodePath(relativeFolder_ + "linework.js", platform::UrlPathBytes()) +
                     "\"></script>\r\n<script>var jg=new jsGraphics();</script>\r\n";
        }
        head_ += "</head>\r\n";
        body_ += "\r\n</body>\r\n</html>\r\n";
        list_ += std::string("</output_files> ") + kLineEnd;

        // Each file is written beside its name and put there only when whole: a failure leaves
        // what stood under the name before as it was, and removes only what this call wrote.
        const std::filesystem::path listPath = pictureFolder_ / "filelist.xml";
        if (!platform::SaveFile(listPath.string(), list_, platform::LineEnds::kAsGiven)) {
            Cleanup();
            return false;
        }
        written_.push_back(listPath);
        platform::SavedFileWriter html;
        // The HTML comes last, so it appears under its name only after the pictures and the list
        // are in place. It is never added to written_, and Cleanup does not touch it.
        if (!html.Open(output_.string(), platform::LineEnds::kAsGiven) || !html.Write(head_) || !html.Write(body_) ||
            !html.Commit()) {
            Cleanup();
            return false;
        }
    } catch (const std::filesystem::filesystem_error&) {
        Cleanup();
        return false;
    } catch (...) {
        Cleanup();
        throw;
    }
    return true;
}

} // namespace glean
