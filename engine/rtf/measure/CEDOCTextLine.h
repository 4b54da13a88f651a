#pragma once
// AdjustPhrase::CEDOCTextLine: one line that the measuring code laid out: the part of the
// runs' RTF fragments that fell on it, control words included, and its measures in points.
#include "engine/page/model/CEDOCObList.h"
#include "engine/page/model/CEDOCString.h"

namespace AdjustPhrase {

class CEDOCTextLine : public CEDOCObject {
public:
    CEDOCString text;
    float width = 0;              // without trailing blanks; first-line indents add to it
    float trailingWidth = 0;      // of its trailing blanks
    float ascent = 0;             // largest ascent plus external leading of its text
    float descent = 0;            // largest descent of its text
    float trailingAscent = 0;     // the same two for its trailing blanks
    float trailingDescent = 0;
    float firstWordWidth = 0;
};

} // namespace AdjustPhrase
