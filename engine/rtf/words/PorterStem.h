#pragma once
// The Porter stemmer over rule lists: reduces an English word to its stem in place. Works only
// on the caller's buffer, so concurrent calls never share state.
#include <string>

// Lower-cases `word` in place and stems it; true after stemming. A character that is not an
// ASCII letter stops the call with false, the letters before it lower-cased, nothing stemmed.
bool PorterStem(std::string& word);
