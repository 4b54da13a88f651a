/*
 * Checks the converted-file count kept in an ini file, both reading and writing. Reading is driven
 * by a table of file contents; writing is checked by reading back, by exact bytes and by what
 * remains in the folder.
 */
#include "frontend/settings/ConvertedCounter.h"

#include <gtest/gtest.h>

#include "testsupport/Scratch.h"
#include "testsupport/TextFiles.h"

TEST(ConvertedCounterTest, ReadsTheCountOrZero)
{
    // Each bad value yields 0, not a partial number: "12abc" is not read as 12, and 99999999999
    // does not fit an int. A key counts only under [Persistent], so 7 wins over the earlier 3.
    struct Case {
        const char* what;
        const char* text; // nullptr: no file
        int count;
    } cases[] = {
        {"missing", nullptr, 0},
        {"written", "[Persistent]\nConvertedFileCount=12\n", 12},
        {"CR LF and blanks", "[Other]\r\nConvertedFileCount=3\r\n[Persistent]\r\n ConvertedFileCount = 7 \r\n", 7},
        {"other section only", "[Other]\nConvertedFileCount=3\n", 0},
        {"not a number", "[Persistent]\nConvertedFileCount=12abc\n", 0},
        {"negative", "[Persistent]\nConvertedFileCount=-4\n", 0},
        {"too large", "[Persistent]\nConvertedFileCount=99999999999\n", 0},
        {"empty value", "[Persistent]\nConvertedFileCount=\n", 0},
        {"binary", "\x01\xff[Pers", 0},
    };
    tide_test::ScratchDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto file = dir / (std::string(c.what) + ".ini");
        if (c.text)
            tide_test::WriteTextFile(file, c.text);
        EXPECT_EQ(quillbox::ReadConvertedCount(file), c.count);
    }
}

TEST(ConvertedCounterTest, WritesWholeFilesThatReadBack)
{
    tide_test::ScratchDir dir;
    auto file = dir / "profile.ini";
    // The long 2147483647 comes before 41, so leftover digits would show up in the byte comparison
    // below.
    for (int count : {1, 0, 2147483647, 41}) {
        ASSERT_TRUE(quillbox::WriteConvertedCount(file, count));
        EXPECT_EQ(quillbox::ReadConvertedCount(file), count);
    }
    EXPECT_EQ(tide_test::ReadWholeFile(file), "[Persistent]\nConvertedFileCount=41\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1) << "a temporary file was left";
    EXPECT_FALSE(quillbox::WriteConvertedCount(dir / "no" / "such" / "profile.ini", 5));
}
