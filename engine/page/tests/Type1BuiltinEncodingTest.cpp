#include "engine/page/font/Type1BuiltinEncoding.h"

#include <gtest/gtest.h>

namespace {

TEST(Type1BuiltinEncoding, ReadsTheVectorOfTheClearText)
{
    struct Case {
        const char* program;
        bool found;
        int code;
        const char* name;
    };
    const Case cases[] = {
        {"/Encoding 256 array\n0 1 255 {1 index exch /.notdef put} for\ndup 58 /period put\n"
         "dup 65 /A put\nreadonly def\ncurrentfile eexec",
         true, 58, "period"},
        {"/Encoding 256 array dup 12 /fi put dup 65 /A put readonly def", true, 12, "fi"},
        {"/Encoding StandardEncoding def\ncurrentfile eexec dup 58 /period put", false, 0, ""},
        {"/FontName /X def currentfile eexec /Encoding 256 array dup 58 /period put", false, 0, ""},
        {"/Encoding 256 array dup 300 /big put dup 7 /seven put def", true, 7, "seven"},
        {"no encoding at all", false, 0, ""},
        {"/Encoding 256 array def dup 58 /period put", false, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        const auto names = ParseType1BuiltinEncoding(c.program);
        ASSERT_EQ(names.has_value(), c.found);
        if (c.found) {
            EXPECT_EQ((*names)[c.code], c.name);
            EXPECT_TRUE((*names)[0].empty());
        }
    }
}

} // namespace
