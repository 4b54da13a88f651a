/*
 * Checks how BZoneDetect::OrderSkewedPhrases sorts a phrase list and moves large slanted headings
 * into a second list. The phrases are built out of reading order, and both lists are then
 * flattened to strings, so one comparison covers content and order.
 */
#include "engine/layout/segments/BZoneDetect.h"
#include "engine/layout/tests/kit/ModelFactory.h"
#include "engine/page/model/CEDOCLetter.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using layout_test::ModelFactory;

// Joins the phrase texts with single spaces; an empty list gives an empty string. Characters are
// narrowed to char, which is enough for the ASCII used here.
std::string Texts(const CEDOCObList& list)
{
    std::string out;
    for (ListPosition p = list.GetHeadPosition(); p;) {
        const auto* phrase = static_cast<const CEDOCPhrase*>(list.GetNextValue(p));
        if (!out.empty())
            out += ' ';
        for (int i = 0; i < phrase->text.GetLength(); ++i)
            out += static_cast<char>(phrase->text.GetAt(i));
    }
    return out;
}

// A phrase at `angle` whose baseline rises with the angle.
CEDOCPhrase* Slanted(ModelFactory& f, const std::u16string& text, float left, float bottom, float size, float angle)
{
    CEDOCPhrase* p = f.Phrase(text, left, bottom, size);
    p->angle = angle;
    // At 10 degrees the slope is about 0.176, so a point 10 units right of the start lies about
    // 1.8 higher. At 0 the baseline stays flat.
    const float slope = std::tan(angle * 3.14159265f / 180.0f);
    for (ListPosition q = p->letters.GetHeadPosition(); q;) {
        auto* letter = static_cast<CEDOCLetter*>(p->letters.GetNextValue(q));
        letter->baselineStart.y = bottom + (letter->baselineStart.x - left) * slope;
        letter->baselineEnd.y = bottom + (letter->baselineEnd.x - left) * slope;
    }
    return p;
}

TEST(OrderSkewedPhrases, LargeSkewedHeadingsAreSetApart)
{
    struct Case {
        const char* name;
        float headingAngle;
        uint32_t secondColour;
        const char* phrases;
        const char* setApart;
    };
    const Case cases[] = {
        {"two headings at 10 degrees in one style", 10, 0, "aaaaa bbbbb ccccc ddddd", "H1 H2"},
        // Back in the list, ordered along their slanted baselines.
        {"two headings of different colours", 10, 0xFF, "aaaaa H2 H1 bbbbb ccccc ddddd", ""},
        {"no skewed phrase", 0, 0, "ddddd ccccc bbbbb aaaaa H1 H2", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModelFactory f;
        CEDOCObList phrases(10), setApart(10);
        // Body phrases in reverse reading order, then two headings more than twice the mean
        // size (weighted by text length).
        for (auto [text, x] : std::vector<std::pair<std::u16string, float>>{{u"ddddd", 400}, {u"ccccc", 300}, {u"bbbbb", 200}, {u"aaaaa", 100}})
            phrases.AddTail(f.Phrase(text, x, 500, 10));
        // Weighted by length, the mean is (20 * 10 + 4 * 30) / 24, about 13.3, and 30 exceeds
        // twice that. An unweighted mean would be about 16.7, and 30 would fall short.
        phrases.AddTail(Slanted(f, u"H1", 260, 600, 30, c.headingAngle));
        CEDOCPhrase* second = Slanted(f, u"H2", 250, 700, 30, c.headingAngle);
        second->textColor = c.secondColour;
        phrases.AddTail(second);
        BZoneDetect().OrderSkewedPhrases(phrases, setApart);
        EXPECT_EQ(Texts(phrases), c.phrases);
        EXPECT_EQ(Texts(setApart), c.setApart);
    }
}

} // namespace
