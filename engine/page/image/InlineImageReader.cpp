/*
 * Takes a picture written directly into page content, from its dictionary to its end marker, and
 * puts it on the page. The dictionary is gathered into one image object, whose sizes can be worked
 * out only once ID is reached; they decide whether the data is cut by length or by looking for the
 * marker. Painting then counts and charges the image against the page's limits before building it.
 * Building runs on a private copy: the filters fill a sample buffer, which is converted to 24-bit
 * RGB. Reading errors go up to the interpreter, while a failed build yields null and leaves the
 * page without the picture.
 */
#include "engine/page/image/InlineImageReader.h"

#include "engine/page/color/OrelColorSpace.h"
#include "engine/page/color/OrelIndexedColorSpace.h"
#include "engine/page/content/ContentInterpreter.h"
#include "engine/page/content/ContentScanners.h"
#include "engine/page/content/GraphicsState.h"
#include "engine/page/content/Tokenizer.h"
#include "engine/page/extract/ExtractionContext.h"
#include "engine/page/image/ImageLimits.h"
#include "engine/page/image/ImagePlacement.h"
#include "engine/page/image/ImageSamples.h"
#include "engine/page/image/OrelInlineImage.h"
#include "engine/page/model/CEDOCImage.h"
#include "engine/page/paint/ClipState.h"
#include "engine/page/resources/OrelResources.h"
#include "platform/lex/PdfChars.h"

#include <memory>
#include <new>
#include <stdexcept>
#include <string>

