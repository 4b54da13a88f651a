// Text drawn before later paint: only paint that really covers it (opaque, normal blend, no soft
// mask, inside the clip, drawn after it) hides it from the text page.
#include "htmlengine/reader/render/tests/DrawnDocument.h"
#include "htmlengine/reader/text/TextPage.h"

#include "platform/text/TextCodec.h"

#include <gtest/gtest.h>

using namespace glean;
using glean::test::DrawnDocument;

namespace {

// The object numbers must match those TextOf builds. /Opaque spells out the default alpha, blend
// mode and soft mask, so selecting it must not stop a fill from hiding text.
const char* const kResources =
    "/Font << /F1 10 0 R /T3 13 0 R >> "
    "/ExtGState << /Half << /ca 0.35 >> /Multiply << /BM /Multiply >> /Masked << /SMask << /S /Luminosity /G 16 0 R >> >> "
    "/Opaque << /ca 1 /BM /Normal /SMask /None >> >> "
    "/XObject << /Fm 15 0 R >>";

// One width for each code from 32 to 126, all 500 thousandths of the font size: at 10 points a
// letter advances 5, so "Under" runs from x 20 to 45.
std::string Widths()
{
    std::string widths = "[";
    for (int i = 32; i <= 126; ++i)
        widths += "500 ";
    return widths + "]";
}

std::string TextOf(const std::string& content)
{
    const std::vector<std::pair<int, std::string>> objects = {
        {10, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /FirstChar 32 /LastChar 126 /Widths " + Widths() +
                 " >>"},
        // Glyph H is a filled square as wide as its advance.
        {13, "<< /Type /Font /Subtype /Type3 /FontBBox [0 0 1000 1000] /FontMatrix [0.001 0 0 0.001 0 0] "
             "/CharProcs << /H 14 0 R /I 14 0 R >> /Encoding << /Differences [72 /H /I] >> /FirstChar 72 "
             "/LastChar 73 /Widths [1000 1000] >>"},
    };
    // Form 15 paints the whole page white before its own text, so that text has a fill below it
    // and none above. Stream 14 serves both Type 3 glyphs, and 16 is the group behind the soft
    // mask.
    const std::vector<std::pair<int, std::pair<std::string, std::string>>> streams = {
        {14, {"", "1000 0 0 0 1000 1000 d1 0 0 1000 1000 re f"}},
        {15, {"/Type /XObject /Subtype /Form /BBox [0 0 200 100]",
              "1 g 0 0 200 100 re f 0 g BT /F1 10 Tf 20 50 Td (Form) Tj ET"}},
        {16, {"/Type /XObject /Subtype /Form /BBox [0 0 200 100]", "1 g 0 0 200 100 re f"}},
    };
    DrawnDocument drawn(200, 100, kResources, content, objects, streams);
    // A marker rather than an empty string, because "" is what the hiding cases expect and a
    // failed open would pass for them.
    if (!drawn.document)
        return "<no document>";
    drawn.Draw();
    std::string text;
    // Items are joined with a space, so "HIH" is matched only if the three glyphs end up in one
    // item.
    drawn.Text()->ForEachLiveItem([&](const CTextItem& item) {
        if (!item.isPicture)
            text += (text.empty() ? "" : " ") + platform::Utf16ToUtf8(item.Text());
    });
    return text;
}

} // namespace

TEST(HiddenText, OnlyPaintThatCoversHides)
{
    const std::string text = "BT /F1 10 Tf 20 50 Td (Under) Tj ET ";
    // Spans x 10 to 110 and y 40 to 70, well around the text that starts at (20, 50). The other
    // rectangle, "150 5 30 30", stays clear of the text, so it adds later paint that must hide
    // nothing.
    const std::string box = "10 40 100 30 re f ";
    struct Case {
        const char* name;
        std::string content;
        const char* expected;
    } const cases[] = {
        {"an opaque fill after the text hides it", text + box, ""},
        {"a fill before the text hides nothing", box + text, "Under"},
        {"a translucent fill", text + "/Half gs " + box, "Under"},
        {"a multiplying fill", text + "/Multiply gs " + box, "Under"},
        {"a soft-masked fill", text + "/Masked gs " + box, "Under"},
        {"opaque again after a restore", text + "q /Half gs Q " + box, ""},
        {"an opaque parameter set", text + "/Opaque gs " + box, ""},
        {"a fill clipped away from the text", text + "q 150 0 40 40 re W n 0 0 200 100 re f Q", "Under"},
        {"a fill clipped to the text", text + "q 10 40 100 30 re W n 0 0 200 100 re f Q", ""},
        {"a form's own background lies below its text", "/Fm Do 150 5 30 30 re f", "Form"},
        {"a later fill over the form hides its text", "/Fm Do " + box, ""},
        {"Type 3 glyphs drawn with fills", "BT /T3 20 Tf 20 50 Td (HIH) Tj ET 150 5 30 30 re f", "HIH"},
    };
    // In the Type 3 case each glyph is itself a fill 20 points wide (1000 x 0.001 x 20), painted
    // after the glyphs before it; those fills must not count as paint over the text.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TextOf(c.content), c.expected);
    }
}
