/*
 * Reduces an English word to a stem by passing it through a fixed sequence of suffix tables, each
 * step working on what the one before left. ReplaceEnd applies at most one rule of a table,
 * judging the part before the ending by its Measure and by Holds. "relational" becomes "relate" in
 * step 2, passes steps 3 and 4 unchanged, and ends as "relat" when step 5a drops the e. Order
 * matters inside a table too, since the first ending that fits decides.
 */
#include "engine/rtf/words/PorterStem.h"

#include <array>
#include <string_view>

namespace {

// Tests of the stem beyond its measure. AddAnE and RemoveAnE are opposites for stems of measure 1:
// "hop" from "hoping" gains an e, and by the same test "hope" keeps its e in step 5a.
enum class Condition { None, ContainsVowel, AddAnE, RemoveAnE, EndsSOrT, EndsL };

struct Rule {
    int id;
    std::string_view oldEnd;
    std::string_view newEnd;
    // The stem left after removing oldEnd must have a measure above this.
    int minMeasure;
    Condition condition;
};

// Measure returns at least 0, so a minimum of -1 lets every stem through.
constexpr int kNone = -1;
constexpr Condition kNo = Condition::None;
constexpr Condition kVowel = Condition::ContainsVowel;

// "ss" is replaced by itself to end the search before "s", so "caress" keeps both letters.
constexpr std::array kStep1a = {
    Rule{101, "sses", "ss", kNone, kNo}, Rule{102, "ies", "i", kNone, kNo},
    Rule{103, "ss", "ss", kNone, kNo},   Rule{104, "s", "", kNone, kNo},
};
constexpr int kRuleEd = 106;
constexpr int kRuleIng = 107;
// "eed" has to precede "ed": "feed" fits it, fails because "f" has measure 0, and the search ends
// there instead of leaving "fe".
constexpr std::array kStep1b = {
    Rule{105, "eed", "ee", 0, kNo},
    Rule{kRuleEd, "ed", "", kNone, kVowel},
    Rule{kRuleIng, "ing", "", kNone, kVowel},
};
// The empty ending fits whatever word gets that far, so a rule with another ending placed after it
// would not be tried.
constexpr std::array kStep1b1 = {
    Rule{108, "at", "ate", kNone, kNo}, Rule{109, "bl", "ble", kNone, kNo}, Rule{110, "iz", "ize", kNone, kNo},
    // A doubled consonant other than l, s or z becomes single.
    Rule{111, "bb", "b", kNone, kNo},   Rule{112, "cc", "c", kNone, kNo},   Rule{113, "dd", "d", kNone, kNo},
    Rule{114, "ff", "f", kNone, kNo},   Rule{115, "gg", "g", kNone, kNo},   Rule{116, "hh", "h", kNone, kNo},
    Rule{117, "jj", "j", kNone, kNo},   Rule{118, "kk", "k", kNone, kNo},   Rule{119, "mm", "m", kNone, kNo},
    Rule{120, "nn", "n", kNone, kNo},   Rule{121, "pp", "p", kNone, kNo},   Rule{124, "qq", "q", kNone, kNo},
    Rule{125, "rr", "r", kNone, kNo},   Rule{126, "tt", "t", kNone, kNo},   Rule{127, "vv", "v", kNone, kNo},
    Rule{128, "ww", "w", kNone, kNo},   Rule{129, "xx", "x", kNone, kNo},
    Rule{122, "", "e", kNone, Condition::AddAnE},
};
constexpr std::array kStep1c = {
    Rule{123, "y", "i", kNone, kVowel},
};
// Longer endings precede those they contain: with "tional" first, "relational" would become
// "relation". Endings such as "enci" have an i because step 1c has already changed the final y.
constexpr std::array kStep2 = {
    Rule{203, "ational", "ate", 0, kNo}, Rule{204, "tional", "tion", 0, kNo}, Rule{205, "enci", "ence", 0, kNo},
    Rule{206, "anci", "ance", 0, kNo},   Rule{207, "izer", "ize", 0, kNo},    Rule{208, "abli", "able", 0, kNo},
    Rule{209, "alli", "al", 0, kNo},     Rule{210, "entli", "ent", 0, kNo},   Rule{211, "eli", "e", 0, kNo},
    Rule{213, "ousli", "ous", 0, kNo},   Rule{214, "ization", "ize", 0, kNo}, Rule{215, "ation", "ate", 0, kNo},
    Rule{216, "ator", "ate", 0, kNo},    Rule{217, "alism", "al", 0, kNo},    Rule{218, "iveness", "ive", 0, kNo},
    Rule{219, "fulness", "ful", 0, kNo}, Rule{220, "ousness", "ous", 0, kNo}, Rule{221, "aliti", "al", 0, kNo},
    Rule{222, "iviti", "ive", 0, kNo},   Rule{223, "biliti", "ble", 0, kNo},
};
constexpr std::array kStep3 = {
    Rule{301, "icate", "ic", 0, kNo}, Rule{302, "ative", "", 0, kNo}, Rule{303, "alize", "al", 0, kNo},
    Rule{304, "iciti", "ic", 0, kNo}, Rule{305, "ical", "ic", 0, kNo}, Rule{308, "ful", "", 0, kNo},
    Rule{309, "ness", "", 0, kNo},
};
// "ement", "ment" and "ent" need this order: "replacement" gives "replac", but would give
// "replacem" if "ent" came first.
constexpr std::array kStep4 = {
    Rule{401, "al", "", 1, kNo},    Rule{402, "ance", "", 1, kNo}, Rule{403, "ence", "", 1, kNo},
    Rule{405, "er", "", 1, kNo},    Rule{406, "ic", "", 1, kNo},   Rule{407, "able", "", 1, kNo},
    Rule{408, "ible", "", 1, kNo},  Rule{409, "ant", "", 1, kNo},  Rule{410, "ement", "", 1, kNo},
    Rule{411, "ment", "", 1, kNo},  Rule{412, "ent", "", 1, kNo},  Rule{413, "ion", "", 1, Condition::EndsSOrT},
    Rule{415, "ou", "", 1, kNo},   Rule{416, "ism", "", 1, kNo},
    Rule{417, "ate", "", 1, kNo},   Rule{418, "iti", "", 1, kNo},  Rule{419, "ous", "", 1, kNo},
    Rule{420, "ive", "", 1, kNo},   Rule{421, "ize", "", 1, kNo},
};
// Both rules share an ending, so the second is tried when the first fails: "ceas" from "cease" has
// measure 1, too low for the first, but passes the second.
constexpr std::array kStep5a = {
    Rule{501, "e", "", 1, kNo},
    Rule{502, "e", "", kNone, Condition::RemoveAnE},
};
// "controll" becomes "control", while "roll" stays because "rol" has only measure 1.
constexpr std::array kStep5b = {
    // A final double l loses one l; the measure counts the l that stays.
    Rule{503, "l", "", 1, Condition::EndsL},
};

bool IsVowelAt(std::string_view w, size_t i)
{
    switch (w[i]) {
    case 'a': case 'e': case 'i': case 'o': case 'u':
        return true;
    case 'y':
        // The y of "sky" is a vowel, those of "yes" and "toy" are not. The recursion steps back
        // towards index 0, where it must end.
        return i > 0 && !IsVowelAt(w, i - 1);
    default:
        return false;
    }
}

// The number of vowel-consonant sequences.
int Measure(std::string_view stem)
{
    int m = 0;
    bool vowelSeen = false;
    for (size_t i = 0; i < stem.size(); ++i) {
        if (IsVowelAt(stem, i)) {
            vowelSeen = true;
        } else if (vowelSeen) {
            // A consonant run counts once, as it closes a vowel run: "trouble" has measure 1,
            // "oaten" 2.
            ++m;
            vowelSeen = false;
        }
    }
    return m;
}

bool ContainsVowel(std::string_view stem)
{
    for (size_t i = 0; i < stem.size(); ++i)
        if (IsVowelAt(stem, i))
            return true;
    return false;
}

// Consonant, vowel, consonant at the end, the last consonant not w, x or y.
bool EndsCvc(std::string_view stem)
{
    const size_t n = stem.size();
    if (n < 3)
        return false;
    const char last = stem[n - 1];
    return !IsVowelAt(stem, n - 3) && IsVowelAt(stem, n - 2) && !IsVowelAt(stem, n - 1) && last != 'w' &&
           last != 'x' && last != 'y';
}

bool Holds(Condition condition, std::string_view stem)
{
    switch (condition) {
    case Condition::None:
        return true;
    case Condition::ContainsVowel:
        return ContainsVowel(stem);
    case Condition::AddAnE:
        return Measure(stem) == 1 && EndsCvc(stem);
    case Condition::RemoveAnE:
        return Measure(stem) == 1 && !EndsCvc(stem);
    case Condition::EndsSOrT:
        return !stem.empty() && (stem.back() == 's' || stem.back() == 't');
    case Condition::EndsL:
        return !stem.empty() && stem.back() == 'l';
    }
    return false;
}

// The first rule whose ending the word has decides (further rules for the very same ending are
// its alternatives). Returns the number of the rule applied, 0 when none was.
template <size_t N>
int ReplaceEnd(std::string& word, const std::array<Rule, N>& rules)
{
    std::string_view matched;
    bool anyMatched = false;
    for (const Rule& rule : rules) {
        // The flag is needed because `matched` starts empty and would differ from the first rule's
        // ending before anything had matched.
        if (anyMatched && rule.oldEnd != matched)
            break;
        // The length test comes first: the subtraction would wrap for a shorter word and substr
        // would throw.
        if (rule.oldEnd.size() > word.size() || std::string_view(word).substr(word.size() - rule.oldEnd.size()) != rule.oldEnd)
            continue;
        anyMatched = true;
        matched = rule.oldEnd;
        const std::string_view stem = std::string_view(word).substr(0, word.size() - rule.oldEnd.size());
        if (Measure(stem) > rule.minMeasure && Holds(rule.condition, stem)) {
            // `stem` is a view into `word`, so it must not be read once the append may have moved
            // the buffer.
            word.resize(stem.size());
            word += rule.newEnd;
            return rule.id;
        }
    }
    return 0;
}

} // namespace

bool PorterStem(std::string& word)
{
    // The endings and the vowel test know lower case only, so this precedes the steps.
    for (char& c : word) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        else if (c < 'a' || c > 'z')
            return false;
    }
    ReplaceEnd(word, kStep1a);
    const int step1b = ReplaceEnd(word, kStep1b);
    // Run on other words, this table would damage them: "cat" ends in "at" and would become
    // "cate".
    if (step1b == kRuleEd || step1b == kRuleIng)
        ReplaceEnd(word, kStep1b1);
    ReplaceEnd(word, kStep1c);
    ReplaceEnd(word, kStep2);
    ReplaceEnd(word, kStep3);
    ReplaceEnd(word, kStep4);
    ReplaceEnd(word, kStep5a);
    ReplaceEnd(word, kStep5b);
    return true;
}
