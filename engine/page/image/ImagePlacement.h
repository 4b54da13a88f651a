#pragma once
// Where a built picture goes on the page, shared by image XObjects and inline images: the
// shared image count, the placement matrix, the page rectangle, the one-colour test that turns
// a flat picture into a filled rectangle, and the covering region of a large picture. Takes
// ownership of the images it is given; throws only std::bad_alloc, and ChargeImageBytes
// std::runtime_error.
#include "engine/page/geometry/OrelMatrix.h"
#include "engine/page/model/CEDOCRect.h"

#include <cstdint>

class CEDOCImage;
class ExtractionContext;

// The image limit: false when the page has painted all the images it may (nothing is painted
// then); otherwise the image count grows by one.
bool TakeImageCount(ExtractionContext& context);

// Takes `bytes` from what the page's pictures may still use; throws std::runtime_error when
// the page has not that much left (the picture is then not built).
void ChargeImageBytes(ExtractionContext& context, int64_t bytes);

// The current matrix, turned by the page rotation when the page is turned.
OrelMatrix PlacementMatrix(const OrelMatrix& ctm, const ExtractionContext& context);

// The bounding box of the unit square under the matrix, normalised.
CEDOCRect PlacementBounds(const OrelMatrix& placement);

// Gives the image its matrix (a b c d; e = f = 0), rectangle, clip path copy, object id and,
// when `clipReset`, the clip-reset mark; then the one-colour test: a flat picture becomes a
// filled rectangle path on the page's path list (the image is deleted), any other goes to the
// image list. True when the image itself was kept. With no page the image is deleted.
bool PlaceOnPage(CEDOCImage* image, const OrelMatrix& placement, const CEDOCRect& rect, ExtractionContext& context,
                 bool clipReset);

// A large picture's area within the clip box: a region of at least 100 square units joins the
// context's regions, and the objects of the grid it covers by more than half are taken out of
// their cells and marked covered. With the picture's `placement` turned or slanted, what it
// covers is measured against its outline, not the box around it.
void AddCoveringRegion(const CEDOCRect& bounds, ExtractionContext& context, const OrelMatrix* placement = nullptr);
