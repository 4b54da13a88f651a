/*
 * Runs the inspection commands that open one PDF and print what the reader and renderer make of
 * it: page sizes, fonts, links, display records, rulings, text and form fields, or a page or image
 * written as a PNG. DocumentCommand parses the arguments, opens the document inside
 * WithReaderErrors and hands it to one function per command; FontMatch stands apart and needs no
 * document. Results go to stdout, mostly as tab-separated lines, and complaints to stderr; the
 * functions answer 0 on success and 1 on failure, which becomes the command's answer. The drawing
 * commands go through a CDocumentRenderSource, and the text and ruling tables are read from a page
 * only after it has been drawn.
 */
#include "tools/glprobe/DocumentCommands.h"
#include "tools/glprobe/ReaderErrors.h"

#include "htmlengine/reader/content/ContentParser.h"
#include "htmlengine/reader/content/Type3Font.h"
#include "htmlengine/reader/content/XObjectCache.h"
#include "htmlengine/reader/render/DocumentRenderSource.h"
#include "htmlengine/reader/render/OutputDevice.h"
#include "htmlengine/reader/streams/ImageDecoders.h"
#include "platform/gp/Bitmap.h"
#include "platform/text/TextCodec.h"

#include <cairo.h>
#include "htmlengine/reader/objects/PdfErrors.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <set>
#include <string>

using namespace glean;

