#include "tools/glprobe/ConversionCommands.h"
#include "tools/glprobe/ReaderErrors.h"

#include "htmlengine/reader/fonts/InstalledFonts.h"
#include "htmlengine/reader/objects/PdfErrors.h"
#include "htmlengine/reader/pages/Document.h"
#include "htmlengine/reader/streams/ImageDecoders.h"
#include "htmlengine/writers/api/ConversionDriver.h"
#include "htmlengine/writers/api/DrawnDocument.h"
#include "htmlengine/writers/html/HtmlWriter.h"
#include "htmlengine/writers/layout/PageLayout.h"
#include "htmlengine/writers/rtflayout/RtfLayout.h"
#include "platform/gp/Targets.h"
#include "platform/text/TextCodec.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace glean;

namespace {

const char* AlignmentName(int32_t alignment)
{
    switch (alignment) {
    case kAlignLeft: return "left";
    case kAlignCentre: return "centre";
    case kAlignRight: return "right";
    case kAlignJustified: return "justified";
    default: return "-";
    }
}

} // namespace

namespace {

// Reads "--page N FILE" into pageNumber and path; false on anything else.
bool PageAndFile(int argc, char** argv, int32_t& pageNumber, std::string& path)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--page") == 0 && i + 1 < argc) {
            char* end = nullptr;
            long value = std::strtol(argv[++i], &end, 10);
            if (*end || value < 1 || value > INT32_MAX) return false;
            pageNumber = static_cast<int32_t>(value);
        } else if (path.empty()) {
            path = argv[i];
        } else {
            return false;
        }
    }
    return !path.empty() && pageNumber != 0;
}

// Opens FILE of "--page N FILE", draws page N as the driver does and runs `use` on the drawing.
// Answers 1 on a bad command line, a file that does not open or a missing page, 2 and 3 on the
// reader's errors, else what `use` answers.
int OnDrawnPage(int argc, char** argv, const char* usage, const std::function<int(CDrawnDocument&, int32_t)>& use)
{
    int32_t pageNumber = 0;
    std::string path;
    if (!PageAndFile(argc, argv, pageNumber, path)) {
        std::fprintf(stderr, "%s\n", usage);
        return 1;
    }
    CConversionContext conversion;
    PlugImageDecoders(conversion.decoders);
    return WithReaderErrors([&] {
        CInstalledFonts installed = CInstalledFonts::FromSystem();
        auto document = CConvDocument::Open(path, conversion, installed);
        if (!document) {
            std::fprintf(stderr, "glprobe: cannot open %s\n", path.c_str());
            return 1;
        }
        CDrawnDocument drawn(*document);
        if (!drawn.DrawPage(pageNumber)) {
            std::fprintf(stderr, "glprobe: no page %d\n", pageNumber);
            return 1;
        }
        return use(drawn, pageNumber);
    });
}

// Why the library refused `path`, as far as the reader tells: its error, or that the file does
// not open; a file the reader takes failed further on.
void ExplainRefusal(const std::string& path)
{
    CConversionContext conversion;
    PlugImageDecoders(conversion.decoders);
    WithReaderErrors([&] {
        CInstalledFonts installed{std::vector<platform::InstalledFace>{}};
        if (!CConvDocument::Open(path, conversion, installed))
            std::fprintf(stderr, "glprobe: cannot open %s\n", path.c_str());
        else
            std::fprintf(stderr, "glprobe: the conversion failed after the document was read\n");
        return 0;
    });
}

} // namespace

