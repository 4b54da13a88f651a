/*
 * Tests KeywordConfig through real files: each XML text is written to disk by TempXml, loaded, and
 * then queried for a paragraph tag or a financial header row. The tag tests wrap their mappings in
 * a common document with Mappings and build the phrases to be judged with ModelFactory. The
 * remaining tests cover header matching, failed and repeated loads, two threads loading at once,
 * and a URL given as the path. Since a configuration keeps its first successful load, each case
 * that needs other content uses a new object.
 */
#include "engine/layout/configuration/KeywordConfig.h"

#include "engine/layout/tests/kit/ModelFactory.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

namespace {

using layout_test::ModelFactory;

// A file in the test's own temporary folder, removed at the end.
class TempXml {
public:
    // The process id keeps test processes that run at once apart, and the counter keeps the files
    // of one process apart. The stream is a temporary that closes at the end of its statement, so
    // the content is on disk before a test calls Load.
    explicit TempXml(const std::string& content)
    {
        static std::atomic<int> counter{0};
        path_ = std::filesystem::temp_directory_path() /
                ("keywords-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".xml");
        std::ofstream(path_) << content;
    }
    ~TempXml() { std::filesystem::remove(path_); }
    std::string Path() const { return path_.string(); }

private:
    std::filesystem::path path_;
};

// The two keyword entries differ in the case of their name and in whether the value sits inside a
// Values element. Both must land in one group for "{MONTH}" to find "march". The body is placed
// inside an open ParagraphTagMappings element, so it may close that element and open another, as
// long as it leaves one open.
std::string Mappings(const std::string& body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Root><Keywords><Keyword name=\"Month\"><Value value=\"january\"/>"
           "</Keyword><Keyword name=\"month\"><Values><Value value=\"march\"/></Values></Keyword></Keywords>"
           "<ParagraphTagMappings>" +
           body + "</ParagraphTagMappings></Root>";
}

struct Word {
    std::u16string text;
    float size;
    int fontFlags;
};

// `expected` is "T" when the condition should hold for the words and empty when it should not.
struct TagCase {
    const char* name;
    std::string condition;
    std::vector<Word> words;
    std::u16string expected;
};

TEST(KeywordConfigTest, ConditionTrees)
{
    // Neighbouring cases often differ in one detail to show a rule. A full_match of "yes" does not
    // count as true, so "net" is still found within "net income". A size that is not a number
    // makes the condition fail even for size 1, while an empty size is not tested at all and lets
    // 100 pass. NOT holds only with exactly one child: with two or none it gives no tag, even
    // where neither child would hold. Font conditions ask every phrase by default and any phrase
    // with full_match="false", and an empty list fails.
    const std::vector<TagCase> cases = {
        {"keyword", R"(<Condition type="Keyword" value="net"/>)", {{u"net", 10, 0}, {u"income", 10, 0}}, u"T"},
        {"keyword not at a word end", R"(<Condition type="Keyword" value="net"/>)", {{u"nets", 10, 0}}, u""},
        {"keyword case", R"(<Condition type="Keyword" value="NET"/>)", {{u"net", 10, 0}}, u""},
        {"ignore_case", R"(<Condition type="keyword" value="NET" ignore_case="TRUE"/>)", {{u"net", 10, 0}}, u"T"},
        {"full_match", R"(<Condition type="Keyword" value="net" full_match="true"/>)",
         {{u"net", 10, 0}, {u"income", 10, 0}}, u""},
        {"full_match other text", R"(<Condition type="Keyword" value="net" full_match="yes"/>)",
         {{u"net", 10, 0}, {u"income", 10, 0}}, u"T"},
        {"max_phrase_length", R"(<Condition type="Keyword" value="net" max_phrase_length="1"/>)",
         {{u"net", 10, 0}, {u"income", 10, 0}}, u""},
        {"max_phrase_length 2", R"(<Condition type="Keyword" value="net" max_phrase_length="2"/>)",
         {{u"net", 10, 0}, {u"income", 10, 0}}, u"T"},
        {"group of two entries", R"(<Condition type="Keyword" value="{MONTH} #" full_match="true"/>)",
         {{u"march", 10, 0}, {u"5", 10, 0}}, u"T"},
        {"min inclusive", R"(<Condition type="Font" min_font_size="12"/>)", {{u"a", 12, 0}}, u"T"},
        {"min exclusive", R"(<Condition type="Font" min_font_size="12" include_min_font_size="false"/>)",
         {{u"a", 12, 0}}, u""},
        {"max inclusive", R"(<Condition type="Font" max_font_size="12.5"/>)", {{u"a", 12.5f, 0}}, u"T"},
        {"max exclusive", R"(<Condition type="Font" max_font_size="12.5" include_max_font_size="FALSE"/>)",
         {{u"a", 12.5f, 0}}, u""},
        {"size not a number", R"(<Condition type="Font" max_font_size="big"/>)", {{u"a", 1, 0}}, u""},
        {"empty size untested", R"(<Condition type="Font" max_font_size=""/>)", {{u"a", 100, 0}}, u"T"},
        {"bold", R"(<Condition type="Font" bold="true"/>)", {{u"a", 10, CEDOCFont::kBold}}, u"T"},
        {"not bold", R"(<Condition type="Font" bold="false"/>)", {{u"a", 10, CEDOCFont::kBold}}, u""},
        {"italic", R"(<Condition type="Font" italic="true"/>)", {{u"a", 10, CEDOCFont::kItalic}}, u"T"},
        {"every phrase", R"(<Condition type="Font" bold="true"/>)",
         {{u"a", 10, CEDOCFont::kBold}, {u"b", 10, 0}}, u""},
        {"any phrase", R"(<Condition type="Font" bold="true" full_match="false"/>)",
         {{u"a", 10, CEDOCFont::kBold}, {u"b", 10, 0}}, u"T"},
        {"font without phrases", R"(<Condition type="Font"/>)", {}, u""},
        {"and", R"(<Condition type="AND"><Condition type="Font" bold="true"/><Condition type="Keyword" value="a"/></Condition>)",
         {{u"a", 10, CEDOCFont::kBold}}, u"T"},
        {"or", R"(<Condition type="OR"><Condition type="Font" bold="true"/><Condition type="Keyword" value="b"/></Condition>)",
         {{u"a", 10, 0}}, u""},
        {"not", R"(<Condition type="NOT"><Condition type="Font" bold="true"/></Condition>)", {{u"a", 10, 0}}, u"T"},
        {"not of two", R"(<Condition type="NOT"><Condition type="Font" bold="true"/><Condition type="Font" italic="true"/></Condition>)",
         {{u"a", 10, 0}}, u""},
        {"not of none", R"(<Condition type="NOT"></Condition>)", {{u"a", 10, 0}}, u""},
        {"two conditions act as or", R"(<Condition type="Keyword" value="x"/><Condition type="Keyword" value="a"/>)",
         {{u"a", 10, 0}}, u"T"},
    };
    for (const TagCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempXml file(Mappings("<ParagraphTagMapping mapping=\"T\">" + c.condition + "</ParagraphTagMapping>"));
        // A new object is needed for each case, because a loaded one would ignore the next file
        // and keep the first condition.
        KeywordConfig config;
        // A failed load ends the whole test here, since the cases after it would say nothing
        // useful.
        ASSERT_TRUE(config.Load(file.Path().c_str()));
        ModelFactory factory;
        CEDOCObList objects;
        float x = 10;
        for (const Word& word : c.words) {
            CEDOCFont* font = factory.Font(0.5f, 0, 0, CEDOCFont::kTrueType, word.fontFlags);
            CEDOCPhrase* phrase = factory.Phrase(word.text, x, 100, word.size, font);
            objects.AddTail(phrase);
            // The next word starts 3 units past the right edge of this one, so the phrases follow
            // one another without overlapping and "march" and "5" can be read as "march 5".
            x = phrase->right + 3;
        }
        // Both sides are reduced to whether the tag is "T", so the comparison is a plain yes or
        // no.
        EXPECT_EQ(config.FindParagraphTag(objects) == u"T", c.expected == u"T");
    }
}

TEST(KeywordConfigTest, BadMappingsEndTheirSectionOnly)
{
    // Mappings read before the bad one stay, while the bad one and those after it in the same
    // section are dropped. In the first case "a" still gives A, but "c" gives nothing although its
    // own mapping is valid. A bad child spoils its whole tree: the OR with a valid keyword for "a"
    // is lost because of the element beside it. The last case closes the section and opens a
    // second one, which is read normally.
    const struct {
        const char* name;
        std::string body;
        std::vector<std::u16string> tags;  // the tags that stay, for the texts a, b, c
    } cases[] = {
        {"empty mapping",
         R"(<ParagraphTagMapping mapping="A"><Condition type="Keyword" value="a"/></ParagraphTagMapping>
            <ParagraphTagMapping mapping=""><Condition type="Keyword" value="b"/></ParagraphTagMapping>
            <ParagraphTagMapping mapping="C"><Condition type="Keyword" value="c"/></ParagraphTagMapping>)",
         {u"A", u"", u""}},
        {"unknown type",
         R"(<ParagraphTagMapping mapping="A"><Condition type="Keyword" value="a"/></ParagraphTagMapping>
            <ParagraphTagMapping mapping="B"><Condition type="Colour" value="b"/></ParagraphTagMapping>
            <ParagraphTagMapping mapping="C"><Condition type="Keyword" value="c"/></ParagraphTagMapping>)",
         {u"A", u"", u""}},
        {"keyword without value",
         R"(<ParagraphTagMapping mapping="B"><Condition type="Keyword"/></ParagraphTagMapping>
            <ParagraphTagMapping mapping="C"><Condition type="Keyword" value="c"/></ParagraphTagMapping>)",
         {u"", u"", u""}},
        {"child that is no condition",
         R"(<ParagraphTagMapping mapping="A"><Condition type="OR"><Condition type="Keyword" value="a"/><Other/></Condition></ParagraphTagMapping>
            <ParagraphTagMapping mapping="C"><Condition type="Keyword" value="c"/></ParagraphTagMapping>)",
         {u"", u"", u""}},
        {"mapping without conditions",
         R"(<ParagraphTagMapping mapping="A"/><ParagraphTagMapping mapping="C"><Condition type="Keyword" value="c"/></ParagraphTagMapping>)",
         {u"", u"", u""}},
        {"later section still read",
         R"(<ParagraphTagMapping mapping=""/></ParagraphTagMappings><ParagraphTagMappings>
            <ParagraphTagMapping mapping="B"><Condition type="Keyword" value="b"/></ParagraphTagMapping>)",
         {u"", u"B", u""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempXml file(Mappings(c.body));
        KeywordConfig config;
        // The load must succeed in every case: a bad mapping is not a failure of the file.
        ASSERT_TRUE(config.Load(file.Path().c_str()));
        ModelFactory factory;
        const char16_t* texts[] = {u"a", u"b", u"c"};
        for (int i = 0; i < 3; ++i) {
            // Each text gets a list of its own, so a tag found for one letter cannot come from
            // another.
            CEDOCObList objects;
            objects.AddTail(factory.Phrase(texts[i], 10, 100));
            EXPECT_EQ(config.FindParagraphTag(objects), c.tags[static_cast<size_t>(i)]) << i;
        }
    }
}

