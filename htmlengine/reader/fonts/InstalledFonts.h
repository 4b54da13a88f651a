#pragma once
// The installed faces as the font loader sees them: one entry per face under its full name
// ("Arial Bold Italic"), split into words, with the file that holds it; and the rules that
// choose an installed face for a PDF font name, or from the font's flags when no name
// matches. Built from the platform's font enumeration once per conversion. Throws nothing.
#include "platform/fonts/InstalledFaces.h"

#include <string>
#include <vector>

namespace glean {

struct CInstalledFontEntry {
    std::string fullName;
    std::vector<std::string> words;
    int score = 0;
    int missing = 0;
    bool firstWordMatched = false;
    bool symbolCharset = false;
    std::string file;
    int index = 0;
    std::string originalName; // the name the face keeps for loading after Exclude
};

// The flags of a font record that the fallback reads.
struct CFallbackFlags {
    bool symbolic = false;
    bool fixedPitch = false;
    bool script = false;
    bool serif = false;
    bool italic = false;
};

class CInstalledFonts {
public:
    // More faces than this are ignored.
    static constexpr std::size_t kMaxEntries = 10000;

    explicit CInstalledFonts(const std::vector<platform::InstalledFace>& faces);
    // From the installed faces that fontconfig reports.
    static CInstalledFonts FromSystem();

    // Takes a face out of name matching for the rest of the conversion.
    void Exclude(const std::string& name);
    // The face chosen for a PDF font name, or false with `faceName` untouched.
    bool MatchName(std::string name, std::string& faceName);
    // A face from the font's flags; `baseFontName` tells bold ("Bold" in it).
    std::string ChooseFallbackFace(const CFallbackFlags& flags, const std::string& baseFontName) const;
    // The entry of a face name, or null.
    const CInstalledFontEntry* Find(const std::string& fullName) const;
    // The entry whose face is installed under this name, excluded or not; null when none.
    const CInstalledFontEntry* FindFile(const std::string& fullName) const;

    const std::vector<CInstalledFontEntry>& Entries() const { return entries_; }
    bool ArialUnicodeInstalled() const { return arialUnicodeInstalled_; }

private:
    void Add(const std::string& fullName, const platform::InstalledStyle& style, bool symbolCharset);

    std::vector<CInstalledFontEntry> entries_;
    bool arialUnicodeInstalled_ = false;
};

// Splits a face name into words at spaces; a space at the start of a word stays in it and the
// last word is always added.
std::vector<std::string> SplitFaceWords(const std::string& fullName);

} // namespace glean
