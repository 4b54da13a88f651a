// glprobe: looks into a PDF through gleanhtml's reader.
//   glprobe info FILE                 key: value lines (objects, xref, encrypted, root, pages)
//   glprobe pages FILE                one line per page: number, width x height, rotation,
//                                     origin, caption
//   glprobe fonts --page N FILE [--codes]
//                                     the page's font resources as loaded; with --codes the
//                                     text of each code; a Type 3 font's glyph procedures
//                                     (name, record count) on lines of their own
//   glprobe fontmatch NAME...         the installed face chosen for each PDF font name
//   glprobe links --page N FILE       the page's URI links: number, rectangle, URI
//   glprobe records --page N FILE     the page's display list, one record per line: code,
//                                     operator, numbers, names and strings by slot, TJ's array
//   glprobe records --all FILE        every page interpreted: its number and record count;
//                                     exit 1 when a page that loads gives no display list
//   glprobe image --page N --index K FILE OUT.png
//                                     image K (from 1, drawing order, inline or XObject) of
//                                     page N as 32-bit pixels, unreduced, written as a PNG
//   glprobe fields FILE               the AcroForm's field tree: name, kind code, group, value;
//                                     then whether the document has text fields
//   glprobe object N FILE             object N in PDF syntax
//   glprobe stream N FILE [--raw]     the decoded (or raw) data of stream N
//   glprobe walk FILE [--dump DIR]    read every object, decode every stream; with --dump,
//                                     DIR/s-N holds stream N decoded and DIR/index.txt lists
//                                     "N G type filter..." of every object read
//   glprobe colors FILE               every colour space named by a "ColorSpace" entry: the
//                                     object holding it, its name, family, components, the
//                                     default colour and the colour of all components at 0.5
//   glprobe layout --page N FILE     the page's block chain after the page analysis: row,
//                                     column, band (F full rows, C column rows), alignment,
//                                     box (left top right bottom), text
//   glprobe tables --page N FILE     the tables the RTF writer's layout order finds: each
//                                     record (column count, positions and widths in twips),
//                                     then each block: table, column, kind, row, box, text
//   glprobe html IN OUT               converts IN to the HTML file OUT through libgleanhtml.so,
//                                     loaded with dlopen; prints "result: 1" or "result: 0"
//                                     (then the reader's reason on standard error and exit
//                                     status 2)
//   glprobe convert --kind N [--template FILE] [--dxf V] [--table-mode] [--absolute]
//                   [--fixed-font] IN OUT
//                                     converts IN to OUT in process with output kind N (3
//                                     HTML, 2 spreadsheets, 5 RTF or with --dxf V DXF
//                                     drawings; 6 RTF with text in frames, 7 RTF with
//                                     table rows; 8 writes nothing); prints
//                                     "result: 1" or "result: 0" (then the reason on standard
//                                     error and exit status 2) and a loaded column template
// Exit status: 0 done, 1 usage or an unreadable file or stream, 2 C_PDF_Exception,
// 3 fatal internal error.
#include "htmlengine/reader/graphics/ColorSpace.h"
#include "htmlengine/reader/objects/PdfErrors.h"
#include "htmlengine/reader/objects/PdfObjectWriter.h"
#include "htmlengine/reader/streams/ImageDecoders.h"
#include "htmlengine/reader/streams/PdfDocument.h"
#include "tools/glprobe/ConversionCommands.h"
#include "tools/glprobe/DocumentCommands.h"
#include "tools/glprobe/ReaderErrors.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace glean;

