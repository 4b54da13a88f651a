/*
 * Writes a page's pictures into the HTML, from their style rules and tags to the encoded image
 * files. The style functions must run before the tags are written: they clear needsInlineStyle
 * where the budget allows a rule, and the tags read it. WritePictureStyles and WritePictureDivs
 * count the same list with the same filter, which keeps a rule's number and its element's id
 * equal. WritePictureTag writes the IMG tag, then has RenderObjectPicture draw and encode the
 * object and stores the bytes under the name the tag refers to.
 */
#include "engine/html/HtmlLeaves.h"

#include "engine/page/model/CEDOCImage.h"
#include "engine/page/model/CEDOCPath.h"
#include "engine/rtf/render/GdiRenderer.h"
#include "platform/file/SaveFile.h"
#include "platform/gp/PictureEncoding.h"
#include "platform/gp/Targets.h"
#include "platform/text/MarkupText.h"
#include "platform/text/RtfUnits.h"
#include "platform/text/TextCodec.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace html {

namespace {


// The rules of a picture's DIV, relative to the root block's top-left corner.
void WritePictureBox(const CPXImage& picture, const CPXPage& page, TextSink& sink)
{
    // Page coordinates grow upwards and CSS offsets downwards: with root.top 800 and picture.top
    // 750 the box is placed at top 50.
    HtmlPrint(sink, "position:absolute;top:%dpx;left:%dpx;z-index:-1;width:%dpx;height:%dpx;", page.root.top - picture.top,
              picture.left - page.root.left, picture.Width(), picture.Height());
    // In so low a box the default line height would make the picture's line taller than the box.
    if (picture.Height() < 15)
        HtmlPrint(sink, "font-size: 1px;line-height:%dpx;", picture.Height());
}

bool HasMembers(const CPXImage& picture)
{
    // A null source or an object that is not a CEDOCPath gives false, so after this test the
    // source may be dereferenced.
    const auto* group = dynamic_cast<const CEDOCPath*>(picture.source);
    return group && group->subPaths && !group->subPaths->IsEmpty();
}

const char16_t* PictureExtension(const HTML4ConversionSettings& settings)
{
    // RenderObjectPicture picks its encoder by the same test; the two must stay in step, or files
    // get the wrong extension.
    return settings.pngPictures == 1 ? u"png" : u"jpg";
}

} // namespace

void WritePictureStyles(CPXPage& page, HTML4ConversionSettings& settings, TextSink& sink)
{
    int k = 0;
    for (auto& picture : page.pictures) {
        if (!HasMembers(*picture))
            continue;
        // Counted before the budget check, so that a picture without a rule still uses up its
        // number, as it does in WritePictureDivs.
        ++k;
        if (settings.ruleBudget < 1)
            continue;
        picture->needsInlineStyle = false;
        settings.ruleBudget -= 2;
        const int n = settings.PageNumber();
        // Numbers start again at 1 on each page, so the selector needs the page's id as well.
        HtmlPrint(sink, "#page_%d #dimg%d {", n, k);
        WritePictureBox(*picture, page, sink);
        HtmlPrint(sink, "}\n");
        HtmlPrint(sink, "#page_%d #dimg%d #img%d {", n, k, k);
        HtmlPrint(sink, "width:%dpx;height:%dpx;", picture->Width(), picture->Height());
        HtmlPrint(sink, "}\n");
    }
    HtmlPrint(sink, "\n");
}

void WritePictureDivs(CPXPage& page, HTML4ConversionSettings& settings, TextSink& sink)
{
    const bool plain = settings.PlainMode();
    int k = 0;
    for (auto& picture : page.pictures) {
        if (!HasMembers(*picture))
            continue;
        ++k;
        if (!plain) {
            if (picture->needsInlineStyle) {
                HtmlPrint(sink, "<DIV style=\"");
                WritePictureBox(*picture, page, sink);
                HtmlPrint(sink, "\">\n");
            } else {
                HtmlPrint(sink, "<DIV id=\"dimg%d\">\n", k);
            }
        }
        WritePictureTag(*picture->source, u"", sink, *picture, settings.jpegQuality, settings, k, false,
                        picture->needsInlineStyle);
        if (!plain)
            HtmlPrint(sink, "</DIV>\n");
    }
    HtmlPrint(sink, "\n");
}

