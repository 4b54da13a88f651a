/*
 * Finds the FreeType glyph index for a one-byte code. SimpleGlyphIndex looks for the glyph's name
 * in the font program, then translates the name into a code for each character map, and last tries
 * the code itself in any map. The searches switch the face's active map, which other users of the
 * face depend on, so a guard puts the earlier one back. A glyph found for a nameless code may also
 * give that code a name in the font.
 */
#include "htmlengine/reader/fonts/GlyphNameTable.h"
#include "htmlengine/reader/fonts/PdfFont.h"

#include <cstring>

namespace glean {

namespace {

// Restores the face's active character map when a search through the others ends.
class CharmapGuard {
public:
    explicit CharmapGuard(FT_Face face) : face_(face), saved_(face->charmap) {}
    ~CharmapGuard()
    {
        // A face that had no active map has nothing to put back.
        if (saved_) FT_Set_Charmap(face_, saved_);
    }
    CharmapGuard(const CharmapGuard&) = delete;
    CharmapGuard& operator=(const CharmapGuard&) = delete;

private:
    FT_Face face_;
    FT_CharMap saved_;
};

// The glyph of `code` in the active map, else in each map in turn.
FT_UInt CharIndexInAnyMap(FT_Face face, FT_ULong code)
{
    // The active map is tried before the guard exists, so the usual hit switches no maps. FreeType
    // answers 0 for a character the map lacks.
    if (FT_UInt index = FT_Get_Char_Index(face, code)) return index;
    CharmapGuard guard(face);
    for (int i = 0; i < face->num_charmaps; ++i) {
        // FreeType refuses to select some maps, such as those for variation selectors; a look-up
        // after a refusal would only ask the previous map again.
        if (FT_Set_Charmap(face, face->charmaps[i]) != 0) continue;
        if (FT_UInt index = FT_Get_Char_Index(face, code)) return index;
    }
    return 0;
}

const GlyphNameTable* BaseTable(const CPdfFont& font)
{
    switch (font.encoding) {
    case kEncodingStandard: return &StandardEncodingTable();
    case kEncodingMacRoman: return &MacRomanEncodingTable();
    case kEncodingWinAnsi: return &WinAnsiEncodingTable();
    case kEncodingMacExpert: return &MacExpertEncodingTable();
    case kEncodingZapfDingbats:
        // The substitute face's map carries the substitute codes; an embedded program its own.
        return font.symbolic && !font.ownsFace ? &ZapfDingbatsSubstituteTable() : &ZapfDingbatsEncodingTable();
    case kEncodingSymbol: return &SymbolEncodingTable();
    default: return nullptr;
    }
}

// The code of a glyph name for a character map: the preferred table first, then the others.
bool NameToMapCode(const CPdfFont& font, const char* name, bool unicodeMap, uint16_t* code)
{
    // A Unicode map is keyed by Unicode values, so the glyph list leads there; for other maps the
    // font's own encoding does, if it has a table.
    const GlyphNameTable* preferred = unicodeMap ? &GlyphListTable() : BaseTable(font);
    if (preferred && preferred->NameToCode(name, code)) return true;
    for (const GlyphNameTable* table : {&GlyphListTable(), &StandardEncodingTable(), &WinAnsiEncodingTable(),
                                        &MacRomanEncodingTable(), &SymbolEncodingTable(),
                                        &ZapfDingbatsEncodingTable()})
        if (table != preferred && table->NameToCode(name, code)) return true;
    return false;
}

} // namespace

uint16_t SimpleGlyphIndex(CPdfFont& font, uint8_t code)
{
    FT_Face face = font.face;
    if (!face) return 0;
    const char* name = font.GlyphName(code);
    if (name && std::strcmp(name, ".notdef") == 0) return 0;
    if (name) {
        std::string glyph = name; // the name may be replaced below
        if (FT_UInt index = FT_Get_Name_Index(face, glyph.c_str())) return static_cast<uint16_t>(index);
        // The guard ends with this block, so the search by bare code further down starts again
        // from the face's original map.
        CharmapGuard guard(face);
        for (int i = 0; i < face->num_charmaps; ++i) {
            if (FT_Set_Charmap(face, face->charmaps[i]) != 0) continue;
            if (FT_UInt index = FT_Get_Name_Index(face, glyph.c_str())) return static_cast<uint16_t>(index);
        }
        for (int i = 0; i < face->num_charmaps; ++i) {
            if (FT_Set_Charmap(face, face->charmaps[i]) != 0) continue;
            uint16_t mapped = 0;
            if (!NameToMapCode(font, glyph.c_str(), face->charmaps[i]->encoding == FT_ENCODING_UNICODE, &mapped)) continue;
            if (FT_UInt index = FT_Get_Char_Index(face, mapped)) return static_cast<uint16_t>(index);
        }
    }
    FT_UInt index = CharIndexInAnyMap(face, code);
    // Only a code without a name learns one from the program. GlyphName then returns it, which
    // lets CodeToUnicode find text by name, and the next call here takes the name route.
    if (index && !name && FT_HAS_GLYPH_NAMES(face)) {
        char glyphName[64] = {};
        if (FT_Get_Glyph_Name(face, index, glyphName, sizeof glyphName) == 0 && glyphName[0])
            font.differenceNames[code] = glyphName;
    }
    return static_cast<uint16_t>(index);
}

} // namespace glean
