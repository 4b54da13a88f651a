#pragma once
// A one-page PDF of right-to-left text for tests. Its font /F1 draws every code 500/1000 wide
// and maps the codes a to e to the Arabic letters beh, hah, reh, meem and tah, 7 and 8 to the
// Arabic-Indic digits seven and eight, every other code from space to z to itself. Words are
// placed as a page shows them: an Arabic word's letters drawn left to right in visual order,
// i.e. its logical letters reversed.
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

struct PlacedWord {
    std::string codes;  // the codes drawn, in drawing order
    float x = 0;
    float y = 0;
};

// A page of 612 x 792 points; the words at 10 points. `pageEntries` go into the page
// dictionary (e.g. "/Annots [6 0 R]"), `objects` are added from number 6 on; `drawing` is
// content drawn after the words.
std::string RightToLeftPdf(const std::vector<PlacedWord>& words, const std::string& pageEntries = "",
                           const std::vector<std::pair<int, std::string>>& objects = {},
                           const std::string& drawing = "");

} // namespace testsupport
