#include "platform/text/Clusters.h"

#include <gtest/gtest.h>

namespace {

TEST(Clusters, WhatContinuesASign)
{
    struct Case {
        char32_t previous;
        char32_t c;
        bool continues;
    };
    const Case cases[] = {
        {U'e', 0x0301, true},        // combining acute
        {0x0628, 0x064E, true},      // an Arabic vowel sign
        {0x0915, 0x0941, true},      // a Devanagari vowel sign below
        {0x270C, 0x1F3FB, true},     // skin tone after the victory hand
        {U'1', 0xFE0F, true},        // emoji presentation of a keycap's digit
        {0xFE0F, 0x20E3, true},      // the enclosing keycap
        {0x1F441, 0x200D, true},     // joiner
        {0x200D, 0x1F5E8, true},     // what the joiner joins
        {0x1F1EF, 0x1F1F5, true},    // the second letter of a flag
        {0x1F3F4, 0xE0067, true},    // tag of a subdivision flag
        {0, 0x0301, false},          // nothing before it
        {U'a', U'b', false},
        {0x1F44B, 0x1F44B, false},   // two waving hands
        {U'a', 0x1F1EF, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::ContinuesCluster(c.previous, c.c), c.continues)
            << std::hex << static_cast<unsigned>(c.previous) << " " << static_cast<unsigned>(c.c);
}

} // namespace
