#pragma once
// Cutting a text segment into paragraph segments at wide gaps, obstacles and rules and where
// a line does not continue the paragraph above it. Nothing here throws except on allocation
// failure.
class BTextSegment;
class CEDOCObList;
class CEDOCPage;

// Appends the paragraphs to `paragraphs` and deletes `segment`. `unused` has no effect.
void SplitIntoParagraphs(BTextSegment* segment, CEDOCObList& paragraphs, int paragraphType,
                         const CEDOCObList& pagePaths, CEDOCPage& page, int unused, bool markScripts,
                         const CEDOCObList* obstacles);