namespace {

// A kind outside the listed ones prints "none", which keeps it apart from kFontOther's "other".
const char* KindName(FontKind kind)
{
    switch (kind) {
    case kFontType0: return "Type0";
    case kFontType1: return "Type1";
    case kFontType3: return "Type3";
    case kFontTrueType: return "TrueType";
    case kFontOther: return "other";
    default: return "none";
    }
}

// Writes bytes in the form of a PDF hex string, two upper-case digits each: {0x00, 0x41} gives
// "<0041>", and no bytes give "<>".
std::string Hex(const std::vector<uint8_t>& bytes)
{
    std::string out = "<";
    // Two digits and the terminating null that snprintf writes.
    char digits[3];
    for (uint8_t b : bytes) {
        std::snprintf(digits, sizeof digits, "%02X", b);
        out += digits;
    }
    return out + ">";
}

// Writes UTF-16 units to stdout as UTF-8, one code point at a time. A surrogate without its
// partner is not dropped: it falls into the three-byte case and is written as it stands.
void PrintUtf8(const char16_t* units, int32_t count)
{
    for (int32_t i = 0; i < count; ++i) {
        uint32_t c = units[i];
        // A pair is joined only when a low surrogate follows within count, so the last unit never
        // reads past the end. D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600; the ++i in
        // the next line steps over the second unit.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < count && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF)
            c = 0x10000 + ((c - 0xD800) << 10) + (units[++i] - 0xDC00);
        // Zeroed for each character, so whatever length is filled in below ends in a null for
        // fputs. For the same reason U+0000 prints nothing.
        char buf[5] = {};
        if (c < 0x80) {
            buf[0] = static_cast<char>(c);
        } else if (c < 0x800) {
            // The shift binds tighter than the |, so the lead byte is 0xC0 | (c >> 6): U+00E9
            // gives C3 A9.
            buf[0] = static_cast<char>(0xC0 | c >> 6);
            buf[1] = static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            buf[0] = static_cast<char>(0xE0 | c >> 12);
            buf[1] = static_cast<char>(0x80 | (c >> 6 & 0x3F));
            buf[2] = static_cast<char>(0x80 | (c & 0x3F));
        } else {
            buf[0] = static_cast<char>(0xF0 | c >> 18);
            buf[1] = static_cast<char>(0x80 | (c >> 12 & 0x3F));
            buf[2] = static_cast<char>(0x80 | (c >> 6 & 0x3F));
            buf[3] = static_cast<char>(0x80 | (c & 0x3F));
        }
        std::fputs(buf, stdout);
    }
}

// Describes a font's encoding CMap in one field: "-" without one, else its name, or "embedded"
// when the font's Encoding entry is not a name, followed by each code space as a low-high pair
// such as "<0000>-<FFFF>".
std::string CMapText(const CPdfFont& font)
{
    if (!font.encodingCMap) return "-";
    const CPdfObject* encoding = DictLookup(font.fontDict.get(), "Encoding");
    std::string text = encoding && encoding->type == kPdfName ? encoding->text : "embedded";
    for (const auto& space : font.encodingCMap->codeSpaces)
        if (space.length) text += " " + Hex(space.low) + "-" + Hex(space.high);
    return text;
}

// Every code a ToUnicode CMap names, in CMap order, each once.
void ForEachMappedCode(const CCMap& cmap, const std::function<void(const std::vector<uint8_t>&)>& visit)
{
    // Keyed by the code's bytes as a string: only membership matters here.
    std::set<std::string> seen;
    // Expands one entry from low to high and visits the codes not seen before. Ranges and single
    // characters share the seen set, so a code named by both is visited once, at its first place.
    auto each = [&](const CCMapEntry& entry) {
        if (entry.length == 0) return;
        std::vector<uint8_t> code = entry.low;
        // Bounds the work for one entry: a wide range of long codes stops after 65536 steps.
        for (int n = 0; n < 65536; ++n) {
            if (seen.emplace(code.begin(), code.end()).second) visit(code);
            if (code == entry.high) break;
            // Step the last byte within its bounds, carrying into the bytes before.
            int i = entry.length - 1;
            // Each byte runs between its own low and high, not through the whole 0-255. With low
            // 00FE and high 01FF the codes are 00FE, 00FF, 01FE, 01FF: at 00FF the last byte goes
            // back to FE and the byte before it steps to 01.
            while (i >= 0 && code[static_cast<std::size_t>(i)] >= entry.high[static_cast<std::size_t>(i)]) {
                code[static_cast<std::size_t>(i)] = entry.low[static_cast<std::size_t>(i)];
                --i;
            }
            // No byte had room left to step, which ends an entry whose codes never equal high, for
            // example one where a low byte lies above its high byte.
            if (i < 0) break;
            ++code[static_cast<std::size_t>(i)];
        }
    };
    for (const auto& entry : cmap.ranges) each(entry);
    for (const auto& entry : cmap.chars) each(entry);
}

// Lists codes with the text they map to. A font that is not Type0 is tried with all 256 one-byte
// codes, then with the longer codes its ToUnicode CMap names; a Type0 font shows only the codes of
// its ToUnicode CMap, and nothing without one.
void PrintCodes(const CPdfFont& font)
{
    char16_t units[kCMapUnitBufferSize];
    auto show = [&](const std::vector<uint8_t>& code) {
        int32_t consumed = 0, count = 0;
        font.CodeToUnicode(code.data(), static_cast<int32_t>(code.size()), &consumed, units, &count);
        // Codes without a Unicode value are left out, so a gap in the listing means no mapping.
        if (count == 0) return;
        std::printf("  %s\t", Hex(code).c_str());
        PrintUtf8(units, count);
        std::printf("\n");
    };
    if (font.kind != kFontType0)
        for (int c = 0; c < 256; ++c) show({static_cast<uint8_t>(c)});
    if (font.toUnicode) ForEachMappedCode(*font.toUnicode, [&](const std::vector<uint8_t>& code) {
        // The loop over 256 codes has already tried the one-byte codes; without this they would be
        // printed twice.
        if (font.kind != kFontType0 && code.size() == 1) return;
        show(code);
    });
}

// Prints number, size, rotation, origin and caption of each page. The first page that does not
// load ends the list, and the answer is still 0, so a short list is the only sign of it.
int Pages(CConvDocument& document)
{
    for (int32_t n = 1; n <= document.pageCount; ++n) {
        CPdfPage* page = document.LoadPage(n, false);
        if (!page) break;
        std::printf("%d\t%dx%d\t%d\t%d,%d\t%s\n", page->pageNumber, page->width, page->height, page->rotation,
                    page->originX, page->originY, page->caption.c_str());
    }
    return 0;
}

// Prints one line per entry of the page's Font resources, then the codes if asked for, then the
// glyph procedures of a Type 3 font. A font that does not load gets its own line and does not stop
// the rest; a page without fonts prints nothing and answers 0.
int Fonts(CConvDocument& document, int32_t pageNumber, bool codes)
{
    CPdfPage* page = document.LoadPageWithResources(pageNumber, false);
    if (!page) {
        std::fprintf(stderr, "glprobe: no page %d\n", pageNumber);
        return 1;
    }
    CPdfObject* fontValue = page->resources ? DictLookup(page->resources.get(), "Font") : nullptr;
    if (!fontValue) return 0;
    // Held here for the whole loop, because the entries walked below belong to this resolved
    // dictionary.
    auto fonts = document.Context().Resolve(fontValue);
    for (const CPdfDictEntry* entry = fonts->entries; entry; entry = entry->next) {
        if (!entry->key) continue;
        CPdfFont* font = page->LoadFont(entry->key->Text());
        if (!font) {
            std::printf("%s\tnot loaded\n", entry->key->Text());
            continue;
        }
        std::printf("%s\t%s\t%s\t%s\t%d\t%s\t%s\t%s\n", entry->key->Text(), KindName(font->kind),
                    font->hasBaseFontName ? font->baseFontName.c_str() : "-", font->faceName.c_str(),
                    static_cast<int>(font->encoding), font->ownsFace ? "yes" : "no", font->toUnicode ? "yes" : "no",
                    CMapText(*font).c_str());
        if (codes) PrintCodes(*font);
        if (const CType3Font* type3 = LoadType3Font(*font, document, page->resources))
            for (const CType3Glyph& glyph : type3->glyphs) {
                int records = 0;
                // The records form a linked list, so their number is found by walking it.
                for (const CDisplayRecord* r = glyph.records.get(); r; r = r->next) ++records;
                std::printf("\tprocedure\t%s\t%d records\n", glyph.name.c_str(), records);
            }
    }
    return 0;
}

// Image `index` (from 1) of the page in drawing order, inline or XObject, written as a PNG.
int Image(CConvDocument& document, int32_t pageNumber, int32_t index, const std::string& out)
{
    CContentParser parser(&document);
    CDisplayList* list = parser.GetPage(static_cast<uint32_t>(pageNumber));
    if (!list) {
        std::fprintf(stderr, "glprobe: no page %d\n", pageNumber);
        return 1;
    }
    CPdfObject* xObjects = parser.page && parser.page->resources ? DictLookup(parser.page->resources.get(), "XObject")
                                                                : nullptr;
    // Resolved once before the walk; the records name their XObjects by key, and each key is
    // looked up in this dictionary.
    std::unique_ptr<CPdfObject> names = xObjects ? document.Context().Resolve(xObjects) : nullptr;
    int32_t seen = 0;
    for (const CDisplayRecord* record = list->first; record; record = record->next) {
        const CImageRecord* image = nullptr;
        // A record with code 1301 carries its image itself; one with 1401 only gives a name in
        // buffer[0], which has to be found among the page's XObjects.
        if (record->code == 1301) {
            image = record->image.get();
        } else if (record->code == 1401 && names && record->buffer[0]) {
            const CPdfObject* value = DictLookup(names.get(), record->buffer[0]->c_str());
            const CImageRecord* found =
                value ? CXObjectCache::Of(document).Load(value, parser.page->resources) : nullptr;
            // An XObject that is not an image leaves image null, so it is not counted, and images
            // drawn inside it are not looked for.
            if (found && IsImageXObject(*found)) image = found;
        }
        // The order of the two tests matters: seen grows only for records that gave an image. With
        // --index 2 the first image raises seen to 1 and is passed over, the second matches.
        if (!image || ++seen != index) continue;
        std::unique_ptr<gp::Bitmap> bitmap = CImageRecord::ToBitmap(nullptr, *image, false, 0, false);
        if (!bitmap) {
            std::fprintf(stderr, "glprobe: image %d gives no bitmap\n", index);
            return 1;
        }
        cairo_status_t status = cairo_surface_write_to_png(bitmap->CairoSurface(), out.c_str());
        if (status != CAIRO_STATUS_SUCCESS) {
            std::fprintf(stderr, "glprobe: cannot write %s\n", out.c_str());
            return 1;
        }
        std::printf("%dx%d\n", bitmap->Width(), bitmap->Height());
        return 0;
    }
    // Reached only when the walk ends before the index is met, so seen is now the page's full
    // count: asking for image 5 of a page with 3 reports 3.
    std::fprintf(stderr, "glprobe: page %d has %d images\n", pageNumber, seen);
    return 1;
}

// Page 0: every page, one line each with its record count; each list released once counted. The
// walk ends at the first page that does not load (as `pages` does); a page that loads but gives
// no display list fails, so that one process checks a whole file.
int Records(CConvDocument& document, int32_t pageNumber)
{
    CContentParser parser(&document);
    if (pageNumber == 0) {
        for (int32_t n = 1; n <= document.pageCount; ++n) {
            CDisplayList* list = parser.GetPage(static_cast<uint32_t>(n));
            if (!list) {
                if (!document.LoadPage(n, false)) break;
                std::fprintf(stderr, "glprobe: page %d gives no display list\n", n);
                return 1;
            }
            int records = 0;
            for (const CDisplayRecord* record = list->first; record; record = record->next) ++records;
            std::printf("page %d\t%d records\n", n, records);
            parser.ReleasePage(static_cast<uint32_t>(n));
        }
        return 0;
    }
    CDisplayList* list = parser.GetPage(static_cast<uint32_t>(pageNumber));
    if (!list) {
        std::fprintf(stderr, "glprobe: no page %d\n", pageNumber);
        return 1;
    }
    // A single page prints its records in full, one formatted line each, where the whole-file walk
    // above gives only counts.
    for (const CDisplayRecord* record = list->first; record; record = record->next)
        std::printf("%s\n", FormatDisplayRecord(*record).c_str());
    return 0;
}

// Draws page `pageNumber` as the driver does, into a raster when `raster` is given; false when
// the page does not load.
bool DrawOnePage(CDocumentRenderSource& source, int32_t pageNumber, double dpi, double scale,
                 const DrawOptions& options, gp::RasterTarget* raster)
{
    CRenderPage* page = source.LoadPage(pageNumber);
    if (!page) return false;
    // At a quarter turn the displayed page has its sides exchanged, so height is taken from the
    // width and the other way round.
    const bool sideways = page->rotation == 90 || page->rotation == 270;
    const double height = (sideways ? page->width : page->height) * dpi / 72.0;
    const double width = (sideways ? page->height : page->width) * dpi / 72.0;
    CPageRenderer renderer(source);
    // The sides are given in pixels before scaling, and scale goes in separately. At 64 dpi a 612
    // by 792 point page gives 544 by 704, and 1440 / 64 = 22.5 twips to a pixel.
    renderer.DrawPage(pageNumber, 1, raster, dpi, 1440.0 / dpi, height, width, scale, options);
    return true;
}

// Draws one page into a PNG and prints its size. The page is loaded first because the raster must
// be sized before DrawOnePage can draw into it.
int Render(CConvDocument& document, int32_t pageNumber, double dpi, double scale, const DrawOptions& options,
           const std::string& out)
{
    CDocumentRenderSource source(document);
    CRenderPage* page = source.LoadPage(pageNumber);
    if (!page) {
        std::fprintf(stderr, "glprobe: no page %d\n", pageNumber);
        return 1;
    }
    const bool sideways = page->rotation == 90 || page->rotation == 270;
    // The picture takes the page's last partial row and column too.
    const double height = std::ceil((sideways ? page->width : page->height) * dpi / 72.0 * scale);
    // Scale is multiplied in here, unlike in DrawOnePage, since this is the real size of the
    // bitmap. A 595 point width at 64 dpi and scale 1 is 528.9 pixels and becomes 529.
    const double width = std::ceil((sideways ? page->height : page->width) * dpi / 72.0 * scale);
    gp::RasterTarget raster(static_cast<int>(width), static_cast<int>(height));
    if (!raster.IsValid()) {
        std::fprintf(stderr, "glprobe: a %.0fx%.0f picture cannot be made\n", width, height);
        return 1;
    }
    DrawOnePage(source, pageNumber, dpi, scale, options, &raster);
    if (!raster.WritePng(out)) {
        std::fprintf(stderr, "glprobe: cannot write %s\n", out.c_str());
        return 1;
    }
    std::printf("%dx%d\n", raster.Width(), raster.Height());
    return 0;
}

// Every page in turn into `out` (the last one stays), one line each; stops at the first page that
// fails. One process for a whole file: the installed fonts are read once.
int RenderAll(CConvDocument& document, double dpi, double scale, const DrawOptions& options, const std::string& out)
{
    for (int32_t n = 1; n <= document.pageCount; ++n) {
        std::printf("page %d\t", n);
        // The page number leaves the buffer before the drawing starts, so if the process dies in
        // the middle of a page the output still tells which one. Render then completes the line
        // with the size.
        std::fflush(stdout);
        if (Render(document, n, dpi, scale, options, out) != 0) return 1;
    }
    return 0;
}

// Prints the table's name and count, then an indented line per ruling with its position, start and
// end. Only the first count entries are read.
void PrintRulings(const char* name, const RulingTable& table)
{
    std::printf("%s\t%d\n", name, table.count);
    for (int32_t i = 0; i < table.count; ++i) {
        const Ruling& r = table.entries[static_cast<size_t>(i)];
        std::printf("\t%.2f\t%.2f\t%.2f\n", r.position, r.start, r.end);
    }
}

// The four ruling tables of the page's first drawing (geometry only, as the driver draws it).
int Rulings(CConvDocument& document, int32_t pageNumber)
{
    CDocumentRenderSource source(document);
    if (!DrawOnePage(source, pageNumber, 64.0, 1.0, DrawOptions{}, nullptr)) {
        std::fprintf(stderr, "glprobe: no page %d\n", pageNumber);
        return 1;
    }
    // The rulings are filed on the page object during drawing, so this relies on the same source
    // handing back the page that DrawOnePage has just drawn.
    const CRenderPage& page = *source.LoadPage(pageNumber);
    PrintRulings("horizontal", page.horizontalRulings);
    PrintRulings("short horizontal", page.shortHorizontalRulings);
    PrintRulings("vertical", page.verticalRulings);
    PrintRulings("short vertical", page.shortVerticalRulings);
    return 0;
}

// The text items of each page (or of page `pageNumber`) in chain order, as the first drawing
// of the page files them; emptied items are left out.
int Text(CConvDocument& document, int32_t pageNumber, bool boxes)
{
    CDocumentRenderSource source(document);
    COutputDevice device(source, &document);
    // A pageNumber of 0, meaning none was given, covers the whole document; otherwise first and
    // last are the same page.
    const int32_t first = pageNumber > 0 ? pageNumber : 1;
    const int32_t last = pageNumber > 0 ? pageNumber : document.pageCount;
    for (int32_t n = first; n <= last && n <= document.pageCount; ++n) {
        if (!source.LoadPage(n)) {
            if (pageNumber > 0) {
                std::fprintf(stderr, "glprobe: no page %d\n", n);
                return 1;
            }
            // In a whole-file run a page that does not load is passed over, and it gets no form
            // feed either, so counting form feeds does not count such pages.
            continue;
        }
        // The text items exist only once the page has been drawn, so this has to come before
        // TextPage is read.
        device.ProcessPages({{true, n}}, false);
        const int32_t turn = source.LoadPage(n)->turnAngle;
        device.TextPage(n)->ForEachLiveItem([&](const CTextItem& item) {
            if (boxes)
                std::printf("%.2f\t%.2f\t%.2f\t%.2f\t%d\t%d\t%d\t", item.left, item.top, item.textRight, item.bottom,
                            item.commonFontId, item.isPicture, turn);
            // A picture has no text: it leaves an empty line, or with boxes a line whose last
            // column is empty.
            std::printf("%s\n", item.isPicture ? "" : platform::Utf16ToUtf8(item.Text()).c_str());
        });
        // Text set at an angle has no item; it is read here so that the page's text is whole.
        if (!boxes)
            for (const std::u16string& line : AngledTextLines(device.TextPage(n)->angledGlyphs))
                std::printf("%s\n", platform::Utf16ToUtf8(line).c_str());
        // Comes after the last use of the page's text and turn angle; releasing in each round
        // keeps a long document from holding all its drawn pages.
        source.ReleasePage(n);
        // Pages end in a form feed, as other text extractors write them.
        if (pageNumber <= 0)
            std::printf("\f");
    }
    return 0;
}

// Prints index, rectangle and URI of each link on the page. A page without annotations prints
// nothing and still answers 0.
int Links(CConvDocument& document, int32_t pageNumber)
{
    CPdfPage* page = document.LoadPageWithResources(pageNumber, false);
    if (!page) {
        std::fprintf(stderr, "glprobe: no page %d\n", pageNumber);
        return 1;
    }
    if (!page->annotList) return 0;
    for (int32_t n = 0; n < page->annotList->LinkCount(); ++n) {
        float x1, y1, x2, y2;
        page->annotList->GetLinkRect(n, &x1, &y1, &x2, &y2);
        std::printf("%d\t%g %g %g %g\t%s\n", n, x1, y1, x2, y2, page->annotList->GetLinkUri(n).c_str());
    }
    return 0;
}

// Prints a field, then its kids one level deeper. The "%*s" with an empty string writes depth * 2
// spaces, so a field at depth 2 is indented by four.
void PrintField(const CPdfFormField& field, int depth)
{
    std::printf("%*s%s\t%d\t%d\t%s\n", depth * 2, "", field.name.c_str(), field.kind, field.groupIndex,
                field.value.c_str());
    for (const auto& kid : field.kids) PrintField(*kid, depth + 1);
}

int Fields(CConvDocument& document)
{
    if (const CPdfAnnotList* fields = document.AcroForm().fieldList.get())
        for (const auto& field : fields->Fields()) PrintField(*field, 0);
    std::printf("text fields: %s\n", document.hasTextFields ? "yes" : "no");
    return 0;
}

} // namespace

