#pragma once
// Rules drawn along the edges of form fields become the fields' own borders: the writers draw
// fields with their borders, so the rules would otherwise be drawn twice and read as table or
// box edges. Each edge is tested as the left one, with both rectangles turned a quarter at a
// time.
#include "engine/page/model/CEDOCFormField.h"
#include "engine/page/model/CEDOCObList.h"
#include "engine/page/model/CEDOCPath.h"

bool IsLeftEdgeRule(const CEDOCFormField* field, const CEDOCPath* rule);
bool IsFieldEdgeRule(CEDOCFormField* field, CEDOCPath* rule);
bool TakeRuleAsLeftBorder(CEDOCFormField* field, const CEDOCPath* rule, CEDOCBorder& border);
bool TakeRuleAsFieldBorder(CEDOCFormField* field, CEDOCPath* rule);
void RulesToFieldBorders(CEDOCObList& paths, const CEDOCObList& formFields);
