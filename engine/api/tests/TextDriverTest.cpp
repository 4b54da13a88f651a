// The text conversion on corpus files: what it keeps, joins and leaves out.
#include "engine/api/ExportGuard.h"
#include "engine/api/PageDrivers.h"
#include "engine/reader/CosInterface.h"
#include "engine/rtf/words/WordDictionary.h"
#include "testsupport/CorpusFiles.h"
#include "testsupport/RightToLeftPdf.h"
#include "testsupport/TextFiles.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

using namespace tideconv;

namespace {

namespace fs = std::filesystem;

std::string WordListFolder()
{
    const char* chosen = std::getenv("TIDECONV_DATA");
    const char* cache = std::getenv("XDG_CACHE_HOME");
    const char* home = std::getenv("HOME");
    if (chosen && *chosen)
        return chosen;
    return ((cache && *cache ? fs::path(cache) : fs::path(home ? home : "") / ".cache") / "tideway-data").string();
}

std::u16string Utf16Path(const std::string& path) { return std::u16string(path.begin(), path.end()); }

TEST(TextDriverTest, TextOfTheCorpus)
{
    struct Case {
        const char* file;
        uint32_t flags;
        std::vector<std::string> present;
        std::vector<std::string> absent;
    };
    const Case cases[] = {
        // Words a word processor broke at line ends: whole with the word list, else hyphenated.
        {"layout-writer-tables.pdf", 0x20, {"environmental international inland", "documentation establishment characteristic"},
         {"in-ternational", "estab-lishment", "clas-sification"}},
        {"layout-writer-tables.pdf", 0, {"environmental in-ternational inland", "ledger estab-lishment."}, {"international"}},
        // List items with their markers as the page shows them, a sub-list's on its item's line.
        {"lists.pdf", 0, {"\n• Archive village inland", "\n1. Channel signal cargo", "\n3. a) Printer valley", "\n(iv) Steady clerk"}, {}},
        // A running line-number column and a chart's labels are left out.
        {"layout-line-numbers.pdf", 0, {"BEACON ORCHARD CARGO CURRENT\nCargo harvest measure"}, {"\n1 ", "\n2 "}},
        {"chart.pdf", 0, {"Figure 1. Cargo handled per year\n", "\n2019\t12\t8\n"}, {"Cargo handled (kt)"}},
        // Latin words and numbers on a right-to-left page read forwards.
        {"layout-arabic-columns.pdf", 0, {"Archive", "2025"}, {"evihcrA", "5202"}},
        // A Symbol font's codes read as the glyphs the font shows for them.
        {"fonts.pdf", 0, {"Symbol: αβγδ ∑ ∫"}, {"abgd"}},
    };
    const std::string data = WordListFolder();
    const bool haveWords = LoadWordDictionary(data) != nullptr;
    const fs::path out = fs::temp_directory_path() / ("tideconv-text-" + std::to_string(::getpid()) + ".txt");
    CPIPRODUCTINFO info{};
    info.cbSize = CPI_PRODUCTINFO_SIZE;
    const std::u16string wideData = Utf16Path(data);
    ASSERT_LT(wideData.size(), std::size(info.dataFolder));
    std::copy(wideData.begin(), wideData.end(), info.dataFolder);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " options " + std::to_string(c.flags));
        const std::string pdf = testsupport::CorpusPdf(c.file);
        if (!fs::exists(pdf) || ((c.flags & 0x20) && !haveWords))
            continue;
        CPIRTFOPTIONS options{};
        options.cbSize = CPI_RTFOPTIONS_SIZE;
        options.jpegQuality = 75;
        options.flags = c.flags;
        ASSERT_EQ(ConvertToText(Utf16Path(pdf).c_str(), Utf16Path(out.string()).c_str(), nullptr, nullptr, -1, -1, nullptr,
                                options, info),
                  CPI_OK);
        const std::string text = tide_test::ReadWholeFile(out);
        for (const std::string& part : c.present)
            EXPECT_NE(text.find(part), std::string::npos) << part;
        for (const std::string& part : c.absent)
            EXPECT_EQ(text.find(part), std::string::npos) << part;
    }
    fs::remove(out);
}

// A right-to-left line reads in its logical order: Arabic words from the right, a Latin phrase
// and a number of Arabic-Indic digits among them each reading forwards.
TEST(TextDriverTest, RightToLeftLineInReadingOrder)
{
    // As drawn, left to right: rain, 78, sea, COPPER VESSEL, rain.
    const std::string pdf = testsupport::RightToLeftPdf(
        {{"ced", 100, 700}, {"78", 120, 700}, {"cba", 135, 700}, {"COPPER VESSEL", 155, 700}, {"ced", 225, 700}});
    const fs::path in = fs::temp_directory_path() / ("tideconv-rtl-" + std::to_string(::getpid()) + ".pdf");
    const fs::path out = fs::temp_directory_path() / ("tideconv-rtl-" + std::to_string(::getpid()) + ".txt");
    std::ofstream(in, std::ios::binary) << pdf;
    CPIPRODUCTINFO info{};
    info.cbSize = CPI_PRODUCTINFO_SIZE;
    CPIRTFOPTIONS options{};
    options.cbSize = CPI_RTFOPTIONS_SIZE;
    options.jpegQuality = 75;
    ASSERT_EQ(ConvertToText(Utf16Path(in.string()).c_str(), Utf16Path(out.string()).c_str(), nullptr, nullptr, -1, -1,
                            nullptr, options, info),
              CPI_OK);
    EXPECT_EQ(tide_test::ReadWholeFile(out), "\u0645\u0637\u0631 COPPER VESSEL \u0628\u062D\u0631 \u0667\u0668 "
                                             "\u0645\u0637\u0631\n");
    fs::remove(in);
    fs::remove(out);
}

