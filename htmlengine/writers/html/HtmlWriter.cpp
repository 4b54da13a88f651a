#include "htmlengine/writers/html/HtmlWriter.h"

#include "htmlengine/reader/fonts/FontList.h"
#include "htmlengine/writers/html/HtmlText.h"
#include "platform/gp/Bitmap.h"
#include "platform/gp/JpegFile.h"
#include "platform/gp/Targets.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <fstream>
#include <system_error>

namespace glean {

namespace {

constexpr double kPixelsPerTwip = 1.0 / 22.5; // 64 dots per inch
constexpr const char* kLineEnd = "\r\n";

std::string Format(const char* format, va_list args)
{
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (n <= 0) return {};
    std::string out(static_cast<size_t>(n) + 1, '\0');
    std::vsnprintf(out.data(), out.size(), format, args);
    out.resize(static_cast<size_t>(n));
    return out;
}

std::string PathText(const std::filesystem::path& path) { return path.string(); }

} // namespace

CHtmlWriter::CHtmlWriter(CHtmlPageSource& source, const CFontList* fonts, std::filesystem::path outputPath,
                         HtmlWriterOptions options)
    : source_(source), fonts_(fonts), output_(std::move(outputPath)), options_(options)
{
}

void CHtmlWriter::AppendBody(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    body_ += Format(format, args);
    va_end(args);
}

std::string CHtmlWriter::PictureFolderName(const std::filesystem::path& outputPath)
{
    // A name without an extension keeps all of itself.
    const std::filesystem::path name = outputPath.filename();
    return (name.has_extension() ? name.stem() : name).string() + "_files";
}

std::pair<int32_t, int32_t> CHtmlWriter::PictureSize(int32_t pageWidth, int32_t pageHeight, double* scale)
{
    // A page box without extent still gets a picture of one pixel on that side.
    const double e1 = std::max(pageHeight, 1) * 20 * kPixelsPerTwip;
    const double e2 = std::max(pageWidth, 1) * 20 * kPixelsPerTwip;
    const double s = std::min(kPictureSide / e1, kPictureSide / e2);
    if (scale) *scale = s;
    return {std::max(static_cast<int32_t>(s * e2), 1), std::max(static_cast<int32_t>(s * e1), 1)};
}

bool CHtmlWriter::MakePictureFolder()
{
    relativeFolder_ = PictureFolderName(output_) + "/";
    pictureFolder_ = output_.parent_path() / PictureFolderName(output_);
    std::error_code error;
    if (std::filesystem::is_directory(pictureFolder_, error)) return true;
    madeFolder_ = std::filesystem::create_directory(pictureFolder_, error);
    return madeFolder_;
}

void CHtmlWriter::Cleanup()
{
    std::error_code error;
    for (const auto& file : written_) std::filesystem::remove(file, error);
    written_.clear();
    if (madeFolder_) std::filesystem::remove(pictureFolder_, error);
    madeFolder_ = false;
}

void CHtmlWriter::AddFontClass(int32_t fontId)
{
    if (!fontClasses_.insert(fontId).second || !fonts_) return;
    const CFontListEntry* entry = fonts_->FindById(fontId);
    if (!entry) return;
    char name[32];
    std::snprintf(name, sizeof name, "cls_%03d", fontId);
    const std::string family = FontFamilyCss(entry->faceName);
    const int size = static_cast<int>(std::trunc(entry->size + 0.5));
    const uint32_t c = entry->colour;
    const char* weight = entry->faceName.find("Bold") != std::string::npos ? "bold" : "normal";
    const std::string style = FontStyleCss(entry->faceName);
    for (const char* element : {"span", "div"}) {
        char rule[512];
        std::snprintf(rule, sizeof rule,
                      "%s.%s{font-family:%s;font-size:%dpx;color:rgb(%d,%d,%d);font-weight:%s;font-style:%s}\r\n",
                      element, name, family.c_str(), size, static_cast<int>((c >> 16) & 0xFF),
                      static_cast<int>((c >> 8) & 0xFF), static_cast<int>(c & 0xFF), weight, style.c_str());
        head_ += rule;
    }
}

void CHtmlWriter::WriteRuns(const CTextItem& block)
{
    int32_t start = 0;
    while (start < block.count) {
        const int32_t id = block.fontIds[static_cast<size_t>(start)];
        int32_t end = start + 1;
        while (end < block.count && block.fontIds[static_cast<size_t>(end)] == id) ++end;
        AddFontClass(id);
        const std::u16string_view run(block.text.data() + start, static_cast<size_t>(end - start));
        AppendBody("<span class=\"cls_%03d\">%s</span>\r\n", id, Utf16ToUtf8Escaped(run).c_str());
        start = end;
    }
}

bool CHtmlWriter::RenderPagePicture(int32_t pageNumber, int32_t pageWidth, int32_t pageHeight, const std::string& file)
{
    double scale = 1;
    const auto [width, height] = PictureSize(pageWidth, pageHeight, &scale);
    gp::RasterTarget raster(width, height);
    if (!raster.IsValid()) return false;
    source_.DrawPicture(pageNumber, raster, std::max(pageHeight, 1) * 20 * kPixelsPerTwip,
                        std::max(pageWidth, 1) * 20 * kPixelsPerTwip, scale,
                        !options_.imagesToBackground);
    // The margin is cut off at the left and the top only.
    const int32_t cut = options_.margin > 0.01 ? static_cast<int32_t>(options_.margin * scale * 20 * kPixelsPerTwip) : 0;
    if (cut <= 0) return gp::WriteJpeg(raster, file, options_.jpegQuality);
    gp::RasterTarget cropped(std::max(width - cut, 1), std::max(height - cut, 1));
    if (!cropped.IsValid()) return false;
    cairo_t* cr = cairo_create(cropped.Surface());
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, raster.Surface(), -cut, -cut);
    cairo_paint(cr);
    cairo_destroy(cr);
    return gp::WriteJpeg(cropped, file, options_.jpegQuality);
}

