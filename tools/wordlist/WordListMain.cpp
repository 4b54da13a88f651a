// wordlist: reads a UTF-8 word list (one word a line) and prints the stems the dehyphenation
// looks up, in byte order without repeats, one a line. Each word goes through the same steps
// as a word joined at a line end, so the list and the lookups agree.
//
//     usage: wordlist WORDS > english.dic
#include "engine/rtf/words/Dehyphenation.h"
#include "engine/rtf/words/WordDictionary.h"
#include "platform/text/TextCodec.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <set>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s WORDS > english.dic\n", argv[0]);
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[1]);
        return 1;
    }
    std::set<std::string> stems;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const std::string word = platform::Utf16ToCp1252(platform::Utf8ToUtf16(line));
        // A word outside code page 1252 can never be looked up.
        if (word.find_first_of("? \t") != std::string::npos)
            continue;
        const std::string stem = DictionaryStem(NormalizeJoinedWord(word));
        if (!stem.empty())
            stems.insert(stem);
    }
    if (in.bad()) {
        std::fprintf(stderr, "%s: error reading %s\n", argv[0], argv[1]);
        return 1;
    }
    for (const std::string& stem : stems)
        std::cout << stem << '\n';
    std::cout.flush();
    return std::cout ? 0 : 1;
}
