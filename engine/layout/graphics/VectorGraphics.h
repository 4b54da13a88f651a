#pragma once
// The page's vector-graphics clean-up: turns the raw paths of an extracted page into rules
// (straight horizontal and vertical segments) and boxes (filled rectangles) that the table,
// zone and chart detection can trust. Edits the path list in place; images and form fields
// are only read.
#include "engine/page/model/CEDOCObList.h"
#include "engine/page/model/CEDOCPage.h"
#include "engine/page/model/CEDOCPath.h"

void AnalyzeVectorGraphics(CEDOCPage& page);

// Cuts rules where boxes painted later or form fields with a background cover them.
void CutRulesUnderCovers(CEDOCObList& paths, const CEDOCObList& formFields);
bool StraightenFlatCurve(CEDOCPath* path);
void DropInvisibleWhitePaths(CEDOCObList& paths, const CEDOCObList& images);
void TurnShortThickSegment(CEDOCPath* path);
void UpdatePathBounds(CEDOCPath* path);
bool ThinBoxToRule(CEDOCPath* path);
bool ExplodeStrokedPolyline(CEDOCPath* path, CEDOCObList& paths, CEDOCObList::ListPosition position);
void CloseRuleCorners(CEDOCObList& paths);
