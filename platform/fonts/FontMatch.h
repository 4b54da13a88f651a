#pragma once
// The font file the system hands out for a face name, the way a font request by name is
// answered: fontconfig's best match, which always names some installed file when any font is
// installed. A matcher loads the font configuration once and frees it with itself; one
// matcher serves one thread. Throws nothing; Match answers false only when no font at all
// can be found.
#include <string>
#include <string_view>

namespace platform {

struct MatchedFontFile {
    std::string file;
    int index = 0;
    std::string family; // the family that answered
};

class FontMatcher {
public:
    FontMatcher();
    ~FontMatcher();
    FontMatcher(const FontMatcher&) = delete;
    FontMatcher& operator=(const FontMatcher&) = delete;

    bool Match(const std::string& faceName, MatchedFontFile& match);
    // The installed file fontconfig offers first for the characters, as a generic family
    // ("serif", "sans-serif", "monospace") of that weight and slant asks for them; it need
    // not show them all.
    bool MatchCharacters(std::u32string_view characters, const char* generic, bool bold, bool italic,
                         MatchedFontFile& match);

private:
    void* config_ = nullptr; // FcConfig
};

} // namespace platform
