// One-fault PDFs of the corpus's cases folder read through the renderer and the text page, as a
// conversion reads them: translucent, clipped and form-held paint that hides nothing, horizontal
// scaling, slightly turned paragraphs, accents drawn after their letter and glyphs a standard
// font lacks.
#include "htmlengine/reader/pages/Document.h"
#include "htmlengine/reader/render/DocumentRenderSource.h"
#include "htmlengine/reader/render/OutputDevice.h"
#include "htmlengine/reader/render/tests/DrawnDocument.h"
#include "htmlengine/reader/streams/ImageDecoders.h"

#include "platform/text/TextCodec.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

using namespace glean;

namespace {

std::string CasePath(const std::string& name)
{
    return std::string(TIDE_CORPUS_DIR) + (name.find('/') == std::string::npos ? "/cases/" : "/") + name;
}

// The live items' text of every page (or of page `only`), one item a line.
std::string CaseText(const std::string& name, int32_t only = 0)
{
    CConversionContext conversion;
    PlugImageDecoders(conversion.decoders);
    auto document = CConvDocument::Open(CasePath(name), conversion, test::PinnedInstalledFonts());
    if (!document)
        return "<cannot open>";
    CDocumentRenderSource source(*document);
    COutputDevice device(source, document.get());
    std::string text;
    for (int32_t n = 1; n <= document->pageCount; ++n) {
        if ((only > 0 && n != only) || !source.LoadPage(n))
            continue;
        device.ProcessPages({{true, n}}, false);
        device.TextPage(n)->ForEachLiveItem([&](const CTextItem& item) {
            if (!item.isPicture)
                text += platform::Utf16ToUtf8(item.Text()) + "\n";
        });
        source.ReleasePage(n);
    }
    return text;
}

std::string Squeezed(const std::string& text)
{
    std::istringstream words(text);
    std::string word, out;
    while (words >> word)
        out += (out.empty() ? "" : " ") + word;
    return out;
}

struct LineCase {
    const char* file;
    std::vector<std::string> lines; // each must appear, its words in order and unbroken
};

void PrintTo(const LineCase& c, std::ostream* os) { *os << c.file; }

class CaseLines : public testing::TestWithParam<LineCase> {};

TEST_P(CaseLines, EveryLineIsRead)
{
    const LineCase& c = GetParam();
    if (!std::filesystem::exists(CasePath(c.file)))
        GTEST_SKIP() << "no " << c.file;
    const std::string text = CaseText(c.file);
    const std::string squeezed = Squeezed(text);
    for (const std::string& line : c.lines)
        EXPECT_NE(squeezed.find(line), std::string::npos) << "missing '" << line << "' in:\n" << text;
}

std::string Hyphenless(const testing::TestParamInfo<LineCase>& info)
{
    std::string name;
    for (const char ch : std::string(info.param.file))
        if (std::isalnum(static_cast<unsigned char>(ch)))
            name += ch;
    return name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CaseLines,
    testing::Values(
        LineCase{"hide-form-background.pdf", {"Text inside a form over its own background"}},
        LineCase{"hide-translucent-highlight.pdf", {"Highlighted words under a translucent marker", "A plain line below it"}},
        LineCase{"hide-clipped-fill.pdf", {"Heading text drawn first", "Body paragraph drawn first as well", "Shaded cell"}},
        LineCase{"hide-soft-masked-watermark.pdf",
                 {"Body text that a watermark image is drawn over", "Text outside the watermark"}},
        LineCase{"text-horizontal-scaling-50.pdf", {"Condensed invoice heading text"}},
        LineCase{"text-horizontal-scaling-120.pdf", {"Condensed invoice heading text"}},
        LineCase{"text-accent-after-letter.pdf", {"café au lait café au lait café au lait"}},
        // Glyphs the non-embedded standard font lacks take no room: read in turn, a repeat once.
        LineCase{"font-uni-glyph-names.pdf", {"Б😀ABÉFG"}}),
    Hyphenless);

// A paragraph turned by 1.5 degrees either way keeps every word.
TEST(CaseText, SlightlyTurnedParagraphKeepsItsWords)
{
    const char* const words[] = {"Record", "record", "beacon", "margin", "survey", "river", "quay", "folio",
                                 "archive", "harbour", "season", "canal", "meadow", "merchant", "granary",
                                 "orchard", "lantern", "ledger", "harvest", "inland", "channel", "office",
                                 "winter", "timber", "parcel", "village", "bridge", "current", "signal",
                                 "steady", "tariff", "valley"};
    for (const char* file : {"text-skew-1.5.pdf", "text-skew-minus-1.5.pdf"}) {
        SCOPED_TRACE(file);
        if (!std::filesystem::exists(CasePath(file)))
            continue;
        const std::string text = " " + Squeezed(CaseText(file)) + " ";
        for (const char* word : words)
            EXPECT_NE(text.find(" " + std::string(word) + " "), std::string::npos) << word << " in:\n" << text;
        // Split at the line's end or whole, but never lost.
        EXPECT_TRUE(text.find("weather") != std::string::npos || text.find(" wea ") != std::string::npos) << text;
    }
}

// A body of text turned by about two degrees on its own page keeps its words: 201 of them.
TEST(CaseText, TurnedBodyPageKeepsItsWords)
{
    const std::string file = "pdf/layout-rotated-body.pdf";
    if (!std::filesystem::exists(CasePath(file)))
        GTEST_SKIP() << "no " << file;
    std::istringstream words(CaseText(file, 2));
    int32_t count = 0;
    for (std::string word; words >> word;)
        ++count;
    EXPECT_GE(count, 199);
    EXPECT_LE(count, 203);
}

} // namespace