namespace {

int Usage()
{
    std::fprintf(stderr,
                 "usage: glprobe info FILE\n"
                 "       glprobe pages FILE\n"
                 "       glprobe fonts --page N FILE [--codes]\n"
                 "       glprobe fontmatch NAME...\n"
                 "       glprobe layout --page N FILE\n"
                 "       glprobe tables --page N FILE\n"
                 "       glprobe html IN OUT\n"
                 "       glprobe convert --kind N [--template FILE] [--dxf V] [--table-mode] [--absolute] [--fixed-font] IN OUT\n"
                 "       glprobe links --page N FILE\n"
                 "       glprobe records --page N FILE | --all FILE\n"
                 "       glprobe image --page N --index K FILE OUT.png\n"
                 "       glprobe render --page N|--all [--dpi D] [--scale S] [--skip-text] [--skip-images] FILE OUT.png\n"
                 "       glprobe rulings --page N FILE\n"
                 "       glprobe vectors --page N FILE\n"
                 "       glprobe text [--page N] [--boxes] FILE\n"
                 "       glprobe fields FILE\n"
                 "       glprobe object N FILE\n"
                 "       glprobe stream N FILE [--raw]\n"
                 "       glprobe walk FILE [--dump DIR]\n"
                 "       glprobe colors FILE\n");
    return 1;
}

const char* XrefFormName(CXrefTable::Form form)
{
    switch (form) {
    case CXrefTable::Form::Classic: return "classic";
    case CXrefTable::Form::Stream: return "stream";
    case CXrefTable::Form::Rebuilt: return "rebuilt";
    }
    return "?";
}

// The generation under which the table lists object `number` (the lowest one listed).
bool FindGeneration(CXrefTable& table, int32_t number, int32_t* generation)
{
    if (table.Find(number, 0)) {
        *generation = 0;
        return true;
    }
    for (const CXrefEntry& entry : table.Entries())
        if (entry.number == number) {
            *generation = entry.generation;
            return true;
        }
    return false;
}

int Info(CConvDocument& conv)
{
    CPdfDocument& document = conv.File();
    CPdfTrailer& trailer = document.Trailer();
    std::printf("objects: %zu\n", document.Table().EntryCount());
    std::printf("xref: %s\n", XrefFormName(document.Table().form()));
    std::printf("encrypted: %s\n", document.Encrypted() ? "yes" : "no");
    if (trailer.Root && trailer.Root->type == kPdfReference)
        std::printf("root: %d %d R\n", trailer.Root->objNum, trailer.Root->genNum);
    else
        std::printf("root: none\n");
    std::printf("pages: %d\n", conv.pageCount);
    return 0;
}

int Object(CPdfDocument& document, int32_t number, bool asStream, bool raw)
{
    int32_t generation = 0;
    if (!FindGeneration(document.Table(), number, &generation)) throw C_PDF_Exception(1);
    CPdfObject object;
    document.Context().FetchObject(&object, number, generation);
    if (!asStream) {
        std::string text;
        WritePdfObject(object, text);
        text += '\n';
        std::fwrite(text.data(), 1, text.size(), stdout);
        return 0;
    }
    if (object.type != kPdfStream) {
        std::fprintf(stderr, "glprobe: object %d is not a stream\n", number);
        return 1;
    }
    if (raw) {
        std::fwrite(object.text.data(), 1, object.text.size(), stdout);
        return 0;
    }
    std::vector<uint8_t> decoded;
    if (DecodeStream(decoded, &object, document.Context(), false) < 0) {
        std::fprintf(stderr, "glprobe: stream %d cannot be decoded\n", number);
        return 1;
    }
    if (!decoded.empty()) std::fwrite(decoded.data(), 1, decoded.size(), stdout);
    return 0;
}

int Walk(CPdfDocument& document, const std::string& dumpDir)
{
    std::FILE* index = nullptr;
    if (!dumpDir.empty()) {
        index = std::fopen((dumpDir + "/index.txt").c_str(), "w");
        if (!index) {
            std::fprintf(stderr, "glprobe: cannot write into %s\n", dumpDir.c_str());
            return 1;
        }
    }
    std::size_t objects = 0, failed = 0, streams = 0, decoded = 0;
    std::string text;
    for (const CXrefEntry& entry : document.Table().Entries()) {
        ++objects;
        CPdfObject object;
        try {
            document.Context().FetchObject(&object, entry.number, entry.generation);
        } catch (const C_PDF_Exception& e) {
            ++failed;
            std::printf("object %d %d: C_PDF_Exception %d\n", entry.number, entry.generation, e.code);
            continue;
        }
        text.clear();
        WritePdfObject(object, text);
        if (index) {
            std::fprintf(index, "%d %d %d", entry.number, entry.generation, object.type);
            if (CPdfObject* filter = DictLookup(&object, "Filter")) {
                if (filter->type == kPdfName) std::fprintf(index, " %s", filter->Text());
                for (CPdfObject* e = filter->type == kPdfArray ? filter->child : nullptr; e; e = e->next)
                    std::fprintf(index, " %s", e->type == kPdfName ? e->Text() : "?");
                if (filter->type != kPdfName && filter->type != kPdfArray) std::fprintf(index, " ?");
            }
            std::fprintf(index, "\n");
        }
        if (object.type != kPdfStream) continue;
        ++streams;
        std::vector<uint8_t> bytes;
        if (DecodeStream(bytes, &object, document.Context(), false) < 0) continue;
        ++decoded;
        if (index) {
            std::string name = dumpDir + "/s-" + std::to_string(entry.number);
            if (std::FILE* out = std::fopen(name.c_str(), "wb")) {
                if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), out);
                std::fclose(out);
            }
        }
    }
    if (index) std::fclose(index);
    std::printf("objects: %zu\nunreadable: %zu\nstreams: %zu\ndecoded: %zu\n", objects, failed, streams, decoded);
    return 0;
}