TEST(KeywordConfigTest, FinancialHeaders)
{
    // The element names are written in lower case here and in mixed case in other tests, and both
    // are read. The values stand once directly under the header and once inside a Values element,
    // and both belong to "Years".
    TempXml file(R"(<root><financialheaders>
        <FinancialHeader name="Years"><Value value="20##"/><Values><Value value="Year*"/></Values></FinancialHeader>
        <FinancialHeader name="Total"><Value value="Total"/></FinancialHeader>
        </financialheaders></root>)");
    KeywordConfig config;
    EXPECT_FALSE(config.HasFinancialHeaders());
    ASSERT_TRUE(config.Load(file.Path().c_str()));
    EXPECT_TRUE(config.HasFinancialHeaders());
    // One header must cover the whole row: "2019" fits Years and "Total" fits Total, so the two
    // together fail. In "20##" each # needs a digit, so "2019" matches and a cell that reads
    // "20##" does not, which fails its row although "Year*" fits. Values are compared with case,
    // hence "total" fails. An empty row is no header row, even though no cell contradicts it.
    const struct {
        std::vector<std::u16string> cells;
        bool expected;
    } cases[] = {
        {{u"2019", u"2020"}, true},
        {{u"2019", u"Year ended"}, true},
        {{u"Total"}, true},
        {{u"2019", u"Total"}, false},
        {{u"total"}, false},
        {{}, false},
        // Cell text is text, never pattern syntax: asterisks only match themselves, and at
        // once.
        {{std::u16string(60, u'*')}, false},
        {{u"Year*", u"20##"}, false},
        {{u"Year *"}, true},
    };
    for (const auto& c : cases) {
        // `c` refers to the array element itself, so the difference of the addresses is the index
        // of the case.
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        EXPECT_EQ(config.IsFinancialHeaderRow(c.cells), c.expected);
    }
}

