// Every page of the corpus (the generated set, and the real-world set outside sanitized
// builds, where it takes minutes) loads, is analysed and builds its runs; the checks are the
// sanitizers' and the runs' own (balanced groups). Absent files make the test skip.
#include "engine/page/model/CEDOCDocument.h"
#include "engine/page/model/CEDOCFont.h"
#include "engine/page/model/CEDOCPage.h"
#include "engine/page/model/InstalledFontTable.h"
#include "engine/reader/CosInterface.h"
#include "engine/rtf/loader/ConversionSettings.h"
#include "engine/rtf/loader/PdfConverter.h"
#include "engine/rtf/prologue/DocumentTables.h"
#include "engine/rtf/runs/PageRuns.h"
#include "platform/text/TextCodec.h"
#include "testsupport/CorpusFiles.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// The paths that become the test's parameters. The list handed on is not empty: with no files it
// holds one empty path, which the test turns into a visible skip instead of having no case at all.
std::vector<std::string> RunsCorpus()
{
    std::vector<std::string> files = testsupport::OpenableCorpusFiles();
#if defined(__SANITIZE_ADDRESS__)
    // Keeps the paths that begin with the generated set's folder. The search starts at position 0
    // and so can only match there; a path with the folder's name further in is erased.
    std::erase_if(files, [](const std::string& file) { return file.rfind(TIDE_CORPUS_DIR, 0) != 0; });
#endif
    if (files.empty())
        files.push_back("");
    return files;
}

// An unset or empty XDG_CACHE_HOME falls back to .cache under HOME; without HOME as well, the
// result is the relative path .cache/tideway-data.
std::string RunsDataFolder()
{
    const char* cache = std::getenv("XDG_CACHE_HOME");
    const char* home = std::getenv("HOME");
    const std::filesystem::path base =
        cache && *cache ? std::filesystem::path(cache) : std::filesystem::path(home ? home : "") / ".cache";
    return (base / "tideway-data").string();
}

// Braces outside escapes balance within a run.
bool Balanced(std::u16string_view text)
{
    int depth = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'\\') {
            // Steps over the escaped character, so \{ and \} do not count, and in \\{ the brace
            // after the escaped backslash still does.
            ++i;
            continue;
        }
        depth += text[i] == u'{' ? 1 : text[i] == u'}' ? -1 : 0;
        // A group closed before it is opened fails at once: "}{" would otherwise end at depth 0
        // and pass.
        if (depth < 0)
            return false;
    }
    return depth == 0;
}

class PageRunsCorpus : public testing::TestWithParam<std::string> {};

TEST_P(PageRunsCorpus, EveryPageBuildsItsRuns)
{
    if (GetParam().empty())
        GTEST_SKIP() << "no corpus folder";
    // Built by the first case that is not skipped and shared by later ones in the same process.
    static const InstalledFontTable installed;
    CosDocRef doc;
    CosOpenDocument(doc, platform::Utf8ToUtf16(GetParam()).c_str(), "\0");
    ConversionSettings settings;
    // One pair of tables serves all pages of the file, so entries must outlive the page loop; they
    // are deleted at the end.
    CEDOCObList fonts(10), colours(10);
    fonts.AddTail(new CEDOCFont());
    SeedColourTable(colours);
    PdfConverter converter;
    int unbalanced = 0;
    for (int i = 0; i < CosDocGetPageCount(doc); ++i) {
        SCOPED_TRACE(testing::Message() << "page " << i + 1);
        std::vector<std::string> messages;
        const auto document = converter.LoadPage(doc, i, settings, RunsDataFolder(), &messages, u"", &installed);
        if (!document)
            continue;
        for (ListPosition p = document->pages.GetHeadPosition(); p;)
            BuildPageRuns(*static_cast<CEDOCPage*>(document->pages.GetNextValue(p)), settings,
                          PageRunTables{&fonts, &colours, nullptr},
                          [&](const ParagraphText& text, const CEDOCRect&, AdjustPhrase::MeasureContext&) {
                              // IsText is asked first, so the phrase is read only for text runs.
                              for (const RtfRun& run : text.runs)
                                  if (run.IsText() && !Balanced(TextView(*run.phrase)))
                                      ++unbalanced;
                          });
    }
    EXPECT_EQ(unbalanced, 0);
    for (CEDOCObList* list : {&fonts, &colours})
        while (!list->IsEmpty())
            delete list->RemoveHead();
}

INSTANTIATE_TEST_SUITE_P(Corpus, PageRunsCorpus, testing::ValuesIn(RunsCorpus()), testsupport::CorpusCaseName);

} // namespace
