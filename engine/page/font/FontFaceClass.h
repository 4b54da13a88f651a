#pragma once
// The kind of face a page font is (serif, sans serif or monospaced) as the font itself tells
// it: its name, else its embedded program (read once per document). Throws nothing but
// std::bad_alloc.
#include "platform/fonts/FaceClass.h"

class OrelFont;

// `name` is the font's name without its subset tag; a Type 0 font is asked through its
// descendant's program.
platform::FaceClass FontFaceClass(const OrelFont& font, const char* name);
