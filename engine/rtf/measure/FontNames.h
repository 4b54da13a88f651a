#pragma once
// The display forms of PDF font names that the page loader, the charset choice and the RTF
// font table share. Pure functions over the name's code units; throw only on allocation
// failure.
#include <string>

class CEDOCFont;
class CEDOCString;

// The display form of a PDF font name, at most 255 bytes: for a Type0 font (kind 5) whose name
// holds a byte of 0x80 or above, every byte as an RTF hex escape; "ZapfDingbats" as it is;
// otherwise cut at the first ',' and then the first '-', '_' made a blank, and words set off
// by a blank where a lower-case letter meets an upper-case one and where a letter meets a
// digit ("TimesNewRoman,Bold" gives "Times New Roman"). Reads the low byte of each unit.
std::string NormalizeFontName(const CEDOCString& face, int kind);
std::string FontFaceName(const CEDOCFont& font);

// True for the East Asian faces whose names the RTF writers treat apart.
bool IsCJKFontName(const CEDOCString& face);
