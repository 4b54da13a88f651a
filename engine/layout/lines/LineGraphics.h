#pragma once
// Placing images and paths among the objects of text lines: an inline icon between two words
// joins their line, a rule across a text block or a frame around it does not. Placed objects
// leave their lists; objects taken back out of lines return to them. Nothing here throws
// except on allocation failure.
#include "engine/layout/lines/BHybridLine.h"

class CEDOCConstruct;
class CEDOCRect;

// False when both lists are null or there are no lines.
bool InsertGraphicsIntoLines(BHybridLineList& lines, CEDOCObList* paths, CEDOCObList* images, const CEDOCRect& limit);
// Places one image or path within `limit`; `reach` is widened around what was placed.
bool InsertObjectIntoLines(CEDOCConstruct* object, BHybridLineList& lines, const CEDOCRect& limit, CEDOCRect& reach);
