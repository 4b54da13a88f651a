#pragma once
// How the loader names a page's fonts and form-field fonts with the faces the writers put in
// their output: a Windows-style font request built from the PDF font's name, flags and script
// row, answered by the shared font layer. Throws only on allocation failure.
#include "platform/fonts/LogicalFont.h"

#include <optional>

class CEDOCFont;
class CEDOCFormField;
class CEDOCObList;
class InstalledFontTable;

// Form-field flags the loader sets from the field's font name.
constexpr int kFieldBold = 0x800;
constexpr int kFieldItalic = 0x1000;

// The request for a page font; none for "SymbolMT", which keeps its name.
std::optional<platform::LogicalFontRequest> FaceRequest(const CEDOCFont& font);

// Makes every font of the list whose glyphs all advance alike fixed pitch, so that it is
// written, and measured, with a monospaced face.
void TakeEvenWidthsAsFixedPitch(CEDOCObList& fonts);

// Sets the font's face to the face that answers its request (row 1 for "SymbolMT"). A font
// the layer cannot answer at all keeps its name.
void ResolveFontFace(CEDOCFont& font);

// Bold and italic from the field's font name, and the face: "Times New Roman" for a name
// beginning with TimesNewRoman, else the installed face stored for the name, else the name's
// display form.
void NormalizeFieldFont(CEDOCFormField& field, const InstalledFontTable* installed);
