/*
 * Tells serif, sans and monospaced faces apart by two paths that share nothing but the result
 * type. By name, the text is folded to bare lowercase and run through tables, monospaced before
 * sans before serif, save that the TX families are settled early on their own. The first hit
 * decides, and since one name can match several tables, the order is part of the answer. By
 * program, FreeType opens the bytes and the fixed-pitch flag is asked first, then the OS/2 family
 * class, then PANOSE.
 */
#include "platform/fonts/FaceClass.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <string>

namespace platform {

namespace {

// Lets one table entry match every spelling of a name: "ABCDEF+Times-Roman" and "Times Roman" both
// become "timesroman". Digits and other signs stay, as TexCut needs the digits.
std::string Folded(std::string_view name)
{
    // Only the place of the plus sign is tested. A bare "ABCDEF+" has seven characters and is
    // kept, so the index is in range and the rest is not empty.
    if (name.size() > 7 && name[6] == '+')
        name.remove_prefix(7);
    std::string out;
    for (char c : name)
        if (c != ' ' && c != '-' && c != '_')
            out += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return out;
}

bool StartsWith(const std::string& s, std::string_view prefix) { return s.compare(0, prefix.size(), prefix) == 0; }
bool Has(const std::string& s, std::string_view part) { return s.find(part) != std::string::npos; }

// The TeX families name their cut in a few letters before the design size: CMTT10, SFRM1000.
bool TexCut(const std::string& s, std::string_view prefix)
{
    // At least one digit must follow the prefix, and nothing but digits: "cmb" takes "cmb10" but
    // not "cmbx12", so short prefixes can stand beside longer ones in any order.
    return StartsWith(s, prefix) && s.size() > prefix.size() &&
           std::all_of(s.begin() + static_cast<long>(prefix.size()), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

FaceClass FaceClassOfName(std::string_view name)
{
    const std::string s = Folded(name);
    if (s.empty())
        return FaceClass::kUnknown;
    // Typewriter cuts first: "DejaVuSansMono" and "LMMonoLt" are monospaced.
    static const std::string_view kMonoCuts[] = {"cmtt", "cmsltt", "cmitt", "cmtcsc", "sftt", "sfit", "sfst",
                                                 "ectt", "ecit", "ecst", "tctt"};
    for (std::string_view cut : kMonoCuts)
        if (TexCut(s, cut))
            return FaceClass::kMonospace;
    // The TX and newTX families (Times-like, with their own typewriter and sans): rtxr, txtt, ntxss.
    for (std::string_view family : {"rtx", "ntx", "newtx", "t1x", "tx"})
        if (StartsWith(s, family) && s.size() <= family.size() + 6) {
            // The length limit of six keeps longer names that merely begin with these letters out.
            // "rtxr" leaves "r" and is serif, "ntxss" leaves "ss" and is sans.
            const std::string cut = s.substr(family.size());
            if (Has(cut, "tt"))
                return FaceClass::kMonospace;
            if (Has(cut, "ss"))
                return FaceClass::kSans;
            // Symbol and extension cuts get no answer here and go on to the later tables: "txsy"
            // ends as kUnknown.
            if (!Has(cut, "sy") && !Has(cut, "ex"))
                return FaceClass::kSerif;
        }
    static const std::string_view kMono[] = {"mono", "courier", "typewriter", "consolas", "inconsolata", "menlo",
                                             "lucidaconsole", "sourcecodepro", "texgyrecursor", "nimbusmon"};
    // These parts may stand anywhere in the name, so the maker's name at the start, as in
    // "Monotype Corsiva", must not count as "mono".
    for (std::string_view part : kMono)
        if (Has(s, part) && !StartsWith(s, "monotype"))
            return FaceClass::kMonospace;
    static const std::string_view kSansCuts[] = {"cmss", "cmssbx", "cmssi", "cmssdc", "cmssq", "cmssqi", "sfss", "sfsx",
                                                 "sfsi", "ecss", "ecsx", "ecsi"};
    for (std::string_view cut : kSansCuts)
        if (TexCut(s, cut))
            return FaceClass::kSans;
    static const std::string_view kSans[] = {"sans", "helvetica", "arial", "verdana", "tahoma", "calibri", "frutiger",
                                             "univers", "futura", "gillsans", "lucidagrande", "segoeui", "texgyreheros",
                                             "texgyreadventor", "nimbussan", "avantgarde", "optima", "myriad"};
    // Sans parts are tried before the serif ones because names hold both: "MS Sans Serif" contains
    // "serif", and "HelveticaNeue-Roman" contains "roman".
    for (std::string_view part : kSans)
        if (Has(s, part))
            return FaceClass::kSans;
    static const std::string_view kSerifCuts[] = {"cmr", "cmti", "cmbx", "cmbxti", "cmbxsl", "cmsl", "cmcsc", "cmmi",
                                                  "cmmib", "cmb", "cmu", "cmfib", "cmdunh", "sfrm", "sfti", "sfbx",
                                                  "sfbi", "sfsl", "sfcc", "sfxc", "ecrm", "ecti", "ecbx", "ecbi",
                                                  "ecsl", "eccc", "ecxc", "tcrm", "tcti", "tcbx"};
    for (std::string_view cut : kSerifCuts)
        if (TexCut(s, cut))
            return FaceClass::kSerif;
    static const std::string_view kSerif[] = {"serif", "roman", "times", "texgyretermes", "texgyrepagella",
                                              "texgyreschola", "texgyrebonum", "palatino", "palladio", "georgia",
                                              "garamond", "baskerville", "bookman", "bookantiqua", "century",
                                              "charter", "utopia", "minion", "caslon", "cambria", "constantia",
                                              "nimbusrom", "p052", "c059", "bodoni", "didot", "plantin",
                                              "sabon", "stix", "cmuserif", "kpfonts", "fourier", "mathptmx",
                                              "libertine", "libertinus", "gentium", "charis", "lmroman", "lmmath",
                                              "oldstandard", "newcm", "erewhon", "heuristica", "crimson",
                                              "ebgaramond", "sourceserif", "cochineal", "tinos"};
    for (std::string_view part : kSerif)
        if (Has(s, part))
            return FaceClass::kSerif;
    return FaceClass::kUnknown;
}

FaceClass FaceClassOfProgram(std::span<const uint8_t> program)
{
    if (program.empty())
        return FaceClass::kUnknown;
    // Each call has a FreeType instance of its own, so calls share no FreeType state.
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
        return FaceClass::kUnknown;
    FaceClass result = FaceClass::kUnknown;
    FT_Face face = nullptr;
    // FreeType reads from the caller's bytes without copying them, so they must stay in place
    // until FT_Done_Face below.
    if (FT_New_Memory_Face(library, program.data(), static_cast<FT_Long>(program.size()), 0, &face) == 0) {
        // A subset of one or two glyphs tells nothing by its widths, but the flag is the font's own.
        if (FT_IS_FIXED_WIDTH(face)) {
            result = FaceClass::kMonospace;
        } else if (const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
                   os2 && os2->version != 0xFFFF) {
            // The class is the high byte, the subclass the low one: 0x0805 gives 8, sans. The mask
            // drops the sign bits that shifting a negative value brings in.
            const int familyClass = (os2->sFamilyClass >> 8) & 0xFF;
            // PANOSE is asked only when the class is 0. Other classes outside 1 to 5, 7 and 8
            // leave the result unknown.
            if ((familyClass >= 1 && familyClass <= 5) || familyClass == 7)
                result = FaceClass::kSerif;
            else if (familyClass == 8)
                result = FaceClass::kSans;
            else if (familyClass == 0 && os2->panose[0] == 2) {
                // PANOSE Latin text: proportion 9 is monospaced, serif styles 11 to 13 are sans.
                const int serifStyle = os2->panose[1];
                // Proportion goes before serif style, since a monospaced face has a serif style
                // too. Styles 0 and 1 name no shape and leave the result unknown.
                if (os2->panose[3] == 9)
                    result = FaceClass::kMonospace;
                else if (serifStyle >= 11 && serifStyle <= 13)
                    result = FaceClass::kSans;
                else if (serifStyle >= 2 && serifStyle <= 10)
                    result = FaceClass::kSerif;
            }
        }
        FT_Done_Face(face);
    }
    // Reached also when the face did not open. The face has to go first, as closing the library
    // would destroy it.
    FT_Done_FreeType(library);
    return result;
}

} // namespace platform
