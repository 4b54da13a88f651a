/*
 * Turns a page's drawings, pictures and turned text into RTF shape groups, converting points with
 * y growing upward into twips with y growing downward. WriteLayerShapes merges the groups of a
 * layer, mirrors them when given an axis, then writes each general group as one rendered JPEG
 * shape and the members of other groups one by one through a ShapeStream. A ShapeStream leaves its
 * newest shape open until the next one starts or Finish is called, so its text is balanced only
 * after Finish. Merging and layer writing change the objects handed in (box, members, kind,
 * colour, link mark), so a layer is not as it was afterwards.
 */
#include "engine/rtf/page/ShapeWriter.h"

#include "engine/layout/cleaning/RightToLeft.h"
#include "engine/layout/toolbox/LayoutText.h"
#include "engine/page/model/CEDOCFont.h"
#include "engine/page/model/CEDOCImage.h"
#include "engine/page/model/CEDOCLetter.h"
#include "engine/page/model/CEDOCObList.h"
#include "engine/page/model/CEDOCPath.h"
#include "engine/page/model/CEDOCPhrase.h"
#include "engine/rtf/loader/ConversionSettings.h"
#include "engine/rtf/pageprep/PagePreparation.h"
#include "engine/rtf/render/GdiRenderer.h"
#include "platform/gp/PictureEncoding.h"
#include "platform/text/Formatted.h"
#include "platform/text/RtfPictureText.h"
#include "platform/text/RtfUnits.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

// Either fill rule counts as filled; the shapes written here do not tell the two apart.
constexpr int kFillFlags = CEDOCPath::kFillNonZero | CEDOCPath::kFillEvenOdd;
// Marks a path whose subPaths are whole objects with their own paint, which PathObject walks one
// by one, rather than segments sharing the parent's paint.
constexpr int kGroupStyle = 0x80000;
// Pixels per point at 96 to the inch, the same 4/3 that WriteJpegPictureData uses for picw and
// pich; change one without the other and the stated size no longer fits the rendered picture.
constexpr float kJpegScale = 1.3333334f;
// A fill at least this wide and tall (twips) may have text standing on it.
constexpr int kTextFillTwips = 60;

int Trunc(double v) { return platform::TruncToInt32(v); }
int Rounded(double v) { return platform::TruncToInt32(v + 0.5); }

// A start at or past the end writes nothing. WriteDibPictureData passes 14 to leave off the BMP
// file header.
void Hex(std::string& out, const std::vector<uint8_t>& bytes, size_t from = 0)
{
    platform::RtfHexDump dump(out);
    if (from < bytes.size())
        dump.Write(bytes.data() + from, bytes.size() - from);
}

// A one-pixel PNG of an RTF colour (0x00BBGGRR), stored without compression.
std::vector<uint8_t> SolidPng(uint32_t colour)
{
    // The fixed eight-byte signature each PNG opens with; the IHDR, IDAT and IEND chunks must
    // follow in that order.
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // PNG stores its numbers high byte first, so the shifts run 24, 16, 8, 0.
    auto put32 = [](std::vector<uint8_t>& v, uint32_t x) {
        for (int shift = 24; shift >= 0; shift -= 8)
            v.push_back(static_cast<uint8_t>(x >> shift));
    };
    // Appends length, type, data and checksum. The length covers the data alone, while the
    // checksum covers type and data, which is why `from` is taken after the length has gone in.
    auto chunk = [&](const char* type, const std::vector<uint8_t>& data) {
        put32(png, static_cast<uint32_t>(data.size()));
        const size_t from = png.size();
        png.insert(png.end(), type, type + 4);
        png.insert(png.end(), data.begin(), data.end());
        // CRC-32 worked bit by bit, low bit first. The subtraction makes a mask of all ones when
        // the low bit is set and zero otherwise, so the polynomial is applied without a branch.
        uint32_t crc = 0xFFFFFFFFu;
        for (size_t i = from; i < png.size(); ++i) {
            crc ^= png[i];
            for (int k = 0; k < 8; ++k)
                crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
        put32(png, ~crc);
    };
    // Width and height, one pixel each.
    std::vector<uint8_t> header;
    put32(header, 1);
    put32(header, 1);
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8-bit RGB
    chunk("IHDR", header);
    // One scan line: filter type 0, then red, green, blue. Red is the low byte of the colour, so
    // 0x00FF0000 gives 0, 0, 0, 255, which is pure blue.
    const uint8_t row[4] = {0, static_cast<uint8_t>(colour), static_cast<uint8_t>(colour >> 8),
                            static_cast<uint8_t>(colour >> 16)};
    // Adler-32 over the uncompressed row, as the zlib wrapper asks. For the row 0, 0, 0, 255 it
    // ends with a = 256 and b = 259, stored below as 0x01030100.
    uint32_t a = 1, b = 0;
    for (uint8_t byte : row)
        a = (a + byte) % 65521, b = (b + a) % 65521;
    // A two-byte zlib header, then one final stored block: its length 4 low byte first, and the
    // bitwise complement of that length. A row of another size needs both numbers changed.
    std::vector<uint8_t> data = {0x78, 0x01, 0x01, 4, 0, 0xFB, 0xFF};
    data.insert(data.end(), row, row + 4);
    put32(data, b << 16 | a);
    chunk("IDAT", data);
    chunk("IEND", {});
    return png;
}

// Braces, backslashes and anything beyond ASCII become question marks, so that a font name can
// neither close an RTF group nor start a control word. It goes by UTF-16 unit: a surrogate pair
// gives two marks. Null data gives an empty string.
std::string PlainAscii(const CEDOCString& text)
{
    std::string out;
    if (const char16_t* p = text.GetData())
        for (; *p; ++p)
            out += *p < 0x80 && *p != '{' && *p != '}' && *p != '\\' ? char(*p) : '?';
    return out;
}

// Works on a copy, so const objects can be measured with left at most right and bottom at most
// top.
CEDOCRect Normalized(const CEDOCRect& r)
{
    CEDOCRect n = r;
    n.Normalize();
    return n;
}

} // namespace

