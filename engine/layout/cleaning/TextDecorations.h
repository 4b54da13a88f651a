#pragma once
// Text decorations drawn as paths: a thin rule under or through a run of phrases becomes the
// underline or strike-through flag of a copy of their font, the phrases are cut where the rule
// ends, and the rule leaves the page's path list. Also the height repair of phrases set in
// Type 3 fonts, whose glyph boxes cannot be trusted. Nothing here throws except on allocation
// failure.
#include "engine/page/model/CEDOCObList.h"

#include <cstdint>

// Asked with a rule colour and 1 (underline) or 2 (strike-through): whether such a rule may
// decorate text that it does not start at.
using DecorationCallback = bool (*)(uint32_t colour, int kind, void* user);

void AlignType3PhraseHeights(CEDOCObList& phrases);

// `line` holds one text line's objects (pieces are inserted into it); rules found are moved
// from `paths` to `output`, or deleted without one; font copies are appended to `fonts`.
void DetectTextDecorations(CEDOCObList& line, CEDOCObList& paths, CEDOCObList& fonts, int rotation,
                           float tolerance, DecorationCallback callback, void* user, CEDOCObList* output);