TEST(KeywordConfigTest, LoadFailsWholeAndSucceedsOnce)
{
    KeywordConfig config;
    EXPECT_FALSE(config.Load("/nonexistent/keywords.xml"));
    EXPECT_FALSE(config.Load(""));
    // The header in this file is complete but Root is never closed. The checks below show that
    // nothing read before the error is kept.
    TempXml broken(R"(<Root><FinancialHeaders><FinancialHeader name="A"><Value value="a"/></FinancialHeader>)");
    EXPECT_FALSE(config.Load(broken.Path().c_str()));
    EXPECT_FALSE(config.IsLoaded());
    EXPECT_FALSE(config.HasFinancialHeaders());
    EXPECT_FALSE(config.IsFinancialHeaderRow({u"a"}));

    // A well-formed document with a different root element counts as loaded, yet its headers are
    // not taken over.
    TempXml other(R"(<Other><FinancialHeaders><FinancialHeader name="A"><Value value="a"/></FinancialHeader></FinancialHeaders></Other>)");
    KeywordConfig empty;
    EXPECT_TRUE(empty.Load(other.Path().c_str()));
    EXPECT_FALSE(empty.HasFinancialHeaders());

    TempXml good(R"(<Root><FinancialHeaders><FinancialHeader name="A"><Value value="a"/></FinancialHeader></FinancialHeaders></Root>)");
    TempXml second(R"(<Root><FinancialHeaders><FinancialHeader name="B"><Value value="b"/></FinancialHeader></FinancialHeaders></Root>)");
    // The object that failed three times can still load. After that, Load answers true without
    // reading, even for a path that does not exist, so the count stays at 1 and only "a" from the
    // first file matches.
    EXPECT_TRUE(config.Load(good.Path().c_str()));
    EXPECT_TRUE(config.Load(second.Path().c_str()));
    EXPECT_TRUE(config.Load("/nonexistent/keywords.xml"));
    EXPECT_EQ(config.GetReadCount(), 1);
    EXPECT_TRUE(config.IsFinancialHeaderRow({u"a"}));
    EXPECT_FALSE(config.IsFinancialHeaderRow({u"b"}));
}