// Appends the size words, the hex data and two closing braces to a \pict group the caller has
// already opened; the braces end that group and the one around it. When the render comes back
// empty it returns false with `out` untouched.
bool WriteJpegPictureData(std::string& out, const CEDOCPath& object, int quality, bool imagesOnly,
                          bool inlinePicture)
{
    GdiRenderer renderer;
    const std::vector<uint8_t> jpeg =
        renderer.RenderToPicture(object, quality, kJpegScale, PictureFileKind::Jpeg, imagesOnly);
    if (jpeg.empty())
        return false;
    const CEDOCRect box = Normalized(object);
    const double w = box.Width(), h = box.Height();
    // Points to pixels at 96 per inch, rounded: a box 72 by 60 gives 96 by 80.
    const int picw = Trunc(w * 4 / 3 + 0.5), pich = Trunc(h * 4 / 3 + 0.5);
    platform::AppendPrintf(out, "\\picw%d\\pich%d", picw, pich);
    // The goal size is in twips. An inline picture states its true size, so 72 points give 1440; a
    // shape's picture takes the pixel counts as if they were points, so the same width gives 1920,
    // and its place on the page comes from the shape's own box.
    const double gw = inlinePicture ? w : picw, gh = inlinePicture ? h : pich;
    platform::AppendPrintf(out, "\\picwgoal%d\\pichgoal%d", Trunc(gw * 1440 / 72 + 0.5), Trunc(gh * 1440 / 72 + 0.5));
    int scale = 100;
    // The mean of both axes in percent. It leaves 100 only through the rounding of the pixel
    // counts: a box 1 by 1 point has picw and pich of 1 instead of 1.33, which gives 133.
    if (!inlinePicture && picw > 0 && pich > 0)
        scale = Trunc((std::fabs(w) / picw / 72 * 96 * 100 + std::fabs(h) / pich / 72 * 96 * 100) * 0.5 + 0.5);
    platform::AppendPrintf(out, "\\picscalex%d\\picscaley%d", scale, scale);
    out += '\n';
    Hex(out, jpeg);
    out += "\n}}";
    return true;
}

// Renders one pixel per point and writes the bitmap as a complete \pict group, unlike the JPEG
// writer, which needs its group opened beforehand. All checks come before the first append, so a
// false return leaves `out` as it was.
bool WriteDibPictureData(std::string& out, const CEDOCPath& object)
{
    GdiRenderer renderer;
    const std::vector<uint8_t> bmp = renderer.RenderToPicture(object, -1, 1.0f, PictureFileKind::Bmp, false);
    // The 14-byte file header and the 40-byte info header must both be there before the fields
    // below are read.
    if (bmp.size() < 14 + 40)
        return false;
    // BMP fields are stored low byte first; putting the bytes together as unsigned keeps the shift
    // by 24 well defined, and the cast then restores the sign.
    auto word = [&](size_t at) {
        return int32_t(uint32_t(bmp[at]) | uint32_t(bmp[at + 1]) << 8 | uint32_t(bmp[at + 2]) << 16 |
                       uint32_t(bmp[at + 3]) << 24);
    };
    const int width = word(14 + 4), height = word(14 + 8);
    const int bits = bmp[14 + 14] | bmp[14 + 15] << 8;
    // A negative height means rows stored top down in a BMP; such a bitmap is turned down along
    // with empty ones.
    if (width <= 0 || height <= 0)
        return false;
    const CEDOCRect box = Normalized(object);
    const int w = Trunc(box.Width() + 0.5), h = Trunc(box.Height() + 0.5);
    // One percentage for both axes, the mean of wanted points against rendered pixels. The goal
    // size below counts a pixel as 20 twips, so 100 means the render came out at the size asked
    // for.
    const int scale = Trunc((double(h) / height * 100 + double(w) / width * 100) * 0.5);
    // Bytes per row are padded to a multiple of four: 5 pixels of 24 bits are 120 bits, (120 + 31)
    // / 32 = 4 words, so 16 bytes.
    platform::AppendPrintf(out, " {\\pict\\dibitmap0\\wbmbitspixel%d\\wbmplanes1\\wbmwidthbytes%d", bits,
           (bits * width + 31) / 32 * 4);
    platform::AppendPrintf(out, "\\picw%d\\pich%d\\picwgoal%d\\pichgoal%d", width, height, width * 20, height * 20);
    platform::AppendPrintf(out, "\\picscalex%d\\picscaley%d\n", scale, scale);
    // A device-independent bitmap starts at its info header, so the file header is skipped.
    Hex(out, bmp, 14);
    out += "\n}";
    return true;
}

// Writes the object as a picture shape placed from the top left corner of `reference`.
// `imagesOnly` goes on to the renderer and also changes the transparent colour and drops the
// fallback picture.
bool WritePictureShape(std::string& out, const CEDOCPath& object, const CEDOCRect& reference, bool imagesOnly,
                       bool pageAnchored, const ConversionSettings& settings)
{
    // The picture is built apart so that a failed render returns before any of the shape's opening
    // braces reach `out`.
    std::string picture;
    if (!WriteJpegPictureData(picture, object, settings.jpegQuality, imagesOnly, false))
        return false;
    const CEDOCRect box = Normalized(object);
    // Distance down from the reference's top, in twentieths of a point: a reference top of 800 and
    // a box top of 700 give 2000. Right and bottom are then built from left and top, which keeps
    // the rounded size independent of the position.
    const int top = Trunc((reference.top - box.top) * 20 + 0.5);
    const int left = Trunc((box.left - reference.left) * 20 + 0.5);
    platform::AppendPrintf(out, "\n{\\shp {\\*\\shpinst \\shptop%d\\shpleft%d\\shpright%d\\shpbottom%d\\shpfblwtxt1", top, left,
           left + Trunc(box.Width() * 20 + 0.5), top + Trunc(box.Height() * 20 + 0.5));
    out += pageAnchored ? "\\shpbypage\\shpbxpage\\shpwr3" : "\\shpbypara\\shpbxcolumn\\shpwr3";
    platform::AppendShapeProperty(out, "shapeType", 75);
    platform::AppendShapeProperty(out, "fBehindDocument", 1);
    const uint32_t c = object.color;
    // The colour readers show as see-through. The images-only pass takes the complement of the
    // object's colour if that is at least as large, else black: white gives 0, 0x404040 gives
    // 0xBFBFBF. The ordinary pass uses the object's own colour, and without one sets nothing.
    if (imagesOnly)
        platform::AppendShapeProperty(out, "pictureTransparent", c <= 0xFFFFFF - c ? 0xFFFFFF - c : 0);
    else if (c != kNoColor)
        platform::AppendShapeProperty(out, "pictureTransparent", c);
    out += "\n{\\sp{\\sn pib}{\\sv{\\pict\\jpegblip";
    out += picture;
    // The picture data has already closed \pict and \sv; these two close \sp and \shpinst, leaving
    // \shp open for the fallback.
    out += "}}";
    // \shprslt is what readers without shape support show instead. The images-only pass has none
    // because the same object is written again right after it, and the fallback would appear
    // twice.
    if (settings.dibResultPictures && !imagesOnly) {
        std::string result;
        if (WriteDibPictureData(result, object))
            out += "{\\shprslt\\pard\\plain\\par " + result + "\\par\n}";
    }
    out += '}';
    return true;
}