// Looks up each name among the installed fonts and prints the face found. A name without a match
// is a normal result, shown as "(no match)", and the answer stays 0.
int FontMatch(int count, char** names)
{
    CInstalledFonts installed = CInstalledFonts::FromSystem();
    for (int i = 0; i < count; ++i) {
        std::string face;
        bool matched = installed.MatchName(names[i], face);
        std::printf("%s\t%s\n", names[i], matched ? face.c_str() : "(no match)");
    }
    return 0;
}

// Parses the arguments, checks that the command has what it needs, then opens the file and runs
// the command. The tests in the loop are tried in order and the first that fits takes the
// argument, so moving a branch changes what is accepted. A malformed number answers 1 at once,
// without the usage text.
int DocumentCommand(int argc, char** argv)
{
    std::string command = argv[0];
    std::string path;
    // 0 means no page was given and -1 means --all; real page numbers start at 1.
    int32_t pageNumber = 0;
    bool codes = false;
    int32_t imageIndex = 0;
    std::string outPath;
    double dpi = 64.0;
    double scale = 1.0;
    DrawOptions options;
    const bool render = command == "render";
    bool boxes = false;
    for (int i = 1; i < argc; ++i) {
        if (render && (std::strcmp(argv[i], "--dpi") == 0 || std::strcmp(argv[i], "--scale") == 0) && i + 1 < argc) {
            // Read before ++i moves on to the value: the third character is 'd' in "--dpi" and 's'
            // in "--scale".
            const bool isDpi = argv[i][2] == 'd';
            char* end = nullptr;
            double value = std::strtod(argv[++i], &end);
            // Written as !(value > 0) so that NaN, for which every comparison is false, is refused
            // along with zero and negative numbers. *end refuses trailing characters, as in "64x".
            if (*end || !(value > 0) || value > 10000) return 1;
            (isDpi ? dpi : scale) = value;
        } else if (render && std::strcmp(argv[i], "--skip-text") == 0) {
            options.skipText = true;
        } else if (render && std::strcmp(argv[i], "--skip-images") == 0) {
            options.skipImages = true;
        } else if (render && !path.empty() && outPath.empty()) {
            // The first bare argument is FILE and the next one OUT. This branch stands before
            // those for --page and --all, so these two must not come between FILE and OUT, where
            // they would be taken as the output name; --dpi, --scale and the skip options are
            // tested earlier and may.
            outPath = argv[i];
        } else if (command == "image" && std::strcmp(argv[i], "--index") == 0 && i + 1 < argc) {
            char* end = nullptr;
            long value = std::strtol(argv[++i], &end, 10);
            if (*end || value < 1 || value > INT32_MAX) return 1;
            imageIndex = static_cast<int32_t>(value);
        } else if (command == "image" && !path.empty() && outPath.empty()) {
            outPath = argv[i];
        } else if (command == "text" && std::strcmp(argv[i], "--boxes") == 0) {
            boxes = true;
        } else if ((command == "records" || render) && std::strcmp(argv[i], "--all") == 0) {
            pageNumber = -1;
        } else if ((command == "fonts" || command == "links" || command == "records" || command == "image" ||
                    render || command == "rulings" || command == "text") &&
                   std::strcmp(argv[i], "--page") == 0 && i + 1 < argc) {
            char* end = nullptr;
            long value = std::strtol(argv[++i], &end, 10);
            // The upper bound makes the cast to int32_t below exact.
            if (*end || value < 1 || value > INT32_MAX) return 1;
            pageNumber = static_cast<int32_t>(value);
        } else if (command == "fonts" && std::strcmp(argv[i], "--codes") == 0) {
            codes = true;
        } else if (path.empty()) {
            path = argv[i];
        } else {
            return 1;
        }
    }
    // The text command is not listed with those that need a page, since 0 there means the whole
    // document. For records and render -1 passes as a page choice, while image needs a real page.
    if (path.empty() ||
        ((command == "fonts" || command == "links" || command == "records" || command == "rulings") &&
         pageNumber == 0) ||
        (command == "image" && (pageNumber <= 0 || imageIndex == 0 || outPath.empty())) ||
        (render && (pageNumber == 0 || outPath.empty()))) {
        std::fprintf(stderr, "usage: glprobe pages|fields FILE | glprobe fonts --page N FILE [--codes]"
                             " | glprobe links|records --page N FILE | glprobe records --all FILE"
                             " | glprobe image --page N --index K FILE OUT.png"
                             " | glprobe render --page N|--all [--dpi D] [--scale S] [--skip-text] [--skip-images] FILE OUT.png"
                             " | glprobe rulings --page N FILE | glprobe text [--page N] [--boxes] FILE\n");
        return 1;
    }
    CConversionContext conversion;
    PlugImageDecoders(conversion.decoders);
    return WithReaderErrors([&] {
        // Only fonts, render and text read the system's fonts; the other commands work with an
        // empty list. Being declared before document, installed is also destroyed after it.
        CInstalledFonts installed = command == "fonts" || render || command == "text"
                                        ? CInstalledFonts::FromSystem()
                                        : CInstalledFonts(std::vector<platform::InstalledFace>{});
        auto document = CConvDocument::Open(path, conversion, installed);
        if (!document) {
            std::fprintf(stderr, "glprobe: cannot open %s\n", path.c_str());
            return 1;
        }
        if (command == "pages") return Pages(*document);
        if (command == "links") return Links(*document, pageNumber);
        if (command == "image") return Image(*document, pageNumber, imageIndex, outPath);
        // Turns the -1 of --all into the 0 that Records takes for the whole file.
        if (command == "records") return Records(*document, pageNumber < 0 ? 0 : pageNumber);
        if (command == "fields") return Fields(*document);
        if (render && pageNumber < 0) return RenderAll(*document, dpi, scale, options, outPath);
        if (render) return Render(*document, pageNumber, dpi, scale, options, outPath);
        if (command == "rulings") return Rulings(*document, pageNumber);
        if (command == "text") return Text(*document, pageNumber, boxes);
        // What is left is taken to be the fonts command, so a new command needs its own branch
        // above this line.
        return Fonts(*document, pageNumber, codes);
    });
}
