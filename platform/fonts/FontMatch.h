#pragma once
// The font file the system hands out for a face name, the way a font request by name is
// answered: fontconfig's best match, which always names some installed file when any font is
// installed. Throws nothing; false only when no font at all can be found.
#include <string>

namespace platform {

struct MatchedFontFile {
    std::string file;
    int index = 0;
    std::string family; // the family that answered
};

bool MatchFontFile(const std::string& faceName, MatchedFontFile& match);

} // namespace platform
