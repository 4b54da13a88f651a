// End to end over real files: every page of every unencrypted file loads its resources and
// builds its font summaries without an exception; for the font-rich files, the widths the
// summaries keep equal the widths the font dictionaries state (W for composite fonts), or the
// built-in metrics for standard fonts without Widths. Files that are absent make the tests skip.
#include "engine/page/cmap/CMapCache.h"
#include "engine/page/font/FontTextInfo.h"
#include "engine/page/font/OrelFont.h"
#include "engine/page/font/StandardFonts.h"
#include "engine/page/resources/OrelPage.h"
#include "engine/page/resources/OrelXObject.h"
#include "engine/reader/CosInterface.h"
#include "platform/text/TextCodec.h"
#include "testsupport/CorpusFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

CosDocRef Open(const std::string& path)
{
    std::u16string wide = platform::Utf8ToUtf16(path);
    CosDocRef doc;
    CosOpenDocument(doc, wide.c_str(), "\0");
    return doc;
}

// Returns the handle by value so that lookups can be nested inside other calls, as in
// CosGetInt(At(w, i)).
CosObjRef At(CosObjRef array, int index)
{
    CosObjRef value;
    CosArrayGet(value, array, index);
    return value;
}

// Calls visit for every font of the resources and their XObjects.
template <class Visit>
void ForEachFont(OrelResources& resources, Visit&& visit)
{
    // Goes depth first: the fonts of this level, then those of each XObject in turn. `visit` is
    // handed down as the same object, so it may gather state over the whole walk. A font listed by
    // several XObjects is visited once for each of them.
    for (OrelFont* font : resources.GetFonts())
        visit(*font);
    for (const auto& [name, xobject] : resources.GetXObjects())
        ForEachFont(*xobject, visit);
}

class ResourcesCorpus : public testing::TestWithParam<std::string> {
protected:
    void SetUp() override
    {
        // An empty path is the parameter that stands for a missing folder. Skipping in SetUp keeps
        // the test body from running, so the body never opens an empty path.
        if (GetParam().empty())
            GTEST_SKIP() << "no corpus folder";
    }
};

