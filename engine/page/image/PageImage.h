#pragma once
// Painting of XObjects for the Do operator: a form runs its content through the page
// interpreter; an image becomes a CEDOCImage of 24-bit RGB pixels on the page (or a filled
// rectangle when it is one colour) and, when large, a covering region. Nothing here throws
// for a damaged image: every failure while building one drops it and sets the context's
// status bits (2, and 4 for an unknown JBIG2 filter); what a form's content throws passes on.
// The context must hold the page's XObject node list (CollectXObjects).
#include "engine/page/geometry/OrelMatrix.h"

class CEDOCImage;
class ExtractionContext;
class GraphicsState;
class OrelColorSpace;
class OrelXObject;
struct XObjectNode;

// The Do operator's body; the result carries no meaning.
int PaintXObject(OrelXObject& xobject, ExtractionContext& context, GraphicsState& state);

// A new image named after the node's XObject, stored in the node and built; null (and null in
// the node) when it cannot be built, with status bit 4 set for "Unknown filter JBIG2Decode".
CEDOCImage* NewPageImage(XObjectNode& node, const OrelMatrix& placement, const OrelColorSpace* fillSpace,
                         const double* fillRGB, ExtractionContext& context);

// Fills the node's image from the XObject's samples, with its SMask or Mask as mask image.
// Leaves null in the node (the image deleted) when the image has no usable colour space.
// Throws what reading and converting the samples throw. `maskDepth` counts the images this one
// is the mask of.
void BuildPageImage(XObjectNode& node, const OrelMatrix& placement, const OrelColorSpace* fillSpace,
                    const double* fillRGB, ExtractionContext& context, int maskDepth = 0);
