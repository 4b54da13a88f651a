// The document writer: the frame around the pages, the page range and the monitor, the modes
// the option flags choose, the keyword file, and the same bytes for the same input.
#include "engine/html/Html4Document.h"

#include "engine/reader/CosInterface.h"
#include "engine/rtf/words/WordDictionary.h"
#include "platform/text/TextCodec.h"
#include "testsupport/CorpusFiles.h"
#include "testsupport/MemoryPdf.h"
#include "testsupport/PdfBuilder.h"
#include "testsupport/Scratch.h"
#include "testsupport/TextFiles.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

using namespace html;

namespace {

// The page count is the length of the vector, one empty entry for each page. The tests that use
// this document look at the frame, the page range and the monitor, so its pages need no text.
std::string EmptyPagesDocument(int pages)
{
    return testsupport::PdfBuilder().MinimalDocument(std::vector<std::string>(pages, "")).Build();
}

// The braces zero the whole struct, and the hyphen test relies on it: it copies a folder into
// `dataFolder` without a terminator, and the zeros left behind end the string.
CPIPRODUCTINFO DocumentTestInfo()
{
    CPIPRODUCTINFO info{};
    info.cbSize = CPI_PRODUCTINFO_SIZE;
    return info;
}

// Zeroed first for the same reason: `keywordFile` stays an empty string unless WriteDocument
// copies a path over it.
CPIHTML4OPTIONS DocumentTestOptions(uint32_t flags)
{
    CPIHTML4OPTIONS options{};
    options.cbSize = CPI_HTML4OPTIONS_SIZE;
    options.flags = flags;
    options.jpegQuality = 75;
    options.resolution = 96;
    return options;
}

struct WrittenDocument {
    int result = 0;
    std::string html;
};

// `first` and `last` count pages from 0, so 1 and 3 mean pages 2 to 4, and -1 for both takes the
// whole document. Each call has its own settings, so nothing that one run leaves in them reaches
// the next; a test that must prepare or inspect the settings calls WriteHTML4Document itself.
WrittenDocument WriteDocument(CosDocRef doc, uint32_t flags, int first = -1, int last = -1,
                              const CPIMONITOR* monitor = nullptr, void* data = nullptr, const char16_t* keywords = u"")
{
    HTML4ConversionSettings settings;
    CPIHTML4OPTIONS options = DocumentTestOptions(flags);
    std::u16string path(keywords);
    // Copies no terminator: the zeros after the path end it, so the path must be shorter than the
    // array.
    std::copy(path.begin(), path.end(), options.keywordFile);
    WrittenDocument written;
    written.result = WriteHTML4Document(doc, settings, written.html, monitor, data, first, last, &options,
                                        DocumentTestInfo());
    return written;
}

// The monitor's callback: 0 stops the run, 1 lets it go on. `page` counts from 1 here, unlike the
// range arguments. `data` must point to an int, which counts the questions asked.
int StopBeforeSecondPage(int page, int, void* data)
{
    ++*static_cast<int*>(data);
    return page == 2 ? 0 : 1;
}

TEST(Html4Document, FrameOfThePages)
{
    const std::string pdf = EmptyPagesDocument(3);
    const WrittenDocument whole = WriteDocument(testsupport::OpenPdfBytes(pdf), 0x1);
    ASSERT_EQ(whole.result, CPI_OK);
    // A search backwards from position 0 can match only at the start, so this tests a prefix.
    EXPECT_EQ(whole.html.rfind("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\"", 0), 0u);
    EXPECT_EQ(tide_test::CountOf(whole.html, "<STYLE type=\"text/css\">\n\nbody {margin-top: 0px;margin-left: 0px;}"), 1u);
    EXPECT_NE(whole.html.find("</STYLE>\n</HEAD>\n\n<BODY>\n"), std::string::npos);
    // The two closing lines are 8 characters each with their line feeds, so the last 16 characters
    // must be exactly these and nothing may follow them.
    EXPECT_EQ(whole.html.substr(whole.html.size() - 16), "</BODY>\n</HTML>\n");
    // This comment and the script come with flag 0x2, as the dynamic table test below shows;
    // without it the output must have neither.
    EXPECT_EQ(whole.html.find("saved from url"), std::string::npos);
    EXPECT_EQ(whole.html.find("<script"), std::string::npos);

    // Pages 2 to 4 of three: nothing written.
    const WrittenDocument outside = WriteDocument(testsupport::OpenPdfBytes(pdf), 0x1, 1, 3);
    EXPECT_EQ(outside.result, CPI_ERR_RANGE);
    EXPECT_EQ(outside.html, "");
    // Both pages exist, but the first lies after the last: a reversed range is refused like one
    // past the end.
    EXPECT_EQ(WriteDocument(testsupport::OpenPdfBytes(pdf), 0x1, 2, 1).result, CPI_ERR_RANGE);

    // A stop before the second page still closes the document.
    int asked = 0;
    const CPIMONITOR monitor{CPI_MONITOR_SIZE, StopBeforeSecondPage, 0};
    const WrittenDocument stopped = WriteDocument(testsupport::OpenPdfBytes(pdf), 0x1, -1, -1, &monitor, &asked);
    EXPECT_EQ(stopped.result, CPI_CANCELLED);
    // Asked before page 1 and again before page 2, where the answer 0 ended the run; page 3 was
    // never asked about.
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(stopped.html.substr(stopped.html.size() - 16), "</BODY>\n</HTML>\n");
    // Each page's DIV carries its number as an id, so a missing "page_2" shows that the refused
    // page was not even opened.
    EXPECT_EQ(stopped.html.find("page_2"), std::string::npos);
}

TEST(Html4Document, PlainModeHasNoStyleBlockAndNoDivs)
{
    const std::string file = testsupport::CorpusPdf("two-column.pdf");
    if (file.empty())
        GTEST_SKIP() << "no corpus file";
    CosDocRef doc;
    CosOpenDocument(doc, platform::Utf8ToUtf16(file).c_str(), "\0");
    // Plain mode needs 0x10 and 0x20 together. The last check of this test covers 0x10 without
    // 0x20, and the list test at the end of the file still finds a page DIV with 0x20 without
    // 0x10.
    const WrittenDocument plain = WriteDocument(doc, 0x1 | 0x10 | 0x20);
    ASSERT_EQ(plain.result, CPI_OK);
    EXPECT_EQ(plain.html.find("<STYLE"), std::string::npos);
    EXPECT_EQ(plain.html.find("<DIV"), std::string::npos);
    EXPECT_NE(plain.html.find("</HEAD>\n\n<BODY>\n"), std::string::npos);
    // 0x10 alone changes only what is extracted.
    EXPECT_NE(WriteDocument(doc, 0x1 | 0x10).html.find("<STYLE"), std::string::npos);
}

TEST(Html4Document, DynamicTablesWithoutATableGetTheHelpersAndOneEmptyPopulate)
{
    const WrittenDocument written = WriteDocument(testsupport::OpenPdfBytes(EmptyPagesDocument(1)), 0x1 | 0x2);
    ASSERT_EQ(written.result, CPI_OK);
    EXPECT_NE(written.html.find("\n<!-- saved from url=(0014)about:internet -->\n<HTML>\n"), std::string::npos);
    // One of the four is the function that BODY calls, which leaves three helpers.
    EXPECT_EQ(tide_test::CountOf(written.html, "function "), 4u);
    std::smatch match;
    // The name is read from the `onload` attribute and then looked up in the script, so the test
    // accepts whatever name the writer picks but fails if the two places disagree.
    ASSERT_TRUE(std::regex_search(written.html, match, std::regex("<BODY onload=\"([A-Za-z0-9]+)\\(\\)\">\n")));
    EXPECT_NE(written.html.find("function " + match[1].str() + "()\n{\n}\n\n</script>\n</HEAD>\n\n<BODY onload"),
              std::string::npos)
        << written.html;
}

TEST(Html4Document, SameInputGivesTheSameBytes)
{
    const std::string file = testsupport::CorpusPdf("table-ruled.pdf");
    if (file.empty())
        GTEST_SKIP() << "no corpus file";
    CosDocRef doc;
    CosOpenDocument(doc, platform::Utf8ToUtf16(file).c_str(), "\0");
    const WrittenDocument first = WriteDocument(doc, 0x1 | 0x2);
    // The same open document is written again with fresh settings, so both a name drawn at random
    // and a change that the first run left in the document would show as a difference.
    const WrittenDocument second = WriteDocument(doc, 0x1 | 0x2);
    ASSERT_EQ(first.result, CPI_OK);
    EXPECT_EQ(first.html, second.html);
    // Makes sure the compared output has a script, whose generated names are the part most likely
    // to vary.
    EXPECT_NE(first.html.find("<script language=\"JavaScript\">\n"), std::string::npos);
}

TEST(Html4Document, KeywordFileThatCannotBeReadWritesNothing)
{
    const WrittenDocument written = WriteDocument(testsupport::OpenPdfBytes(EmptyPagesDocument(1)), 0x1, -1, -1,
                                                  nullptr, nullptr, u"/nonexistent/keywords.xml");
    // Unlike a cancelled run, which keeps its pages and closes the document, this error comes
    // before any output.
    EXPECT_EQ(written.result, CPI_ERR_KEYWORD_FILE);
    EXPECT_EQ(written.html, "");
}

} // namespace

