// The form-script readers: the call reader's grammar, the format and calculate recognisers,
// and their walks over a field's actions.
#include "engine/page/forms/FormScripts.h"
#include "engine/page/forms/JSReader.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// A parsed object written back: values as their text, calls as name{arg|arg}.
std::string Shape(JSObject& object)
{
    // A plain value is not a call, so AsFunction gives null and its text goes out unchanged,
    // quotes included. A call repeats these steps for its arguments, however deep they nest.
    JSSimpleFunction* call = object.AsFunction();
    if (!call)
        return object.GetText();
    std::string text = call->name + "{";
    // The bar goes before an argument from the second on, so f("a", "b") becomes f{"a"|"b"}. A
    // token that swallowed a comma therefore looks different from two arguments.
    for (size_t i = 0; i < call->arguments.size(); ++i)
        text += (i ? "|" : "") + Shape(*call->arguments[i]);
    return text + "}";
}

// The shape of the call at the start of `script` and where the cursor stopped, or "<null>".
std::string ParsedCall(const std::string& script, size_t* end = nullptr)
{
    size_t cursor = 0;
    std::unique_ptr<JSSimpleFunction> call(ParseCall(script, cursor));
    // The cursor is handed out on failure too, so a test can check where a refused call leaves it.
    if (end)
        *end = cursor;
    return call ? Shape(*call) : "<null>";
}

// Turns each byte into one UTF-16 unit with no decoding, which is exact for the ASCII scripts
// passed to it here.
CEDOCString Wide(const std::string& bytes)
{
    std::u16string units(bytes.begin(), bytes.end());
    return CEDOCString(units.data(), static_cast<int>(units.size()));
}

TEST(FormScriptTest, CallGrammar)
{
    struct Case {
        const char* name;
        std::string script;
        std::string expected;
    };
    // Bare values explain the less obvious rows. In f(1, 2) the first value runs to the space and
    // takes the comma with it as "1,", so no separator is left before "2)" and the call fails. In
    // f(1 ,"x") the space ends the value at 1 and the comma is still there to be read.
    const Case cases[] = {
        {"the calculate call", R"(AFSimple_Calculate("SUM", new Array("a", "b"));)",
         R"(AFSimple_Calculate{"SUM"|new Array{"a"|"b"}})"},
        {"white space after ( and around commas", "f(\t'x' ,\r\n 'y')", "f{'x'|'y'}"},
        {"white space around the name is dropped", " \t new   Array (\"a\")", "new   Array{\"a\"}"},
        {"no arguments", "f()", "f{}"},
        {"nested calls", R"(f(g(h("a")), "b"))", R"(f{g{h{"a"}}|"b"})"},
        {"an escaped quote stays in its token", R"(f("a\"b", 'c\'d'))", R"(f{"a\"b"|'c\'d'})"},
        {"a bare value runs to the next space, commas and ) included", "f(1, 2)", "<null>"},
        {"a bare last value swallows the )", "f(1)", "<null>"},
        {"a bare value followed by a space then a comma", "f(1 ,\"x\")", "f{1|\"x\"}"},
        {"an escaped space does not end a bare value", "f(a\\ b ,'c')", "f{a\\ b|'c'}"},
        {"white space before ) fails", "f(\"a\" )", "<null>"},
        {"no comma between arguments fails", "f(\"a\" \"b\")", "<null>"},
        {"several commas count as one", "f(\"a\",,, \"b\")", "f{\"a\"|\"b\"}"},
        {"a quote never closed", "f(\"abc)", "<null>"},
        {"no closing )", "f(\"a\"", "<null>"},
        {"no (", "value", "<null>"},
        {"empty name", "  (\"a\")", "<null>"},
        {"a quote in the name", "\"f\"(\"a\")", "<null>"},
        {"a ) in the name", "f)(\"a\")", "<null>"},
        {"a statement before the call ends in its name", "x = 1; f(\"a\")", "x = 1; f{\"a\"}"},
        {"empty text", "", "<null>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ParsedCall(c.script), c.expected);
    }
}