// One group holding the whole document, every bookmark opened and closed.
bool RtfGroupsBalance(const std::string& rtf)
{
    int depth = 0;
    for (size_t i = 0; i < rtf.size(); ++i) {
        if (rtf[i] == '\\') {
            ++i;
            continue;
        }
        depth += rtf[i] == '{' ? 1 : rtf[i] == '}' ? -1 : 0;
        if (depth < 0 || (depth == 0 && i + 1 < rtf.size()))
            return false;
    }
    size_t starts = 0, ends = 0;
    for (size_t at = rtf.find("\\bkmkstart "); at != std::string::npos; at = rtf.find("\\bkmkstart ", at + 1))
        ++starts;
    for (size_t at = rtf.find("\\bkmkend "); at != std::string::npos; at = rtf.find("\\bkmkend ", at + 1))
        ++ends;
    return depth == 0 && starts == ends;
}

// Every file of the generated corpus through the four page drivers, each with the file's
// documented result: wrong or missing passwords 3, extraction not permitted 2, files the reader
// refuses 11, every other file 1. The first pages of each file are enough to meet every kind of
// content the corpus holds, and keep the walk short under the sanitizers.
TEST(TextDriverTest, DriversOfTheCorpus)
{
    constexpr int kPagesPerFile = 4;
    const fs::path folder = fs::path(testsupport::CorpusPdf("")).parent_path();
    if (!fs::is_directory(folder))
        GTEST_SKIP() << "no corpus";
    const std::vector<std::pair<std::string, int>> refused = {
        {"enc-rc4-40.pdf", CPI_ERR_PASSWORD},          {"enc-rc4-128.pdf", CPI_ERR_PASSWORD},
        {"enc-aes-128.pdf", CPI_ERR_PASSWORD},         {"enc-owner-only-rc4-128.pdf", CPI_ERR_NOT_PERMITTED},
        {"enc-aes-256.pdf", CPI_ERR_PDF},              {"enc-aes-256-r5.pdf", CPI_ERR_PDF},
        {"enc-aes-256-utf8.pdf", CPI_ERR_PDF},         {"enc-owner-only-aes-256.pdf", CPI_ERR_PDF},
        {"broken-xref.pdf", CPI_ERR_PDF},
    };
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().extension() == ".pdf")
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    const fs::path out = fs::temp_directory_path() / ("tideconv-corpus-" + std::to_string(::getpid()));
    CPIPRODUCTINFO info{};
    info.cbSize = CPI_PRODUCTINFO_SIZE;
    CPIRTFOPTIONS options{};
    options.cbSize = CPI_RTFOPTIONS_SIZE;
    options.jpegQuality = 75;
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.filename().string());
        int expected = CPI_OK;
        for (const auto& [name, result] : refused)
            if (file.filename() == name)
                expected = result;
        const std::u16string pdf = Utf16Path(file.string());
        int pages = -1;
        Guarded([&] {
            CosDocRef document;
            OpenDocument(pdf.c_str(), nullptr, document);
            pages = CosDocGetPageCount(document);
            return CPI_OK;
        });
        const int first = pages > kPagesPerFile ? 0 : -1;
        const int last = pages > kPagesPerFile ? kPagesPerFile - 1 : -1;
        const std::u16string text = Utf16Path(out.string() + ".txt");
        const std::u16string csv = Utf16Path(out.string() + ".csv");
        // The reader's failures become results at the guard, as in the exports.
        EXPECT_EQ(Guarded([&] {
                      return ConvertToText(pdf.c_str(), text.c_str(), nullptr, nullptr, first, last, nullptr, options, info);
                  }),
                  expected);
        EXPECT_EQ(Guarded([&] {
                      return ConvertTablesToCSV(pdf.c_str(), csv.c_str(), nullptr, nullptr, first, last, nullptr, info);
                  }),
                  expected);
        CPIZONE* zones = nullptr;
        int count = 0;
        EXPECT_EQ(Guarded([&] {
                      return CollectPageZones(pdf.c_str(), nullptr, nullptr, first, last, nullptr, options, info, &zones,
                                              &count);
                  }),
                  expected);
        std::free(zones);
        // RTF: a capped page (27) or an undecodable image (36) still gives the document.
        const std::u16string rtfPath = Utf16Path(out.string() + ".rtf");
        const int rtf = Guarded([&] {
            return ConvertToRTF(pdf.c_str(), rtfPath.c_str(), nullptr, nullptr, first, last, nullptr, options, info);
        });
        if (expected == CPI_OK) {
            EXPECT_TRUE(rtf == CPI_OK || rtf == CPI_OK_PAGE_CLIPPED || rtf == CPI_OK_WITH_WARNING) << rtf;
            const std::string document = tide_test::ReadWholeFile(out.string() + ".rtf");
            EXPECT_EQ(document.rfind("{\\rtf1", 0), 0u);
            EXPECT_TRUE(RtfGroupsBalance(document));
        } else {
            EXPECT_EQ(rtf, expected);
        }
        EXPECT_EQ(fs::exists(out.string() + ".txt"), expected == CPI_OK);
        EXPECT_EQ(fs::exists(out.string() + ".rtf"), expected == CPI_OK);
        fs::remove(out.string() + ".txt");
        fs::remove(out.string() + ".csv");
        fs::remove(out.string() + ".rtf");
    }
}

} // namespace
