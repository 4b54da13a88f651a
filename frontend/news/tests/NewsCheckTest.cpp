/*
 * The first three tests run tables of cases through the text functions. The others run whole
 * checks: two against a local HTTP server whose request count shows whether the site was asked,
 * one with a counting fetcher and an empty base. Each Run uses a new NewsCheck, so only update.xml
 * in the scratch folder carries state from one to the next, and a fixed clock decides the date.
 */
#include "frontend/news/NewsCheck.h"

#include "frontend/settings/UpdateCache.h"
#include "testsupport/HttpTestServer.h"
#include "testsupport/Scratch.h"

#include <gtest/gtest.h>

using namespace quillbox;

namespace {

tide_test::CannedResponse Answer(int status, const std::string& body) {
    tide_test::CannedResponse response;
    response.status = status;
    response.body = body;
    return response;
}

// Puts the text between "</head>" and "<body>", the place NewsTextFromPage reads.
std::string NewsPage(const std::string& text) {
    return "<html><head><title>n</title></head>" + text + "<body>news</body></html>";
}

}  // namespace

// In the third case "<body>" stands at 0 and "</head>" at 6, so the order is wrong and the result
// is empty.
TEST(NewsTextTest, HeadAndBodySplit) {
    struct Case {
        std::string page, text;
    } cases[] = {
        {NewsPage("Hello||\"https://a.example/x\""), "Hello||\"https://a.example/x\""},
        {"<head></head>\r\nline\r\n<body>", "\r\nline\r\n"},
        {"<body></head>x", ""},
        {"</head>no body", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        EXPECT_EQ(NewsTextFromPage(c.page), c.text);
    }
}

// "No link" has no "||": its link becomes "o link", loses its outer characters and is refused as
// an address. The file address and the one with a line break are refused as well.
TEST(NewsTextTest, HeadlineAndLearnMoreTarget) {
    struct Case {
        std::string text, headline, target;
    } cases[] = {
        {"Big news||\"https://a.example/n\"", "Big news", "https://a.example/n"},
        {"Quoted||'http://a.example/'", "Quoted", "http://a.example/"},
        {"Local||\"file:///etc/passwd\"", "Local", ""},
        {"Broken||\"https://a.example/\nx\"", "Broken", ""},
        {"No link", "No link", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const NewsItem item = SplitNewsText(c.text);
        EXPECT_EQ(item.headline, c.headline);
        EXPECT_EQ(LearnMoreTarget(item.link), c.target);
    }
}

// "1.0" has one dot and so names no version, while "x.y.z" has two and reads as 0.0.0, which is
// older than the built-in one.
TEST(NewsTextTest, VersionsCompareInOrder) {
    struct Case {
        const char* site;
        bool newer;
    } cases[] = {{"1.0.6", true},  {"1.1.0", true},  {"2.0.0", true}, {"1.0.5", false}, {"1.0.4", false},
                 {"0.9.9", false}, {"1.0", false},   {"", false},     {"1.0.10\n", true}, {"x.y.z", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.site);
        EXPECT_EQ(SiteVersionIsNewer(c.site), c.newer);
    }
}

TEST(NewsCheckTest, AsksTheSiteOncePerDay) {
    tide_test::ScratchDir scratch;
    tide_test::HttpTestServer server;
    server.Serve("/news/index.html", Answer(200, NewsPage("Release 1.1||\"https://quill.example/r\"")));
    server.Serve("/update/quillbox.txt", Answer(200, "1.1.0"));
    const std::string base = server.Url("");
    const std::time_t today = 1765800000;  // mid-December 2025
    const auto file = scratch / "update.xml";

    // The empty fetcher selects the real one, so this goes over HTTP to the local server.
    NewsResult first = NewsCheck(base, file, {}, [&] { return today; }).Run();
    EXPECT_TRUE(first.asked);
    // One request for the news page and one for the version text.
    EXPECT_EQ(server.Requests(), 2);
    EXPECT_EQ(first.headline, "Release 1.1");
    EXPECT_TRUE(first.learnMoreSet);
    EXPECT_EQ(first.learnMoreTarget, "https://quill.example/r");
    EXPECT_TRUE(first.askUpdate);
    EXPECT_EQ(first.downloadPage, base + "/download/?ref=update");

    // The same date: the cache answers, nothing is asked.
    NewsResult cached = NewsCheck(base, file, {}, [&] { return today + 60; }).Run();
    EXPECT_FALSE(cached.asked);
    EXPECT_EQ(server.Requests(), 2);
    EXPECT_EQ(cached.headline, "Release 1.1");
    EXPECT_EQ(cached.learnMoreTarget, "https://quill.example/r");
    // The version is not cached, so an answer from the cache can't raise the update question
    // again.
    EXPECT_FALSE(cached.askUpdate);

    // The same day of the next month is another date.
    NewsResult later = NewsCheck(base, file, {}, [&] { return today + 31 * 86400; }).Run();
    EXPECT_TRUE(later.asked);
    EXPECT_EQ(server.Requests(), 4);
}

TEST(NewsCheckTest, FailuresCacheAnEmptyTextAndAskNothing) {
    tide_test::ScratchDir scratch;
    tide_test::HttpTestServer server;
    server.Serve("/news/index.html", Answer(500, "oops"));
    // 1.9.9 is newer than the built-in version, so askUpdate can stay false below only if the body
    // of a 404 answer is ignored.
    server.Serve("/update/quillbox.txt", Answer(404, "1.9.9"));
    const std::time_t now = 1765800000;
    NewsResult result = NewsCheck(server.Url(""), scratch / "update.xml", {}, [&] { return now; }).Run();
    EXPECT_TRUE(result.headline.empty());
    EXPECT_FALSE(result.askUpdate);
    EXPECT_TRUE(result.learnMoreTarget.empty());
    UpdateCache cache;
    // The failed check was still written to the file: loading succeeds, with an empty text.
    EXPECT_TRUE(LoadUpdateCache(scratch / "update.xml", cache, now));
    EXPECT_TRUE(cache.news.empty());
    // An empty cached text on the same date asks again, and leaves "Learn More" as it was.
    NewsResult again = NewsCheck(server.Url(""), scratch / "update.xml", {}, [&] { return now; }).Run();
    EXPECT_TRUE(again.asked);
    // Run returns early here, because the check was not due and was made only for want of a cached
    // text.
    EXPECT_FALSE(again.learnMoreSet);
    EXPECT_EQ(server.Requests(), 4);
}

TEST(NewsCheckTest, AnEmptyBaseAsksNothing) {
    tide_test::ScratchDir scratch;
    int fetches = 0;
    // The fetcher would return text if it were called, so the zero count shows that an empty base
    // stops before it.
    NewsResult result = NewsCheck("", scratch / "update.xml", [&](const std::string&) { ++fetches; return std::string("x"); }).Run();
    EXPECT_EQ(fetches, 0);
    EXPECT_FALSE(result.asked);
    EXPECT_TRUE(result.downloadPage.empty());
    EXPECT_EQ(WebPage("", "/donate/?ref=app"), "");
    EXPECT_EQ(WebPage("https://q.example/", "/donate/?ref=app"), "https://q.example/donate/?ref=app");
    tide_test::ScopedEnv base("QUILLBOX_WEB_BASE", "http://127.0.0.1:9");
    EXPECT_EQ(WebBase(), "http://127.0.0.1:9");
}
