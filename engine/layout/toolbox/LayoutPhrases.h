#pragma once
// Font comparisons of phrases: the dominant phrase of a list (the one whose font and size
// carry most code units) and font equality that ignores the underline and strike-through
// flags the layout analyser sets on its own font copies. Nothing here throws.
class CEDOCFont;
class CEDOCObList;
class CEDOCPhrase;

// Null without phrases or when no phrase has text.
CEDOCPhrase* FindDominantPhrase(const CEDOCObList& objects);
bool FontsEqualIgnoringFlags(const CEDOCFont& a, const CEDOCFont& b);
