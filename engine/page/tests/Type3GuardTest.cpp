// The single-glyph Type 3 guard, step by step: an isolated glyph shows and arms the guard; the
// next string of such a font hides it and silences the font; longer strings silence it at once.
#include "engine/page/text/Type3Guard.h"

#include <gtest/gtest.h>

namespace {

TEST(Type3Guard, Steps)
{
    struct Step {
        const char* name;
        int kind;
        std::size_t bytes;
        bool guardBefore;
        bool show, hide;
        int kindAfter;
        bool guardAfter;
    };
    const Step steps[] = {
        {"kind 0 shows nothing, clears", 0, 1, true, false, false, 0, false},
        {"kind 2 shows, clears", 2, 5, true, true, false, 2, false},
        {"isolated glyph arms the guard", 1, 1, false, true, false, 1, true},
        {"empty string arms it too", 1, 0, false, true, false, 1, true},
        {"longer string silences the font", 1, 2, false, false, false, 0, false},
        {"glyph after a glyph: hide and silence", 1, 1, true, false, true, 0, false},
        {"any string after a glyph: hide and silence", 1, 7, true, false, true, 0, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        int kind = s.kind;
        bool guard = s.guardBefore;
        const Type3GuardResult r = CheckType3Guard(kind, s.bytes, guard);
        EXPECT_EQ(r.show, s.show);
        EXPECT_EQ(r.hideLastPhrase, s.hide);
        EXPECT_EQ(kind, s.kindAfter);
        EXPECT_EQ(guard, s.guardAfter);
    }
}

}  // namespace