TEST(FormScriptTest, CursorsAndValues)
{
    size_t end = 0;
    // f('a') is six characters, so the cursor stops just past the ) and leaves the semicolon
    // unread.
    EXPECT_EQ(ParsedCall("f('a');  rest", &end), "f{'a'}");
    EXPECT_EQ(end, 6u);
    // A refused call leaves the cursor at its start, not where reading failed, so a caller can try
    // again from the same place.
    EXPECT_EQ(ParsedCall("f('a'", &end), "<null>");
    EXPECT_EQ(end, 0u);

    struct Case {
        std::string text;
        std::string token; // "<null>" for none
        size_t end;
    };
    // The end counts skipped white space as well: two spaces and the five characters of 'a b' give
    // 7. In the row with an open quote the backslash escapes the last quote, so nothing closes the
    // string and the cursor stays at 0.
    const Case cases[] = {
        {"  'a b' c", "'a b'", 7},
        {"\"x\"", "\"x\"", 3},
        {"\tbare,(x) y", "bare,(x)", 9},
        {"trail\\", "trail\\", 6},
        {"'open\\'", "<null>", 0},
        {" \r\n", "<null>", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        size_t cursor = 0;
        std::unique_ptr<JSValue> value(ParseValue(c.text, cursor));
        EXPECT_EQ(value ? value->GetText() : "<null>", c.token);
        EXPECT_EQ(cursor, c.end);
        // Shape relies on this null to tell values from calls.
        if (value) {
            EXPECT_EQ(value->AsFunction(), nullptr);
        }
    }

    size_t cursor = 0;
    // The result says whether the separator was seen, not whether the cursor moved. Here it passes
    // two commas and stops on x at index 5; in the second text it returns false yet still moves
    // past the two spaces.
    EXPECT_TRUE(SkipSpacesAnd(" , ,\tx", cursor, ','));
    EXPECT_EQ(cursor, 5u);
    cursor = 0;
    EXPECT_FALSE(SkipSpacesAnd("  x", cursor, ','));
    EXPECT_EQ(cursor, 2u);
}

TEST(FormScriptTest, HostileTextEndsQuickly)
{
    // Calls nested far deeper than any script, then unclosed ones that make the reader retry
    // every position: both must end, the first without running out of stack.
    std::string deep;
    for (int i = 0; i < 100000; ++i)
        deep += "f(";
    // Neither time nor stack use is measured: a reader that loses its limits shows up in this test
    // as a hang or a crash.
    EXPECT_EQ(ParsedCall(deep), "<null>");
    std::string closed = deep + "'x'" + std::string(100000, ')');
    // The parentheses balance and the text has the same form as the ten-level one below, so it is
    // the depth that gets it refused.
    EXPECT_EQ(ParsedCall(closed), "<null>");
    std::string retry;
    for (int i = 0; i < 40; ++i)
        retry += "a ,a ,a ,a(";
    EXPECT_EQ(ParsedCall(retry), "<null>");
    // Nesting within the limit still parses.
    std::string ten;
    for (int i = 0; i < 10; ++i)
        ten += "f(";
    EXPECT_EQ(ParsedCall(ten + "'x'" + std::string(10, ')')).substr(0, 6), "f{f{f{");
}

TEST(FormScriptTest, MatchCall)
{
    struct Case {
        std::string script;
        const char* name;
        bool matches;
        std::string arguments;
    };
    // Spaces are skipped before the name, around the opening parenthesis and after the semicolon,
    // but a leading tab is not, and the ) and ; must touch. Spaces before the ) stay in the
    // arguments, which is why the second row expects "2 " with its trailing space.
    const Case cases[] = {
        {"AFNumber_Format(2, 0, 0, 0, '', true);", "AFNumber_Format", true, "2, 0, 0, 0, '', true"},
        {"  AFNumber_Format  (  2 );  ", "AFNumber_Format", true, "2 "},
        {"AFNumber_Format(2 )  ;", "AFNumber_Format", false, ""},
        {"AFNumber_Format(2, 0, 0, 0, '', true)", "AFNumber_Format", false, ""},
        {"AFNumber_Format(2) ;", "AFNumber_Format", false, ""},
        {"AFNumber_Format(f(2));", "AFNumber_Format", false, ""},
        {"AFNumber_FormatEx(2);", "AFNumber_Format", false, ""},
        {"afnumber_format(2);", "AFNumber_Format", false, ""},
        {"AFNumber_Format();", "AFNumber_Format", true, ""},
        {"AFNumber_Format;", "AFNumber_Format", false, ""},
        {"AFNumber_Format(", "AFNumber_Format", false, ""},
        {"\tAFNumber_Format(2);", "AFNumber_Format", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        // The starting text matters for the row with empty parentheses: a match must overwrite it
        // with an empty string. After a failed match the arguments are not checked, so this test
        // gives callers no promise about their content.
        CEDOCString arguments("untouched");
        EXPECT_EQ(MatchCall(Wide(c.script), c.name, arguments), c.matches);
        if (c.matches) {
            EXPECT_TRUE(arguments == c.arguments.c_str());
        }
    }
}

TEST(FormScriptTest, FormatKinds)
{
    struct Case {
        std::string script;
        int kind;
    };
    // The special formats 0 to 3 map to 5 plus the argument. Spaces around the argument do no
    // harm, but 02 is not taken for 2. A script that is not recognised, even an empty one, gives
    // kFormatOther rather than kFormatNone.
    const Case cases[] = {
        {"AFNumber_Format(2, 0, 0, 0, '', true);", kFormatNumber},
        {"AFPercent_Format(2, 0);", kFormatPercent},
        {"AFDate_FormatEx(\"mm/dd/yyyy\");", kFormatDate},
        {"AFTime_Format(0);", kFormatTime},
        {"AFSpecial_Format(0);", 5},
        {"AFSpecial_Format( 1 );", 6},
        {"AFSpecial_Format(2);", 7},
        {"AFSpecial_Format(3);", 8},
        {"AFSpecial_Format(4);", kFormatOther},
        {"AFSpecial_Format(02);", kFormatOther},
        {"AFNumber_Format(2, 0, 0, 0, '', true)", kFormatOther},
        {"AFDate_Format(1);", kFormatOther},
        {"event.value = 'x';", kFormatOther},
        {"", kFormatOther},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        EXPECT_EQ(FormatKindOfScript(Wide(c.script)), c.kind);
    }
}

struct ActionSpec {
    const char* trigger;
    int kind;
    std::string script;
};

std::unique_ptr<CEDOCFormField> FieldWith(const std::vector<ActionSpec>& actions)
{
    auto field = std::make_unique<CEDOCFormField>(CEDOCFormField::kTextField);
    // Actions are appended in the order given, which matters because both walks can stop before
    // the end of the list.
    for (const auto& a : actions)
        field->actions.AddTail(new CEDOCAction(CEDOCString(a.trigger), a.kind, Wide(a.script)));
    return field;
}

TEST(FormScriptTest, FormatKindFromActions)
{
    struct Case {
        const char* name;
        std::vector<ActionSpec> actions;
        int kind;
    };
    // A keystroke action alone gives kFormatOther, and a format action after it replaces that
    // answer. In the row with three F actions the first has kind 0 and is passed over, the second
    // sets kFormatTime, and the third has no effect.
    const Case cases[] = {
        {"no actions", {}, kFormatNone},
        {"a keystroke action only", {{"K", 1, "AFNumber_Keystroke(2, 0, 0, 0, '', true);"}}, kFormatOther},
        {"keystroke then format", {{"K", 1, "x"}, {"F", 1, "AFSpecial_Format(2);"}}, 7},
        {"the first JavaScript format action decides",
         {{"F", 0, "AFPercent_Format(1, 0);"}, {"F", 1, "AFTime_Format(1);"}, {"F", 1, "AFNumber_Format(1);"}},
         kFormatTime},
        {"an action after the format action is not read", {{"F", 1, "AFNumber_Format(1);"}, {"K", 1, "x"}},
         kFormatNumber},
        {"other triggers are ignored", {{"C", 1, "AFNumber_Format(1);"}, {"Bl", 1, "x"}}, kFormatNone},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto field = FieldWith(c.actions);
        ReadFormatKind(*field);
        EXPECT_EQ(field->formatKind, c.kind);
    }
}

TEST(FormScriptTest, CalculateScripts)
{
    struct Case {
        const char* name;
        std::vector<ActionSpec> actions;
        int kind;
        std::vector<std::string> sources;
    };
    const std::string avg = R"(AFSimple_Calculate("AVG", new Array("a", "b"));)";
    // The operation is compared with its double quotes, so 'AVG' is unknown. Kind and list are
    // separate results: a call naming a single field sets the kind and leaves the list empty. In
    // the row with four actions SUM sets a kind, the garbage is skipped, PRD replaces the kind and
    // supplies p and r without the nested call, and MIN changes nothing because a list has been
    // found.
    const Case cases[] = {
        {"average of two fields", {{"C", 1, avg}}, kCalculationAverage, {"\"a\"", "\"b\""}},
        {"each kind",
         {{"C", 1, R"(AFSimple_Calculate("MAX", new Array('Total.1', "x y")))"}},
         kCalculationMaximum,
         {"'Total.1'", "\"x y\""}},
        {"a single name instead of a list", {{"C", 1, R"(AFSimple_Calculate("AVG", "a");)"}}, kCalculationAverage, {}},
        {"AVG in single quotes", {{"C", 1, R"(AFSimple_Calculate('AVG', new Array("a"));)"}}, kCalculationNone, {}},
        {"an unknown operation", {{"C", 1, R"(AFSimple_Calculate("MEAN", new Array("a"));)"}}, kCalculationNone, {}},
        {"more than two arguments", {{"C", 1, R"(AFSimple_Calculate("SUM", new Array("a"), 1 ,"x");)"}}, kCalculationNone, {}},
        {"not a C action", {{"K", 1, avg}, {"F", 1, avg}}, kCalculationNone, {}},
        {"a later action supplies the list",
         {{"C", 1, R"(AFSimple_Calculate("SUM", "a");)"},
          {"C", 1, "garbage"},
          {"C", 1, R"(AFSimple_Calculate("PRD", new Array("p", new Array("q"), "r"));)"},
          {"C", 1, R"(AFSimple_Calculate("MIN", new Array("z"));)"}},
         kCalculationProduct,
         {"\"p\"", "\"r\""}},
        {"a kind set earlier stays when a later action fails",
         {{"C", 1, R"(AFSimple_Calculate("MIN", "a");)"}, {"C", 1, "event.value = 1;"}},
         kCalculationMinimum,
         {}},
        {"an empty list", {{"C", 1, R"(AFSimple_Calculate("SUM", new Array());)"}}, kCalculationSum, {}},
        {"the list must be named new Array exactly",
         {{"C", 1, R"(AFSimple_Calculate("SUM", new  Array("a"));)"}},
         kCalculationSum,
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto field = FieldWith(c.actions);
        ReadCalculateScript(*field);
        EXPECT_EQ(field->calculationKind, c.kind);
        std::vector<std::string> sources;
        CEDOCObList::ListPosition position = field->calculationSources.GetHeadPosition();
        // GetNextValue returns the current element and moves the position on, which is what ends
        // the loop. The cast is right only while the list holds COption elements.
        while (position) {
            const auto* option = static_cast<const CEDOCFormField::COption*>(field->calculationSources.GetNextValue(position));
            EXPECT_TRUE(option->second.IsEmpty());
            sources.push_back(option->first.GetNarrow());
        }
        EXPECT_EQ(sources, c.sources);
    }
}

TEST(FormScriptTest, ScriptsWithWideUnitsAreReadByTheirLowBytes)
{
    // A unit above 0xFF stands for its low byte: U+0122 reads as a double quote.
    std::u16string script = u"AFSimple_Calculate(\u0122SUM\", new Array(\"a\"));";
    auto field = std::make_unique<CEDOCFormField>(CEDOCFormField::kTextField);
    // FieldWith takes its scripts as bytes and cannot carry U+0122, so the action is made here.
    field->actions.AddTail(
        new CEDOCAction(CEDOCString("C"), 1, CEDOCString(script.data(), static_cast<int>(script.size()))));
    ReadCalculateScript(*field);
    // The low byte of 0x0122 is 0x22, so the operation reads as SUM in a pair of double quotes and
    // matches. The count below shows that the list after it was read too.
    EXPECT_EQ(field->calculationKind, kCalculationSum);
    EXPECT_EQ(field->calculationSources.GetCount(), 1);
}

} // namespace