// Takes a path as it is and an image through a temporary path; any other object, or a failed
// render, writes nothing and returns false.
bool WriteInlinePicture(std::string& out, const CEDOCObject& object, const ConversionSettings& settings)
{
    const CEDOCPath* path = dynamic_cast<const CEDOCPath*>(&object);
    CEDOCPath wrapper;
    // The renderer takes a path, so an image is given one on the stack with the image's box and
    // id. Only the rectangle part is assigned; the other fields keep their defaults apart from
    // those set here.
    if (const auto* image = dynamic_cast<const CEDOCImage*>(&object)) {
        wrapper.kind = CEDOCPath::kGeneralPath;
        wrapper.paintFlags = 0x2000;
        wrapper.CEDOCRect::operator=(*image);
        wrapper.id = image->id;
        wrapper.linkedImage = const_cast<CEDOCImage*>(image);
        path = &wrapper;
    }
    bool written = false;
    if (path) {
        std::string picture;
        if (WriteJpegPictureData(picture, *path, settings.jpegQuality, false, true)) {
            // Four groups open here: an outer one, \shppict, \pict and \picprop. The next lines
            // close \picprop, the picture data closes \pict and \shppict, and the last brace
            // closes the outer one after the fallback.
            out += "{{\\*\\shppict {\\pict{\\*\\picprop";
            platform::AppendShapeProperty(out, "shapeType", 75);
            out += "}\\jpegblip ";
            out += picture;
            std::string result;
            if (settings.dibResultPictures && WriteDibPictureData(result, *path))
                out += "{\\shprslt\\pard\\plain\\par " + result + "\\par\n}";
            out += '}';
            written = true;
        }
    }
    wrapper.linkedImage = nullptr;  // the image stays its owner's
    return written;
}

// Writes the phrase as a text-effect shape (type 136), in page coordinates measured from ox, oy.
// The box given is the unturned one, since readers turn a shape about its centre; so the centre
// must be exact, whatever the angle. Nothing is written unless both the first and the last entry
// are letters.
void WriteRotatedTextShape(std::string& out, const CEDOCPhrase& phrase, float ox, float oy,
                           const std::function<void(std::string&, const CEDOCPhrase&)>& convert)
{
    if (phrase.letters.IsEmpty())
        return;
    const auto* first = dynamic_cast<const CEDOCLetter*>(phrase.letters.GetHead());
    const auto* last = dynamic_cast<const CEDOCLetter*>(phrase.letters.GetTail());
    if (!first || !last)
        return;
    const float above = phrase.font ? phrase.font->extentAbove : 0, below = phrase.font ? phrase.font->extentBelow : 0;
    // Length along the baseline from the first letter's start to the last letter's end, which
    // holds at any angle, unlike the width of the phrase's box.
    const float w = std::hypot(last->baselineEnd.x - first->baselineStart.x, last->baselineEnd.y - first->baselineStart.y);
    const float h = std::hypot(first->corners[0].x - first->baselineStart.x,
                               first->corners[0].y - first->baselineStart.y) +
                    above + below;
    // Centred on the text's own baseline: the phrase's box is cut at the page's edge where the
    // text runs off it, and would move the shape.
    const CEDOCPoint start = first->baselineStart, end = last->baselineEnd;
    // The middle of the box stands in when the baseline has no usable length; the division by w
    // below needs that check.
    float cx = (phrase.left + phrase.right) * 0.5f, cy = (phrase.top + phrase.bottom) * 0.5f;
    if (w > 0 && std::isfinite(w)) {
        const float glyph = std::hypot(first->corners[0].x - start.x, first->corners[0].y - start.y);
        // Up from the baseline: toward the glyph's top, else square to the baseline.
        float ux = -(end.y - start.y) / w, uy = (end.x - start.x) / w;
        // A glyph with height gives the true upward direction, also for slanted or flipped text;
        // the perpendicular of the baseline serves only when it has none.
        if (glyph > 0 && std::isfinite(glyph)) {
            ux = (first->corners[0].x - start.x) / glyph;
            uy = (first->corners[0].y - start.y) / glyph;
        }
        // The box reaches `below` under the baseline and the glyph's height and `above` over it.
        const float up = (glyph + above - below) * 0.5f;
        // From the middle of the baseline up to the middle of the box. With glyph 10, above 2 and
        // below 3 the box runs from -3 to 12, so its centre is 4.5 up, which is (10 + 2 - 3) / 2.
        cx = (start.x + end.x) * 0.5f + ux * up;
        cy = (start.y + end.y) * 0.5f + uy * up;
    }
    const float x = cx - w * 0.5f - ox;
    const float y = oy - cy - h * 0.5f;
    platform::AppendPrintf(out, "{\\shp{\\*\\shpinst\\shpleft%d\\shptop%d\\shpright%d\\shpbottom%d\\shpfhdr0 ", Rounded(x * 20),
           Rounded(y * 20), Rounded((x + w) * 20), Rounded((y + h) * 20));
    out += "\\shpbxpage\\shpbypage\\shpwr3\\shpwrk0\\shpfblwtxt0\\shpz2";
    platform::AppendShapeProperty(out, "shapeType", 136);
    platform::AppendShapeProperty(out, "fFlipH", 0);
    platform::AppendShapeProperty(out, "fFlipV", 0);
    double angle = phrase.angle;
    // Brings a negative angle up into range by whole turns, so -90 becomes 270. An infinite angle
    // would never leave the loop, hence the test before it.
    if (std::isfinite(angle))
        while (angle < 0)
            angle += 360;
    else
        angle = 0;
    // Degrees as 16.16 fixed point: 90 becomes 5898240.
    platform::AppendShapeProperty(out, "rotation", platform::TruncToInt32(angle * 65536 + 0.5));
    std::string text;
    // The caller's function makes the phrase's text; the result goes into the property as it
    // comes, so it must already be fit for RTF.
    convert(text, phrase);
    platform::AppendShapeProperty(out, "gtextUNICODE", text);
    platform::AppendShapeProperty(out, "gtextFont", phrase.font ? PlainAscii(phrase.font->faceName) : std::string());
    out += "{\\sp{\\sn gtextFReverseRows}{\\sv 0}}{\\sp{\\sn fGtext}{\\sv 1}}{\\sp{\\sn gtextFNormalize}{\\sv 0}}";
    platform::AppendShapeProperty(out, "fillColor", phrase.textColor);
    // Fully opaque, as 65536 stands for 1.0 in fixed point.
    platform::AppendShapeProperty(out, "fillOpacity", 65536);
    platform::AppendShapeProperty(out, "fFilled", 1);
    platform::AppendShapeProperty(out, "fLine", 0);
    platform::AppendShapeProperty(out, "wzName", "PowerPlusWaterMarkObject3");
    platform::AppendShapeProperty(out, "posrelh", 0);
    platform::AppendShapeProperty(out, "posrelv", 0);
    platform::AppendShapeProperty(out, "fLayoutInCell", 0);
    platform::AppendShapeProperty(out, "fBehindDocument", 1);
    platform::AppendShapeProperty(out, "fLayoutInCell", 0);
    out += "}}";
}

