/*
 * Turns the enumerated faces into a flat list of styled entries, then answers which face stands
 * for a PDF font name. MatchName tries fixed substitutions first, next scores the entries by the
 * words of their names, and last tries a few more fixed names. ChooseFallbackFace works from the
 * font's flags instead and also reads the list for script faces. A returned name need not belong
 * to an entry, since the fixed rules do not check the list. MatchName keeps its scores inside the
 * shared entries, so one object cannot serve two threads at once.
 */
#include "htmlengine/reader/fonts/InstalledFonts.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

namespace glean {

namespace {

bool Contains(const std::string& text, const char* part)
{
    return text.find(part) != std::string::npos;
}

bool StartsWith(const std::string& text, const char* part)
{
    // Searching backwards from position 0 can only match at the start, so the rest of the text is
    // not scanned.
    return text.rfind(part, 0) == 0;
}

std::string StyledName(std::string base, bool bold, bool italic)
{
    if (bold) base += " Bold";
    if (italic) base += " Italic";
    return base;
}

} // namespace

std::vector<std::string> SplitFaceWords(const std::string& fullName)
{
    std::vector<std::string> words;
    std::string word;
    for (char c : fullName) {
        // A space met while the word is empty becomes its first character, so "A  B" with two
        // spaces gives "A" and " B". A trailing space leaves an empty last word.
        if (c == ' ' && !word.empty() && word != " ") {
            words.push_back(word);
            word.clear();
            continue;
        }
        word.push_back(c);
    }
    words.push_back(word);
    return words;
}

CInstalledFonts::CInstalledFonts(const std::vector<platform::InstalledFace>& faces)
{
    for (const auto& face : faces) {
        // Where the wide-coverage face is missing the writers fall back to Arial; its stand-in
        // must not pass for it.
        if (face.alias && face.faceName == "Arial Unicode MS") continue;
        bool symbol = std::find(face.charsets.begin(), face.charsets.end(), 2) != face.charsets.end();
        for (const auto& style : face.styles)
            Add(StyledName(face.faceName, style.bold, style.italic), style, symbol);
    }
    // Must come after every Add, because Exclude only changes entries already present. MatchName
    // reaches these names by its fixed rules instead of by score.
    for (const char* name : {"Symbol", "Wingdings", "Wingdings 2", "Wingdings 3", "ZapfDingbats"}) Exclude(name);
}

CInstalledFonts CInstalledFonts::FromSystem()
{
    return CInstalledFonts(*platform::SharedInstalledFaces());
}

void CInstalledFonts::Add(const std::string& fullName, const platform::InstalledStyle& style, bool symbolCharset)
{
    // Set before the limit and duplicate test, so the flag holds even if the entry is not stored.
    if (fullName == "Arial Unicode MS") arialUnicodeInstalled_ = true;
    // The first face added under a name wins; later ones are dropped along with their file.
    if (entries_.size() >= kMaxEntries || Find(fullName)) return;
    CInstalledFontEntry entry;
    entry.fullName = fullName.substr(0, 63);
    entry.originalName = entry.fullName;
    entry.words = SplitFaceWords(entry.fullName);
    if (entry.words.size() > 32) entry.words.resize(32);
    entry.symbolCharset = symbolCharset;
    entry.file = style.file;
    entry.index = style.index;
    entries_.push_back(std::move(entry));
}

const CInstalledFontEntry* CInstalledFonts::Find(const std::string& fullName) const
{
    for (const auto& entry : entries_)
        if (entry.fullName == fullName) return &entry;
    return nullptr;
}

const CInstalledFontEntry* CInstalledFonts::FindFile(const std::string& fullName) const
{
    for (const auto& entry : entries_)
        if (entry.originalName == fullName) return &entry;
    return nullptr;
}

void CInstalledFonts::Exclude(const std::string& name)
{
    for (auto& entry : entries_) {
        if (entry.fullName != name) continue;
        // Only the matching name and words are overwritten. originalName, file and index stay, so
        // FindFile still reaches the entry while Find no longer does under the old name.
        entry.fullName = "xxxTTCfontDoNOTmatchWithAnythinGxxx";
        for (auto& word : entry.words) word = "xxxDoNOTmatcHxxx";
    }
}

bool CInstalledFonts::MatchName(std::string name, std::string& faceName)
{
    // Works on the by-value copy. Five spaces replace the first "Extra", so that word of an
    // installed face finds nothing there to match.
    if (Contains(name, "Extra") && !Contains(name, "MT")) name.replace(name.find("Extra"), 5, "     ");
    if (Contains(name, "ZapfDingbats")) {
        faceName = "GLW/ZapfDingbats";
        return true;
    }
    struct Fixed {
        const char* pdfName;
        const char* face;
    };
    static constexpr Fixed kExact[] = {
        {"Times-Roman", "Times New Roman"},
        {"Times-Bold", "Times New Roman Bold"},
        {"Times-Italic", "Times New Roman Italic"},
        {"Times-BoldItalic", "Times New Roman Bold Italic"},
    };
    for (const auto& f : kExact)
        if (name == f.pdfName) return faceName = f.face, true;
    // Any name containing "Helvetica" ends here: "Helvetica-Condensed-BoldOblique" gives "Arial
    // Narrow Bold Italic". Slant is read from "Oblique" alone.
    if (Contains(name, "Helvetica")) {
        faceName = "Arial";
        if (Contains(name, "Condensed")) faceName += " Narrow";
        if (Contains(name, "Bold")) faceName += " Bold";
        if (Contains(name, "Oblique")) faceName += " Italic";
        return true;
    }
    static constexpr Fixed kCourier[] = {
        {"Courier", "Courier New"},
        {"Courier-Bold", "Courier New Bold"},
        {"Courier-Oblique", "Courier New Italic"},
        {"Courier-BoldOblique", "Courier New Bold Italic"},
    };
    for (const auto& f : kCourier)
        if (name == f.pdfName) return faceName = f.face, true;
    if (Contains(name, "+Symbol") || StartsWith(name, "Symbol")) return faceName = "Symbol", true;
    // The numbered faces are tested first because plain "Wingdings" is a substring of their names
    // too.
    if (Contains(name, "Wingdings3") || Contains(name, "Wingdings.3")) return faceName = "Wingdings 3", true;
    if (Contains(name, "Wingdings2") || Contains(name, "Wingdings.2")) return faceName = "Wingdings 2", true;
    if (Contains(name, "Wingdings")) return faceName = "Wingdings", true;

    CInstalledFontEntry* best = nullptr;
    for (auto& entry : entries_) {
        entry.score = entry.missing = 0;
        entry.firstWordMatched = false;
        const auto& words = entry.words;
        std::size_t first = 0;
        auto isPrefix = [](const std::string& w) {
            return strcasecmp(w.c_str(), "MS") == 0 || strcasecmp(w.c_str(), "MT") == 0 ||
                   strcasecmp(w.c_str(), "MV") == 0;
        };
        // A leading MS, MT or MV is skipped, so "MS UI Gothic" is matched from "Gothic" on. A face
        // whose first remaining word is not in the name drops out.
        if (!words.empty() && isPrefix(words[0]) && words.size() > 1) {
            first = 1;
            if (words.size() > 2 && strcasecmp(words[1].c_str(), "UI") == 0) first = 2;
        }
        if (first >= words.size() || !Contains(name, words[first].c_str())) continue;
        entry.score = 1;
        entry.firstWordMatched = true;
        for (std::size_t i = first + 1; i < words.size() && i <= 8; ++i) {
            if (Contains(name, words[i].c_str()))
                ++entry.score;
            else
                ++entry.missing;
        }
        // More matched words win, then fewer missing ones; on a full tie the earlier entry stays.
        // For "Verdana-Italic", "Verdana Bold Italic" scores 2 with 1 missing and loses to
        // "Verdana Italic" with 2 and 0.
        if (!best || entry.score > best->score) {
            best = &entry;
        } else if (entry.score == best->score && entry.missing < best->missing) {
            // For plain "Goudy", "Goudy Stout" (1 missing) would displace an earlier "Goudy Old
            // Style" (2 missing); this keeps the earlier one.
            bool keepGoudy = Contains(entry.fullName, "Goudy") && Contains(name, "Goudy") &&
                             Contains(entry.fullName, "Stout") && !Contains(name, "Stout");
            if (!keepGoudy) best = &entry;
        }
    }
    if (best) {
        // One matched word is too little for an "Old" face: "Bookman-Light" against "Bookman Old
        // Style" scores 1 with 2 missing. The answer is false at once, without trying the names
        // below.
        if (best->score == 1 && best->missing > 1 &&
            std::find(best->words.begin(), best->words.end(), "Old") != best->words.end())
            return false;
        faceName = best->fullName;
        return true;
    }
    // Reached only when no entry's first word occurs in the name. Longer Frutiger names come
    // before shorter ones, which would match them as well.
    if (Contains(name, "FuturaMdCnBT") || Contains(name, "EGEGBF+MyriadMM_700_600_") ||
        Contains(name, "EGEPGJ+MyriadMM_830_600_"))
        return faceName = "Arial Bold", true;
    if (Contains(name, "Frutiger-BoldItalic")) return faceName = "Arial Bold Italic", true;
    if (Contains(name, "Frutiger-Bold")) return faceName = "Arial Bold", true;
    if (Contains(name, "Frutiger")) return faceName = "Arial", true;
    if (Contains(name, "Sabon")) {
        faceName = StyledName("Times New Roman", Contains(name, "Bold"), Contains(name, "Italic"));
        return true;
    }
    return false;
}

std::string CInstalledFonts::ChooseFallbackFace(const CFallbackFlags& flags, const std::string& baseFontName) const
{
    bool bold = Contains(baseFontName, "Bold");
    // The order of the tests sets precedence: symbolic beats fixed pitch, then script, then serif.
    // Symbolic fonts lose bold and italic.
    if (flags.symbolic) return arialUnicodeInstalled_ ? "Arial Unicode MS" : "Arial";
    if (flags.fixedPitch) return StyledName("Courier New", bold, flags.italic);
    if (flags.script) {
        const char* firstScript = nullptr;
        bool freestyle = false, vladimir = false;
        for (const auto& entry : entries_) {
            if (!firstScript && Contains(entry.fullName, "Script")) firstScript = entry.fullName.c_str();
            // Brush Script MT wins wherever it stands in the list. The other two are only noted,
            // so that Freestyle beats Vladimir whatever their order, and the first "Script" face
            // comes last.
            if (strcasecmp(entry.fullName.c_str(), "Brush Script MT") == 0) return "Brush Script MT";
            if (entry.fullName == "Freestyle Script") freestyle = true;
            if (entry.fullName == "Vladimir Script") vladimir = true;
        }
        if (freestyle) return "Freestyle Script";
        if (vladimir) return "Vladimir Script";
        if (firstScript) return firstScript;
        return bold ? "Times New Roman Bold Italic" : "Times New Roman Italic";
    }
    if (flags.serif) return StyledName("Times New Roman", bold, flags.italic);
    return StyledName("Arial", bold, flags.italic);
}

} // namespace glean
