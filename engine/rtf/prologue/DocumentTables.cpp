/*
 * Gives out colour numbers by list position and turns the font, colour and list tables into the
 * RTF header. SeedColourTable has to fill the empty colour list first, so that entry 0 is taken
 * before ColourIndexInTable hands out positions. WriteDocumentPrologue appends the font, colour
 * and list tables to one string and leaves the outer group open for the body, and WriteDocumentEnd
 * closes it. The writers walk the lists from the head, so the order of a list is what ties a
 * number in the body to its entry.
 */
#include "engine/rtf/prologue/DocumentTables.h"

#include "engine/page/model/CEDOCFont.h"
#include "engine/rtf/measure/FontNames.h"
#include "platform/text/Formatted.h"

#include <algorithm>

namespace {

// The family control word of a font table entry.
const char* FamilyWord(const CEDOCFont& font)
{
    if (font.kind == CEDOCFont::kType0)
        return "\\fnil";
    if (font.charsetRow == 2 || font.charsetRow == 3)
        return "\\ftech";
    const bool fixed = (font.flags & CEDOCFont::kFixedPitch) != 0;
    if (font.flags & CEDOCFont::kSerif)
        return fixed ? "\\fmodern" : "\\froman";
    return fixed ? "\\fnil" : "\\fswiss";
}

// Maps a level style to RTF's number format code. The two orders differ, so the number can't be
// passed through: style 3 (a b c) is code 4, and style 6 (I II) is code 1. Unlisted styles become
// 23, a bullet.
const char* LevelStyleCode(int style)
{
    switch (style) {
    case 2:
        return "0";
    case 3:
        return "4";
    case 4:
        return "3";
    case 5:
        return "2";
    case 6:
        return "1";
    default:
        return "23";
    }
}

// A face name as font-table text: RTF's syntax characters left out, and seven-bit, as the
// whole file is: a Latin-1 unit as a hex escape, any other as \u with a "?" after it.
std::string RtfFaceText(const CEDOCString& name)
{
    std::string out;
    for (int i = 0; i < name.GetLength(); ++i) {
        const char16_t c = name.GetAt(i);
        if (c == u'\\' || c == u'{' || c == u'}' || c == u';')
            continue;
        if (c < 0x80)
            out += static_cast<char>(c);
        else if (c <= 0xFF)
            platform::AppendPrintf(out, "\\'%02x", static_cast<unsigned>(c));
        else
            platform::AppendPrintf(out, "\\u%d?", static_cast<int>(static_cast<int16_t>(c)));
    }
    return out;
}

} // namespace

int ColourIndexInTable(CEDOCObList& colours, uint32_t value, bool skipFirst)
{
    int index = 0;
    for (ListPosition p = colours.GetHeadPosition(); p; ++index) {
        const auto* colour = static_cast<const CEDOCColor*>(colours.GetNextValue(p));
        // The skipped entry is still counted, so the result is a true list position. In a freshly
        // seeded table, black with skipFirst passes over entry 0, finds no match and is appended
        // as entry 3.
        if (index == 0 && skipFirst)
            continue;
        if (colour && colour->value == value)
            return index;
    }
    colours.AddTail(new CEDOCColor(value));
    return index;
}

int FindColourInTable(const CEDOCObList& colours, uint32_t value)
{
    int index = 0;
    for (ListPosition p = colours.GetHeadPosition(); p; ++index)
        if (const auto* colour = static_cast<const CEDOCColor*>(colours.GetNextValue(p)); colour && colour->value == value)
            return index;
    return -1;
}

void SeedColourTable(CEDOCObList& colours)
{
    // Values are 0x00BBGGRR, so these are black, yellow and blue. The black one only holds place
    // 0, which WriteColourTable writes as an empty entry.
    for (uint32_t value : {0x000000u, 0x00FFFFu, 0xFF0000u})
        colours.AddTail(new CEDOCColor(value));
}

bool WriteFontTable(std::string& out, const CEDOCObList& fonts)
{
    bool cjk = false;
    out += "{\\fonttbl{\\f0\\froman\\fcharset0 Times New Roman;}";
    int index = 0;
    for (ListPosition p = fonts.GetHeadPosition(); p; ++index) {
        const auto* font = dynamic_cast<const CEDOCFont*>(fonts.GetNextValue(p));
        // Entry 0 was written above as \f0. An entry that is no CEDOCFont is left out but still
        // counted, so the later \f numbers keep matching their list positions.
        if (index == 0 || !font)
            continue;
        const int charset = font->GetCharset(font->GetCodePage(1252) == 932 ? 128 : 0);
        if (IsCJKFontName(font->faceName))
            cjk = true;
        platform::AppendPrintf(out, "{\\f%d%s\\fcharset%d %s;}", index, FamilyWord(*font), charset,
                                  RtfFaceText(font->faceName).c_str());
    }
    out += "}\n";
    return cjk;
}

