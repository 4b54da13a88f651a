#pragma once
// EffectiveFontSize: the height on the page of one em of the text state's font, after the font
// matrix (Type 3 fonts: the em their widths measure, or where they measure none their FontBBox,
// through their FontMatrix), the font size, the text matrix, the CTM and an optional extra
// matrix; text at a slant of its own is measured across its baseline. Reads the font dictionary
// through the handle interface, whose exceptions pass through; a null font counts as a font that
// is not Type 3.
class OrelMatrix;
class TextState;

double EffectiveFontSize(const TextState& text, const OrelMatrix& ctm, const OrelMatrix* extra);