TEST(KeywordConfigTest, TwoThreadsLoadOnce)
{
    TempXml good(R"(<Root><FinancialHeaders><FinancialHeader name="A"><Value value="a"/></FinancialHeader></FinancialHeaders></Root>)");
    // How the threads interleave differs from run to run, so the race is repeated, each time with
    // an object that has not been loaded.
    for (int round = 0; round < 20; ++round) {
        KeywordConfig config;
        std::atomic<int> ready{0};
        bool results[2] = {false, false};
        auto load = [&](int index) {
            // Each thread reports in and then spins until the other has done so too, so that both
            // enter Load as close together as possible.
            ++ready;
            while (ready.load() < 2) {
            }
            results[index] = config.Load(good.Path().c_str());
        };
        std::thread first(load, 0), second(load, 1);
        // Both threads must be joined before `results` is read. Each writes only its own element,
        // so the array needs no lock.
        first.join();
        second.join();
        // The thread that did not read the file must also get true, and the content must be there
        // for both.
        EXPECT_TRUE(results[0] && results[1]);
        EXPECT_EQ(config.GetReadCount(), 1);
        EXPECT_TRUE(config.IsFinancialHeaderRow({u"a"}));
    }
}

TEST(KeywordConfigTest, NoNetworkAccess)
{
    // A URL is never fetched: the load fails as for a missing file.
    KeywordConfig config;
    // The address is the local machine, so the test depends on no outside server.
    EXPECT_FALSE(config.Load("http://127.0.0.1:9/keywords.xml"));
}

} // namespace
