#include "engine/page/extract/MergeAbuttingRectangles.h"

#include "engine/page/model/CEDOCImage.h"
#include "engine/page/model/CEDOCPage.h"
#include "engine/page/model/CEDOCPath.h"

namespace {

bool Overlaps(const CEDOCRect& a, const CEDOCRect& b)
{
    CEDOCRect overlap;
    overlap.SetIntersection(a, b);
    return overlap.Area() > 0;
}

bool IsPartner(const CEDOCPath& r, const CEDOCPath& x)
{
    if (!IsMergeCandidate(x) || x.fillColor != r.fillColor)
        return false;
    if (r.top == x.top && r.bottom == x.bottom && r.right >= x.left && x.right >= r.left)
        return true;
    return r.left == x.left && r.right == x.right && r.top >= x.bottom && x.top >= r.bottom;
}

// Ids of the images around r that bound the partner search: the last image before r that
// overlaps it and the first from r on; -1 where there is none.
void ImageBounds(const CEDOCObList& images, const CEDOCPath& r, int& lo, int& hi)
{
    lo = -1;
    hi = -1;
    for (ListPosition p = images.GetHeadPosition(); p;) {
        auto* image = static_cast<const CEDOCImage*>(images.GetNextValue(p));
        if (!Overlaps(*image, r))
            continue;
        if (image->id < r.id)
            lo = image->id;
        else if (hi < 0)
            hi = image->id;
    }
}

// Every partner absorbs r; an overlapping path that is no partner ends the search that way.
// True when some partner absorbed r.
bool Absorb(CEDOCPath& r, CEDOCObList& done, CEDOCObList& work, ListPosition next, int lo, int hi)
{
    bool absorbed = false;
    for (ListPosition p = done.GetTailPosition(); p;) {
        auto* x = static_cast<CEDOCPath*>(done.GetPrev(p));
        if (x->id < lo)
            break;
        if (IsPartner(r, *x)) {
            x->UnionWith(r);
            absorbed = true;
        } else if (Overlaps(*x, r)) {
            break;
        }
    }
    for (ListPosition p = next; p;) {
        auto* x = static_cast<CEDOCPath*>(work.GetNextValue(p));
        if (hi >= 0 && x->id > hi)
            break;
        if (IsPartner(r, *x)) {
            x->UnionWith(r);
            absorbed = true;
        } else if (Overlaps(*x, r)) {
            break;
        }
    }
    return absorbed;
}

} // namespace

bool IsMergeCandidate(const CEDOCPath& path)
{
    return (!path.subPaths || path.subPaths->IsEmpty()) &&
           (path.paintFlags == CEDOCPath::kFillNonZero || path.paintFlags == CEDOCPath::kFillEvenOdd) &&
           path.segmentStyle == CEDOCPath::kRectangleSegment;
}

void MergeAbuttingRectangles(CEDOCPage& page)
{
    CEDOCObList& paths = page.paths;
    bool merged = true;
    while (merged) {
        merged = false;
        CEDOCObList work;
        work.AddTailList(paths);
        paths.RemoveAll();
        while (!work.IsEmpty()) {
            auto* r = static_cast<CEDOCPath*>(work.RemoveHead());
            if (!IsMergeCandidate(*r)) {
                paths.AddTail(r);
                continue;
            }
            int lo;
            int hi;
            ImageBounds(page.images, *r, lo, hi);
            if (Absorb(*r, paths, work, work.GetHeadPosition(), lo, hi)) {
                delete r;
                merged = true;
            } else {
                paths.AddTail(r);
            }
        }
    }
}
