// COS objects built from raw text without a document: decoding, lookups and write forms.
#include "engine/reader/CosArray.h"
#include "engine/reader/CosDict.h"
#include "engine/reader/CosDoc.h"
#include "engine/reader/CosFactory.h"
#include "engine/reader/CosLexer.h"
#include "engine/reader/CosScalars.h"
#include "engine/reader/CosStream.h"
#include "engine/reader/CosString.h"

#include <gtest/gtest.h>

#include <climits>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Builds an object from raw text with no document behind it. Leaving kind at -1 passes no kind,
// and the tests then expect the object to match the text; StreamData names one instead.
CosObjOwner Parse(const std::string& text, int kind = -1)
{
    CosObjSource source;
    source.text = text.data();
    source.length = static_cast<int>(text.size());
    // A base other than zero shows whether reported offsets are relative to the source: an object
    // two bytes into the text must report 102, not 2.
    source.offset = 100;
    return MakeCosObj(source, false, false, kind);
}

// Gives the form that the tests compare. Writing walks the entries of a dictionary or array, so
// malformed content may throw here even though Parse succeeded.
std::string Written(const CosObj& object)
{
    std::ostringstream out;
    object.Write(out, nullptr);
    return out.str();
}

// Decodes a literal or hexadecimal string and returns its bytes. Text that yields another kind
// gives a marker, so the caller's comparison fails with a readable value instead of a null pointer
// being used.
std::string RawBytes(const std::string& raw)
{
    CosObjOwner object = Parse(raw);
    auto* string = CosAs<CosString>(object);
    if (!string)
        return "<not a string>";
    int length = -1;
    // GetBytes hands over an array that the caller must release with delete[], hence the array
    // form of unique_ptr. The count comes back through the pointer.
    std::unique_ptr<char[]> bytes(string->GetBytes(&length));
    // The terminator sits just past the counted bytes, so length does not include it.
    EXPECT_EQ(bytes[length], '\0');
    // The explicit length keeps zero bytes inside the string, which construction from the pointer
    // alone would cut off.
    return std::string(bytes.get(), length);
}

TEST(CosObjectsTest, StringBytes)
{
    struct Case {
        std::string raw;
        std::string bytes;
    };
    // An octal escape takes at most three digits: \0013 is byte 1 and then the character 3, while
    // \501 is 321, and 321 - 256 = 65 gives "A". A backslash before a line end removes both, CR LF
    // counting as one line end. A zero byte after a backslash ends the string. In hexadecimal
    // strings a missing last digit counts as 0, so <616> gives 61 and 60.
    const Case cases[] = {
        {"(a(b)c)", "a(b)c"},
        {"(a\\)b)", "a)b"},
        {"(\\101\\60x)", "A0x"},
        {"(\\0013)", std::string("\x01" "3", 2)},
        {"(\\501)", "A"},  // octal beyond a byte keeps the low 8 bits
        {"(ab\\\r\ncd)", "abcd"},
        {"(ab\\\rcd)", "abcd"},
        {"(ab\\\ncd)", "abcd"},
        {"(\\n\\r\\t\\b\\f)", "\n\r\t\b\f"},
        {"(\\q\\(\\\\)", "q(\\"},
        {"(a\r\nb)", "a\r\nb"},
        {std::string("(ab\\\0cd)", 8), "ab"},
        {"()", ""},
        {"<41 42 4>", "AB@"},
        {"<>", ""},
        {"<4G>", "@"},
        {"<616>", "a`"},
        {"< 6 1\n62 >", "ab"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.raw);
        EXPECT_EQ(RawBytes(c.raw), c.bytes);
    }
}