TEST_P(ResourcesCorpus, EveryPageLoadsItsResourcesAndFonts)
{
    CosDocRef doc = Open(GetParam());
    const int pages = CosDocGetPageCount(doc);
    for (int i = 0; i < pages; ++i) {
        SCOPED_TRACE("page " + std::to_string(i + 1));
        CosObjRef pageDict;
        CosDocGetPage(pageDict, doc, i);
        // An exception becomes a failure of this page alone, and the loop goes on with the next
        // one. The trace above names the page in the message.
        try {
            // New for each page, so that nothing visited on one page counts as visited on the
            // next.
            VisitedXObjectSet visited;
            OrelPage page(pageDict, nullptr, &visited);
            CMapCache cmaps("");
            FontTextInfoList list;
            AddFontTextInfosOfResources(page, list, cmaps);
            ForEachFont(page, [](OrelFont& font) {
                // One slot for each one-byte code. Type0 is passed over because the widths of a
                // composite font belong to the CIDs of its descendant; Type3 is not checked here
                // either.
                int widths[256];
                if (font.subtype != "Type0" && font.subtype != "Type3") {
                    EXPECT_NO_THROW(font.ReadWidths(widths)) << font.resourceName;
                }
            });
        } catch (const OrelException& e) {
            ADD_FAILURE() << e.What();
        } catch (const CosException& e) {
            ADD_FAILURE() << e.what();
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Files, ResourcesCorpus, testing::ValuesIn(testsupport::OpenableCorpusFiles()),
                         testsupport::CorpusCaseName);

// The widths a simple font's dictionary states for each code, read here on their own.
std::map<int, int> StatedSimpleWidths(CosObjRef dict)
{
    std::map<int, int> widths;
    const int first = CosGetInt(CosDictValue(dict, "FirstChar"));
    CosObjRef array = CosDictValue(dict, "Widths");
    // Entry i belongs to code FirstChar + i: with FirstChar 32, entry 33 is the width of code 65.
    // Codes outside 0 to 255 are dropped and fractions are rounded to the nearest integer. A code
    // the array does not reach is missing from the map, which is not the same as a width of 0.
    for (int i = 0; i < CosArrayGetCount(array) && first + i < 256; ++i)
        if (first + i >= 0)
            widths[first + i] = static_cast<int>(std::lround(CosGetNumber(At(array, i))));
    return widths;
}

// The widths a CID font's W states, read here on their own.
std::map<int, int> StatedCIDWidths(CosObjRef cidFont)
{
    std::map<int, int> widths;
    CosObjRef w = CosDictValue(cidFont, "W");
    // W mixes two forms, told apart by the type of the second element: a start CID with an array
    // of widths takes two elements, a first and last CID with one width takes three. [1 [500 600]
    // 10 12 700] gives 500 to CID 1, 600 to CID 2 and 700 to CIDs 10 to 12.
    for (int i = 0; i + 1 < CosArrayGetCount(w);) {
        const int c = CosGetInt(At(w, i));
        CosObjRef second = At(w, i + 1);
        if (CosGetType(second) == kCosTypeArray) {
            // try_emplace keeps the width that is already there, so when W states a CID twice the
            // first statement is the expected one.
            for (int k = 0; k < CosArrayGetCount(second); ++k)
                widths.try_emplace(c + k, CosGetInt(At(second, k)));
            i += 2;
        } else {
            for (int cid = c; cid <= CosGetInt(second); ++cid)
                widths.try_emplace(cid, CosGetInt(At(w, i + 2)));
            i += 3;
        }
    }
    return widths;
}

class FontWidthsCorpus : public testing::TestWithParam<const char*> {};

TEST_P(FontWidthsCorpus, SummaryWidthsEqualTheStatedWidths)
{
    const std::string path = testsupport::CorpusPdf(GetParam());
    if (!fs::exists(path))
        GTEST_SKIP() << path;
    CosDocRef doc = Open(path);
    // Counts the fonts that were compared, so that a file in which the walk finds none fails
    // instead of passing with nothing checked.
    int checked = 0;
    for (int i = 0; i < CosDocGetPageCount(doc); ++i) {
        CosObjRef pageDict;
        CosDocGetPage(pageDict, doc, i);
        OrelPage page(pageDict, nullptr, nullptr);
        CMapCache cmaps("");
        FontTextInfoList list;
        ForEachFont(page, [&](OrelFont& font) {
            SCOPED_TRACE("page " + std::to_string(i + 1) + " font " + font.resourceName + " " + font.baseFont);
            // The summary has to be added before Find can look it up by the font's dictionary.
            list.Add(font, cmaps);
            const FontTextInfo* info = list.Find(font.fontDict);
            // Inside a lambda a fatal assertion leaves only the lambda, so the walk still goes on
            // to the next font.
            ASSERT_NE(info, nullptr);
            ++checked;
            if (font.subtype == "Type0") {
                CosObjRef cidFont = font.descendant->fontDict;
                // 1000 is the width PDF gives to CIDs missing from W when the font states no DW.
                const int dw = CosDictHasKey(cidFont, "DW") ? CosGetInt(CosDictValue(cidFont, "DW")) : 1000;
                std::map<int, int> stated = StatedCIDWidths(cidFont);
                for (const auto& [cid, width] : stated)
                    EXPECT_EQ(info->CIDWidth(cid), width) << "CID " << cid;
                // A few samples of CIDs that should fall back to the default; one that W does
                // state was compared in the loop above.
                for (int cid : {0, 1, 100, 5000})
                    if (!stated.count(cid)) {
                        EXPECT_EQ(info->CIDWidth(cid), dw) << "CID " << cid;
                    }
                return;
            }
            // Only codes the dictionary covers are compared. What the summary holds for the others
            // is left open.
            if (CosDictHasKey(font.fontDict, "Widths")) {
                const std::map<int, int> stated = StatedSimpleWidths(font.fontDict);
                for (int code = 0; code < 256; ++code) {
                    auto it = stated.find(code);
                    if (it != stated.end()) {
                        EXPECT_EQ(info->widths[code], it->second) << "code " << code;
                    }
                }
                return;
            }
            // Without Widths the font has to be one of the standard fonts, if need be under
            // another name, which is mapped first. A name with no row of metrics is a failure.
            const StandardFontWidthRow* row = FindStandardFontWidths(MapToStandardFontName(font.baseFont));
            ASSERT_NE(row, nullptr);
            for (int code = 0; code < 256; ++code)
                EXPECT_EQ(info->widths[code], row->width[code]) << "code " << code;
        });
    }
    EXPECT_GT(checked, 0);
}

INSTANTIATE_TEST_SUITE_P(Files, FontWidthsCorpus, testing::Values("fonts.pdf", "cjk.pdf", "ghostscript-ps2pdf.pdf"));

// Published widths of some standard-font glyphs, as fonts.pdf uses them without Widths.
TEST(FontWidthsCorpus, StandardFontsWithoutWidthsUseThePublishedMetrics)
{
    const std::string path = testsupport::CorpusPdf("fonts.pdf");
    if (!fs::exists(path))
        GTEST_SKIP() << path;
    // Each pair is a character code and its width in thousandths of the font size; 65 is A and 97
    // is a, except in Symbol, whose own encoding has Greek letters there.
    const std::map<std::string, std::vector<std::pair<int, int>>> expected = {
        {"Helvetica", {{32, 278}, {65, 667}, {97, 556}, {87, 944}}},
        {"Helvetica-Bold", {{65, 722}, {97, 556}, {105, 278}}},
        {"Times-Roman", {{32, 250}, {65, 722}, {97, 444}, {109, 778}}},
        {"Times-Italic", {{65, 611}, {97, 500}}},
        {"Courier", {{65, 600}, {105, 600}}},
        {"Symbol", {{97, 631}, {65, 722}}},
    };
    CosDocRef doc = Open(path);
    CosObjRef pageDict;
    CosDocGetPage(pageDict, doc, 0);
    OrelPage page(pageDict, nullptr, nullptr);
    CMapCache cmaps("");
    FontTextInfoList list;
    int found = 0;
    for (OrelFont* font : page.GetFonts()) {
        auto it = expected.find(font->baseFont);
        // A font that states Widths would not show the built-in metrics, so it does not count as
        // found.
        if (it == expected.end() || CosDictHasKey(font->fontDict, "Widths"))
            continue;
        SCOPED_TRACE(font->baseFont);
        ++found;
        const FontTextInfo* info = list.Add(*font, cmaps);
        ASSERT_NE(info, nullptr);
        for (const auto& [code, width] : it->second)
            EXPECT_EQ(info->widths[code], width) << "code " << code;
    }
    // Each name must turn up exactly once on the first page: six names, six fonts. A missing one
    // lowers the count and a second one of the same name raises it.
    EXPECT_EQ(found, static_cast<int>(expected.size()));
}

} // namespace
