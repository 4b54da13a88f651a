/*
 * Runs short operator strings through the content interpreter and compares what they leave behind:
 * matrices and text state, the calls recorded by the fixture's handlers, marked-content records
 * and source offsets. Where a table drives the runs, each row gets a fixture of its own, so no row
 * sees another's state. Tests that call Run several times on one fixture rely on the opposite:
 * graphics state, save depth and recorded calls carry over from one Run to the next, while offsets
 * into the content start again at 0.
 */
#include "engine/page/content/ContentInterpreter.h"
#include "engine/page/limits/PageLimits.h"
#include "engine/page/content/Tokenizer.h"
#include "engine/page/model/CEDOCMarkedContent.h"
#include "engine/page/tests/RecordingHandlers.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using testsupport::InterpreterFixture;

std::string DescribeMatrix(const OrelMatrix& m)
{
    // Default stream formatting drops trailing zeros, so 2.0 prints as "2"; the expected matrix
    // strings depend on that.
    std::ostringstream out;
    out << '[' << m.a << ' ' << m.b << ' ' << m.c << ' ' << m.d << ' ' << m.e << ' ' << m.f << ']';
    return out.str();
}

TEST(InterpreterTest, OperatorTableOrder)
{
    int count = 0;
    // The table has no stored length: an entry with a null name ends it. With 69 operators that
    // entry sits at index 69, and its handler must be null too.
    while (ContentInterpreter::OperatorTable[count].name)
        ++count;
    EXPECT_EQ(count, 69);
    EXPECT_EQ(ContentInterpreter::OperatorTable[69].handler, nullptr);
    // The rows pin indexes from the first entry, 0, to the last, 68, so inserting or moving an
    // operator shows up here. -1 means not found; "Tj " shows that the lookup does not trim a
    // trailing space.
    struct Case {
        const char* name;
        int index;
    } cases[] = {{"'", 0}, {"\"", 1}, {"BDC", 6}, {"cm", 11}, {"F", 22}, {"q", 37}, {"Qq", 39},
                 {"scn", 46}, {"sh", 50}, {"TJ", 62}, {"y", 68}, {"BI", -1}, {"d0", -1}, {"Tj ", -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ContentInterpreter::FindOperator(c.name), c.index);
    }
    // Every name finds its own entry; names that only share bytes or a length with one find none.
    for (int i = 0; i < count; ++i) {
        const std::string name = ContentInterpreter::OperatorTable[i].name;
        SCOPED_TRACE(name);
        EXPECT_EQ(ContentInterpreter::FindOperator(name), i);
        // Appending a zero byte makes the name one longer. A comparison that stopped at the zero,
        // as for a C string, would wrongly find the entry.
        EXPECT_EQ(ContentInterpreter::FindOperator(name + '\0'), -1);
    }
    using namespace std::string_literals;
    // The s suffix keeps the zero bytes: "\0q"s has length 2, where a plain literal would turn
    // into an empty string. The \xff bytes are negative where char is signed, which matters if a
    // byte is ever used as an index.
    for (const std::string& name : {""s, "\0"s, "\0q"s, "T"s, "Tjx"s, "BDCx"s, "EMCEMC"s, "\xff\xff\xff"s})
        EXPECT_EQ(ContentInterpreter::FindOperator(name), -1);
}