TEST(CosObjectsTest, Names)
{
    struct Case {
        std::string raw;
        std::string name;
        std::string written;
    };
    // The written form is built from the decoded name, not copied from the source. That is why "."
    // comes out as #2e, and why a "#" kept from a bad escape becomes #23: reading /A#232G gives
    // A#2G again. Names are cut at 127 bytes.
    const Case cases[] = {
        {"/Type", "Type", "/Type"},
        {"/A#20B", "A B", "/A#20B"},
        {"/a#2fb", "a/b", "/a#2fb"},
        {"/A#2G", "A#2G", "/A#232G"},
        {"/A#2G#20", "A#2G#20", "/A#232G#2320"},  // escapes stay off after a bad one
        {"/x-y.z", "x-y.z", "/x-y#2ez"},
        {"/", "", "/"},
        {"/" + std::string(200, 'n'), std::string(127, 'n'), "/" + std::string(127, 'n')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.raw);
        CosObjOwner object = Parse(c.raw);
        auto* name = CosAs<CosName>(object);
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(name->GetName(), c.name);
        EXPECT_EQ(Written(*name), c.written);
    }
}

TEST(CosObjectsTest, Numbers)
{
    // One double holds the expected value for both kinds. It represents every 32-bit integer
    // exactly, so the cast back to int below loses nothing.
    struct Case {
        std::string raw;
        bool integer;
        double value;
        std::string written;
    };
    // Integers keep the low 32 bits: 4294967296 is 2^32 and gives 0, and 2147483648 turns into
    // INT_MIN. Reals stop at the first character that does not belong, so 1.5e3 reads as 1.5. They
    // are written with at most four decimals and no trailing zeros, and a tiny negative value is
    // written as 0, without a sign.
    const Case cases[] = {
        {"0", true, 0, "0"},
        {"-17", true, -17, "-17"},
        {"2147483647", true, INT_MAX, "2147483647"},
        // 32-bit wrap-around, without signed overflow
        {"2147483648", true, INT_MIN, "-2147483648"},
        {"-2147483648", true, INT_MIN, "-2147483648"},
        {"4294967296", true, 0, "0"},
        {"99999999999999999999", true, 1661992959, "1661992959"},
        {"-", true, 0, "0"},
        {"1.5", false, 1.5, "1.5"},
        {"-1.25", false, -1.25, "-1.25"},
        {".5", false, 0.5, "0.5"},
        {"-.5", false, -0.5, "-0.5"},
        {"3.0", false, 3.0, "3"},
        {"3.", false, 3.0, "3"},
        {"0.00001", false, 0.00001, "0"},
        {"-0.00001", false, -0.00001, "0"},
        {"612.123456", false, 612.123456, "612.1235"},
        {"1.5e3", false, 1.5, "1.5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.raw);
        CosObjOwner object = Parse(c.raw);
        if (c.integer) {
            auto* integer = CosAs<CosInteger>(object);
            ASSERT_NE(integer, nullptr);
            EXPECT_EQ(integer->GetValue(), static_cast<int>(c.value));
        } else {
            auto* real = CosAs<CosFixed>(object);
            ASSERT_NE(real, nullptr);
            EXPECT_DOUBLE_EQ(real->GetValue(), c.value);
        }
        EXPECT_EQ(Written(*object), c.written);
    }
}

TEST(CosObjectsTest, KeywordsAndReferences)
{
    // The first letter is enough to make "txyz" a boolean, but its value is true only for the real
    // keyword, so this one reads as false.
    CosObjOwner yes = Parse("true"), no = Parse("false"), other = Parse("txyz");
    ASSERT_NE(CosAs<CosBoolean>(yes), nullptr);
    EXPECT_TRUE(CosAs<CosBoolean>(yes)->GetValue());
    EXPECT_FALSE(CosAs<CosBoolean>(no)->GetValue());
    EXPECT_FALSE(CosAs<CosBoolean>(other)->GetValue());
    EXPECT_EQ(Written(*no), "false");
    EXPECT_EQ(Written(*Parse("null")), "null");

    // Without a document, resolving leaves the reference as it is.
    CosObjOwner ref = Parse("12 7 R");
    auto* r = CosAs<CosRef>(ref);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->GetRefNumber(), 12);
    EXPECT_EQ(r->GetRefGeneration(), 7);
    EXPECT_EQ(Written(*r), "12 7 R");
}