void WriteInlinePictureStyles(CPXPage& page, HTML4ConversionSettings& settings, TextSink& sink)
{
    int k = 0;
    for (auto& registered : page.inlinePictures) {
        auto* picture = dynamic_cast<CPXInlineImage*>(registered->object);
        if (!picture)
            continue;
        ++k;
        // Kept on the picture, also when the budget is spent, because this function writes no tag
        // itself.
        picture->pictureNumber = k;
        if (settings.ruleBudget < 1)
            continue;
        picture->needsInlineStyle = false;
        settings.ruleBudget -= 1;
        HtmlPrint(sink, "#page_%d #inl_img%d {", settings.PageNumber(), k);
        HtmlPrint(sink, "position:relative;width:%dpx;height:%dpx;", picture->Width(), picture->Height());
        HtmlPrint(sink, "}\n");
    }
    HtmlPrint(sink, "\n");
}

namespace {

std::u16string PictureFileName(const HTML4ConversionSettings& settings, int counter, bool isInline)
{
    // Must give the name WritePictureTag puts in src, there with the encoded base name. Base name
    // doc, page 3 and counter 7 give doc3x7.png, or doc3xi7.png in the text flow.
    const std::u16string number = platform::Utf8ToUtf16(std::to_string(settings.PageNumber()));
    return settings.baseName + number + u"x" + (isInline ? u"i" : u"") +
           platform::Utf8ToUtf16(std::to_string(counter)) + u"." + PictureExtension(settings);
}

bool StorePicture(HTML4ConversionSettings& settings, const std::u16string& name, std::vector<unsigned char> bytes)
{
    if (settings.pictureFolder.empty()) {
        settings.memoryPictures.push_back({name, std::move(bytes)});
        return true;
    }
    // Folder and name are joined as they are, so the folder must end with its separator. A failed
    // write is remembered in the settings.
    const std::string path = platform::Utf16ToUtf8(settings.pictureFolder + name);
    const bool saved = platform::SaveFile(
        path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), platform::LineEnds::kAsGiven);
    if (!saved)
        settings.pictureWriteFailed = true;
    return saved;
}

} // namespace

int WritePictureTag(const CEDOCObject& object, std::u16string_view alternativeText, TextSink& sink,
                    const CPXRect& rect, int quality, HTML4ConversionSettings& settings, int number, bool isInline,
                    bool needsInlineStyle)
{
    const char16_t* extension = PictureExtension(settings);
    // The counter names the file and runs on across calls, while `number` only goes into the id
    // that the style rules select.
    const int counter = ++settings.pictureCounter;
    HtmlPrint(sink, "<IMG src=\"%lS%lS%dx%lS%d.%lS\"", settings.pictureLinkPrefix, settings.encodedBaseName,
              settings.PageNumber(), isInline ? u"i" : u"", counter, extension);
    if (settings.PlainMode()) {
        HtmlPrint(sink, " position=\"left:%dpx,bottom:%dpx\"", rect.left, rect.bottom);
        if (!alternativeText.empty())
            HtmlPrint(sink, " alt=\"%s\"", EscapeHtmlText(alternativeText));
    } else if (needsInlineStyle) {
        HtmlPrint(sink, " style=\"");
        HtmlPrint(sink, "width:%dpx;height:%dpx;", rect.Width(), rect.Height());
        HtmlPrint(sink, "\"");
    } else {
        HtmlPrint(sink, " id=\"%lSimg%d\"", isInline ? u"inl_" : u"", number);
    }
    // A line end after a picture in the text flow would show as a blank.
    HtmlPrint(sink, isInline ? ">" : ">\n");

    // At 72 units to the inch, a resolution of 144 gives scale 2.
    std::vector<unsigned char> bytes = RenderObjectPicture(object, quality, settings.resolution / 72.0f, settings);
    if (bytes.empty())
        return 1;
    StorePicture(settings, PictureFileName(settings, counter, isInline), std::move(bytes));
    return 1;
}

