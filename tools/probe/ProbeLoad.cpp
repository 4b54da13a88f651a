// probe load [--page N] FILE [--options HEX] [--keywords FILE] [--html]: page N (from 1; every
// page without it) as a conversion loads it, --options the caller's option flags and --html loading as the HTML
// writer does (form fields built). Prints the number of the page's phrases, paths, images, links
// and form fields on an "objects" line, then one line per font of the page: "font", its id, the
// PDF's name for it, "->" and the face the writers name it by, its script row, its charset
// and its style flags; one line per phrase that a private region turned into graphics:
// "masked", its box and text; one line per form field: "field", its name, face and flags.
#include "tools/probe/ProbeLoad.h"

#include "tools/probe/ProbeCommand.h"
#include "tools/probe/ProbeExtract.h"

#include "engine/page/model/CEDOCFont.h"
#include "engine/page/model/CEDOCFormField.h"
#include "engine/page/model/CEDOCPage.h"
#include "engine/page/model/CEDOCPath.h"
#include "engine/page/model/CEDOCPhrase.h"
#include "engine/page/model/InstalledFontTable.h"
#include "engine/reader/CosInterface.h"
#include "platform/text/TextCodec.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

ProbeConversion::ProbeConversion() = default;
ProbeConversion::~ProbeConversion() = default;

bool ReadProbeConversion(const ProbeArgs& args, ProbeConversion& conversion)
{
    CPIRTFOPTIONS options{};
    options.cbSize = sizeof options;
    options.jpegQuality = 75;
    if (!ReadProbeOptions(args, options.flags))
        return false;
    const std::string keywords = args.Option("--keywords");
    if (keywords.size() >= sizeof options.keywordFile) {
        std::fprintf(stderr, "--keywords: the path is longer than %zu bytes\n", sizeof options.keywordFile - 1);
        return false;
    }
    std::memcpy(options.keywordFile, keywords.c_str(), keywords.size() + 1);
    if (ApplyConversionOptions(conversion.settings, options) != kConversionOk) {
        std::fprintf(stderr, "cannot load keywords from %s\n", keywords.c_str());
        return false;
    }
    conversion.settings.buildFormFields = args.Flag("--html");
    conversion.dataFolder = ProbeDataFolder();
    conversion.rasteriserFolder = ProbeRasteriserFolder();
    conversion.installed = std::make_unique<InstalledFontTable>();
    return true;
}

std::unique_ptr<CEDOCDocument> LoadProbePage(ProbeConversion& conversion, CosDocRef doc, int index)
{
    std::vector<std::string> messages;
    std::unique_ptr<CEDOCDocument> document =
        conversion.converter.LoadPage(doc, index, conversion.settings, conversion.dataFolder, &messages,
                                      conversion.rasteriserFolder, conversion.installed.get());
    if (document && !document->pages.IsEmpty())
        for (const std::string& note : static_cast<CEDOCPage*>(document->pages.GetHead())->statusNotes)
            std::fprintf(stderr, "page %d: %s\n", index + 1, note.c_str());
    for (const std::string& message : messages)
        std::fprintf(stderr, "page %d: %s\n", index + 1, message.c_str());
    return document;
}

namespace {

std::string Utf8Load(const CEDOCString& text)
{
    return platform::Utf16ToUtf8(std::u16string_view(text.GetBuffer(), static_cast<size_t>(text.GetLength())));
}

void PrintLoadedPage(const CEDOCPage& page, const std::map<int, std::string>& names)
{
    std::printf("objects phrases %d paths %d images %d links %d fields %d\n", page.phrases.GetCount(),
                page.paths.GetCount(), page.images.GetCount(), page.hyperlinks.GetCount(), page.formFields.GetCount());
    for (ListPosition p = page.fonts.GetHeadPosition(); p;) {
        const auto* font = static_cast<const CEDOCFont*>(page.fonts.GetNextValue(p));
        const auto name = names.find(font->id);
        std::printf("font %d %s -> %s row %d charset %d flags 0x%x\n", font->id,
                    name == names.end() ? "-" : name->second.c_str(), Utf8Load(font->faceName).c_str(), font->charsetRow,
                    font->GetCharset(-1), static_cast<unsigned>(font->flags));
    }
    for (ListPosition p = page.paths.GetHeadPosition(); p;) {
        const auto* path = static_cast<const CEDOCPath*>(page.paths.GetNextValue(p));
        if ((path->paintFlags & CEDOCPath::kCarriesText) && path->linkedText)
            std::printf("masked %.1f %.1f %.1f %.1f %s\n", static_cast<double>(path->left),
                        static_cast<double>(path->top), static_cast<double>(path->right),
                        static_cast<double>(path->bottom), Utf8Load(path->linkedText->text).c_str());
    }
    for (ListPosition p = page.formFields.GetHeadPosition(); p;) {
        const auto* field = static_cast<const CEDOCFormField*>(page.formFields.GetNextValue(p));
        std::printf("field %s face %s flags 0x%x\n", Utf8Load(field->name).c_str(), Utf8Load(field->fontName).c_str(),
                    static_cast<unsigned>(field->flags));
    }
}

int RunLoad(const ProbeArgs& args)
{
    if (args.positional.size() != 1)
        throw std::invalid_argument("usage: load [--page N] FILE [--password P] [--options HEX] [--keywords FILE] [--html]");
    ProbeConversion conversion;
    if (!ReadProbeConversion(args, conversion))
        return kProbeUsage;
    const std::u16string path = platform::Utf8ToUtf16(args.positional[0]);
    std::string password = ProbePasswordList(args);
    CosDocRef doc;
    CosOpenDocument(doc, path.c_str(), password.data());
    int first = 0, last = 0;
    if (!ProbePageRange(args, CosDocGetPageCount(doc), first, last))
        return kProbeUsage;
    int result = kProbeOk;
    for (int number = first; number <= last; ++number) {
        // The PDF's names of the page's fonts, by font id, before the loader renames them.
        std::map<int, std::string> names;
        conversion.converter.inspectExtracted = [&names](const CEDOCPage& page) {
            for (ListPosition p = page.fonts.GetHeadPosition(); p;) {
                const auto* font = static_cast<const CEDOCFont*>(page.fonts.GetNextValue(p));
                names[font->id] = Utf8Load(font->faceName);
            }
        };
        const std::unique_ptr<CEDOCDocument> document = LoadProbePage(conversion, doc, number - 1);
        if (!document) {
            result = kProbeFailure;
            continue;
        }
        for (ListPosition p = document->pages.GetHeadPosition(); p;)
            PrintLoadedPage(*static_cast<const CEDOCPage*>(document->pages.GetNextValue(p)), names);
    }
    if (conversion.converter.anyJbig2Failed)
        std::fprintf(stderr, "a JBIG2 image could not be decoded\n");
    return result;
}

ProbeRegistration probeLoadRegistration("load", "[--page N] FILE [--password P] [--options HEX] [--keywords FILE] [--html]", &RunLoad);

} // namespace