void PrintColorSpace(CColorSpaceCache& cache, const CXrefEntry& holder, const char* name, const CPdfObject* value)
{
    std::printf("%d %d %s: ", holder.number, holder.generation, name);
    try {
        CColorSpaceEntry* entry = cache.Get(value, nullptr);
        if (!entry || !entry->colorSpace) {
            std::printf("none\n");
            return;
        }
        const CColorSpace& space = *entry->colorSpace;
        const int32_t components = ColorSpaceComponentCount(space);
        auto hex = [](COLORREF c) { return (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF); };
        const COLORREF first = entry->DefaultColor();
        const COLORREF half = entry->ToColorRef(0.5, 0.5, 0.5, 0.5);
        std::printf("family %d, components %d, default %06X, half %06X\n", space.family, components, hex(first),
                    hex(half));
    } catch (const C_PDF_Exception& e) {
        std::printf("C_PDF_Exception %d\n", e.code);
    } catch (const FatalInternalError& e) {
        std::printf("fatal internal error %d\n", e.number);
    }
}

// The "ColorSpace" entry of `dict`: a resource dictionary's names, or an image's value.
void PrintColorSpacesOf(CPdfDocument& document, CColorSpaceCache& cache, const CXrefEntry& holder, const CPdfObject* dict)
{
    const CPdfObject* value = DictLookup(dict, "ColorSpace");
    if (!value) return;
    std::unique_ptr<CPdfObject> resolved;
    if (value->type == kPdfReference) {
        try {
            resolved = document.Context().Resolve(value);
        } catch (const C_PDF_Exception&) {
            return;
        }
    }
    const CPdfObject* names = resolved && resolved->type == kPdfDictionary ? resolved.get() : value;
    if (names->type != kPdfDictionary) {
        PrintColorSpace(cache, holder, "-", value);
        return;
    }
    for (const CPdfDictEntry* e = names->entries; e; e = e->next)
        if (e->key && e->value) PrintColorSpace(cache, holder, e->key->Text(), e->value);
}

// Every colour space that an object or its direct "Resources" names.
int Colors(CPdfDocument& document)
{
    CColorSpaceCache cache(document.Context());
    for (const CXrefEntry& entry : document.Table().Entries()) {
        CPdfObject object;
        try {
            document.Context().FetchObject(&object, entry.number, entry.generation);
        } catch (const C_PDF_Exception&) {
            continue;
        }
        PrintColorSpacesOf(document, cache, entry, &object);
        const CPdfObject* resources = DictLookup(&object, "Resources");
        if (resources && resources->type == kPdfDictionary) PrintColorSpacesOf(document, cache, entry, resources);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) return Usage();
    std::string command = argv[1];
    if (command == "fontmatch") return FontMatch(argc - 2, argv + 2);
    if (command == "layout") return LayoutCommand(argc - 1, argv + 1);
    if (command == "tables") return TablesCommand(argc - 1, argv + 1);
    if (command == "html") return HtmlCommand(argc - 1, argv + 1);
    if (command == "convert") return ConvertCommand(argc - 1, argv + 1);
    if (command == "vectors") return VectorsCommand(argc - 1, argv + 1);
    if (command == "pages" || command == "fonts" || command == "links" || command == "fields" ||
        command == "records" || command == "image" || command == "render" || command == "rulings" || command == "text")
        return DocumentCommand(argc - 1, argv + 1);
    std::string path;
    int32_t number = 0;
    bool raw = false;
    std::string dumpDir;
    if (command == "info" || command == "colors") {
        if (argc != 3) return Usage();
        path = argv[2];
    } else if (command == "walk") {
        path = argv[2];
        if (argc == 5 && std::strcmp(argv[3], "--dump") == 0)
            dumpDir = argv[4];
        else if (argc != 3)
            return Usage();
    } else if (command == "object" || command == "stream") {
        if (argc < 4) return Usage();
        char* end = nullptr;
        long value = std::strtol(argv[2], &end, 10);
        if (*end || value < 0 || value > INT32_MAX) return Usage();
        number = static_cast<int32_t>(value);
        path = argv[3];
        for (int i = 4; i < argc; ++i) {
            if (command == "stream" && std::strcmp(argv[i], "--raw") == 0)
                raw = true;
            else
                return Usage();
        }
    } else {
        return Usage();
    }

    CConversionContext conversion;
    PlugImageDecoders(conversion.decoders);
    return WithReaderErrors([&] {
        auto document = CPdfDocument::Open(path, conversion);
        if (!document) {
            std::fprintf(stderr, "glprobe: cannot open %s\n", path.c_str());
            return 1;
        }
        if (command == "info") {
            document.reset();
            CInstalledFonts installed(std::vector<platform::InstalledFace>{});
            auto conv = CConvDocument::Open(path, conversion, installed);
            return Info(*conv);
        }
        if (command == "colors") return Colors(*document);
        if (command == "walk") return Walk(*document, dumpDir);
        return Object(*document, number, command == "stream", raw);
    });
}