// The sides are already in twips, relative to the page or to the column and paragraph. `paragraph`
// is RTF that must balance its own braces and leave its last paragraph open, because \par is added
// here.
void WriteTextBoxShape(std::string& out, int left, int top, int right, int bottom, const std::string& paragraph,
                       bool pageAnchored, int flow)
{
    platform::AppendPrintf(out, "{\\shp{\\*\\shpinst\\shpleft%d\\shptop%d\\shpright%d\\shpbottom%d\\shpfhdr0", left, top,
                           right, bottom);
    out += pageAnchored ? "\\shpbxpage\\shpbypage" : "\\shpbxcolumn\\shpbypara";
    // The z numbers order the shapes of this code: boxes and fills at 0, lines and arcs at 1,
    // turned text at 2, text boxes on top at 3.
    out += "\\shpwr3\\shpwrk0\\shpfblwtxt0\\shpz3";
    platform::AppendShapeProperty(out, "shapeType", 202);
    platform::AppendShapeProperty(out, "fFilled", 0);
    platform::AppendShapeProperty(out, "fLine", 0);
    // Readers inset the text by a default margin when these are not given, which would shift it
    // from its place and could wrap a tight line.
    for (const char* margin : {"dxTextLeft", "dxTextRight", "dyTextTop", "dyTextBottom"})
        platform::AppendShapeProperty(out, margin, 0);
    if (flow != 0)
        platform::AppendShapeProperty(out, "txflTextFlow", flow);
    platform::AppendShapeProperty(out, "fBehindDocument", 0);
    out += "{\\shptxt ";
    out += paragraph;
    out += "\\par}}}";
}

// True within one degree of a whole number of turns either way: 0.5, -0.5 and 359.5 all count as
// level. Vertical writing and non-finite angles do not.
bool IsLevelPhrase(const CEDOCPhrase& phrase)
{
    if (phrase.flags & CEDOCPhrase::kVerticalWriting)
        return false;
    if (!std::isfinite(phrase.angle))
        return false;
    const float turn = std::fmod(std::fabs(phrase.angle), 360.0f);
    return turn < 1 || turn > 359;
}

// The txflTextFlow value for text turned by a quarter, within one degree: 1 runs top to bottom, 2
// bottom to top. Zero means any other angle and makes WriteTextBoxShape leave the property out.
int QuarterTurnFlow(const CEDOCPhrase& phrase)
{
    if ((phrase.flags & CEDOCPhrase::kVerticalWriting) || !std::isfinite(phrase.angle))
        return 0;
    // fmod keeps the sign, so one turn is added to negatives: -90 becomes 270 and gives 2, 450
    // becomes 90 and gives 1.
    float turn = std::fmod(phrase.angle, 360.0f);
    if (turn < 0)
        turn += 360;
    if (std::fabs(turn - 90) < 1)
        return 1;
    if (std::fabs(turn - 270) < 1)
        return 2;
    return 0;
}

namespace {

// The phrase's baseline height: its first drawn glyph's, else its box's foot.
float BaselineOf(const CEDOCPhrase& phrase)
{
    // A letter whose baseline starts and ends at the same x is passed over, so text running
    // straight up or down falls back to the box.
    for (ListPosition p = phrase.letters.GetHeadPosition(); p;)
        if (const auto* letter = dynamic_cast<const CEDOCLetter*>(phrase.letters.GetNextValue(p));
            letter && letter->baselineStart.x != letter->baselineEnd.x)
            return letter->baselineStart.y;
    return std::min(phrase.top, phrase.bottom);
}

} // namespace

// Sorts phrases into baselines from the top of the page down, then splits each baseline from left
// to right into labels, one inner vector per label. Null, empty and blank phrases are dropped, and
// the result points at the caller's phrases.
std::vector<std::vector<const CEDOCPhrase*>> LabelLines(const std::vector<const CEDOCPhrase*>& phrases)
{
    struct Item {
        float baseline;
        const CEDOCPhrase* phrase;
    };
    std::vector<Item> items;
    // Non-finite places and sizes must go before the sorts: a NaN compares false with everything
    // and would break the ordering std::stable_sort relies on.
    for (const CEDOCPhrase* phrase : phrases)
        if (phrase && phrase->text.GetLength() > 0 && !IsBlankPhrase(*phrase) && std::isfinite(BaselineOf(*phrase)) && std::isfinite(phrase->left) &&
            std::isfinite(phrase->right) && std::isfinite(phrase->size))
            items.push_back({BaselineOf(*phrase), phrase});
    // Highest baseline first, as y grows upward; equal ones keep the order they came in.
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.baseline > b.baseline; });
    std::vector<std::vector<const CEDOCPhrase*>> lines;
    for (size_t from = 0; from < items.size();) {
        // A baseline takes the phrases within a third of the first one's size below it.
        const float reach = std::max(0.33f * std::fabs(items[from].phrase->size), 0.5f);
        size_t to = from + 1;
        // Measured from the first phrase of the row and not from its neighbour, so a slanting run
        // cannot chain on. At size 12 the reach is 3.96: baselines 700 and 697 share a row, 695
        // starts the next. The floor of half a point keeps very small sizes workable.
        while (to < items.size() && items[from].baseline - items[to].baseline < reach)
            ++to;
        std::vector<const CEDOCPhrase*> row;
        for (size_t i = from; i < to; ++i)
            row.push_back(items[i].phrase);
        std::stable_sort(row.begin(), row.end(), [](const CEDOCPhrase* a, const CEDOCPhrase* b) {
            return std::min(a->left, a->right) < std::min(b->left, b->right);
        });
        // Words of one label stand a blank apart; labels of an axis stand farther apart.
        for (size_t i = 0; i < row.size(); ++i) {
            const CEDOCPhrase& phrase = *row[i];
            if (i > 0) {
                const CEDOCPhrase& before = *lines.back().back();
                const float size = std::max(std::fabs(before.size), std::fabs(phrase.size));
                const float gap = std::min(phrase.left, phrase.right) - std::max(before.left, before.right);
                // At size 10 a gap under 8 joins the phrase to the label before it, and so does an
                // overlap under 3; a wider gap or a deeper overlap starts a new label. The first
                // phrase of a row skips this test, so labels never run on from the row above.
                if (gap < 0.8f * size && gap > -0.3f * size) {
                    lines.back().push_back(&phrase);
                    continue;
                }
            }
            lines.push_back({&phrase});
        }
        from = to;
    }
    return lines;
}

// In paragraph mode the offsets count from the column and the anchoring paragraph, otherwise from
// the page; ox_ and oy_ must be the matching origin.
const char* ShapeStream::Anchoring() const
{
    return paragraph_ ? "\\shpbxcolumn\\shpbypara" : "\\shpbxpage\\shpbypage";
}