namespace {

bool IsWhite(unsigned char c)
{
    return tide::lex::IsPdfWhiteSpace(c);
}

// A name ends at white space or at the bracket or slash that follows it directly, so "[/A85/Fl]"
// splits without spaces.
bool EndsFilterName(unsigned char c)
{
    return IsWhite(c) || c == ']' || c == '/' || c == '[';
}

// The token belongs to the tokenizer, so callers take what they need from it before the tokenizer
// moves on.
const Token& NextValue(Tokenizer& tokenizer)
{
    tokenizer.NextToken();
    if (tokenizer.AtEnd())
        throw StringIterator::EndOfString();
    return tokenizer.Current();
}

CosObjRef ColorSpaceResources(const ContentInterpreter& interpreter)
{
    if (const OrelResources* resources = interpreter.Resources())
        return GetColorSpaceResources(*resources);
    return CosObjRef();
}

// [/Indexed base hival table] written in the content: the family name is skipped, the next
// name is the base, then hival and the table (hexadecimal text decoded, any other token as
// its source text).
void ReadIndexedSpace(const std::string& text, const CosObjRef& resources, OrelInlineImage& image)
{
    // Name and flag are set before the text is checked, so they stay set when the base space
    // cannot be made.
    image.colorSpaceName = "Indexed";
    image.indexed = true;
    const std::size_t slash = text.find('/');
    if (slash == std::string::npos)
        throw StringIterator::EndOfString();
    StringIterator it(text.data() + slash, text.data() + text.size());
    // Constructing the tokenizer already reads the first token, so a single NextToken reaches the
    // base name. For [/Indexed /DeviceRGB 1 <000000FF0000>] the base is DeviceRGB, hival is 1 and
    // the table is 6 bytes, two entries of three components.
    Tokenizer tokens(it);  // the family name
    tokens.NextToken();
    if (tokens.AtEnd() || tokens.Current().kind != kTokenName)
        throw StringIterator::EndOfString();
    const std::string base = tokens.Current().text;
    int hival = 0;
    std::string table;
    tokens.NextToken();
    // A missing hival or table is tolerated: hival stays 0 and the table stays empty. Only a
    // missing base name ends the reading.
    if (!tokens.AtEnd()) {
        hival = SaturatedInt(tokens.Current().number);
        tokens.NextToken();
        if (!tokens.AtEnd()) {
            const std::string& source = tokens.Current().text;
            if (!source.empty() && source[0] == '<') {
                StringIterator hex(source.data(), source.size());
                ReadHexBytes(hex, table);
            } else {
                table = source;
            }
        }
    }
    image.hival = hival;
    std::unique_ptr<OrelColorSpace> baseSpace(CreateColorSpace(base, resources));
    // The image keeps the colour space it had; if that is none, BuildInlineImage later answers
    // null for an image that is not a mask.
    if (!baseSpace)
        return;
    // The indexed space takes over the base and the image takes over the indexed space. The local
    // pointer stays usable for the table because SetColorSpace just stores it.
    auto* indexed = new OrelIndexedColorSpace(baseSpace.release(), hival);
    image.SetColorSpace(indexed);
    indexed->SetLookupTable(table.data(), static_cast<int>(table.size()));
}

// Decode numbers read as decimal integers: [0.5 1] gives 0 and 1.
void ReadDecodeIntegers(const std::string& text, OrelInlineImage& image)
{
    StringIterator it(text.data(), text.size());
    it.Advance();  // '['
    int count = 0;
    while (!it.AtEnd() && count < OrelInlineImage::kDecodeValues) {
        const unsigned char c = it.Peek();
        if (IsWhite(c)) {
            it.Advance();
        } else if (c == '%') {
            while (!it.AtEnd() && it.Peek() != '\r' && it.Peek() != '\n')
                it.Advance();
        } else if (c == ']') {
            break;
        } else {
            // The character here is not white space, ']' or '%', so ReadInteger or the skipping
            // loop below consumes it and the outer loop cannot stall on text that is no number.
            image.decode[count++] = it.ReadInteger();
            // The rest of the number (a fraction) is cut off.
            while (!it.AtEnd() && !IsWhite(it.Peek()) && it.Peek() != ']' && it.Peek() != '%')
                it.Advance();
        }
    }
}

// Names are appended in written order, which is the order DecodeData runs them. A single name
// arrives as the token's own text, without a slash; an array arrives as source text and is cut up
// here. "[/AHx /Fl]" gives AHx and Fl.
void ReadFilterNames(const Token& value, OrelInlineImage& image)
{
    const std::string& text = value.text;
    if (text.empty() || text[0] != '[') {
        image.filters.push_back(text);
        return;
    }
    for (std::size_t at = text.find('/'); at != std::string::npos; at = text.find('/', at)) {
        std::size_t end = at + 1;
        while (end < text.size() && !EndsFilterName(static_cast<unsigned char>(text[end])))
            ++end;
        image.filters.push_back(text.substr(at + 1, end - at - 1));
        // The search resumes at the ending character itself, because that may be the slash of the
        // next name.
        at = end;
    }
}

// The dictionary up to ID; answers the component count of the colour space.
int ReadDictionary(ContentInterpreter& interpreter, Tokenizer& tokenizer, OrelInlineImage& image)
{
    // One component is right for masks and for an Indexed space written as an array, which leaves
    // this count alone; a space made from a name replaces it with its own count.
    int components = 1;
    for (;;) {
        tokenizer.NextToken();
        if (tokenizer.AtEnd())
            throw StringIterator::EndOfString();
        // A copy, because NextValue moves the tokenizer on while the key is still being compared.
        const std::string key = tokenizer.Current().text;
        if (key == "ID")
            return components;
        if (key == "W" || key == "Width") {
            image.width = SaturatedInt(NextValue(tokenizer).number);
        } else if (key == "H" || key == "Height") {
            image.height = SaturatedInt(NextValue(tokenizer).number);
        } else if (key == "BPC" || key == "BitsPerComponent") {
            image.bitsPerComponent = SaturatedInt(NextValue(tokenizer).number);
        } else if (key == "CS" || key == "ColorSpace") {
            const Token& value = NextValue(tokenizer);
            const CosObjRef resources = ColorSpaceResources(interpreter);
            if (!value.text.empty() && value.text[0] == '[') {
                ReadIndexedSpace(value.text, resources, image);
                continue;
            }
            OrelColorSpace* space = CreateColorSpace(value.text, resources);
            // A space that cannot be made is passed over without an error, keeping the earlier
            // space and count.
            if (!space)
                continue;
            image.SetColorSpace(space);
            image.colorSpaceName = ColorSpaceFamilyName(space->GetMode());
            components = space->GetComponentCount();
            // A name can lead to an Indexed space in the resources, so the flag and hival are
            // taken from the space itself here, while ReadIndexedSpace sets them for the array
            // form.
            if (auto* indexed = dynamic_cast<OrelIndexedColorSpace*>(space)) {
                image.indexed = true;
                image.hival = indexed->Hival();
            }
        } else if (key == "IM" || key == "ImageMask") {
            image.imageMask = NextValue(tokenizer).text == "true";
        } else if (key == "D" || key == "Decode") {
            image.hasDecode = true;
            const Token& value = NextValue(tokenizer);
            if (!value.text.empty() && value.text[0] == '[')
                ReadDecodeIntegers(value.text, image);
        } else if (key == "DP" || key == "DecodeParms") {
            // Kept as source text; DecodeData parses it when the filters run.
            image.decodeParms = NextValue(tokenizer).text;
        } else if (key == "F" || key == "Filter") {
            ReadFilterNames(NextValue(tokenizer), image);
        }
    }
}

} // namespace