TEST(CosObjectsTest, DictionaryLookups)
{
    // A case with throws set expects the lookup to fail, not the construction of the dictionary.
    struct Case {
        std::string dict;
        std::string key;
        std::string value;  // written form; "" for no value
        bool throws = false;
    };
    // Of duplicate keys the first wins, and a nested dictionary is passed over whole, so its /A is
    // not mistaken for an outer key. A lookup reads only as far as it needs: with /A 1.5e3, key A
    // gives 1.5, but looking for B goes on to "e3", which starts no object, and throws.
    const Case cases[] = {
        {"<< /A 1 /A 2 >>", "A", "1"},
        {"<< /A 1 /B [1 2] >>", "B", "[ 1 2 ]"},
        {"<< /A << /A 5 >> /B 6 >>", "B", "6"},
        {"<</A/B/C(x)>>", "C", "(x)"},
        {"<< /A % note\n5 >>", "A", "5"},
        {"<< % note\n/A 5 >>", "A", "5"},
        {std::string("<< /A\0 5 >>", 11), "A", "5"},
        {"<< /A#20B 1 >>", "A B", "1"},
        {"<< /A 1 >>", "a", ""},
        {"<< >>", "A", ""},
        {"<< /A 1.5e3 >>", "A", "1.5"},
        {"<< /A 1.5e3 /B 2 >>", "B", "", true},
        {"<< /A nope >>", "A", "", true},
        {"<< /A nulx >>", "A", "", true},
        {"<< /A +5 >>", "A", "", true},
        {"<< /A >>", "A", "", true},
        // "endobj" can start neither a key nor a value; the walk must not stand still there
        {"<< endobj /K 1 >>", "K", "", true},
        {"<< /K endobj /L 1 >>", "L", "", true},
        {"<< /K % note\nendobj /L 1 >>", "K", "", true},
        // a stray object where a key belongs is passed over alone
        {"<< /A 1 12 /B 2 >>", "B", "2"},
        {"<< 12 /B [3] (x) /C 4 >>", "C", "4"},
        {"<< /A 1 [1 2] >>", "B", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dict + " " + c.key);
        CosObjOwner object = Parse(c.dict);
        auto* dict = CosAs<CosDict>(object);
        // The dictionary exists even for the malformed cases, since its entries are first examined
        // by the lookup.
        ASSERT_NE(dict, nullptr);
        if (c.throws) {
            EXPECT_THROW(dict->Get(c.key.c_str(), false), CosObj::InvalidCosObject);
            continue;
        }
        CosObjOwner value = dict->Get(c.key.c_str(), false);
        // No object has an empty written form here, so "" can stand for a missing value.
        EXPECT_EQ(value ? Written(*value) : "", c.value);
        // Contains must agree with Get: true exactly when a value was found.
        EXPECT_EQ(dict->Contains(c.key.c_str()), !c.value.empty());
    }
}

