// probe text: the text of every phrase of every page, in list order, one phrase per line in
// UTF-8, with a form feed between pages. Shown as a reader sees it: a phrase in the Symbol
// font (whose codes keep their Latin meaning in the model) prints the Symbol glyphs, and East
// Asian phrases, one per ideograph, continue their line while they share its baseline. A page
// that fails is reported on stderr and left empty, and the command then ends with the failure
// status. The form feeds are the page breaks alone.
#include "tools/probe/ProbeCommand.h"
#include "tools/probe/ProbeExtract.h"

#include "engine/page/failure/PageFailure.h"
#include "engine/page/geometry/OrelException.h"
#include "engine/page/model/CEDOCFont.h"
#include "engine/page/model/CEDOCPage.h"
#include "engine/page/model/CEDOCPhrase.h"
#include "engine/page/text/SymbolCodesText.h"
#include "engine/reader/CosException.h"
#include "engine/reader/CosInterface.h"
#include "platform/text/TextCodec.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <string_view>

namespace {

constexpr int kEastAsianPhrase = 0x40;

bool ContinuesEastAsianLine(const CEDOCPhrase* previous, const CEDOCPhrase& phrase)
{
    return previous && (previous->flags & kEastAsianPhrase) && (phrase.flags & kEastAsianPhrase) &&
           std::fabs(previous->bottom - phrase.bottom) < 0.5f && std::fabs(previous->angle - phrase.angle) < 0.5f;
}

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
        } catch (...) {
            // A page that fails is reported and left out; the others are still printed.
            std::fprintf(stderr, "page %d: %s\n", i + 1, CurrentPageFailure().message.c_str());
            result = kProbeFailure;
            continue;
        }
        // A page's text is written at once.
        std::string text;
        for (ListPosition p = document.pages.GetHeadPosition(); p;) {
            auto* page = static_cast<CEDOCPage*>(document.pages.GetNext(p));
            const CEDOCPhrase* previous = nullptr;
            for (ListPosition q = page->phrases.GetHeadPosition(); q;) {
                auto* phrase = static_cast<CEDOCPhrase*>(page->phrases.GetNext(q));
                if (previous && !ContinuesEastAsianLine(previous, *phrase))
                    text += '\n';
                // Form feeds part the pages: one that a glyph code gives is left out.
                const std::u16string_view own(phrase->text.GetBuffer(), static_cast<size_t>(phrase->text.GetLength()));
                if (!ShowsSymbolCodes(*phrase) && own.find(u'\f') == std::u16string_view::npos) {
                    platform::AppendUtf16AsUtf8(text, own);
                } else {
                    std::u16string shown = ShownText(*phrase);
                    std::erase(shown, u'\f');
                    platform::AppendUtf16AsUtf8(text, shown);
                }
                previous = phrase;
            }
            if (previous)
                text += '\n';
        }
        std::fwrite(text.data(), 1, text.size(), stdout);
    }
    return result;
}

ProbeRegistration probeTextRegistration("text", "FILE [--password P] [--options HEX]", &RunText);

} // namespace