// The tables the RTF writer's layout order finds on a page: "note" lines telling why candidates
// were recorded, refused or dropped, one line per table record
// ("table T", column count, positions and widths in twips), then one line per block of the
// ordered chain: table number, column in table, block kind (0 and "-" outside tables), row,
// box (left top right bottom) and text.
int TablesCommand(int argc, char** argv)
{
    const char* usage = "usage: glprobe tables --page N FILE";
    return OnDrawnPage(argc, argv, usage, [&](CDrawnDocument& drawn, int32_t pageNumber) {
        CTextPage* page = drawn.TextPage(pageNumber);
        if (!page) return 0;
        // The detection prunes the vertical rulings of the record it is given: a copy keeps the
        // drawn page's own.
        auto record = page->page ? std::make_unique<CRenderPage>(*page->page) : nullptr;
        RtfPageState state;
        std::vector<std::string> notes;
        state.notes = &notes;
        state.pageHeight = record ? record->DisplayedHeight() : 0;
        LayoutOptions options;
        options.rtfDxf = true;
        CPageLayout layout(*page, options);
        layout.ClearRowAnalysis();
        layout.AnalyzeRows();
        layout.ResolveColumns();
        CTextItem* blocks = RtfLayoutOrder(*page, record.get(), state);
        for (const std::string& note : notes) std::printf("note\t%s\n", note.c_str());
        for (size_t t = 0; t < state.tables.size(); ++t) {
            const TableRecord& table = state.tables[t];
            std::printf("table %zu\t%d columns\tpositions", t + 1, table.columnCount);
            for (int32_t p : table.positions) std::printf(" %d", p);
            std::printf("\twidths");
            for (int32_t w : table.widths) std::printf(" %d", w);
            std::printf("\n");
        }
        for (const CTextItem* b = blocks; b; b = b->next) {
            if (b->live != 1 || b->isPicture) continue;
            if (b->tableNumber)
                std::printf("%d\t%d\t%d", b->tableNumber, b->columnInTable, b->blockKind);
            else
                std::printf("0\t-\t-");
            std::printf("\t%d\t%.2f %.2f %.2f %.2f\t%s\n", b->rowNumber, b->left, b->top, b->textRight, b->bottom,
                        platform::Utf16ToUtf8(b->Text()).c_str());
        }
        return 0;
    });
}

// One line per block of the page's chain: row, column, band (F for a band of full rows, C for
// column rows), alignment, box (left top right bottom), text; a picture block says "picture".
int LayoutCommand(int argc, char** argv)
{
    const char* usage = "usage: glprobe layout --page N FILE";
    return OnDrawnPage(argc, argv, usage, [&](CDrawnDocument& drawn, int32_t pageNumber) {
        CTextPage* page = drawn.TextPage(pageNumber);
        if (!page) return 0;
        CTextItem* blocks = CPageLayout(*page, LayoutOptions{}).Run();
        for (const CTextItem* b = blocks; b; b = b->next) {
            if (b->live != 1) continue;
            std::printf("%d\t%d\t%c%d\t%s\t%.2f %.2f %.2f %.2f\t%s\n", b->rowNumber, b->columnNumber,
                        b->fullRow ? 'F' : 'C', b->bandNumber, AlignmentName(b->paragraphAlignment), b->left, b->top,
                        b->textRight, b->bottom, b->isPicture ? "picture" : platform::Utf16ToUtf8(b->Text()).c_str());
        }
        return 0;
    });
}

// Loads libgleanhtml.so by its bare name (the library search order), else the one built beside
// glprobe, and converts IN to OUT with PDF_to_HTML_VB6.
int HtmlCommand(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: glprobe html IN OUT\n");
        return 1;
    }
    void* library = dlopen("libgleanhtml.so", RTLD_NOW | RTLD_LOCAL);
#ifdef GLEANHTML_BUILT_LIBRARY
    if (!library) library = dlopen(GLEANHTML_BUILT_LIBRARY, RTLD_NOW | RTLD_LOCAL);
#endif
    if (!library) {
        std::fprintf(stderr, "glprobe: cannot load libgleanhtml.so: %s\n", dlerror());
        return 1;
    }
    using Convert = int (*)(const char*, const char*);
    auto convert = reinterpret_cast<Convert>(dlsym(library, "PDF_to_HTML_VB6"));
    if (!convert) {
        std::fprintf(stderr, "glprobe: libgleanhtml.so has no PDF_to_HTML_VB6\n");
        dlclose(library);
        return 1;
    }
    const int result = convert(argv[1], argv[2]);
    std::printf("result: %d\n", result);
    dlclose(library);
    if (result != 1) {
        std::fflush(stdout);
        ExplainRefusal(argv[1]);
    }
    return result == 1 ? 0 : 2;
}

