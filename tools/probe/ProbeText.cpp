// probe text: the text of every phrase of every page, in list order, one phrase per line in
// UTF-8, with a form feed between pages. A page that fails is reported on stderr and left
// empty, and the command then ends with the failure status.
#include "tools/probe/ProbeCommand.h"
#include "tools/probe/ProbeExtract.h"

#include "engine/page/geometry/OrelException.h"
#include "engine/page/model/CEDOCPage.h"
#include "engine/page/model/CEDOCPhrase.h"
#include "engine/reader/CosException.h"
#include "engine/reader/CosInterface.h"
#include "platform/text/TextCodec.h"

#include <cstdio>
#include <stdexcept>
#include <string>

namespace {

int RunText(const ProbeArgs& args)
{
    if (args.positional.size() != 1)
        throw std::invalid_argument("usage: text FILE [--password P]");
    ProbeExtractSetup setup;
    if (!ReadProbeExtractSetup(args, setup))
        return kProbeUsage;
    std::u16string path = platform::Utf8ToUtf16(args.positional[0]);
    std::string password = ProbePasswordList(args);
    CosDocRef doc;
    CosOpenDocument(doc, path.c_str(), password.data());
    const int count = CosDocGetPageCount(doc);
    int result = kProbeOk;
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            std::fputs("\f", stdout);
        CEDOCDocument document;
        try {
            ExtractProbePage(doc, i, setup, document);
        } catch (const OrelException& e) {
            std::fprintf(stderr, "page %d: %s\n", i + 1, e.What());
            result = kProbeFailure;
            continue;
        } catch (const CosException& e) {
            std::fprintf(stderr, "page %d: %s\n", i + 1, e.what());
            result = kProbeFailure;
            continue;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "page %d: %s\n", i + 1, e.what());
            result = kProbeFailure;
            continue;
        }
        for (ListPosition p = document.pages.GetHeadPosition(); p;) {
            auto* page = static_cast<CEDOCPage*>(document.pages.GetNext(p));
            for (ListPosition q = page->phrases.GetHeadPosition(); q;) {
                auto* phrase = static_cast<CEDOCPhrase*>(page->phrases.GetNext(q));
                std::string line = platform::Utf16ToUtf8(
                    std::u16string_view(phrase->text.GetBuffer(), static_cast<size_t>(phrase->text.GetLength())));
                line.push_back('\n');
                std::fwrite(line.data(), 1, line.size(), stdout);
            }
        }
    }
    return result;
}

ProbeRegistration reg("text", "FILE [--password P] [--options HEX]", &RunText);

} // namespace
