// The stemmer against the examples that come with the algorithm's description, carried through
// every step to the final stem.
#include "engine/rtf/words/PorterStem.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// One input and the text PorterStem must leave in its place. Both tests share it; in the second
// test `stem` is the partly lowered word and not a real stem.
struct StemCase {
    const char* word;
    const char* stem;
};

// PorterStem edits the string in place and returns true when it read the word to its end as
// letters, which holds for the empty word too. A suffix may fall in several rounds:
// "generalizations" goes to "generalization", "generalize", "general" and then "gener", so a
// change to one step can move the result of rows listed under another.
TEST(PorterStemTest, AgreesWithTheAlgorithmsExamples)
{
    const StemCase cases[] = {
        // Plurals and -ed, -ing, with the clean-up after them.
        {"caresses", "caress"}, {"ponies", "poni"}, {"ties", "ti"}, {"caress", "caress"}, {"cats", "cat"},
        {"feed", "feed"}, {"agreed", "agre"}, {"plastered", "plaster"}, {"bled", "bled"}, {"motoring", "motor"},
        {"sing", "sing"}, {"conflated", "conflat"}, {"troubled", "troubl"}, {"sized", "size"}, {"hopping", "hop"},
        {"tanned", "tan"}, {"falling", "fall"}, {"hissing", "hiss"}, {"fizzed", "fizz"}, {"failing", "fail"},
        {"filing", "file"}, {"happy", "happi"}, {"sky", "sky"},
        // Double suffixes.
        {"relational", "relat"}, {"conditional", "condit"}, {"rational", "ration"}, {"valenci", "valenc"},
        {"hesitanci", "hesit"}, {"digitizer", "digit"}, {"conformabli", "conform"}, {"radicalli", "radic"},
        {"differentli", "differ"}, {"vileli", "vile"}, {"analogousli", "analog"}, {"vietnamization", "vietnam"},
        {"predication", "predic"}, {"operator", "oper"}, {"feudalism", "feudal"}, {"decisiveness", "decis"},
        {"hopefulness", "hope"}, {"callousness", "callous"}, {"formaliti", "formal"}, {"sensitiviti", "sensit"},
        {"sensibiliti", "sensibl"},
        {"triplicate", "triplic"}, {"formative", "form"}, {"formalize", "formal"}, {"electriciti", "electr"},
        {"electrical", "electr"}, {"hopeful", "hope"}, {"goodness", "good"},
        // Single suffixes, and the final e and double l.
        {"revival", "reviv"}, {"allowance", "allow"}, {"inference", "infer"}, {"airliner", "airlin"},
        {"gyroscopic", "gyroscop"}, {"adjustable", "adjust"}, {"defensible", "defens"}, {"irritant", "irrit"},
        {"replacement", "replac"}, {"adjustment", "adjust"}, {"dependent", "depend"}, {"adoption", "adopt"},
        {"homologou", "homolog"}, {"communism", "commun"}, {"activate", "activ"}, {"angulariti", "angular"},
        {"homologous", "homolog"}, {"effective", "effect"}, {"bowdlerize", "bowdler"},
        {"probate", "probat"}, {"rate", "rate"}, {"cease", "ceas"}, {"controll", "control"}, {"roll", "roll"},
        // Whole words, capitals lowered.
        {"generalizations", "gener"}, {"oscillators", "oscil"}, {"Cooperate", "cooper"}, {"", ""},
    };
    for (const StemCase& c : cases) {
        SCOPED_TRACE(c.word);
        // A fresh copy for each row, because the stemmer overwrites its argument and the table
        // holds literals.
        std::string word = c.word;
        EXPECT_TRUE(PorterStem(word));
        EXPECT_EQ(word, c.stem);
    }
}

// At the first byte that is no ASCII letter the stemmer gives up and returns false. The letters
// before that byte are already lowered, the rest keeps its case, and no suffix is taken off:
// "ABC1DEF" becomes "abc1DEF", and "it's" keeps its final s.
TEST(PorterStemTest, StopsAtTheFirstCharacterThatIsNoLetter)
{
    const StemCase cases[] = {
        {"Co-Operate", "co-Operate"}, {"ABC1DEF", "abc1DEF"}, {"caf\xC9s", "caf\xC9s"}, {"it's", "it's"},
    };
    for (const StemCase& c : cases) {
        SCOPED_TRACE(c.word);
        std::string word = c.word;
        EXPECT_FALSE(PorterStem(word));
        EXPECT_EQ(word, c.stem);
    }
}

} // namespace