namespace {

TEST(Html4Document, PictureThatCouldNotBeWrittenEndsWithOutputFailure)
{
    HTML4ConversionSettings settings;
    // Set by hand in place of a real failed write. The pages are empty and have no pictures, so
    // the error can come only from this flag, which the writer must not reset when it starts.
    settings.pictureWriteFailed = true;
    CPIHTML4OPTIONS options = DocumentTestOptions(0x1);
    std::string html;
    int asked = 0;
    const CPIMONITOR monitor{CPI_MONITOR_SIZE, StopBeforeSecondPage, 0};
    EXPECT_EQ(WriteHTML4Document(testsupport::OpenPdfBytes(EmptyPagesDocument(3)), settings, html, &monitor, &asked,
                                 -1, -1, &options, DocumentTestInfo()),
              CPI_ERR_OUTPUT);
    // No page after the failure.
    EXPECT_EQ(asked, 1);
}

// A line-end hyphen goes when the data folder's word list knows the joined word, and stays
// where it knows both halves but not the whole; without the list every hyphen stays.
TEST(Html4Document, LineEndHyphenGoesOnlyForAWordOfTheDataFolderList)
{
    testsupport::PdfBuilder builder;
    builder.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    builder.Object(2, "<< /Type /Pages /Kids [4 0 R] /Count 1 >>");
    builder.Object(3, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    builder.Object(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 5 0 R "
                      "/Resources << /Font << /F1 3 0 R >> >> >>");
    // Three lines, 12 points apart and of similar length. The length matters: a line that ends
    // where the next word would still have fitted keeps its break and its hyphen, whatever the
    // list says.
    builder.Stream(5, "", "BT /F1 10 Tf 1 0 0 1 72 700 Tm (Harbour cranes lift the heavy inter-) Tj "
                          "1 0 0 1 72 688 Tm (national cargo and the pilots co-) Tj "
                          "1 0 0 1 72 676 Tm (operate with the old keepers.) Tj ET");
    const std::string pdf = builder.Build();
    tide_test::ScratchDir withList, withoutList;
    // "co" and "operate" are listed but "cooperate" is not, which makes the second broken word a
    // compound that keeps its hyphen. Entries are written as DictionaryStem gives them, not as
    // plain words.
    tide_test::WriteTextFile(withList / "english.dic",
                             DictionaryStem("and") + "\n" + DictionaryStem("co") + "\n" +
                                 DictionaryStem("international") + "\n" + DictionaryStem("operate") + "\n");
    struct Case {
        std::string folder;
        const char* word;
    };
    const Case cases[] = {{withList.path().string(), "international"},
                          {withoutList.path().string(), "inter-national"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        CPIPRODUCTINFO info = DocumentTestInfo();
        const std::u16string folder = platform::Utf8ToUtf16(c.folder);
        std::copy(folder.begin(), folder.end(), info.dataFolder);
        HTML4ConversionSettings settings;
        const CPIHTML4OPTIONS options = DocumentTestOptions(0x1);
        std::string html;
        ASSERT_EQ(WriteHTML4Document(testsupport::OpenPdfBytes(pdf), settings, html, nullptr, nullptr, -1, -1,
                                     &options, info),
                  CPI_OK);
        EXPECT_NE(html.find(c.word), std::string::npos) << html;
        // Expected in both cases, for different reasons: with the list the joined word is unknown,
        // and without it nothing is joined.
        EXPECT_NE(html.find("co-operate"), std::string::npos) << html;
        EXPECT_EQ(settings.dehyphenation.callback, nullptr) << "the lookup does not outlive its list";
    }
}

} // namespace

// Under semantic lists, the last word of a bullet item carried to the top of the next page
// opens that page's list instead of standing between two lists: the list goes on.
TEST(Html4Document, AWordCarriedOverThePageBreakKeepsTheListGoing)
{
    const std::string file = testsupport::CorpusPdf("layout-lists-deep.pdf");
    if (file.empty())
        GTEST_SKIP() << "no corpus file";
    CosDocRef doc;
    CosOpenDocument(doc, platform::Utf8ToUtf16(file).c_str(), "\0");
    const WrittenDocument written = WriteDocument(doc, 0x1 | 0x20);
    ASSERT_EQ(written.result, CPI_OK);
    const size_t page = written.html.find("<DIV id=\"page_2\">");
    // The text is cut at page 2 so that a list on the first page cannot satisfy the search.
    ASSERT_NE(page, std::string::npos);
    // The structure, without the spans that carry the text's faces.
    const std::string second = std::regex_replace(written.html.substr(page), std::regex("</?SPAN[^>]*>"), "");
    // The carried word stands inside the list but before its first item, as a paragraph of its
    // own.
    const size_t list = second.find("<UL>\n<P>beacon.</P>\n<LI>\nChannel margin");
    EXPECT_NE(list, std::string::npos) << second;
    // No other paragraph may open the page ahead of the carried word.
    EXPECT_EQ(second.find("<P", 0), second.find("<P>beacon.</P>"));
}