void ReadInlineImage(ContentInterpreter& interpreter, Tokenizer& tokenizer)
{
    OrelInlineImage image;
    const int components = ReadDictionary(interpreter, tokenizer, image);

    StringIterator& it = tokenizer.Iterator();
    // Just one white-space character separates ID from the data. Skipping more could swallow
    // samples that happen to have a white-space value.
    if (IsWhite(it.Peek()))
        it.Advance();
    // An image mask has one bit per sample whether or not it says so; reading it as 8 bits
    // would take eight times its data out of the content.
    if (image.bitsPerComponent < 1)
        image.bitsPerComponent = image.imageMask ? 1 : 8;
    // Needs the settled bit depth and the cursor on the first data byte, since run-length data is
    // measured from there.
    image.SetSizes(components, it);

    bool taken = false;
    // With a known length the data is cut by count, so an "EI" among the samples does not end it
    // early.
    if (image.encodedLength > 0) {
        const int length = image.encodedLength;
        if (it.end - it.cur < length)
            throw StringIterator::EndOfString();
        image.data.assign(it.cur, it.cur + length);
        it.cur += length;
        taken = true;
        for (;;) {
            const unsigned char c = it.Peek();
            it.Advance();
            if (c == 'E' && it.Peek() == 'I') {
                it.Advance();
                break;
            }
        }
    } else {
        const char* marker = it.cur;
        for (;; ++marker) {
            if (it.end - marker < 4) {
                // A content stream may end right after "EI"; its end stands for the white
                // space, or the page would be lost.
                if (it.end - marker == 3 && IsWhite(marker[0]) && marker[1] == 'E' && marker[2] == 'I')
                    break;
                throw StringIterator::EndOfString();
            }
            if (IsInlineImageEnd(marker))
                break;
        }
        // The whole encoded data is kept (not cut at the decoded size): encodings such as
        // ASCIIHex are longer than what they decode to.
        if (image.expectedSize >= 1) {
            image.data.assign(it.cur, marker);
            taken = true;
        }
        // "EI" then a line end and q or Q: the operator after it is left to run.
        it.cur = marker + (marker[0] == 'E' ? 2 : 3);
    }
    if (taken && !image.data.empty())
        PaintInlineImage(image, interpreter.Context(), interpreter.GetGraphicsState());
}

