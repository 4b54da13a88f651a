// The words a word processor broke at line ends in the narrow paragraph of
// layout-writer-tables.pdf: each break, read from the extracted page, joins with the word list
// made from the system's words (scripts/make-word-list.sh) and stays without a list. Skipped
// without the corpus or the list.
#include "engine/page/extract/ExtractPage.h"
#include "engine/page/extract/ExtractionContext.h"
#include "engine/page/model/CEDOCDocument.h"
#include "engine/page/model/CEDOCPage.h"
#include "engine/page/model/CEDOCPhrase.h"
#include "engine/reader/CosHandles.h"
#include "engine/reader/CosInterface.h"
#include "engine/rtf/words/Dehyphenation.h"
#include "engine/rtf/words/WordDictionary.h"
#include "platform/text/TextCodec.h"
#include "testsupport/CorpusFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The folder named by TIDECONV_DATA, else "tideway-data" under XDG_CACHE_HOME, else the same under
// .cache in HOME. A variable that is set but empty counts as unset; without HOME the path is
// relative to the working directory.
std::string DataFolder()
{
    const char* chosen = std::getenv("TIDECONV_DATA");
    const char* cache = std::getenv("XDG_CACHE_HOME");
    const char* home = std::getenv("HOME");
    if (chosen && *chosen)
        return chosen;
    return ((cache && *cache ? fs::path(cache) : fs::path(home ? home : "") / ".cache") / "tideway-data").string();
}

// The page's text lines, top to bottom: phrases on one top, left to right.
std::vector<std::u16string> PageLines(const std::string& file, int index)
{
    CosDocRef doc;
    CosOpenDocument(doc, platform::Utf8ToUtf16(file).c_str(), "");
    CosObjRef page;
    CosObjRef catalog;
    CosDocGetPage(page, doc, index);
    CosDocGetRoot(catalog, doc);
    CEDOCDocument document;
    ExtractPage(page, catalog, &document, PerPageLoaderOptions(), DataFolder().c_str(), 50000, nullptr, nullptr);
    // The outer key is the top in tenths, rounded, so phrases whose tops differ by a tiny amount
    // share a line: 700.04 and 700.0 both give -7000. It is negated because a map runs upwards
    // while the line with the largest top must come first. The inner key orders a line's phrases
    // from left to right.
    std::map<long, std::map<float, std::u16string>> byTop;
    auto* extracted = static_cast<CEDOCPage*>(document.pages.GetHead());
    for (ListPosition p = extracted->phrases.GetHeadPosition(); p;) {
        auto* phrase = static_cast<CEDOCPhrase*>(extracted->phrases.GetNextValue(p));
        // Appends, so that two phrases with the same top and left are both kept.
        byTop[-std::lround(phrase->top * 10)][phrase->left] +=
            std::u16string(phrase->text.GetBuffer(), static_cast<size_t>(phrase->text.GetLength()));
    }
    std::vector<std::u16string> lines;
    // The phrases of a line are joined with no blank added between them; any blank comes from
    // their own text.
    for (const auto& [top, phrases] : byTop) {
        lines.emplace_back();
        for (const auto& [left, text] : phrases)
            lines.back() += text;
    }
    return lines;
}

// Goes through the neighbouring lines and collects the words that the list lets join, in page
// order. The final comparison therefore fails on a missed break, an extra one or a changed order.
TEST(WordProcessorBreaksTest, EveryBrokenWordOfTheNarrowParagraphJoins)
{
    const std::string file = testsupport::CorpusPdf("layout-writer-tables.pdf");
    if (!fs::exists(file))
        GTEST_SKIP() << "no corpus file " << file;
    const auto dictionary = LoadWordDictionary(DataFolder());
    if (!dictionary)
        GTEST_SKIP() << "no " << kWordDictionaryFile << " in " << DataFolder() << " (scripts/make-word-list.sh)";
    const DehyphenationLookup lookup{&DictionaryWordCallback, dictionary.get()};
    const std::vector<std::u16string> lines = PageLines(file, 0);
    std::vector<std::string> joined;
    // Stops one line early because each step needs a next line. Written as i + 1 < size, the test
    // also holds for a page without lines, where size() - 1 would wrap round.
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
        // The check for an empty line must come first, since back() needs at least one character.
        if (lines[i].empty() || !IsHyphenCharacter(lines[i].back()))
            continue;
        SCOPED_TRACE(platform::Utf16ToUtf8(lines[i]));
        EXPECT_EQ(ShouldDehyphenate(lines[i], lines[i + 1], DehyphenationLookup{}), 0);
        if (ShouldDehyphenate(lines[i], lines[i + 1], lookup)) {
            // Takes the text after the last blank and the next line's text up to its first blank.
            // With "the inter-" and "national law" that is "inter-" and "national", and cutting
            // the hyphen gives "international". Without a blank, rfind returns npos, npos + 1 is
            // 0, and the whole line is taken; find's npos likewise takes the whole next line.
            const std::u16string& end = lines[i];
            const std::u16string_view head = std::u16string_view(end).substr(end.rfind(u' ') + 1);
            const std::u16string_view tail = std::u16string_view(lines[i + 1]).substr(0, lines[i + 1].find(u' '));
            joined.push_back(platform::Utf16ToUtf8(head.substr(0, head.size() - 1)) + platform::Utf16ToUtf8(tail));
        }
    }
    // One word keeps its full stop because the tail runs up to a blank and punctuation is not cut.
    const std::vector<std::string> expected = {"international", "establishment", "establishment.", "classification"};
    EXPECT_EQ(joined, expected);
}

} // namespace
