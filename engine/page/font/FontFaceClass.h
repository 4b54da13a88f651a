#pragma once
// The kind of face a page font is (serif, sans serif or monospaced) as the font itself tells
// it: its name, else its embedded program (read once per document); and whether its program
// draws lowercase. Throws nothing but std::bad_alloc.
#include "platform/fonts/FaceClass.h"

class OrelFont;

// `name` is the font's name without its subset tag; a Type 0 font is asked through its
// descendant's program.
platform::FaceClass FontFaceClass(const OrelFont& font, const char* name);

// True when the font's embedded program draws its lowercase letters with ascenders, so they are
// no small capitals whatever its descriptor flags say; false when it has none or cannot tell.
bool FontProgramDrawsLowercase(const OrelFont& font);