// Ends the shape before, if there is one, and starts the next. The shape writers close their
// \shpinst group but not \shp, which is left to the next Open or to Finish.
void ShapeStream::Open()
{
    if (count_ > 0)
        text_ += "}\n";
    text_ += "{\\shp";
    ++count_;
}

// Closes the last shape and hands over the text; with no shapes it gives an empty string without a
// stray brace. The stream is then empty and can be used again.
std::string ShapeStream::Finish()
{
    if (count_ == 0)
        return {};
    std::string out = std::move(text_);
    out += "}\n";
    // A moved-from string holds an unspecified value, so it is cleared before any later Open
    // appends to it.
    text_.clear();
    count_ = 0;
    return out;
}

void ShapeStream::LineSegment(const CEDOCPath& object, float x0, float y0, float x1, float y1)
{
    Open();
    platform::AppendPrintf(text_, "{\\*\\shpinst\\shpfhdr0%s\\shpwr3\\shpfblwtxt1\\shpz1", Anchoring());
    platform::AppendPrintf(text_, "\\shpleft%d\\shptop%d\\shpright%d\\shpbottom%d", Trunc((x0 - ox_) * 20), Trunc((oy_ - y0) * 20),
           Trunc((x1 - ox_) * 20), Trunc((oy_ - y1) * 20));
    text_ += "{\\sp{\\sn shapeType}{\\sv 20}}\n{\\sp{\\sn fBehindDocument}{\\sv 1}}\n";
    text_ += "{\\sp{\\sn fFlipH}{\\sv 0}}\n{\\sp{\\sn fFlipV}{\\sv 0}}\n";
    // Shape line widths are in EMU, 12700 to the point: half a point gives 6350. A negative width
    // is written as 0.
    platform::AppendPrintf(text_, "{\\sp{\\sn lineWidth}{\\sv %d}}\n", Trunc(std::max(object.lineWidth, 0.0f) * 12700));
    platform::AppendPrintf(text_, "{\\sp{\\sn lineColor}{\\sv %u}}\n", object.strokeColor);
    platform::AppendPrintf(text_, "{\\sp{\\sn lineDashing}{\\sv %d}}}", object.lineStyle & CEDOCLine::kDashed);
}

void ShapeStream::Line(const CEDOCPath& object) { LineSegment(object, object.x1, object.y1, object.x2, object.y2); }

// Paint comes from `object` and place from `box`, so PathSegments can give a segment's box with
// its parent's paint. The copy is normalised here, which makes top the smaller number once y is
// turned over.
void ShapeStream::RectangleBox(const CEDOCPath& object, CEDOCRect box)
{
    if (!IsColorVisibleOn(object.fillColor, object.strokeColor))
        return;
    box.Normalize();
    int left = Trunc((box.left - ox_) * 20), right = Trunc((box.right - ox_) * 20);
    int top = Trunc((oy_ - box.top) * 20), bottom = Trunc((oy_ - box.bottom) * 20);
    const bool filled = (object.paintFlags & kFillFlags) != 0;
    if (filled) {
        // A thin filled rule keeps a twentieth of a point each way, centred on where it was.
        const int b = Trunc(box.Width() * 20), c = Trunc(box.Height() * 20);
        // A width under 20 twips, one point, is widened evenly: 4 twips gain 8 on each side.
        // Without this a hairline fill could vanish in a reader. The height is treated the same
        // way below.
        if (b < 20)
            left -= (20 - b) / 2, right += (20 - b) / 2;
        if (c < 20)
            top -= (20 - c) / 2, bottom += (20 - c) / 2;
    }
    // Tested on the widened size. Both sides must reach 60 twips, three points, so rules stay
    // drawn shapes and only areas become pictures.
    if (filled && right - left >= kTextFillTwips && bottom - top >= kTextFillTwips) {
        FillPicture(object.fillColor, left, top, right, bottom);
        return;
    }
    Open();
    platform::AppendPrintf(text_, "{\\*\\shpinst\\shpleft%d\\shptop%d\\shpright%d\\shpbottom%d \n", left, top, right, bottom);
    platform::AppendPrintf(text_, "\\shpfhdr0%s\\shpwr3\\shpfblwtxt1\\shpz0\n", Anchoring());
    text_ += "{\\sp{\\sn shapeType}{\\sv 1}}\n{\\sp{\\sn fBehindDocument}{\\sv 1}}";
    // A filled box gets no outline and an outlined one no fill; when the object has both, the fill
    // wins.
    if (filled)
        platform::AppendPrintf(text_, "{\\sp{\\sn fLine}{\\sv 0}}\n{\\sp{\\sn fFilled}{\\sv 1}}\n{\\sp{\\sn fillColor}{\\sv %u",
               object.fillColor);
    else
        platform::AppendPrintf(text_, "{\\sp{\\sn fLine}{\\sv 1}}\n{\\sp{\\sn fFilled}{\\sv 0}}\n{\\sp{\\sn lineColor}{\\sv %u",
               object.strokeColor);
    text_ += "}}\n}";
}

void ShapeStream::Rectangle(const CEDOCPath& object) { RectangleBox(object, object); }

void ShapeStream::Arc(const CEDOCPath& object)
{
    // Which side of the chord the control points lie on turns the quarter ellipse.
    const float cx = object.curveControl[0], cy = object.curveControl[1];
    // Cross product of the chord with the line to the first control point; its sign tells the
    // side. From (0,0) to (10,10), a control point at (10,0) gives -100 and flips, one at (0,10)
    // gives 100 and does not.
    const float side = (object.x2 - object.x1) * (cy - object.y1) - (object.y2 - object.y1) * (cx - object.x1);
    const int flip = side < 0 ? 1 : 0;
    Open();
    platform::AppendPrintf(text_, "{\\*\\shpinst\\shpfhdr0%s\\shpwr3\\shpfblwtxt1\\shpz1\n", Anchoring());
    // The box spans the two end points, sorted, since a quarter ellipse fits exactly between its
    // ends.
    platform::AppendPrintf(text_, "\\shpleft%d\\shptop%d\\shpright%d\\shpbottom%d", Trunc((std::min(object.x1, object.x2) - ox_) * 20 + 0.5),
           Trunc((oy_ - std::max(object.y1, object.y2)) * 20 + 0.5), Trunc((std::max(object.x1, object.x2) - ox_) * 20 + 0.5),
           Trunc((oy_ - std::min(object.y1, object.y2)) * 20 + 0.5));
    text_ += "{\\sp{\\sn shapeType}{\\sv 19}}\n";
    // Both flips together are a half turn, which moves the bulge to the other side of the chord
    // while the ends stay in the same two corners.
    platform::AppendPrintf(text_, "{\\sp{\\sn fFlipH}{\\sv %d}}\n{\\sp{\\sn fFlipV}{\\sv %d}}\n", flip, flip);
    if (object.paintFlags & kFillFlags) {
        platform::AppendPrintf(text_, "{\\sp{\\sn fLine}{\\sv 0}}\n{\\sp{\\sn fFilled}{\\sv 1}}\n{\\sp{\\sn fillColor}{\\sv %u",
               object.fillColor);
    } else {
        text_ += "{\\sp{\\sn fLine}{\\sv 1}}\n{\\sp{\\sn fFilled}{\\sv 0}}\n";
        platform::AppendPrintf(text_, "{\\sp{\\sn lineWidth}{\\sv %d}}\n", Trunc(std::max(object.lineWidth, 0.0f) * 12700));
        platform::AppendPrintf(text_, "{\\sp{\\sn lineColor}{\\sv %u}}\n", object.strokeColor);
        platform::AppendPrintf(text_, "{\\sp{\\sn lineDashing}{\\sv %d", object.lineStyle & CEDOCLine::kDashed);
    }
    text_ += "}}}";
}

