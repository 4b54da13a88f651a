/*
 * FetchUrlText is run against a local test server, and text comes back only from a complete answer
 * with status 200 that keeps to the size and time limits. Failures all look alike, as an empty
 * string, so the tests also use the server's request count to tell a refusal before connecting
 * from a transfer that failed. An abort holds for the whole process until ResetFetchAbort, which
 * is why the fixture resets it on both sides of a test.
 */
#include "platform/http/FetchUrl.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include "testsupport/HttpTestServer.h"
#include "testsupport/Scratch.h"

using platform::FetchLimits;
using platform::FetchUrlText;
using tide_test::CannedResponse;

namespace {

// No proxy from the environment may stand between the test and its own server.
class FetchUrlTest : public ::testing::Test {
protected:
    void SetUp() override { platform::ResetFetchAbort(); }
    void TearDown() override { platform::ResetFetchAbort(); }
    // Set under both spellings, since a client may read either. As members they are in place
    // before SetUp and last until after TearDown.
    tide_test::ScopedEnv noProxy_{"no_proxy", "127.0.0.1"};
    tide_test::ScopedEnv noProxyUpper_{"NO_PROXY", "127.0.0.1"};
};

} // namespace

TEST_F(FetchUrlTest, OnlyStatus200GivesTheBody)
{
    tide_test::HttpTestServer server;
    std::string big(1000, 'b');
    server.Serve("/ok", {200, "news</head>x<body>", "", true, false});
    server.Serve("/empty", {200, "", "", true, false});
    server.Serve("/gone", {404, "missing page", "", true, false});
    server.Serve("/broken", {500, "server fault", "", true, false});
    server.Serve("/moved", {302, "", "Location: /ok\r\n", true, false});
    // Two redirects in a row: an absolute address leads to /moved, whose relative Location then
    // has to be resolved against the server before /ok gives the body.
    server.Serve("/hop", {301, "", "Location: " + server.Url("/moved") + "\r\n", true, false});
    server.Serve("/loop", {302, "", "Location: /loop\r\n", true, false});
    // A redirect must not lead from http to a local file, so this one ends with nothing.
    server.Serve("/tofile", {302, "", "Location: file:///etc/hostname\r\n", true, false});
    server.Serve("/big", {200, big, "", true, false});
    server.Serve("/bigstream", {200, big, "", false, false});
    server.Serve("/fits", {200, big.substr(0, 999), "", false, false});

    FetchLimits small;
    // One byte less than the 1000 of big: /big and /bigstream go over by a single byte and give
    // nothing, not a shortened body, while /fits has exactly 999 and passes.
    small.maxBodyBytes = 999;
    struct Case {
        std::string url;
        FetchLimits limits;
        std::string body;
    } cases[] = {
        {server.Url("/ok"), {}, "news</head>x<body>"},
        {server.Url("/ok?ref=app"), {}, "news</head>x<body>"},
        {server.Url("/empty"), {}, ""},
        {server.Url("/gone"), {}, ""},
        {server.Url("/broken"), {}, ""},
        {server.Url("/moved"), {}, "news</head>x<body>"},
        {server.Url("/hop"), {}, "news</head>x<body>"},
        {server.Url("/loop"), {}, ""},
        {server.Url("/tofile"), {}, ""},
        {server.Url("/big"), small, ""},
        {server.Url("/bigstream"), small, ""},
        {server.Url("/fits"), small, big.substr(0, 999)},
        {server.Url("/big"), {}, big},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(FetchUrlText(c.url, c.limits), c.body);
    }
}

TEST_F(FetchUrlTest, OtherSchemesAskNothing)
{
    tide_test::HttpTestServer server;
    // Cuts the scheme and host off the server's address to keep the port, so the ftp and gopher
    // addresses point at a port that really listens and a count of zero requests means something.
    std::string port = server.Url("").substr(std::string("http://127.0.0.1:").size());
    for (std::string url : {std::string("file:///etc/hostname"), "ftp://127.0.0.1:" + port + "/", "gopher://127.0.0.1:" + port + "/",
                            std::string("127.0.0.1:") + port + "/", std::string("")}) {
        SCOPED_TRACE(url);
        EXPECT_EQ(FetchUrlText(url), "");
    }
    EXPECT_EQ(server.Requests(), 0);
}

TEST_F(FetchUrlTest, ATransferOverItsTimeGivesNothing)
{
    tide_test::HttpTestServer server;
    server.Serve("/stall", {200, "", "", true, true});
    FetchLimits quick;
    quick.totalTimeoutMs = 300;
    EXPECT_EQ(FetchUrlText(server.Url("/stall"), quick), "");
    // The request did arrive, so the empty result comes from the 300 ms limit and not from a
    // failed connection.
    EXPECT_EQ(server.Requests(), 1);
}

TEST_F(FetchUrlTest, AnAbortEndsARunningTransferAndLaterOnes)
{
    tide_test::HttpTestServer server;
    server.Serve("/stall", {200, "", "", true, true});
    server.Serve("/ok", {200, "body", "", true, false});
    auto fetch = std::async(std::launch::async, [&] { return FetchUrlText(server.Url("/stall")); });
    // Waits until the server has seen the request; an abort sent earlier might stop the fetch
    // before it starts and leave the running case untested.
    while (server.Requests() == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    platform::AbortFetches();
    // Well inside the 10 s the transfer would otherwise be given.
    ASSERT_EQ(fetch.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_EQ(fetch.get(), "");
    // Without a reset the abort also refuses new fetches, and the count still at 1 shows that this
    // one never reached the server.
    EXPECT_EQ(FetchUrlText(server.Url("/ok")), "");
    EXPECT_EQ(server.Requests(), 1);
    platform::ResetFetchAbort();
    EXPECT_EQ(FetchUrlText(server.Url("/ok")), "body");
}
