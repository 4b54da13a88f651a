#pragma once
// The charset choice for one font of a loaded page: the row of the charset table whose
// charset lets the installed face show the most of the font's text and whose code page
// writes the most of it in single bytes. Where one glyph set covers the text only in part,
// the uncovered pieces of the font's phrases are split off onto a copy of the font, which is
// appended to the document fonts (and gets its own choice when the caller reaches it).
// Throws only on allocation failure.
#include "engine/page/model/CEDOCObList.h"

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

class CEDOCFont;
class InstalledFontTable;
struct ConversionSettings;

namespace AdjustPhrase {
class MeasureContext;
}

// The face the font is measured in: the installed table's face for its display name, else
// that name; Courier faces as "Courier New", ZapfDingbats as "Wingdings".
std::string CharSetFaceName(const CEDOCFont& font, const InstalledFontTable* installed);

// The non-blank characters of a font's phrases with how often each occurs, by character.
using CharacterCounts = std::vector<std::pair<char32_t, long>>;

class CEDOCPhrase;

// The counts of every font that has phrases in `phrases`, in one walk of the list. `visit`,
// when given, is shown each phrase counted with `data`: a pass of the caller's over the same
// phrases takes no walk of its own.
std::unordered_map<const CEDOCFont*, CharacterCounts> CharactersByFont(const CEDOCObList& phrases,
                                                                       void (*visit)(CEDOCPhrase&, void*) = nullptr,
                                                                       void* data = nullptr);

// `phrases` are the page's phrases (new pieces are inserted before the rest of the phrase
// they came from); `installed` may be null. `characters`, when given, are the font's counts
// over `phrases` as they are now; else they are counted here.
void FindCharSet(AdjustPhrase::MeasureContext& context, CEDOCFont& font, CEDOCObList& phrases,
                 const InstalledFontTable* installed, const ConversionSettings* settings,
                 CEDOCObList& documentFonts, const CharacterCounts* characters = nullptr);
