/*
 * Bodies that do nothing: LayoutPhrases reports a fit without touching its arguments, and
 * FitPhrases leaves the items and the box as they came.
 */
#include "engine/rtf/fitting/LineFitting.h"

namespace AdjustPhrase {

bool LayoutPhrases(MeasureContext&, CEDOCObList&, CEDOCRect&, const CEDOCObList*, float, int*, float*, float*, float,
                   float, int*, bool, const CEDOCRect*, int*)
{
    return true;
}

void FitPhrases(MeasureContext&, CEDOCObList&, CEDOCRect&, bool, const CEDOCObList*, float, CEDOCPhrase*, int*, int*,
                bool, const CEDOCRect*, int*, const ConversionSettings*)
{
}

} // namespace AdjustPhrase
