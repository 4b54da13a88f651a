#pragma once
// The page builder of the HTML writer: an analysed page becomes its page model. The analysis's
// sub-page tree becomes nested blocks, its leaves' segments become line lists, simple lists,
// paragraphs and tables, the free text boxes become positioned paragraphs and the page's
// graphics one group behind a positioned picture; in plain mode the graphics that are no
// decoration go into the text flow as pictures instead, each in a segment of its own put into
// the tree, which then owns it. The page's graphics list is regrouped in place.
// The model points into the analysis: the caller keeps the tree's segments and the text boxes
// alive until the model is gone, then releases them. Throws only on allocation failure.
#include "engine/html/HtmlSettings.h"
#include "engine/html/HtmlStyleSheet.h"
#include "engine/html/PageModel.h"

class BSubpage;
class CEDOCPage;

namespace html {

// Analyses `page` into `root` and `textBoxes` (segments the caller deletes after the model)
// and builds the model. Returns 1.
int BuildHtmlPage(HtmlStyleSheet& sheet, BSubpage& root, CEDOCObList& textBoxes, CEDOCPage& page, CPXPage& model,
                  HTML4ConversionSettings& settings);

} // namespace html
