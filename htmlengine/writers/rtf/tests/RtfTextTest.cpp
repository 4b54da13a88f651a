#include "htmlengine/writers/rtf/RtfText.h"

#include <gtest/gtest.h>

#include <string>

using namespace glean;

namespace {

TEST(RtfTextTest, Units)
{
    struct Case {
        char16_t unit;
        const char* rtf;
    };
    const Case cases[] = {
        {u'a', "a"},         {u'{', "\\{"},         {u'}', "\\}"},        {u'\\', "\\\\"},
        {u'\t', "\\u9?"},    {0x00E9, "\xE9"},      {0x00FE, "\xFE"},     {0x00FF, "\\u255?"},
        {0x0093, "\\u147?"}, {0x20AC, "\\u8364?"},  {0xFFFD, "\\u-3?"},   {0x8000, "\\u-32768?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.unit));
        std::string out;
        AppendRtfUnit(out, c.unit);
        EXPECT_EQ(out, c.rtf);
    }
}

} // namespace