std::vector<unsigned char> RenderObjectPicture(const CEDOCObject& object, int quality, float scale,
                                               const HTML4ConversionSettings& settings)
{
    const CEDOCPath* path = dynamic_cast<const CEDOCPath*>(&object);
    // A picture drawn in the text flow may be a bare image: it is drawn as the group member
    // that carries it would be, without taking it from its owner.
    struct Borrowed {
        CEDOCPath path;
        ~Borrowed() { path.linkedImage = nullptr; }
    };
    // Declared out here because `path` may point into it until the end of the function.
    std::unique_ptr<Borrowed> wrapper;
    if (const auto* image = dynamic_cast<const CEDOCImage*>(&object)) {
        wrapper = std::make_unique<Borrowed>();
        wrapper->path.kind = CEDOCPath::kGeneralPath;
        wrapper->path.paintFlags = 0x2000;
        wrapper->path.CEDOCRect::operator=(*image);
        wrapper->path.id = image->id;
        wrapper->path.linkedImage = const_cast<CEDOCImage*>(image);
        path = &wrapper->path;
    }
    if (!path)
        return {};
    CEDOCRect area = *path;
    area.Normalize();
    if (!(scale > 0) || !std::isfinite(scale))
        scale = 1;
    // Rounds to the nearest pixel and never below 1: 100.3 units at scale 1.5 give 150.45, so 150,
    // and 0.2 units give 1. An extent that is not finite also gives 1.
    auto pixels = [&](float extent) {
        const double v = double(extent) * scale + 0.5;
        return v >= 1 && std::isfinite(v) ? platform::TruncToInt32(v) : 1;
    };
    int width = pixels(area.Width()), height = pixels(area.Height());
    const int64_t most = std::max<int64_t>(settings.pictureMaxPixels, 1);
    // The area goes with the square of the scale, hence the root; the 0.95 leaves room for
    // rounding. 4000 x 3000 with a limit of 3,000,000 gets the factor 0.95 * 0.5 = 0.475 and
    // becomes 1900 x 1425. A side held at 1 pixel no longer shrinks, so more rounds may be needed.
    for (int tries = 0; int64_t(width) * height > most && tries < 16; ++tries) {
        scale *= 0.95f * std::sqrt(float(most) / (float(width) * float(height)));
        width = pixels(area.Width());
        height = pixels(area.Height());
    }
    if (int64_t(width) * height > most)
        return {};
    const gp::PictureKind kind = settings.pngPictures == 1 ? gp::PictureKind::Png : gp::PictureKind::Jpeg;
    GdiRenderer renderer;
    // A photograph shown at its own size needs no drawing, nor a picture of its own to draw on.
    if (auto whole = renderer.EncodeWholeImage(*path, area, scale, scale, width, height, quality, kind))
        return std::move(*whole);
    gp::RasterTarget raster(width, height);
    if (!raster.IsValid())
        return {};
    // An object without a colour is drawn on white.
    const uint32_t colour = path->color == kNoColor ? 0xFFFFFF : path->color & 0xFFFFFF;
    // The object's colour is 0x00BBGGRR; the raster takes 0x00RRGGBB.
    raster.Clear((colour & 0xFF) << 16 | (colour & 0xFF00) | (colour >> 16 & 0xFF));
    renderer.DrawObjectList(*path, raster, area, scale, scale, false);
    return gp::EncodeBitmapImage(raster, quality, kind);
}

std::u16string CURLEncode::Encode(std::u16string_view text)
{
    // Printable ASCII from '!' to 'z' but the characters a link or a URL path gives a meaning
    // to; every other byte of the UTF-8 form is percent-encoded.
    static const platform::KeptBytes kept = [] {
        platform::KeptBytes bytes;
        // The range ends at 'z', so braces, the bar and the tilde are encoded too. A name such as
        // a b#1 becomes a%20b%231.
        for (int c = 33; c <= 122; ++c)
            bytes.set(static_cast<size_t>(c));
        for (const char c : std::string_view("\"<>%\\^[]`+$,@:;/!#?=&() "))
            bytes.reset(static_cast<unsigned char>(c));
        return bytes;
    }();
    return platform::Utf8ToUtf16(platform::PercentEncodePath(platform::Utf16ToUtf8(text), kept));
}

} // namespace html
