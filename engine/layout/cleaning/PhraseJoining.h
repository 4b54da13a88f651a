#pragma once
// Clean-ups of a page's text runs before the layout: currency signs cut out of the runs around
// them, runs that touch and look alike joined into words, and runs of underscores drawn over
// other text or over a form field turned into 1-point rules. Nothing here throws except on
// allocation failure.
#include "engine/page/model/CEDOCObList.h"

void SplitPhrasesAtCurrency(CEDOCObList& phrases);

// Joins the phrases of one line. Emitted phrases are moved to `output` (copies with
// `copy`); joined, blank and skipped phrases stay in `input`, joined ones without letters.
// Phrases made only of U+0394 are also appended to `deltas` when it is given.
void JoinTouchingPhrases(CEDOCObList& input, CEDOCObList& output, CEDOCObList* deltas, bool copy);

// Underscore runs that qualify leave `phrases` (and are deleted); their rules are appended to
// `paths`.
void UnderscoresToRules(CEDOCObList& phrases, const CEDOCObList& formFields, CEDOCObList& paths);
