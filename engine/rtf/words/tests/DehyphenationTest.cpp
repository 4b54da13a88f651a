// Whether a hyphen at a line end goes: the rules that keep compounds, ranges and pairs, and the
// word list that must hold the joined word's stem.
#include "engine/rtf/words/Dehyphenation.h"

#include "engine/page/model/CEDOCLetter.h"
#include "engine/page/model/CEDOCPhrase.h"
#include "engine/rtf/words/WordDictionary.h"
#include "platform/text/TextCodec.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Answers yes to every word and keeps the words it was asked.
int RecordWord(const void* data, std::string_view word)
{
    static_cast<std::vector<std::string>*>(const_cast<void*>(data))->emplace_back(word);
    return 1;
}

TEST(DehyphenationTest, WhichBreaksAreLookedUpAndAsWhatWord)
{
    struct Case {
        const char16_t* lineEnd;
        const char16_t* nextLine;
        const char* looksUp; // null: kept without asking the list
    };
    const Case cases[] = {
        {u"co-", u"operate", "cooperate"},
        {u"the co-", u"operate with", "cooperate"},
        {u"inter-", u"national", "international"},
        {u"Self-", u"Esteem", "selfesteem"},
        {u"well-known co-", u"operate", "cooperate"},        // only the last part of a compound
        {u"co-", u"operate-based", "cooperate"},             // and the first of the next line's
        {u"co-", u"operate\\par more", "cooperate"},         // the next run's formatting is no part
        {u"(co-", u"operate).", "cooperate"},                // punctuation around the word
        {u"Co-", u"operate's", "cooperate"},                 // a possessive
        {u"co\u00AD", u"operate", "cooperate"},              // soft hyphen
        {u"co\u2013", u"operate", "cooperate"},              // en dash
        {u"1990-", u"2000", nullptr},                        // a range of numbers
        {u"A4-", u"sized", nullptr},
        {u"co-", u"2nd", nullptr},
        {u"and/", u"or-", nullptr},                          // a pair, no hyphen
        {u"word -", u"next", nullptr},                       // a lone hyphen
        {u"-", u"next", nullptr},
        {u"speci-", u"\uFB01ed", "specified"},              // ligatures read as their letters
        {u"\uFB01-", u"nal", "final"},
        {u"\uFB01le-", u"name", "filename"},
        {u"e\uFB00-", u"ect", "effect"},
        {u"\uFB02-", u"ow", "flow"},
        {u"o\uFB03-", u"ce", "office"},
        {u"ba\uFB04-", u"ed", "baffled"},
        {u"\uFB05-", u"op", "stop"},
        {u"\uFB06-", u"op", "stop"},
        {u"co\u2010", u"operate", nullptr},                  // outside code page 1252
        {u"co\u2011", u"operate", nullptr},
        {u"co", u"operate", nullptr},                        // no hyphen at all
        {u"co-", u"", nullptr},
        {u"co-", u" operate", nullptr},
        {u"", u"operate", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(platform::Utf16ToUtf8(c.lineEnd));
        std::vector<std::string> asked;
        const DehyphenationLookup lookup{&RecordWord, &asked};
        EXPECT_EQ(ShouldDehyphenate(c.lineEnd, c.nextLine, lookup), c.looksUp ? 1 : 0);
        if (c.looksUp) {
            ASSERT_EQ(asked.size(), 1u);
            EXPECT_EQ(asked[0], c.looksUp);
        } else {
            EXPECT_TRUE(asked.empty());
        }
    }
}

TEST(DehyphenationTest, IsHyphenCharacter)
{
    for (char16_t c : {u'-', u'\u00AD', u'\u2010', u'\u2011', u'\u2012', u'\u2013', u'\u2014', u'\u2212',
                       u'\uFE58', u'\uFE63', u'\uFF0D'})
        EXPECT_TRUE(IsHyphenCharacter(c)) << static_cast<int>(c);
    for (char16_t c : {u'_', u'~', u'/', u'\u2015', u'\u00B7', u'a'})
        EXPECT_FALSE(IsHyphenCharacter(c)) << static_cast<int>(c);
}

// Halves join only when the list holds the stem of the joined word, never the whole word alone.
TEST(DehyphenationTest, JoinsOnlyWhenTheListHoldsTheStem)
{
    const fs::path folder = fs::path(testing::TempDir()) / ("dehyphen-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    struct List {
        const char* what;
        std::string entries;
        int cooperate;
        int international;
    };
    const List lists[] = {
        {"stems", DictionaryStem("cooperate") + "\n" + DictionaryStem("international") + "\n", 1, 1},
        {"one stem", DictionaryStem("cooperate") + "\n", 1, 0},
        {"whole words", "cooperate\ninternational\n", 0, 0},
    };
    for (const List& list : lists) {
        SCOPED_TRACE(list.what);
        std::ofstream(folder / kWordDictionaryFile, std::ios::binary) << list.entries;
        const auto dictionary = LoadWordDictionary(folder.string());
        ASSERT_NE(dictionary, nullptr);
        const DehyphenationLookup lookup{&DictionaryWordCallback, dictionary.get()};
        EXPECT_EQ(ShouldDehyphenate(u"co-", u"operate", lookup), list.cooperate);
        EXPECT_EQ(ShouldDehyphenate(u"inter-", u"national", lookup), list.international);
        EXPECT_EQ(ShouldDehyphenate(u"1990-", u"2000", lookup), 0);
    }
    fs::remove_all(folder);
    EXPECT_EQ(ShouldDehyphenate(u"co-", u"operate", DehyphenationLookup{}), 0);
    EXPECT_EQ(CheckJoinedWord(u"co-", u"operate", DehyphenationLookup{}), 0);
}

// The phrase form reads the first half from the letters, the second from the text.
TEST(DehyphenationTest, PhrasesOfTwoLines)
{
    const auto phrase = [](const char16_t* text) {
        auto p = std::make_unique<CEDOCPhrase>();
        p->text = text;
        for (const char16_t* c = text; *c; ++c)
            p->letters.AddTail(new CEDOCLetter(1, 0, 0, 0xFFFFFF, *c, nullptr, 10, CEDOCRect(), 0));
        return p;
    };
    std::vector<std::string> asked;
    const DehyphenationLookup lookup{&RecordWord, &asked};
    const auto last = phrase(u"the co-");
    const auto next = phrase(u"operate now");
    EXPECT_EQ(ShouldDehyphenate(*last, *next, lookup), 1);
    EXPECT_EQ(asked, std::vector<std::string>{"cooperate"});
    const auto empty = std::make_unique<CEDOCPhrase>();
    EXPECT_EQ(ShouldDehyphenate(*empty, *next, lookup), 0);
}

// The list made from the system's words (scripts/make-word-list.sh) joins broken words and
// keeps compounds and ranges.
TEST(DehyphenationTest, GeneratedWordList)
{
    const char* chosen = std::getenv("TIDECONV_DATA");
    const char* cache = std::getenv("XDG_CACHE_HOME");
    const char* home = std::getenv("HOME");
    const fs::path data = chosen && *chosen ? fs::path(chosen)
                          : (cache && *cache ? fs::path(cache) : fs::path(home ? home : "") / ".cache") / "tideway-data";
    const auto dictionary = LoadWordDictionary(data.string());
    if (!dictionary)
        GTEST_SKIP() << "no " << kWordDictionaryFile << " in " << data << " (scripts/make-word-list.sh)";
    const DehyphenationLookup lookup{&DictionaryWordCallback, dictionary.get()};
    struct Case {
        const char16_t* lineEnd;
        const char16_t* nextLine;
        int joined;
    };
    const Case cases[] = {
        {u"co-", u"operate", 1},
        {u"inter-", u"national", 1},
        {u"self-", u"esteem", 0},
        {u"well-", u"known", 0},
        {u"1990-", u"2000", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(platform::Utf16ToUtf8(c.lineEnd));
        EXPECT_EQ(ShouldDehyphenate(c.lineEnd, c.nextLine, lookup), c.joined);
    }
}

// A hyphen the list cannot judge goes where the document has written the halves joined more
// often than hyphenated: a program's names ("GLOBIGNORE", "NumSlicesY"), capitals after their
// first letter, are written whole elsewhere, quoted or not, and their halves are no words.
TEST(DehyphenationTest, JoinsHalvesTheDocumentWritesWhole)
{
    const DehyphenationLookup lookup{[](const void*, std::string_view word) {
                                         return word == "read" || word == "only" || word == "name" ? 1 : 0;
                                     },
                                     nullptr};
    struct Case {
        const char* written;
        const char* text;
        const char* line;
        int joined;
    };
    const Case cases[] = {
        {"set GLOBIGNORE to a list", "the shell variable GLO-", "BIGNORE is", 1},
        {"", "the shell variable GLO-", "BIGNORE is", 0},                       // written nowhere
        {"see GLOBIGNOREs", "the GLO-", "BIGNORE is", 0},                      // only in a longer word
        {"\xE2\x80\x98NumSlicesY\xE2\x80\x99 sets", "The \xE2\x80\x98Num-", "SlicesY\xE2\x80\x99 option", 1},
        {"(\xE2\x80\x9C" "FUNCNAME\xE2\x80\x9D)", "FUNC-", "NAME, an array", 1},
        {"\xC2\xABGLOBIGNORE\xC2\xBB", "GLO-", "BIGNORE", 1},
        {"READLINE_ARGUMENT", "READLINE_AR-", "GUMENT", 1},
        {"FUNCNAME FUNC-NAME FUNC-NAME", "FUNC-", "NAME", 0},                  // hyphenated more often
        {"each readonly key", "a read-", "only key", 1},
        {"a x8664 build", "the x86-", "64 build", 0},                          // a break at digits
        {"a barfoo", "the bar-", "foo", 0},                                    // no words, no name
        {"JeanPierre", "Jean-", "Pierre", 0},                                  // a name of names
        {"", "FUNCNAME and FUNC-", "NAME", 1},                                 // earlier in the paragraph
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        WrittenText written;
        written.Remember(c.written);
        EXPECT_EQ(WrittenWholeMoreOften(c.text, c.line, written, lookup), c.joined);
    }
    WrittenText written;
    written.Remember("GLOBIGNORE");
    EXPECT_EQ(WrittenWholeMoreOften("GLO-", "BIGNORE", written, DehyphenationLookup{}), 0); // no list
}

} // namespace
