#pragma once
// What the embedded TrueType program (FontFile2) of a symbolic simple font says each of its
// codes stands for, read once per document and kept by the program's object number. Throws
// nothing: a missing or undecodable program says nothing.
#include "engine/reader/CosHandles.h"
#include "platform/fonts/TrueTypeCodeText.h"

#include <memory>

// Null when the descriptor has no FontFile2 or the program names no code.
std::shared_ptr<const platform::CodeTexts> ReadTrueTypeProgramTexts(CosObjRef fontDescriptor);