// Like a filled RectangleBox, but it rounds instead of truncating and does not widen thin boxes.
// The size test uses the rounded twips.
void ShapeStream::FilledBox(const CEDOCPath& object)
{
    const CEDOCRect box = Normalized(object);
    const int left = Rounded((box.left - ox_) * 20), top = Rounded((oy_ - box.top) * 20);
    const int right = Rounded((box.right - ox_) * 20), bottom = Rounded((oy_ - box.bottom) * 20);
    if (right - left >= kTextFillTwips && bottom - top >= kTextFillTwips) {
        FillPicture(object.fillColor, left, top, right, bottom);
        return;
    }
    Open();
    platform::AppendPrintf(text_, "{\\*\\shpinst\\shpfhdr0%s\\shpwr3\\shpfblwtxt1\\shpz0",
           paragraph_ ? "\\shpbxcolumn\\shpbypara" : "\\shpbypage\\shpbxpage");
    platform::AppendPrintf(text_, "\\shpleft%d\\shptop%d\\shpright%d\\shpbottom%d", Rounded((box.left - ox_) * 20),
           Rounded((oy_ - box.top) * 20), Rounded((box.right - ox_) * 20), Rounded((oy_ - box.bottom) * 20));
    text_ += "{\\sp{\\sn shapeType}{\\sv 1}}{\\sp{\\sn fLine}{\\sv 0}}{\\sp{\\sn fBehindDocument}{\\sv 1}}";
    platform::AppendPrintf(text_, "{\\sp{\\sn fillColor}{\\sv %u}}}", object.fillColor);
}

// A fill that text may stand on is written as a picture of its colour: readers that keep
// drawn shapes in front of the text whatever their wrapping keep pictures behind it.
void ShapeStream::FillPicture(uint32_t colour, int left, int top, int right, int bottom)
{
    Open();
    platform::AppendPrintf(text_, "{\\*\\shpinst\\shpleft%d\\shptop%d\\shpright%d\\shpbottom%d", left, top, right, bottom);
    platform::AppendPrintf(text_, "\\shpfhdr0%s\\shpwr3\\shpfblwtxt1\\shpz0\n", Anchoring());
    text_ += "{\\sp{\\sn shapeType}{\\sv 75}}{\\sp{\\sn fLine}{\\sv 0}}{\\sp{\\sn fBehindDocument}{\\sv 1}}";
    // One pixel stretched over the whole box: the goal size is the box in twips, so the data stays
    // equally small for any area.
    platform::AppendPrintf(text_, "\n{\\sp{\\sn pib}{\\sv{\\pict\\pngblip\\picw1\\pich1\\picwgoal%d\\pichgoal%d\n", right - left,
           bottom - top);
    Hex(text_, SolidPng(colour));
    text_ += "}}}}";
}

// Draws the path's segments as separate shapes, all in the path's own paint. A clip counts only by
// its bounding box, and a segment whose box misses it is dropped.
void ShapeStream::PathSegments(const CEDOCPath& path)
{
    auto segment = [&](const CEDOCPath& s) {
        CEDOCRect clip;
        const bool clipped = path.clipPath != nullptr;
        if (clipped) {
            clip = Normalized(*path.clipPath);
            CEDOCRect cut;
            const CEDOCRect box = Normalized(s);
            if (!cut.SetIntersection(box, clip) || cut.left > cut.right || cut.bottom > cut.top)
                return;
        }
        if (s.segmentStyle & CEDOCPath::kLine) {
            float x0 = s.x1, y0 = s.y1, x1 = s.x2, y1 = s.y2;
            // Equal x values are left out because the proportion in `cut` divides by the
            // horizontal distance between the ends.
            if (clipped && x0 != x1) {
                // An end outside the clip moves to its edge, its height in proportion.
                auto cut = [&](float& x, float& y, float ax, float ay) {
                    const float edge = x < clip.left ? clip.left : x > clip.right ? clip.right : x;
                    if (edge != x) {
                        y = ay + (y - ay) * (edge - ax) / (x - ax);
                        x = edge;
                    }
                };
                const float sx0 = x0, sy0 = y0;
                // With a clip from 0 to 10, a line from (-5,0) to (15,20) first has its far end
                // moved to (10,15), then its near end, measured against that new point, to (0,5).
                // Both results lie on the old line.
                cut(x1, y1, sx0, sy0);
                cut(x0, y0, x1, y1);
            }
            CEDOCPath line;
            line.lineWidth = path.lineWidth;
            line.strokeColor = path.strokeColor;
            line.lineStyle = path.lineStyle;
            LineSegment(line, x0, y0, x1, y1);
        } else if (s.segmentStyle & CEDOCPath::kCurve) {
            // The copy keeps the segment's ends and control points; its paint is replaced because
            // segments are drawn with the path's.
            CEDOCPath arc(s);
            arc.paintFlags = path.paintFlags;
            arc.fillColor = path.fillColor;
            arc.strokeColor = path.strokeColor;
            arc.lineWidth = path.lineWidth;
            arc.lineStyle = path.lineStyle;
            Arc(arc);
        } else if (s.segmentStyle & CEDOCPath::kRectangleSegment) {
            CEDOCPath box;
            box.paintFlags = path.paintFlags;
            box.fillColor = path.fillColor;
            box.strokeColor = path.strokeColor;
            RectangleBox(box, s);
        }
    };
    // A path without a segment list is itself the only segment.
    if (!path.subPaths) {
        segment(path);
        return;
    }
    for (ListPosition p = path.subPaths->GetHeadPosition(); p;)
        if (const auto* s = dynamic_cast<const CEDOCPath*>(path.subPaths->GetNextValue(p)))
            segment(*s);
}

