// Loading the word list and looking words up in it, from small files written by the tests.
#include "engine/rtf/words/WordDictionary.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Gives each test an empty folder and removes it afterwards. The process id in its name keeps test
// processes that run at the same time apart; tests within one process reuse the name one after
// another.
class WordDictionaryTest : public testing::Test {
protected:
    void SetUp() override
    {
        folder_ = fs::path(testing::TempDir()) / ("words-" + std::to_string(::getpid()));
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    // Writes the bytes unchanged, replacing a file of that name, and returns its path. The stream
    // is a temporary that closes at the end of its statement, so the file is complete before a
    // caller loads it. The default name is the one LoadWordDictionary looks for in a data folder.
    std::string Write(const std::string& bytes, const std::string& name = "english.dic")
    {
        const fs::path path = folder_ / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }

    fs::path folder_;
};

// The lines are in byte order of the words as stored, after blanks are dropped: "b an ana" counts
// as "banana" and so stands between "apple" and "cherry". Lookup does not drop blanks from its
// argument, which is why asking for "b an ana" finds nothing.
TEST_F(WordDictionaryTest, SortedFileWithValues)
{
    WordDictionary dictionary;
    ASSERT_EQ(dictionary.Load(Write("apple\tfruit with blanks\nb an ana\ncherry\t\ndate\r\n\xE9t\xE9\n")), 1);
    EXPECT_EQ(dictionary.Count(), 5);
    struct Case {
        const char* word;
        int found;
        const char* value;
    };
    const Case cases[] = {
        {"apple", 1, "fruit with blanks"}, // the value keeps its blanks
        {"banana", 1, nullptr},            // the word loses them
        {"cherry", 1, nullptr},            // a TAB with nothing after it: no value
        {"date", 1, nullptr},              // a CR before the line feed is the line end
        {"\xE9t\xE9", 1, nullptr},         // bytes above 127 sort after ASCII
        {"b an ana", 0, nullptr}, {"appl", 0, nullptr}, {"zebra", 0, nullptr}, {"", 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        // Starts as a non-null pointer, so a null afterwards proves that Lookup wrote it, also
        // when the word is not found.
        const char* value = "unset";
        EXPECT_EQ(dictionary.Lookup(c.word, &value), c.found);
        if (c.value)
            EXPECT_STREQ(value, c.value);
        else
            EXPECT_EQ(value, nullptr);
    }
}

// A line of 100 characters gives two entries, the first 79 and the remaining 21, and the full word
// is never stored. The head is made of a's and the tail of b's so that the two pieces are still in
// sorted order and the bisection can reach both.
TEST_F(WordDictionaryTest, LinesAreReadSeventyNineCharactersAtATime)
{
    WordDictionary dictionary;
    const std::string head(79, 'a');
    const std::string tail(21, 'b');
    ASSERT_EQ(dictionary.Load(Write(head + tail + "\n")), 1);
    EXPECT_EQ(dictionary.Count(), 2);
    EXPECT_EQ(dictionary.Lookup(head), 1);
    EXPECT_EQ(dictionary.Lookup(tail), 1);
    EXPECT_EQ(dictionary.Lookup(head + tail), 0);
}

TEST_F(WordDictionaryTest, LineEndsAndNulBytes)
{
    using namespace std::string_literals;
    struct Case {
        const char* what;
        // A std::string and not a C string, because one case has a NUL inside; its literal carries
        // the s suffix so that the bytes after the NUL reach the file. There "al" is the entry and
        // "pha" is dropped with the rest of its piece. In the case with 78 c's the feed is the
        // 79th character, so no empty entry appears between the two words.
        std::string bytes;
        int count;
        std::vector<std::string> words;
    };
    const Case cases[] = {
        {"CR LF and a last line without a feed", "alpha\r\nbeta\r\ngamma", 3, {"alpha", "beta", "gamma"}},
        {"a NUL ends the piece it is in", "al\0pha\nbeta\n"s, 2, {"al", "beta"}},
        {"a feed as the 79th character stays in its piece", std::string(78, 'c') + "\nd\n", 2,
         {std::string(78, 'c'), "d"}},
        {"an empty line is an entry", "\nzeta\n", 2, {"", "zeta"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WordDictionary dictionary;
        ASSERT_EQ(dictionary.Load(Write(c.bytes)), 1);
        EXPECT_EQ(dictionary.Count(), c.count);
        for (const std::string& word : c.words)
            EXPECT_EQ(dictionary.Lookup(word), 1) << word;
    }
}

// With the entries b, a, c the search begins at the middle one, "a", and finds it. "c" is greater,
// so the search goes right and finds it; "b" is greater too, goes right as well and never sees the
// first entry. The expected misses depend on where the bisection starts.
TEST_F(WordDictionaryTest, UnsortedFileLoadsButLookupsMissEntries)
{
    WordDictionary dictionary;
    ASSERT_EQ(dictionary.Load(Write("b\na\nc\n")), 1);
    EXPECT_EQ(dictionary.Count(), 3);
    EXPECT_EQ(dictionary.Lookup("a"), 1);
    EXPECT_EQ(dictionary.Lookup("c"), 1);
    EXPECT_EQ(dictionary.Lookup("b"), 0);
}

// Each failure must leave the dictionary empty and not half filled. The last file has 17 bytes
// against a limit of 10: "alpha" would fit within the limit, yet it must not be found.
TEST_F(WordDictionaryTest, FilesThatGiveNoDictionary)
{
    struct Case {
        const char* what;
        std::string path;
        size_t maxBytes;
    };
    const Case cases[] = {
        {"empty path", "", WordDictionary::kDefaultMaxBytes},
        {"missing file", (folder_ / "missing.dic").string(), WordDictionary::kDefaultMaxBytes},
        {"a folder", folder_.string(), WordDictionary::kDefaultMaxBytes},
        {"no lines", Write("", "empty.dic"), WordDictionary::kDefaultMaxBytes},
        {"larger than the limit", Write("alpha\nbeta\ngamma\n", "big.dic"), 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WordDictionary dictionary;
        EXPECT_EQ(dictionary.Load(c.path, c.maxBytes), 0);
        EXPECT_EQ(dictionary.Count(), 0);
        EXPECT_EQ(dictionary.Lookup("alpha"), 0);
    }
}

// A second Load replaces the list and does not add to it, and a cleared dictionary can still be
// asked.
TEST_F(WordDictionaryTest, ReloadAndClearDropTheOldEntries)
{
    WordDictionary dictionary;
    ASSERT_EQ(dictionary.Load(Write("old\n", "old.dic")), 1);
    ASSERT_EQ(dictionary.Load(Write("new\n", "new.dic")), 1);
    EXPECT_EQ(dictionary.Lookup("old"), 0);
    EXPECT_EQ(dictionary.Lookup("new"), 1);
    dictionary.Clear();
    EXPECT_EQ(dictionary.Count(), 0);
    EXPECT_EQ(dictionary.Lookup("new"), 0);
}

// The file holds stems, and the callback stems the word before it looks it up: "cooperate" and
// "cooperation" both become "cooper", "international" becomes "intern". "cooper-ate" is not
// stemmed because of its hyphen. The word of 306 letters is cut to 255 and still ends in x's, so
// it does not shrink to "intern". The folder is accepted with or without a final slash.
TEST_F(WordDictionaryTest, DataFolderListLooksUpStems)
{
    Write("cooper\nintern\n");
    EXPECT_EQ(LoadWordDictionary((folder_ / "nothing-here").string()), nullptr);
    for (const std::string& folder : {folder_.string(), folder_.string() + "/"}) {
        SCOPED_TRACE(folder);
        const auto dictionary = LoadWordDictionary(folder);
        ASSERT_NE(dictionary, nullptr);
        EXPECT_NE(DictionaryWordCallback(dictionary.get(), "cooperate"), 0);
        EXPECT_NE(DictionaryWordCallback(dictionary.get(), "cooperation"), 0);
        EXPECT_NE(DictionaryWordCallback(dictionary.get(), "international"), 0);
        EXPECT_EQ(DictionaryWordCallback(dictionary.get(), "cooper-ate"), 0);
        EXPECT_EQ(DictionaryWordCallback(dictionary.get(), "intern" + std::string(300, 'x')), 0);
    }
    EXPECT_EQ(DictionaryWordCallback(nullptr, "cooperate"), 0);
}

TEST_F(WordDictionaryTest, ListOnDemandIsReadOnceAtTheFirstLookup)
{
    const WordDictionaryOnDemand missing((folder_ / "nothing-here").string());
    const DehyphenationLookup none = missing.Lookup();
    EXPECT_EQ(none.callback(none.data, "cooperate"), 0);

    const WordDictionaryOnDemand list(folder_.string());
    // Written after the list was made: nothing is read before a word is asked for.
    Write("cooper\nintern\n");
    const DehyphenationLookup lookup = list.Lookup();
    // Sized before the threads start, so the vector never moves while they write. Each thread has
    // three slots of its own, t * 3 to t * 3 + 2, and needs no lock for them; what the threads do
    // share is the first read of the list.
    std::vector<int> answers(8 * 3, -1);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            answers[t * 3] = lookup.callback(lookup.data, "cooperation");
            answers[t * 3 + 1] = lookup.callback(lookup.data, "international");
            answers[t * 3 + 2] = lookup.callback(lookup.data, "zebra");
        });
    // The answers may be read only after every thread has been joined.
    for (auto& thread : threads)
        thread.join();
    for (size_t t = 0; t < 8; ++t) {
        EXPECT_NE(answers[t * 3], 0);
        EXPECT_NE(answers[t * 3 + 1], 0);
        EXPECT_EQ(answers[t * 3 + 2], 0);
    }
    // Read once: a later change of the file is not seen.
    Write("zebra\n");
    // The file now holds only "zebra", so both answers show that the list in memory is still the
    // first one.
    EXPECT_EQ(lookup.callback(lookup.data, "zebra"), 0);
    EXPECT_NE(lookup.callback(lookup.data, "cooperate"), 0);
}

} // namespace
