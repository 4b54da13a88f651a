#pragma once
// The loader's charset pass: every font of a page takes the script row whose character set
// best covers the text shown in it (the charset choice of the measuring layer), each with a
// fresh measuring context. Throws only on allocation failure.
class CEDOCPage;
class InstalledFontTable;
struct ConversionSettings;

// Marks the page when no phrase's text holds a right-to-left character. With `kinds`, the walk
// that counts the characters also does what UnderscoresToTextAndNormalizeKinds does where it
// can; true when that pass has nothing left.
bool ChooseFontCharsets(CEDOCPage& page, const InstalledFontTable* installed, const ConversionSettings& settings,
                        bool kinds = false);