void WriteColourTable(std::string& out, const CEDOCObList& colours)
{
    // The lone semicolon is entry 0, the reader's automatic colour; the loop therefore starts its
    // output with entry 1.
    out += "{\\colortbl;";
    int index = 0;
    for (ListPosition p = colours.GetHeadPosition(); p; ++index) {
        const auto* colour = static_cast<const CEDOCColor*>(colours.GetNextValue(p));
        if (index == 0 || !colour)
            continue;
        platform::AppendPrintf(out, "\\red%d\\green%d\\blue%d;", static_cast<int>(colour->value & 0xFF),
                                  static_cast<int>((colour->value >> 8) & 0xFF),
                                  static_cast<int>((colour->value >> 16) & 0xFF));
    }
    out += "}\n";
}

void WriteListTable(std::string& out, CEDOCObList& lists, RtfIdSequence& ids)
{
    out += "{\\*\\listtable";
    for (ListPosition p = lists.GetHeadPosition(); p;) {
        auto* list = static_cast<ListDefinition*>(lists.GetNextValue(p));
        // Lists, templates and levels draw on the same sequence. From a fresh one, a list with
        // three levels gets id 1, template id 2 and level ids 3 to 5, and the next list gets id 6.
        list->id = ids.Next();
        platform::AppendPrintf(out, "{\\list\\listtemplateid%d\\listhybrid\n", ids.Next());
        int indent = 720;
        for (ListLevelDefinition& level : list->levels) {
            // An unset start is replaced in the definition itself, so callers see 1 there
            // afterwards. A start of 0 is kept.
            if (level.start < 0)
                level.start = 1;
            platform::AppendPrintf(out,
                                      "{\\listlevel\\levelnfc%s\\levelnfcn%s\\leveljc0\\leveljcn0\\levelfollow0"
                                      "\\levelstartat%i\\levelspace360\\levelindent0{\\leveltext\\leveltemplateid%d",
                                      LevelStyleCode(level.style), LevelStyleCode(level.style), level.start, ids.Next());
            for (char16_t unit : level.text)
                out += static_cast<char>(unit & 0xFF);
            out += ";}{\\levelnumbers";
            out += level.numbers;
            out += ";}\\chbrdr\\brdrnone\\brdrcf1\\chshdng0\\chcfpat1\\chcbpat1 ";
            // Readers set a level's numbers in the level's own font, not in the paragraph's:
            // without one they take the document's default, and a number in a face wider than
            // the page's overruns its hanging indent and pushes the item's text to a new line.
            out += level.markerFormat;
            // Indents are in twips: the first level's text stands at 720 with its number hanging
            // 360 to the left, and the next level's text stands at 1440.
            platform::AppendPrintf(out, "\\fi-360\\li%d\\jclisttab\\tx%d}\n", indent, indent);
            indent += 720;
        }
        platform::AppendPrintf(out, "{\\listname ;}\\listid%d}\n", list->id);
    }
    out += "}{\\*\\listoverridetable\n";
    // The \ls numbers count from 1 in list order. This second pass reads the ids that the loop
    // above has just stored, so it can't run before it.
    int n = 1;
    for (ListPosition p = lists.GetHeadPosition(); p; ++n) {
        const auto* list = static_cast<const ListDefinition*>(lists.GetNextValue(p));
        platform::AppendPrintf(out, "{\\listoverride\\listid%d\\listoverridecount0\\ls%d}\n", list->id, n);
    }
    out += "}";
}

void WriteDocumentPrologue(std::string& out, const CEDOCObList& fonts, const CEDOCObList& colours, CEDOCObList& lists,
                           RtfIdSequence& ids)
{
    platform::AppendPrintf(out, "{\\rtf1\\ansi\\ansicpg%d\\deff0\\dntblnsbdb\\viewkind1\n", 1252);
    const bool cjk = WriteFontTable(out, fonts);
    WriteColourTable(out, colours);
    WriteListTable(out, lists, ids);
    out += "{\\stylesheet{\\*\\cs0 \\additive Default Paragraph Font;}\n}\n";
    // No space follows the last control word, so a body that began with a letter or digit would be
    // read as part of it.
    out += "\\jexpand";
    if (cjk)
        out += "\\lnbrkrule";
}

void WriteDocumentEnd(std::string& out) { out += "}"; }