// Answers a picture the caller owns, or null for whatever goes wrong, exceptions included. The
// work is done on a copy because DecodeData replaces the encoded data as it goes, and the caller's
// image is const.
CEDOCImage* BuildInlineImage(const double* fillRGB, const OrelInlineImage& image, const OrelColorSpace*,
                             int64_t* allowance)
{
    try {
        OrelInlineImage work(image);
        auto out = std::make_unique<CEDOCImage>();
        out->colorModel = 1;
        SampleImage samples;
        samples.rules = SampleImage::kInline;
        samples.width = work.width;
        samples.height = work.height;
        samples.bits = work.bitsPerComponent;
        samples.imageMask = work.imageMask;
        samples.indexed = work.indexed;
        samples.hival = work.hival;
        samples.hasDecode = work.hasDecode;
        for (int i = 0; i < OrelInlineImage::kDecodeValues; ++i)
            samples.decode[i] = work.decode[i];
        for (int c = 0; c < 3; ++c)
            samples.fillRGB[c] = fillRGB[c];
        if (!work.imageMask) {
            const OrelColorSpace* space = work.ColorSpace();
            const int n = space ? space->GetComponentCount() : 0;
            if (n == 0)
                return nullptr;
            samples.colorSpace = space;
            samples.components = n;
        } else {
            out->maskFlag = 1;
            samples.components = 1;
            if (work.bitsPerComponent == 1) {
                uint32_t background = 0;
                // The background gets 0xFF in each channel where the fill is 0 and 0 elsewhere,
                // with red in the lowest byte, so it contrasts with the fill. A fill of (1, 0, 0)
                // gives 0xFFFF00, and black gives 0xFFFFFF.
                for (int c = 0; c < 3; ++c)
                    if (fillRGB[c] == 0)
                        background |= 0xFFu << (8 * c);
                out->maskBackground = background;
                samples.maskBackground = background;
            }
        }
        const int64_t dataLength =
            work.imageMask ? SampleRowBytes(work.width, samples.bits, 1) * std::max(work.height, 0)
                           : work.expectedSize;
        if (!image_limits::FitsImageBuffer(dataLength))
            return nullptr;
        // Filling with 0xFF first means that data shorter than promised leaves the remaining
        // samples at 0xFF, the value SampleRows also assumes past the end of its bytes.
        std::vector<uint8_t> buffer(static_cast<size_t>(dataLength), 0xFF);
        work.DecodeData(reinterpret_cast<char*>(buffer.data()), static_cast<int>(buffer.size()), allowance);
        RGBPixels pixels = ConvertSamples(samples, buffer);
        // The rectangle uses the dictionary's size, but the pixel size comes from the conversion,
        // which may pad a 1-bit row to whole bytes.
        out->Set(0, 0, static_cast<float>(work.width), static_cast<float>(work.height));
        out->width = pixels.width;
        out->height = pixels.height;
        out->bitsPerComponent = 8;
        out->rowAlignment = 8;
        if (!out->SetData(pixels.bytes.data(), static_cast<int>(pixels.bytes.size())))
            return nullptr;
        return out.release();
    } catch (...) {
        return nullptr;
    }
}

// The order of the checks matters: the image is counted even when page images are switched off,
// and charged before anything is built, so a picture that fails later has still used its share.
void PaintInlineImage(const OrelInlineImage& image, ExtractionContext& context, GraphicsState& state)
{
    if (!TakeImageCount(context))
        return;
    if (!(context.options & kOptionPageImages))
        return;
    // Tested here because BuildInlineImage turns an unknown filter into a plain null, from which
    // the status bit could not be told.
    if (!image.FiltersKnown()) {
        context.status |= kStatusImageNotMade;
        return;
    }
    // The page's picture bytes: the samples and the pixels the image would take.
    try {
        const int components = image.imageMask || !image.ColorSpace() ? 1 : image.ColorSpace()->GetComponentCount();
        // For 10 x 3 pixels of 8-bit RGB the samples take 90 bytes and the pixels another 90, so
        // 180 are charged. Unsupported bit depths throw here and drop the image.
        const int64_t pixels = ConvertedBytes(image.width, image.height, image.bitsPerComponent, components);
        if (image.expectedSize < 0 || pixels < 0)
            return;
        ChargeImageBytes(context, image.expectedSize + pixels);
    } catch (const std::exception&) {
        return;
    }
    // The filters draw their output from the same page allowance, on top of the charge above.
    CEDOCImage* built = BuildInlineImage(state.fillRGB, image, state.fillColorSpace.get(), &context.imageBytesLeft);
    if (!built)
        return;
    StartClipState(context);
    const OrelMatrix placement = PlacementMatrix(state.ctm, context);
    CEDOCRect rect;
    rect.SetIntersection(PlacementBounds(placement), context.workingPath);
    PlaceOnPage(built, placement, rect, context, false);
}
