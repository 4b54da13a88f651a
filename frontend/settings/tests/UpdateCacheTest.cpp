/*
 * Checks the cached result of the last update check: when it was made, its news text and whether a
 * new check is due. Tests pass the current time in and run in UTC, so day boundaries are fixed.
 * One test loads handwritten files, the other saves caches and loads them again.
 */
#include "frontend/settings/UpdateCache.h"

#include <gtest/gtest.h>

#include "testsupport/Scratch.h"
#include "testsupport/TextFiles.h"

using quillbox::UpdateCache;

namespace {

class UpdateCacheTest : public ::testing::Test {
protected:
    UpdateCacheTest() : tz_("TZ", "UTC") { tzset(); }
    ~UpdateCacheTest() override { tzset(); }
    tide_test::ScopedEnv tz_;
    tide_test::ScratchDir dir_;
};

constexpr std::time_t kNow = 1765812345; // 2025-12-15 15:25:45

} // namespace

TEST_F(UpdateCacheTest, DueWhenTheDateDiffers)
{
    // Due means another calendar date, not 24 hours passed. 1765756800 is midnight of the current
    // day and is not due; one second less is yesterday and is. The month and year cases keep the
    // day number 15, so comparing that alone would fail. "soon" loads and is due, while an empty
    // or absent time does not load.
    struct Case {
        const char* what;
        const char* text; // nullptr: no file
        bool loaded;
        bool due;
        std::string news;
    } cases[] = {
        {"earlier the same day", "<config><current Dat=\"1765756800\"/><Dat Txt=\"Head||&quot;http://x/&quot;\"/></config>",
         true, false, "Head||\"http://x/\""},
        {"the same day of another month", "<config><current Dat=\"1763220345\"/><Dat Txt=\"old\"/></config>", true, true, "old"},
        {"yesterday", "<config><current Dat=\"1765756799\"/><Dat Txt=\"\"/></config>", true, true, ""},
        {"a year earlier", "<config><current Dat=\"1734276345\"/><Dat Txt=\"n\"/></config>", true, true, "n"},
        {"no news element", "<config><current Dat=\"1765812000\"/></config>", true, false, ""},
        {"not a number", "<config><current Dat=\"soon\"/><Dat Txt=\"n\"/></config>", true, true, "n"},
        {"empty time", "<config><current Dat=\"\"/><Dat Txt=\"n\"/></config>", false, false, ""},
        {"no time", "<config><current/><Dat Txt=\"n\"/></config>", false, false, ""},
        {"no elements", "<config/>", false, false, ""},
        {"damaged", "<config><current Dat=\"1765812000\">", false, false, ""},
        {"missing", nullptr, false, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto file = dir_ / "update.xml";
        // Removed for each case, so that the "missing" case does not find the file of the case
        // before.
        std::filesystem::remove(file);
        if (c.text)
            tide_test::WriteTextFile(file, c.text);
        UpdateCache cache;
        bool loaded = quillbox::LoadUpdateCache(file, cache, kNow);
        EXPECT_EQ(loaded, c.loaded);
        EXPECT_EQ(cache.due, c.due);
        EXPECT_EQ(cache.news, c.news);
        // A cache that did not load also calls for a check, although its own due flag stays false.
        EXPECT_EQ(quillbox::CheckIsDue(loaded, cache), !c.loaded || c.due);
        // When a check is due, the loaded time is replaced by the current one, not kept from the
        // file.
        if (c.due) {
            EXPECT_EQ(cache.checkTime, kNow);
        }
    }
}

TEST_F(UpdateCacheTest, SavedCachesReadBack)
{
    auto file = dir_ / "update.xml";
    std::time_t late = static_cast<std::time_t>(5000000000LL); // past 32 bits: written whole
    // Quotes, ampersands, angle brackets and a line break must survive being stored in an XML
    // attribute.
    struct Case {
        std::time_t written;
        std::string news;
    } cases[] = {
        {kNow, "Big news & more||\"https://example.invalid/a?b=1&c=2\"\n<b>"},
        {kNow, ""},
        {late, "\xE4\xB8\xAD\xE6\x96\x87||x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.news);
        ASSERT_TRUE(quillbox::SaveUpdateCache(file, c.news, c.written));
        UpdateCache cache;
        // The time of saving also serves as the current time, so the cache must not be due.
        ASSERT_TRUE(quillbox::LoadUpdateCache(file, cache, c.written));
        EXPECT_FALSE(cache.due);
        EXPECT_EQ(cache.checkTime, static_cast<std::int64_t>(c.written));
        EXPECT_EQ(cache.news, c.news);
    }
    EXPECT_EQ(tide_test::ReadWholeFile(file).rfind("<config>", 0), 0u);
    // The file still holds the last case, whose time is `late`.
    EXPECT_NE(tide_test::ReadWholeFile(file).find("Dat=\"5000000000\""), std::string::npos);
}