// The driver called in process, with any output kind and a conversion template.
int ConvertCommand(int argc, char** argv)
{
    long kind = -1;
    std::string templatePath;
    std::vector<std::string> paths;
    RtfDxfRequest rtf;
    bool usage = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--kind") == 0 && i + 1 < argc) {
            char* end = nullptr;
            kind = std::strtol(argv[++i], &end, 10);
            if (*end || kind < 0 || kind > INT32_MAX) kind = -1;
        } else if (std::strcmp(argv[i], "--dxf") == 0 && i + 1 < argc) {
            char* end = nullptr;
            const long version = std::strtol(argv[++i], &end, 10);
            if (*end || version < 0 || version > 100) usage = true;
            rtf.dxfVersion = static_cast<int32_t>(version);
        } else if (std::strcmp(argv[i], "--table-mode") == 0) {
            rtf.tableMode = true;
        } else if (std::strcmp(argv[i], "--absolute") == 0) {
            rtf.absolute = true;
        } else if (std::strcmp(argv[i], "--fixed-font") == 0) {
            rtf.fixedFont = 1;
        } else if (std::strcmp(argv[i], "--template") == 0 && i + 1 < argc) {
            templatePath = argv[++i];
        } else {
            paths.emplace_back(argv[i]);
        }
    }
    if (usage || kind < 0 || paths.size() != 2) {
        std::fprintf(stderr, "usage: glprobe convert --kind N [--template FILE] [--dxf V] [--table-mode] [--absolute] "
                             "[--fixed-font] IN OUT\n");
        return 1;
    }
    ConversionReport report;
    const bool result =
        ConvertPdfDocument(paths[1], templatePath, paths[0], static_cast<int32_t>(kind), false, &report, nullptr, &rtf);
    std::printf("result: %d\n", result ? 1 : 0);
    if (!report.overlapSkippedPages.empty()) {
        std::printf("overlap-skipped pages:");
        for (int32_t n : report.overlapSkippedPages) std::printf(" %d", n);
        std::printf("\n");
    }
    if (!result) std::fprintf(stderr, "glprobe: %s\n", report.failure.empty() ? "conversion failed" : report.failure.c_str());
    if (report.templateLoaded && report.columnCount >= 0) {
        std::printf("lines: %d %d\ncolumns: %d\n", report.horizontalLines[0], report.horizontalLines[1],
                    report.columnCount);
        for (size_t i = 0; i < report.columnPositions.size(); ++i)
            std::printf("%d\t%s\n", report.columnPositions[i], report.columnTypes[i].c_str());
    }
    return result ? 0 : 2;
}

// The page drawn as the driver draws it, then as the HTML writer draws its picture with vector
// collection on: the picture's size and scale, the statistics of that drawing, the vector path
// records (twips) and the clip-path records of the first drawing.
int VectorsCommand(int argc, char** argv)
{
    const char* usage = "usage: glprobe vectors --page N FILE";
    return OnDrawnPage(argc, argv, usage, [&](CDrawnDocument& drawn, int32_t pageNumber) {
        CRenderPage* page = drawn.RenderPage(pageNumber);
        const bool sideways = page->rotation != 0 && page->rotation != 180;
        const int32_t width = sideways ? page->height : page->width;
        const int32_t height = sideways ? page->width : page->height;
        double scale = 1;
        const auto [pixelsWide, pixelsHigh] = CHtmlWriter::PictureSize(width, height, &scale);
        gp::RasterTarget raster(pixelsWide, pixelsHigh);
        if (!raster.IsValid()) {
            std::fprintf(stderr, "glprobe: a %dx%d picture cannot be made\n", pixelsWide, pixelsHigh);
            return 1;
        }
        drawn.DrawPicture(pageNumber, raster, std::max(height, 1) * 20 / 22.5, std::max(width, 1) * 20 / 22.5, scale,
                          false, true);
        const DrawingStatistics& s = page->statistics;
        std::printf("picture\t%d\t%d\t%.9f\n", pixelsWide, pixelsHigh, scale);
        std::printf("statistics\timages %d\tpath elements %d\tclipped drawings %d\tcomplex path %d\n", s.images,
                    s.pathElements, s.clippedDrawings, s.complexPath);
        std::printf("records\t%zu\n", page->vectorPaths.size());
        for (const VectorPathRecord& r : page->vectorPaths)
            std::printf("path\t%d\t%d\t%d\t%d\t%d\t%d\t%s%06x\t%d\n", r.kind, r.startX, r.startY, r.endX, r.endY,
                        r.lineWidth, r.kind == VectorPathRecord::kPolygonStart ? "n" : "#",
                        static_cast<unsigned>(r.value), r.drawingOrder);
        std::printf("clip records\t%zu\n", page->clipPaths.size());
        for (const ClipPathRecord& r : page->clipPaths)
            std::printf("clip\t%d\t%d\t%d\t%d\t%d\n", r.group, r.subpath, r.vertexCount, r.x, r.y);
        return 0;
    });
}
