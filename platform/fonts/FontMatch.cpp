/*
 * Finds an installed font file for a face name or for a set of characters by asking fontconfig.
 * Both public calls start a pattern with what is wanted and hand it to MatchStyled, which adds
 * weight and slant, runs the match and passes the answer to TakeMatch. A face name is first split
 * into family and style, and the family then goes through the alias table. The configuration
 * loaded by the constructor serves each call; without it they answer false.
 */
#include "platform/fonts/FontMatch.h"

#include "platform/fonts/FontAliases.h"

#include <fontconfig/fontconfig.h>


namespace platform {

namespace {

// The Windows names the writers use stand for their metric-compatible families.
std::string Requested(const std::string& family)
{
    // The comparison is exact, case included, and only the first family of an entry is used,
    // whether or not it is installed.
    for (const FontAlias& alias : FontAliases())
        if (family == alias.windowsName && alias.families[0])
            return alias.families[0];
    return family;
}

bool Contains(const std::string& text, const char* word) { return text.find(word) != std::string::npos; }

// A face name as documents write it ("Arial Bold", "Arial,BoldItalic", "TimesNewRoman-Italic")
// split into a family and its weight and slant.
struct FaceRequest {
    std::string family;
    bool bold = false;
    bool italic = false;
};

FaceRequest SplitFaceName(const std::string& faceName)
{
    FaceRequest request;
    std::string family = faceName;
    std::string style;
    const size_t cut = family.find_first_of(",-");
    if (cut != std::string::npos) {
        style = family.substr(cut + 1);
        family.resize(cut);
    }
    // Trailing style words of a name written with blanks.
    static const char* const kWords[] = {" Bold", " Italic", " Oblique", " Regular"};
    // Passes repeat until one strips nothing, because the words are tried in a fixed order: "Arial
    // Bold Italic" loses " Italic" in the first pass and " Bold" only in the second.
    for (bool found = true; found;) {
        found = false;
        for (const char* word : kWords) {
            const std::string w(word);
            // The strict comparison leaves at least one character of family.
            if (family.size() > w.size() && family.compare(family.size() - w.size(), w.size(), w) == 0) {
                style += w;
                family.resize(family.size() - w.size());
                found = true;
            }
        }
    }
    // Searching for substrings lets run-together styles count: "BoldItalic" sets both flags, and
    // "BoldMT" is bold.
    request.bold = Contains(style, "Bold") || Contains(style, "Black") || Contains(style, "Heavy");
    request.italic = Contains(style, "Italic") || Contains(style, "Oblique");
    // PostScript names run the words of a family together.
    if (family == "TimesNewRoman" || family == "TimesNewRomanPS") family = "Times New Roman";
    if (family == "CourierNew" || family == "CourierNewPS") family = "Courier New";
    if (family == "ArialMT") family = "Arial";
    request.family = family;
    return request;
}

} // namespace

FontMatcher::FontMatcher() : config_(FcInitLoadConfigAndFonts()) {}

FontMatcher::~FontMatcher()
{
    if (config_) FcConfigDestroy(static_cast<FcConfig*>(config_));
}

namespace {

// Destroys `found` on either outcome. Its strings belong to the pattern, so they are copied into
// `match` first; without a file, `match` stays as it was.
bool TakeMatch(FcPattern* found, MatchedFontFile& match)
{
    FcChar8* file = nullptr;
    FcChar8* name = nullptr;
    int index = 0;
    const bool ok = FcPatternGetString(found, FC_FILE, 0, &file) == FcResultMatch && file;
    if (ok) {
        match.file = reinterpret_cast<const char*>(file);
        FcPatternGetInteger(found, FC_INDEX, 0, &index);
        match.index = index;
        match.family = FcPatternGetString(found, FC_FAMILY, 0, &name) == FcResultMatch && name
                           ? reinterpret_cast<const char*>(name)
                           : std::string();
    }
    FcPatternDestroy(found);
    return ok;
}

// Adds the style to `pattern`, takes the best installed face for it and destroys the pattern.
bool MatchStyled(FcConfig* config, FcPattern* pattern, bool bold, bool italic, MatchedFontFile& match)
{
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    // The configuration's rules must run before the defaults fill what is still unset, and
    // FcFontMatch expects both done.
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* found = FcFontMatch(config, pattern, &result);
    FcPatternDestroy(pattern);
    return found && TakeMatch(found, match);
}

} // namespace

bool FontMatcher::Match(const std::string& faceName, MatchedFontFile& match)
{
    FcConfig* config = static_cast<FcConfig*>(config_);
    if (!config) return false;
    FcPattern* pattern = FcPatternCreate();
    if (!pattern) return false;
    // Splitting comes first because aliases compare whole names: "Arial Bold" would miss an entry
    // for "Arial".
    const FaceRequest request = SplitFaceName(faceName);
    const std::string family = Requested(request.family);
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    return MatchStyled(config, pattern, request.bold, request.italic, match);
}

bool FontMatcher::MatchCharacters(std::u32string_view characters, const char* generic, bool bold, bool italic,
                                  MatchedFontFile& match)
{
    FcConfig* config = static_cast<FcConfig*>(config_);
    if (!config || characters.empty()) return false;
    FcCharSet* wanted = FcCharSetCreate();
    if (!wanted) return false;
    for (char32_t c : characters)
        FcCharSetAddChar(wanted, c);
    FcPattern* pattern = FcPatternCreate();
    if (!pattern) {
        FcCharSetDestroy(wanted);
        return false;
    }
    // The character set weighs more than the family in fontconfig's match.
    FcPatternAddCharSet(pattern, FC_CHARSET, wanted);
    // The pattern holds its own reference to the set, so this only drops ours.
    FcCharSetDestroy(wanted);
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(generic));
    return MatchStyled(config, pattern, bold, italic, match);
}

} // namespace platform