// Groups are walked member by member, and members nested deeper than 64 levels are not drawn,
// which bounds the recursion if a group is nested in itself. Other paths are judged by their paint
// flags.
void ShapeStream::PathObject(const CEDOCPath& path, int depth)
{
    if (path.segmentStyle & kGroupStyle) {
        if (path.subPaths && depth < 64)
            for (ListPosition p = path.subPaths->GetHeadPosition(); p;)
                if (const auto* m = dynamic_cast<const CEDOCPath*>(path.subPaths->GetNextValue(p)))
                    PathObject(*m, depth + 1);
        return;
    }
    const int flags = path.paintFlags;
    if (flags & (kFillFlags | CEDOCPath::kStroke))
        PathSegments(path);
    else if (flags & (CEDOCPath::kClipNonZero | CEDOCPath::kClipEvenOdd))
        return;
    else if ((flags & CEDOCPath::kFillAdjoining) && !(flags & (0x1000 | 0x2000)))
        PathSegments(path);
}

namespace {

// A non-empty group of the general kind becomes one picture; groups of other kinds have their
// members written as separate shapes.
bool IsPictureGroup(const CEDOCPath* object)
{
    return object && object->subPaths && !object->subPaths->IsEmpty() && object->kind == CEDOCPath::kGeneralPath;
}

CEDOCRect PictureBox(const CEDOCPath& object)
{
    CEDOCRect box = Normalized(object);
    ExtendBoundsForText(box, object);
    return box;
}

} // namespace

namespace {

// Boxes that touch cross too: a rule lying on a drawing's edge belongs with it.
bool BoxesCross(const CEDOCRect& a, const CEDOCRect& b)
{
    // Needs both boxes normalised, with top the larger value, as every caller passes them.
    return a.left <= b.right && b.left <= a.right && a.bottom <= b.top && b.bottom <= a.top;
}

// Widens by 35 percent of the width on each side and 10 percent of the height above and below. Two
// drawings 100 points square therefore meet across a gap of up to 70 points sideways but only 20
// up and down.
CEDOCRect GrownForMerge(const CEDOCPath& object)
{
    const CEDOCRect box = Normalized(object);
    const float dx = box.Width() * 0.35f, dy = box.Height() * 0.1f;
    return CEDOCRect(box.left - dx, box.top + dy, box.right + dx, box.bottom - dy);
}

// The taker draws the taken object's members first, under its own, and takes in its box.
void TakeIn(CEDOCPath& taker, CEDOCPath& taken)
{
    // The box grows even when the taken object turns out to have no members.
    CEDOCRect box = Normalized(taker);
    box.UnionWith(Normalized(taken));
    taker.CEDOCRect::operator=(box);
    if (!taken.subPaths || taken.subPaths->IsEmpty())
        return;
    if (!taker.subPaths)
        taker.subPaths = new CEDOCObList;
    taker.subPaths->AddHeadList(*taken.subPaths);
    // The members now belong to the taker's list, so the old one lets go of them and no object
    // sits in two lists. The emptied object itself is left to the caller to drop from the layer.
    taken.subPaths->RemoveAll();
}

bool HasClipOutside(const CEDOCPath* clip, const CEDOCRect& box)
{
    return clip && !ObjectLiesWithin(*clip, box);
}

} // namespace

// Joins drawings in two passes and returns the layer without those taken in. The first pass joins
// across a distance when a picture is involved; the second joins neighbouring non-picture groups
// that touch. The objects themselves are changed: a taker gains members and box, a taken one ends
// up empty.
std::vector<CEDOCObject*> MergeOverlappingVectorObjects(const std::vector<CEDOCObject*>& layer)
{
    // Only groups with members take part: anything else stays where it stands.
    const auto drawing = [](CEDOCObject* item) -> CEDOCPath* {
        auto* path = dynamic_cast<CEDOCPath*>(item);
        return path && path->subPaths && !path->subPaths->IsEmpty() ? path : nullptr;
    };
    const auto isPicture = [](const CEDOCPath* p) { return p->kind == CEDOCPath::kGeneralPath; };
    std::vector<CEDOCObject*> kept;
    for (CEDOCObject* item : layer) {
        CEDOCPath* object = drawing(item);
        if (!object) {
            kept.push_back(item);
            continue;
        }
        // Looks back from the newest kept object to the oldest. After a merge the part of `kept`
        // below i is unchanged, so the search goes on from there with the larger box.
        for (size_t i = kept.size(); i-- > 0;) {
            CEDOCPath* other = drawing(kept[i]);
            if (!other)
                continue;
            // Two pictures of which at least one has a colour never merge, and the search ends
            // there, so the object cannot join anything lying beneath that picture.
            if (isPicture(object) && isPicture(other) && (object->color != kNoColor || other->color != kNoColor))
                break;
            // At least one of the two must be a picture, their colours must be equal and their
            // grown boxes must meet.
            if (!(isPicture(object) || isPicture(other)) || object->color != other->color ||
                !BoxesCross(GrownForMerge(*object), GrownForMerge(*other)))
                continue;
            // Newest first, so that the oldest members end up drawn first.
            std::vector<CEDOCObject*> left(kept.begin(), kept.begin() + std::ptrdiff_t(i));
            for (size_t j = i; j < kept.size(); ++j)
                if (!drawing(kept[j]))
                    left.push_back(kept[j]);
            // Takes in each drawing from i upward, also those that did not cross, since one left
            // out would change its place in the drawing order. With A and B kept and C new, C
            // takes B, then A, and its members run A, B, C. Non-drawings stay in the layer.
            for (size_t j = kept.size(); j-- > i;)
                if (CEDOCPath* taken = drawing(kept[j]))
                    TakeIn(*object, *taken);
            kept = std::move(left);
            // The merged group is rendered as one picture from here on, even if the newer object
            // was a group of plain shapes.
            object->kind = CEDOCPath::kGeneralPath;
        }
        kept.push_back(object);
    }
    std::vector<CEDOCObject*> merged;
    for (CEDOCObject* item : kept) {
        CEDOCPath* object = drawing(item);
        // Each merge enlarges the object, so the one before is tested again with the new box. A
        // non-drawing, a picture or a group that does not touch ends the run, which keeps the
        // order of the layer.
        while (object && !isPicture(object) && !merged.empty()) {
            CEDOCPath* last = drawing(merged.back());
            if (!last || isPicture(last) || !BoxesCross(Normalized(*object), Normalized(*last)))
                break;
            TakeIn(*object, *last);
            merged.pop_back();
        }
        merged.push_back(item);
    }
    return merged;
}

// Edges count as inside, so an object lies within its own box.
bool ObjectLiesWithin(const CEDOCRect& object, const CEDOCRect& box)
{
    const CEDOCRect o = Normalized(object), b = Normalized(box);
    return o.left >= b.left && o.right <= b.right && o.bottom >= b.bottom && o.top <= b.top;
}