// The state an operator sequence leaves, read back by a probe into the interpreter.
TEST(InterpreterTest, StateAfterContent)
{
    using Read = std::function<std::string(ContentInterpreter&)>;
    const Read ctm = [](ContentInterpreter& i) { return DescribeMatrix(i.GetGraphicsState().ctm); };
    const Read tm = [](ContentInterpreter& i) {
        return DescribeMatrix(i.GetTextState().tm) + DescribeMatrix(i.GetTextState().tlm);
    };
    // std::to_string writes six decimals, hence "2.000000" in the rows, unlike the stream-based
    // probes.
    const Read width = [](ContentInterpreter& i) { return std::to_string(i.GetGraphicsState().lineWidth); };
    const Read leading = [](ContentInterpreter& i) { return std::to_string(i.GetTextState().leading); };
    const Read text = [](ContentInterpreter& i) {
        // Character spacing is printed before word spacing, the reverse of the order in which the
        // \" operator takes them: "2 4 (x) \"" reads back as "4 2". Tz is kept as a fraction, so
        // 50 prints as 0.5.
        const TextState& t = i.GetTextState();
        std::ostringstream out;
        out << t.characterSpacing << ' ' << t.wordSpacing << ' ' << t.horizontalScaling << ' ' << t.rise << ' '
            << t.fontSize << ' ' << t.renderMode;
        return out.str();
    };
    const Read dash = [](ContentInterpreter& i) {
        const GraphicsState& g = i.GetGraphicsState();
        std::ostringstream out;
        out << g.dashPhase << ':';
        // Only dashCount entries hold values. The twelve-element row leaves ten, and "[1 x 2]"
        // leaves one because reading stops at the x.
        for (int k = 0; k < g.dashCount; ++k)
            out << ' ' << g.dashArray[k];
        return out.str();
    };
    const Read line = [](ContentInterpreter& i) {
        const GraphicsState& g = i.GetGraphicsState();
        std::ostringstream out;
        out << g.flatness << ' ' << g.lineCap << ' ' << g.lineJoin << ' ' << g.miterLimit;
        return out.str();
    };
    const Read compat = [](ContentInterpreter& i) { return std::to_string(i.CompatibilityDepth()); };

    // A new cm applies before the matrix already there, so scaling by 2 leaves the earlier offset
    // 10 20 alone. Too few operands leave the matrix unchanged, and of too many the last six
    // count. Td moves in the space of the line matrix: under a scale of 2, "1 1 Td" takes 5 to 5 +
    // 2 = 7. In "1 w q 2 w Qq 5 w Q" the Qq restores width 1 and saves it again, so the final Q
    // drops the 5.
    struct Case {
        std::string content;
        Read read;
        std::string expected;
    } cases[] = {
        {"1 0 0 1 10 20 cm 2 0 0 2 0 0 cm", ctm, "[2 0 0 2 10 20]"},
        {"5 cm", ctm, "[1 0 0 1 0 0]"},
        {"1 2 3 4 5 6 7 cm", ctm, "[2 3 4 5 6 7]"},
        {"BT 10 20 Td 30 40 Td", tm, "[1 0 0 1 40 60][1 0 0 1 40 60]"},
        {"BT 14 TL T*", tm, "[1 0 0 1 0 -14][1 0 0 1 0 -14]"},
        {"BT 0 -12 TD", leading, "12.000000"},
        {"BT 2 0 0 2 5 5 Tm 1 1 Td", tm, "[2 0 0 2 7 7][2 0 0 2 7 7]"},
        {"BT 5 5 Td BT", tm, "[1 0 0 1 0 0][1 0 0 1 0 0]"},
        {"q 2 w Q", width, "0.000000"},
        {"2 w Q", width, "2.000000"},
        {"3 w q q 4 w Q", width, "3.000000"},
        {"1 w q 2 w Qq 5 w Q", width, "1.000000"},
        {"q BT 5 5 Td Q", tm, "[1 0 0 1 0 0][1 0 0 1 0 0]"},
        {"1 Tc 2 Tw 50 Tz 3 Ts /F9 12 Tf 7 Tr", text, "1 2 0.5 3 12 7"},
        {"1e400 Tr", text, "0 0 1 0 0 400"},  // no exponents: 1, the operator e, then 400
        {"99999999999999999999 Tr", text, "0 0 1 0 0 2147483647"},
        {"2 4 (x) \"", text, "4 2 1 0 0 0"},
        {"[3 5] 6 d", dash, "6: 3 5"},
        {"[] 0 d", dash, "0:"},
        {"[1 2 3 4 5 6 7 8 9 10 11 12] 0 d", dash, "0: 1 2 3 4 5 6 7 8 9 10"},
        {"[1 x 2] 0 d", dash, "0: 1"},
        {"0.5 i 1 J 2 j 10 M", line, "0.5 1 2 10"},
        {"BX /Foo 1 2 zz EX", compat, "0"},
        {"BX BX", compat, "2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        InterpreterFixture f;
        f.Run(c.content);
        // The probe runs after Run has returned, so it sees the state that outlasts the content,
        // not one in passing.
        EXPECT_EQ(c.read(f.interpreter), c.expected);
    }
}

TEST(InterpreterTest, OperandsLeftOverAndIgnoredOperators)
{
    // Status is 1 when operands are left with no operator to take them, as after "q Q 1 2"; an
    // unknown operator such as zz uses its operands up, so the status stays 0. ID, EI and zz leave
    // no record among the reached operators, while BI does although FindOperator does not know it.
    struct Case {
        std::string content;
        int status;
        std::vector<std::string> reached;
    } cases[] = {
        {"q Q 1 2", 1, {"q", "Q"}},
        {"BX /Foo 1 2 zz EX", 0, {"BX", "EX"}},
        {"1 2 zz", 0, {}},
        {"% only a comment", 0, {}},
        {"ID EI d0", 1, {"d"}},  // d0 is d then the number 0
        {"BI /W 1 ID", 0, {"BI"}},
        {"q (truncated", 0, {"q"}},  // the damaged tail ends the content quietly
        {"q } Q", 0, {"q"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        InterpreterFixture f;
        f.Run(c.content);
        EXPECT_EQ(f.context.status, c.status);
        EXPECT_EQ(f.handlers.operators, c.reached);
    }
}

TEST(InterpreterTest, UnreadableFirstTokenReachesTheCaller)
{
    InterpreterFixture f;
    // Damage in the very first token leaves Run as an exception, unlike "q (truncated" above,
    // where an operator had already run and the content just ends.
    EXPECT_THROW(f.Run(") q"), Tokenizer::InvalidPageContents);
    EXPECT_THROW(f.Run("/Name"), StringIterator::EndOfString);
    EXPECT_NO_THROW(f.interpreter.Execute(nullptr, 5, nullptr, 0));
    EXPECT_NO_THROW(f.interpreter.Execute("q", 0, nullptr, 0));
    // Neither call may run anything: null content is ignored whatever its length, and the length,
    // not the terminator, decides how much of "q" is read. A depth of 1 would mean that the q ran.
    EXPECT_EQ(f.interpreter.SaveDepth(), 0);
}

TEST(InterpreterTest, TextShowing)
{
    // ActualText goes to the first string shown in its span and is then used up: x gets "fi", y in
    // the same span does not. It counts only under the Span tag and only when not empty. TJ
    // reports its whole array as one call.
    struct Case {
        std::string content;
        std::vector<std::string> calls;
    } cases[] = {
        {"(a) Tj [(b) 5 (c)] TJ", {"ShowText a", "ShowText b c"}},
        {"12 TL (x) '", {"ShowText x"}},
        {"/Span <</ActualText (fi)>> BDC (x) Tj (y) Tj EMC (z) Tj",
         {"ShowText x actual=fi", "ShowText y", "ShowText z"}},
        {"/Span<</ActualText<FEFF0066>>> BDC (x) Tj", {"ShowText x actual=\0f"}},
        {"/P <</ActualText (fi)>> BDC (x) Tj", {"ShowText x"}},
        {"/Span <</ActualText ()>> BDC (x) Tj", {"ShowText x"}},
        {"Tj", {}},
    };
    // The literal in the table stops at its zero byte, so the row is rebuilt with an explicit
    // length: 18 characters up to the equals sign, the zero and the f make 20. The index 3 must
    // follow if rows are added before it.
    cases[3].calls[0] = std::string("ShowText x actual=\0f", 20);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        InterpreterFixture f;
        f.Run(c.content);
        EXPECT_EQ(f.handlers.calls, c.calls);
    }
}

TEST(InterpreterTest, TextCarriesItsSource)
{
    InterpreterFixture f;
    // Offsets count bytes from the start of the content: the first string's opening parenthesis is
    // at 7 and its operator at 13, the second's at 15 and 19. The 42 must come back as the owner
    // of the text.
    f.Run("BT 1 2 (abc) \" (d) Tj ET", 42);
    ASSERT_EQ(f.handlers.texts.size(), 2u);
    EXPECT_EQ(f.handlers.texts[0].stringPosition, 7);
    EXPECT_EQ(f.handlers.texts[0].operatorPosition, 13);
    EXPECT_EQ(f.handlers.texts[0].owner, 42);
    EXPECT_EQ(f.handlers.texts[1].stringPosition, 15);
    EXPECT_EQ(f.handlers.texts[1].operatorPosition, 19);
    EXPECT_EQ(f.interpreter.GetTextState().wordSpacing, 1);
    EXPECT_EQ(f.interpreter.GetTextState().characterSpacing, 2);
}

// An operand of the wrong kind leaves Execute; one whose own data is cut short ends the content
// there, with what was shown before it kept.
TEST(InterpreterTest, MalformedTextOperand)
{
    InterpreterFixture f;
    EXPECT_THROW(f.Run("/F1 Tj"), OrelText::InvalidTextObject);
    EXPECT_NO_THROW(f.Run("(a) Tj 5 Tj (b) Tj"));
    // The count covers both runs: /F1 threw before anything was recorded, and the second run
    // stopped at "5 Tj", before (b).
    ASSERT_EQ(f.handlers.texts.size(), 1u);
}

TEST(InterpreterTest, SaveAndRestoreCallTheClipPainter)
{
    InterpreterFixture f;
    // The second Q has no save to match, so it must not call the clip painter: one RestoreClip is
    // expected, not two.
    f.Run("q 0 0 10 10 re W n Q Q");
    EXPECT_EQ(f.handlers.calls,
              (std::vector<std::string>{"SaveClip", "PaintPath mode=32 segs=1 box={0 10 10 0} reset=1",
                                        "RestoreClip mode=1 segs=0 box={0 0 0 0} reset=1"}));
    // No clip after the restore: the current path and the state say so.
    EXPECT_EQ(f.interpreter.ClipPath().SegmentCount(), 0);
    EXPECT_EQ(f.interpreter.ClipPath().clipReset, 0);
    EXPECT_EQ(f.interpreter.CurrentPath().clipReset, 1);
    EXPECT_EQ(f.interpreter.GetGraphicsState().clipReset, 1);
}

TEST(InterpreterTest, SaveDepthIsCapped)
{
    const int cap = PageLimitsInForce().maxSaveDepth;
    std::string content;
    content += "1 w ";
    for (int i = 0; i < cap; ++i)
        content += "q ";
    // Past the cap a q stores nothing, but its Q is still paired with it. The two Qs therefore
    // restore nothing, and the width stays at 4 rather than going back to 3 and then 2.
    content += "2 w q 3 w q 4 w Q Q ";  // two saves past the cap and their restores
    InterpreterFixture f;
    f.Run(content);
    EXPECT_EQ(f.interpreter.SaveDepth(), cap);
    EXPECT_EQ(f.interpreter.GetGraphicsState().lineWidth, 4);
    // With the surplus pairs used up, this Q is the first to undo a stored save. It brings back
    // width 1, which was in force when the cap was reached.
    f.Run("Q");
    EXPECT_EQ(f.interpreter.SaveDepth(), cap - 1);
    EXPECT_EQ(f.interpreter.GetGraphicsState().lineWidth, 1);
}

TEST(InterpreterTest, MarkedContent)
{
    struct Case {
        int options;
        std::string content;
        std::vector<std::string> sequences;  // mcid:startObj,startPhrase-endObj,endPhrase
    } cases[] = {
        {kOptionMarkedContent, "/P <</MCID 3>> BDC (x) Tj EMC", {"3:1,1-1,1"}},
        {0, "/P <</MCID 3>> BDC EMC", {}},
        {kOptionMarkedContent, "/P<</MCID  12 /Lang (en)>>BDC", {"12:1,1--1,-1"}},
        // MCID must come first; property names are not resolved.
        {kOptionMarkedContent, "/P <</Lang (en) /MCID 3>> BDC /P /MC0 BDC EMC", {}},
        // No stack: EMC closes the last sequence while it is open.
        {kOptionMarkedContent, "/P <</MCID 1>> BDC /P <</MCID 2>> BDC EMC EMC",
         {"1:1,1--1,-1", "2:1,1-1,1"}},
        {kOptionMarkedContent, "/P <</MCID 99999999999999>> BDC", {"2147483647:1,1--1,-1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        InterpreterFixture f(c.options);
        f.Run(c.content);
        std::vector<std::string> got;
        CEDOCObList& list = f.context.Page()->markedContent;
        for (ListPosition p = list.GetHeadPosition(); p;) {
            auto* m = static_cast<CEDOCMarkedContent*>(list.GetNext(p));
            // An end of -1,-1 means the sequence was never closed, so "12:1,1--1,-1" reads as
            // start 1,1 and end -1,-1.
            got.push_back(std::to_string(m->mcid) + ":" + std::to_string(m->objectCounterAtStart) + "," +
                          std::to_string(m->phraseCounterAtStart) + "-" + std::to_string(m->objectCounterAtEnd) +
                          "," + std::to_string(m->phraseCounterAtEnd));
        }
        EXPECT_EQ(got, c.sequences);
    }
}

TEST(InterpreterTest, ColourOperatorsRecordTheirSource)
{
    InterpreterFixture f;
    f.Run("0.5 g");
    EXPECT_EQ(f.interpreter.GetGraphicsState().fillColorSpaceName, "DeviceGray");
    EXPECT_EQ(f.interpreter.fillColorSource[0], 0);
    EXPECT_EQ(f.interpreter.fillColorSource[1], 4);
    // The offsets are those of the fill operator k alone: its first operand is at 9 and k itself
    // at 17. RG sets the stroke colour and leaves the fill source alone.
    f.Run("1 0 0 RG 0 0 0 1 k");
    EXPECT_EQ(f.interpreter.GetGraphicsState().strokeColorSpaceName, "DeviceRGB");
    EXPECT_EQ(f.interpreter.GetGraphicsState().fillColorSpaceName, "DeviceCMYK");
    EXPECT_EQ(f.interpreter.fillColorSource[0], 9);
    EXPECT_EQ(f.interpreter.fillColorSource[1], 17);
    // CS9 is not among the resources, so the colour space becomes null while its name stays
    // DeviceCMYK from the run before. Slots 0 and 1 hold the offsets of cs and its operand, slots
    // 2 and 3 those of sc and its first component.
    f.Run("/CS9 cs 1 0 0 sc");
    EXPECT_EQ(f.interpreter.GetGraphicsState().fillColorSpace, nullptr);
    EXPECT_EQ(f.interpreter.GetGraphicsState().fillColorSpaceName, "DeviceCMYK");
    EXPECT_EQ(f.interpreter.fillColorSource[0], 0);
    EXPECT_EQ(f.interpreter.fillColorSource[1], 5);
    EXPECT_EQ(f.interpreter.fillColorSource[2], 8);
    EXPECT_EQ(f.interpreter.fillColorSource[3], 14);
}

TEST(InterpreterTest, MissingResourcesDoOnlyTheirSaves)
{
    InterpreterFixture f;
    f.Run("2 w /Im1 Do /Sh1 sh /F9 12 Tf");
    // One save and restore pair covers the whole run, and the depth must be back at 0. Tf still
    // sets the size when the font is not found.
    EXPECT_EQ(f.handlers.calls, (std::vector<std::string>{"SaveClip", "RestoreClip mode=1 segs=0 box={0 0 0 0} reset=1"}));
    EXPECT_EQ(f.interpreter.SaveDepth(), 0);
    EXPECT_EQ(f.interpreter.GetGraphicsState().lineWidth, 2);
    EXPECT_EQ(f.interpreter.GetTextState().fontSize, 12);
    EXPECT_EQ(f.interpreter.GetTextState().font, nullptr);
}

TEST(InterpreterTest, TextColourByRenderMode)
{
    InterpreterFixture f;
    EXPECT_EQ(f.interpreter.GetTextColor(), 0x80000000u);
    TextState& t = f.interpreter.GetTextState();
    t.renderMode = 7;
    EXPECT_EQ(f.interpreter.GetTextColor(), 0x80000000u);  // still no colour space
}

TEST(InterpreterTest, LineBox)
{
    TextState t;
    t.fontSize = 10;
    // Doubling the origin gives 201.4 and 400.4. Left and right are equal because the box has no
    // width of its own, and both truncate to 201.
    t.tm = OrelMatrix(1, 0, 0, 1, 100.7, 200.2);
    OrelRect box = t.LineBox(OrelMatrix(2, 0, 0, 2, 0, 0));
    EXPECT_EQ(box.left, 201);
    EXPECT_EQ(box.right, 201);
    EXPECT_EQ(box.top, 421);     // 2 x 10 + 400.4 + 0.9 truncated
    EXPECT_EQ(box.bottom, 390);  // 400.4 - 10 truncated
}

} // namespace