std::string CHtmlWriter::NextPictureName()
{
    ++pictureCount_;
    char name[32];
    std::snprintf(name, sizeof name, "image%03d.jpg", pictureCount_);
    return name;
}

std::unique_ptr<gp::RasterTarget> PictureRaster(const gp::Bitmap& bitmap, int32_t orientation)
{
    const int w = bitmap.Width(), h = bitmap.Height();
    const bool turned = orientation == 2;
    auto raster = std::make_unique<gp::RasterTarget>(turned ? h : w, turned ? w : h);
    if (!raster->IsValid()) return nullptr;
    raster->Clear(0xFFFFFF);
    cairo_surface_t* surface = raster->Surface();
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
                rgb |= ((c * a + 255 * (255 - a) + 127) / 255) << shift;
            }
            const int tx = turned ? y : x;
            const int ty = turned ? w - 1 - x : orientation == 3 ? h - 1 - y : y;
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
    const std::string name = NextPictureName();
    const std::string relative = relativeFolder_ + name;
    list_ += "<output_file>" + EscapeXml(relative) + "</output_file> " + kLineEnd;
    const std::filesystem::path absolute = pictureFolder_ / name;
    written_.push_back(absolute);
    if (!gp::WriteJpeg(*raster, PathText(absolute), 100))
        throw std::filesystem::filesystem_error("picture not written", absolute,
                                                std::make_error_code(std::errc::io_error));
    const double right = std::max(block.left, block.textRight), bottom = std::max(block.bottom, block.top);
    AppendBody("<div style=\"position:absolute;left:%.2fpx;top:%.2fpx\">\r\n", left, top);
    AppendBody("<img src=\"%s\" width=%.2f height=%.2f></div>\r\n", PercentEncodePath(relative).c_str(), right - left,
               bottom - top);
}

void CHtmlWriter::WritePage(int32_t pageNumber, const HtmlPageBox& box)
{
    CTextPage* textPage = source_.TextPage(pageNumber);
    CTextItem* blocks = nullptr;
    if (textPage) blocks = CPageLayout(*textPage, LayoutOptions{false, false, options_.useOcr}).Run();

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
                   PercentEncodePath(relative).c_str(), width, height);
        list_ += "<output_file>" + EscapeXml(relative) + "</output_file> " + kLineEnd;
        const std::filesystem::path absolute = pictureFolder_ / name;
        written_.push_back(absolute);
        if (!RenderPagePicture(pageNumber, width, height, PathText(absolute)))
            throw std::filesystem::filesystem_error("page picture not written", absolute,
                                                    std::make_error_code(std::errc::io_error));
    }

    bool hasBlocks = false;
    for (const CTextItem* block = blocks; block; block = block->next) {
        if (block->live != 1) continue;
        hasBlocks = true;
        const double left = std::max(0.0, static_cast<double>(std::min(block->left, block->textRight)));
        const double top = std::max(0.0, static_cast<double>(std::min(block->bottom, block->top)));
        // Pictures are part of the page picture unless they go to files of their own.
        if (block->isPicture) {
            if (!options_.imagesToBackground) WritePictureBlock(pageNumber, *block, left, top);
            continue;
        }
        AppendBody("<div style=\"position:absolute;left:%.2fpx;top:%.2fpx\"", left, top);
        if (block->commonFontId != 0) {
            AddFontClass(block->commonFontId);
            AppendBody(" class=\"cls_%03d\">", block->commonFontId);
            body_ += Utf16ToUtf8Escaped(block->Text());
        } else {
            body_ += ">\r\n";
            WriteRuns(*block);
        }
        body_ += "</div>\r\n";
    }
    body_ += "</div>\r\n";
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
    if (!MakePictureFolder()) return false;
    try {
        HtmlPageBox box;
        documentHasText_ = false;
        for (int32_t n = 1; !documentHasText_ && source_.PageBox(n, box); ++n) {
            const CTextPage* page = source_.TextPage(n);
            documentHasText_ = page && (page->classification == 1 || page->classification == 3);
        }
        for (int32_t n = 1; source_.PageBox(n, box); ++n) {
            if (options_.cancel && options_.cancel->load(std::memory_order_relaxed)) {
                Cleanup();
                return false;
            }
            WritePage(n, box);
        }
        head_ += "--></style>\r\n</head>\r\n";
        body_ += "\r\n</body>\r\n</html>\r\n";
        list_ += std::string("</output_files> ") + kLineEnd;

        const std::filesystem::path listPath = pictureFolder_ / "filelist.xml";
        written_.push_back(listPath);
        std::ofstream list(listPath, std::ios::binary | std::ios::trunc);
        list << list_;
        list.close();
        if (!list) {
            Cleanup();
            return false;
        }
        std::ofstream html(output_, std::ios::binary | std::ios::trunc);
        html << head_ << body_;
        html.close();
        if (!html) {
            std::error_code error;
            std::filesystem::remove(output_, error);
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