// True when the object's own clip, a direct member or a member's clip reaches past the box.
// Members of members are not looked at.
bool ExtendsBeyondOwnBox(const CEDOCPath& object)
{
    const CEDOCRect box = Normalized(object);
    if (HasClipOutside(object.clipPath, box))
        return true;
    if (object.subPaths)
        for (ListPosition p = object.subPaths->GetHeadPosition(); p;)
            if (const auto* m = dynamic_cast<const CEDOCPath*>(object.subPaths->GetNextValue(p)))
                if (!ObjectLiesWithin(*m, box) || HasClipOutside(m->clipPath, box))
                    return true;
    return false;
}

// Gives each picture group in layer order with the box it will have once drawn, text included.
// Nothing is merged or changed here, so the caller decides whether to merge first.
std::vector<std::pair<const CEDOCPath*, CEDOCRect>> PictureGroups(const std::vector<CEDOCObject*>& layer)
{
    std::vector<std::pair<const CEDOCPath*, CEDOCRect>> groups;
    for (CEDOCObject* item : layer)
        if (const auto* object = dynamic_cast<const CEDOCPath*>(item); IsPictureGroup(object))
            groups.emplace_back(object, PictureBox(*object));
    return groups;
}

// Writes a layer's drawings in order and adds each one to `done`. Objects without members are
// passed over and not added. With a mirror axis the objects are mirrored in place, so a second
// call with the axis would turn them back.
void WriteLayerShapes(std::string& out, const std::vector<CEDOCObject*>& layer, const CEDOCRect& pageArea,
                      bool pageAnchored, std::vector<const CEDOCObject*>& done, const ConversionSettings& settings,
                      std::optional<float> mirrorAxis)
{
    const std::vector<CEDOCObject*> merged = MergeOverlappingVectorObjects(layer);
    CEDOCRect area = pageArea;
    if (mirrorAxis) {
        for (CEDOCObject* item : merged)
            if (auto* object = dynamic_cast<CEDOCConstruct*>(item))
                MirrorConstructX(*object, *mirrorAxis);
        // The area is mirrored with its objects, so offsets count from the new left edge: about
        // axis 600, an area from 50 to 500 becomes 100 to 550.
        area.Set(*mirrorAxis - pageArea.right, pageArea.top, *mirrorAxis - pageArea.left, pageArea.bottom);
        area.Normalize();
    }
    for (CEDOCObject* item : merged) {
        auto* object = dynamic_cast<CEDOCPath*>(item);
        if (!object || !object->subPaths || object->subPaths->IsEmpty())
            continue;
        if (IsPictureGroup(object)) {
            // A drawing shown as one picture; on the page, on white. In a frame, one that lies
            // over drawings already written and reaches past its box goes on white too, with its
            // images' outlines first to hide what is under them and nothing else.
            bool underlay = false;
            // Must run before the object takes its wider PictureBox below, or the reach past its
            // own box would be measured against the wrong one. `done` also holds whatever the
            // caller had already put in it.
            if (!pageAnchored && object->color == kNoColor && ExtendsBeyondOwnBox(*object)) {
                const CEDOCRect box = Normalized(*object);
                for (const CEDOCObject* written : done)
                    if (const auto* other = dynamic_cast<const CEDOCConstruct*>(written);
                        other && BoxesCross(box, Normalized(*other)))
                        underlay = true;
            }
            // Set before writing, because WritePictureShape takes the transparent colour from it.
            if ((pageAnchored || underlay) && object->color == kNoColor)
                object->color = 0xFFFFFF;
            object->CEDOCRect::operator=(PictureBox(*object));
            // The outline pass goes first so that it lies under the full picture written next.
            if (underlay)
                WritePictureShape(out, *object, area, true, pageAnchored, settings);
            WritePictureShape(out, *object, area, false, pageAnchored, settings);
            done.push_back(object);
            continue;
        }
        // The shapes are placed from the area's corner, which is also the reference for pictures,
        // so both kinds line up.
        ShapeStream shapes(area.left, area.top, !pageAnchored);
        for (ListPosition p = object->subPaths->GetHeadPosition(); p;) {
            auto* member = dynamic_cast<CEDOCPath*>(object->subPaths->GetNextValue(p));
            if (!member)
                continue;
            // The mark is cleared in either case: page-anchored writing skips the member once, and
            // a later pass over it would draw it.
            if (member->state >= 10) {
                // A drawing that carries a link is the link's; on the page it is left to it.
                member->state = 0;
                if (pageAnchored)
                    continue;
            }
            switch (member->kind) {
            case CEDOCPath::kStraightLine:
                shapes.Line(*member);
                break;
            case CEDOCPath::kRectangle:
                shapes.Rectangle(*member);
                break;
            case CEDOCPath::kFilledBox:
                shapes.FilledBox(*member);
                break;
            case CEDOCPath::kGeneralPath:
            case 16:
                shapes.PathObject(*member);
                break;
            default:
                break;
            }
        }
        // Gives nothing when no member produced a shape; the object is still listed as done.
        out += shapes.Finish();
        done.push_back(object);
    }
}

// Builds one picture group out of a chart's graphics and labels without copying them. The group
// only borrows the page's objects, so they must outlive it, and its white colour is the one
// WritePictureShape then writes as transparent.
ChartDrawing::ChartDrawing(const CEDOCRect& box, const std::vector<CEDOCObject*>& graphics, const CEDOCObList& phrases)
    : group_(std::make_unique<CEDOCPath>())
{
    group_->segmentStyle = kGroupStyle;
    group_->kind = CEDOCPath::kGeneralPath;
    group_->color = 0xFFFFFF;
    group_->CEDOCRect::operator=(Normalized(box));
    group_->subPaths = new CEDOCObList;
    // Graphics go in before the labels, so the text is drawn over them.
    for (CEDOCObject* item : graphics)
        if (auto* path = dynamic_cast<CEDOCPath*>(item))
            group_->subPaths->AddTail(path);
    for (ListPosition p = phrases.GetHeadPosition(); p;) {
        auto* phrase = dynamic_cast<CEDOCPhrase*>(phrases.GetNextValue(p));
        if (!phrase)
            continue;
        // Each phrase gets a path that carries it, as the group's members are paths. texts_ owns
        // these wrappers while the list holds plain pointers; moving the unique_ptr does not move
        // the object, so the pointers stay good.
        auto text = std::make_unique<CEDOCPath>();
        text->paintFlags = CEDOCPath::kCarriesText;
        text->CEDOCRect::operator=(*phrase);
        text->linkedText = phrase;
        group_->subPaths->AddTail(text.get());
        texts_.push_back(std::move(text));
    }
}

// Runs before group_ and texts_ are destroyed, so by then neither refers to anything of the
// page's.
ChartDrawing::~ChartDrawing()
{
    // The page keeps its objects: the list lets go of them and the wrappers of their phrases.
    group_->subPaths->RemoveAll();
    for (auto& text : texts_)
        text->linkedText = nullptr;
}