TEST(CosObjectsTest, TokensJoinedWithoutWhiteSpace)
{
    // Every boundary that needs no white space reads as if it had some.
    struct Case {
        std::string joined;
        std::string spaced;
    };
    // Runs of ">" are the hard part. In <</A<41>>> the first ">" closes the hexadecimal string and
    // the other two close the dictionary; taking the first two together would end the dictionary
    // inside the string.
    const Case cases[] = {
        {"<</Style<</Panose<0805020b0704020202020204>>>/FontName/ABC>>",
         "<< /Style << /Panose <0805020b0704020202020204> >> /FontName /ABC >>"},
        {"<</A<41>>>", "<< /A <41> >>"},
        {"<</A<</B<41>>>/C 1>>", "<< /A << /B <41> >> /C 1 >>"},
        {"<</A<</B<</C 1>>>>>>", "<< /A << /B << /C 1 >> >> >>"},
        {"<</A(x)>>", "<< /A (x) >>"},
        {"<</A(a>>b)/B(y)>>", "<< /A (a>>b) /B (y) >>"},
        {"<</a/b/c/d>>", "<< /a /b /c /d >>"},
        {"<</P 1 0 R>>", "<< /P 1 0 R >>"},
        {"<</P 1 0 R/Q 2 0 R>>", "<< /P 1 0 R /Q 2 0 R >>"},
        {"<</A 5/B 1.5/C true/D null/E false>>", "<< /A 5 /B 1.5 /C true /D null /E false >>"},
        {"<</A[1 2]/B<</C<0a>>>/D[<41>]>>", "<< /A [ 1 2 ] /B << /C <0a> >> /D [ <41> ] >>"},
        {"[[1 2][3[4]]]", "[ [ 1 2 ] [ 3 [ 4 ] ] ]"},
        {"[<41>[1]<</B 1>>[2](x)<42>]", "[ <41> [ 1 ] << /B 1 >> [ 2 ] (x) <42> ]"},
        {"[/a/b(c)/d]", "[ /a /b (c) /d ]"},
        {"[1 0 R/N 2 0 R]", "[ 1 0 R /N 2 0 R ]"},
        {"[(a)(b)<41><42>]", "[ (a) (b) <41> <42> ]"},
        {"[true/x null[1.5]false]", "[ true /x null [ 1.5 ] false ]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.joined);
        // Declared outside the assertions because each macro runs its statement in a scope of its
        // own.
        CosObjOwner joined, spaced;
        ASSERT_NO_THROW(joined = Parse(c.joined));
        ASSERT_NO_THROW(spaced = Parse(c.spaced));
        // Each case is a single object, so its extent must reach the last byte. A smaller result
        // means that a closing delimiter was matched too early.
        EXPECT_EQ(ScanObjectExtent(c.joined.data(), static_cast<int>(c.joined.size())),
                  static_cast<int>(c.joined.size()));
        std::string written;
        ASSERT_NO_THROW(written = Written(*joined));
        // Both sides are written forms, because Write lays out dictionaries on several lines and
        // would not reproduce the spaced text itself.
        EXPECT_EQ(written, Written(*spaced));
    }
}

TEST(CosObjectsTest, DictionaryEnumerateAndOffsets)
{
    CosObjOwner object = Parse("  << /A 1 /B (x) /C 3 >>");
    auto* dict = CosAs<CosDict>(object);
    ASSERT_NE(dict, nullptr);
    EXPECT_EQ(dict->GetOffset(), 102);  // the leading white space is not the object's

    struct Seen {
        std::vector<std::string> keys;
        std::vector<int> offsets;
        int limit;
    };
    // The lambda captures nothing and gets its state through user. It owns key and value only for
    // the duration of the call, so it stores copies of the name and offset. Returning false stops
    // the walk.
    auto collect = [](CosObjOwner key, CosObjOwner value, void* user) {
        auto* seen = static_cast<Seen*>(user);
        seen->keys.push_back(CosAs<CosName>(key)->GetName());
        seen->offsets.push_back(value->GetOffset());
        return static_cast<int>(seen->keys.size()) < seen->limit;
    };
    Seen all{{}, {}, 10};
    EXPECT_TRUE(dict->Enumerate(collect, &all, false));
    EXPECT_EQ(all.keys, (std::vector<std::string>{"A", "B", "C"}));
    // Offsets point at the values, not the keys: "1" is at index 8 of the text, "(x)" at 13 and
    // "3" at 20, each added to the base of 100.
    EXPECT_EQ(all.offsets, (std::vector<int>{108, 113, 120}));

    // After the second key the test 2 < 2 is false, so the walk ends before /C and Enumerate
    // passes on the false result.
    Seen two{{}, {}, 2};
    EXPECT_FALSE(dict->Enumerate(collect, &two, false));
    EXPECT_EQ(two.keys.size(), 2u);

    EXPECT_EQ(Written(*dict), "<<\n/A 1\n/B (x)\n/C 3\n>>");
}

TEST(CosObjectsTest, Arrays)
{
    struct Case {
        std::string array;
        int count;
        std::string written;
    };
    // A reference is one element, and it takes the two integers right before the "R": [1 2 3 R]
    // holds 1 and 2 3 R, which makes two.
    const Case cases[] = {
        {"[ ]", 0, "[ ]"},
        {"[]", 0, "[ ]"},
        {"[1 [2 3] (]) /N]", 4, "[ 1 [ 2 3 ] (]) /N ]"},
        {"[1 0 R 2]", 2, "[ 1 0 R 2 ]"},
        {"[1 2 3 R]", 2, "[ 1 2 3 R ]"},
        {"[1 2 R R]", 0, ""},  // a second "R" starts no object
        {"[/a%c\n/b]", 2, "[ /a /b ]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.array);
        CosObjOwner object = Parse(c.array);
        auto* array = CosAs<CosArray>(object);
        ASSERT_NE(array, nullptr);
        // Even an empty array is written as "[ ]", so an empty expected form is free to mark the
        // case that throws. The array itself is still built; counting its elements is what fails.
        if (c.written.empty()) {
            EXPECT_THROW(array->GetCount(), CosObj::InvalidCosObject);
            continue;
        }
        EXPECT_EQ(array->GetCount(), c.count);
        // Asked again on purpose: a repeated count must give the same answer as the first.
        EXPECT_EQ(array->GetCount(), c.count);
        EXPECT_EQ(Written(*array), c.written);
        // An index out of range, on either side, gives null instead of an exception.
        EXPECT_EQ(array->Get(-1, false), nullptr);
        EXPECT_EQ(array->Get(c.count, false), nullptr);
    }
}

TEST(CosObjectsTest, ArrayElementsKeepTheirOwnKind)
{
    // Each number's kind comes from its own token: the reals after integers do not spread.
    CosObjOwner object = Parse("[0 0 612.5 792 1 2 R -3.0]");
    auto* array = CosAs<CosArray>(object);
    ASSERT_NE(array, nullptr);
    const std::vector<std::string> expected = {"CosInteger", "CosInteger", "CosFixed", "CosInteger", "CosRef",
                                               "CosFixed"};
    std::vector<std::string> kinds;
    // The eight tokens form six elements, as 1 2 R is one reference. The callback ignores the
    // index and returns true to see them all.
    array->Enumerate(
        [](int, CosObjOwner element, void* user) {
            auto* out = static_cast<std::vector<std::string>*>(user);
            CosObj* e = element.get();
            out->push_back(dynamic_cast<CosInteger*>(e) ? "CosInteger"
                           : dynamic_cast<CosFixed*>(e) ? "CosFixed"
                           : dynamic_cast<CosRef*>(e)   ? "CosRef"
                                                        : "other");
            return true;
        },
        &kinds, false);
    EXPECT_EQ(kinds, expected);
    CosObjOwner width = array->Get(2, false);
    EXPECT_DOUBLE_EQ(CosAs<CosFixed>(width)->GetValue(), 612.5);
    CosObjOwner height = array->Get(3, false);
    EXPECT_EQ(CosAs<CosInteger>(height)->GetValue(), 792);
}

TEST(CosObjectsTest, StreamData)
{
    struct Case {
        std::string text;
        std::string data;
        // What the dictionary's Length says, even where the data has another size; 0 if it is
        // missing or not an integer.
        int declared;
    };
    // Length is trusted when "endstream" follows the data at that distance, or when the text ends
    // first. Otherwise the data runs up to the keyword, less the line end before it: with Length
    // 2, "llo" follows instead of the keyword, so the result is "hello". With neither a Length nor
    // the keyword the data is empty.
    const Case cases[] = {
        {"<< /Length 5 >>\nstream\nhello\nendstream", "hello", 5},
        {"<< /Length 5 >>stream\r\nhello\r\nendstream", "hello", 5},
        {"<< /Length 5 >> stream  \rhello\rendstream", "hello", 5},
        // a Length past the given text takes what there is
        {"<< /Length 500 >>\nstream\nhello", "hello", 500},
        // data holding the bytes "endobj" is taken by its length
        {"<< /Length 12 >>\nstream\nab endobj cd\nendstream", "ab endobj cd", 12},
        // data holding the bytes "endstream" is taken by its length when the keyword follows it
        {"<< /Length 14 >>\nstream\nab endstream c\nendstream", "ab endstream c", 14},
        {"<< /Length 0 >>\nstream\n\nendstream", "", 0},
        // a Length that is missing, wrong or short of "endstream" gives the data up to the keyword
        {"<< /Length 0 >>\nstream\nhello\nendstream", "hello", 0},
        {"<< /Length 2 >>\nstream\nhello\r\nendstream", "hello", 2},
        {"<< /Length 9 >>\nstream\nhello\rendstream", "hello", 9},
        {"<< /Length -4 >>\nstream\nhello\nendstream", "hello", -4},
        {"<< /Length 2.5 >>\nstream\nhello\nendstream", "hello", 0},
        {"<< >>\nstream\nhello\nendstream", "hello", 0},
        {"<< >>\nstream\nhello", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The kind is passed in because the text opens with "<<", which ClassifyToken reports as a
        // dictionary.
        CosObjOwner object = Parse(c.text, kCosStreamKind);
        auto* stream = CosAs<CosStream>(object);
        ASSERT_NE(stream, nullptr);
        EXPECT_EQ(std::string(stream->Data().begin(), stream->Data().end()), c.data);
        EXPECT_EQ(stream->GetDeclaredLength(), c.declared);
        CosObjOwner dict = stream->GetDict();
        ASSERT_NE(CosAs<CosDict>(dict), nullptr);
        EXPECT_EQ(Written(*dict).substr(0, 2), "<<");
    }

    // A dictionary not followed by "stream" is built as a dictionary.
    CosObjOwner plain = Parse("<< /Length 5 >> endobj", kCosStreamKind);
    EXPECT_NE(CosAs<CosDict>(plain), nullptr);

    CosObjOwner written = Parse("<< /Length 3 >>\nstream\nabc\nendstream", kCosStreamKind);
    // The data is set between single line feeds that Length does not count: 3 covers just "abc".
    EXPECT_EQ(Written(*written), "<<\n/Length 3\n>>\nstream\nabc\nendstream");
}

TEST(CosObjectsTest, RequiredGetters)
{
    CosObjOwner object = Parse("<< /I 3 /N /Name /A [1] /R 1.5 >>");
    // This reference points into object, which has to stay alive for the rest of the test.
    const CosDict& dict = *CosAs<CosDict>(object);
    EXPECT_EQ(GetRequiredInteger(dict, "I")->GetValue(), 3);
    EXPECT_STREQ(GetRequiredName(dict, "N")->GetName(), "Name");
    EXPECT_EQ(GetRequiredArray(dict, "A")->GetCount(), 1);
    EXPECT_NE(GetRequiredEntry(dict, "R"), nullptr);
    EXPECT_TRUE(DictHasEntry(dict, "R"));
    EXPECT_FALSE(DictHasEntry(dict, "X"));

    // A wrong kind and a missing key raise the same CosDoc error, distinct from the
    // InvalidCosObject of malformed text. The real 1.5 is refused, not rounded to an integer.
    EXPECT_THROW(GetRequiredInteger(dict, "R"), CosDoc::InvalidPDFFile);
    EXPECT_THROW(GetRequiredInteger(dict, "X"), CosDoc::InvalidPDFFile);
    EXPECT_THROW(GetRequiredName(dict, "I"), CosDoc::InvalidPDFFile);
    EXPECT_THROW(GetRequiredArray(dict, "N"), CosDoc::InvalidPDFFile);
    EXPECT_THROW(GetRequiredEntry(dict, "X"), CosDoc::InvalidPDFFile);
}

TEST(CosObjectsTest, ExceptionMessages)
{
    // The texts are compared in full, so changing a message means changing it here too. Where an
    // exception takes an argument, that argument ends the message.
    EXPECT_STREQ(CosObj::InvalidCosObject().what(), "Invalid COS object");
    EXPECT_STREQ(CosDoc::InvalidPDFFile().what(), "Invalid PDF File");
    EXPECT_STREQ(CosDoc::UnableToOpenFile("[memory stream]").what(), "Unable to open file [memory stream]");
    EXPECT_STREQ(CosStream::UnknownFilter("AHx").what(), "Unknown filter AHx");
    EXPECT_STREQ(CosStream::UnknownPredictor(15).what(), "Unknown Predictor 15");
}

} // namespace
