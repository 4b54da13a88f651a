#include "engine/page/extract/MergeAbuttingRectangles.h"

#include "engine/page/extract/RectBuckets.h"
#include "engine/page/model/CEDOCImage.h"
#include "engine/page/model/CEDOCPage.h"
#include "engine/page/model/CEDOCPath.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <vector>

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

// One pass over the path list. The paths keep their list order as keys: when path k is
// taken, the paths already put back are the live ones before it and those still waiting are
// all the ones after it.
class Pass {
public:
    explicit Pass(CEDOCPage& page) : page_(page)
    {
        std::vector<CEDOCRect> rects;
        for (ListPosition p = page.paths.GetHeadPosition(); p;) {
            auto* path = static_cast<CEDOCPath*>(page.paths.GetNextValue(p));
            paths_.push_back(path);
            rects.push_back(*path);
        }
        alive_.assign(paths_.size(), true);
        const CEDOCRect area = page.pageRect.IsEmpty() ? RectBuckets::Bounds(rects) : page.pageRect;
        buckets_ = std::make_unique<RectBuckets>(area, RectBuckets::Typical(rects), rects.size());
        for (size_t i = 0; i < rects.size(); ++i)
            buckets_->Insert(static_cast<int>(i), rects[i]);
    }

    // True when some rectangle was merged away.
    bool Run()
    {
        bool merged = false;
        for (size_t k = 0; k < paths_.size(); ++k) {
            CEDOCPath& r = *paths_[k];
            if (!IsMergeCandidate(r))
                continue;
            int lo;
            int hi;
            ImageBounds(page_.images, r, lo, hi);
            if (Absorb(k, lo, hi)) {
                alive_[k] = false;
                delete paths_[k];
                merged = true;
            }
        }
        page_.paths.RemoveAll();
        for (size_t i = 0; i < paths_.size(); ++i)
            if (alive_[i])
                page_.paths.AddTail(paths_[i]);
        return merged;
    }

private:
    // Scans the paths put back (last first, while their ids reach lo) and then the waiting ones
    // (in order, while their ids stay within hi): every partner absorbs r; a path over r that
    // is no partner ends the scan that way.
    bool Absorb(size_t k, int lo, int hi)
    {
        const CEDOCPath& r = *paths_[k];
        // Only paths that meet r can take part, unless an image bound may end a scan early on
        // a path elsewhere; then every path is looked at.
        std::vector<int> keys;
        if (lo < 0 && hi < 0) {
            keys = buckets_->Query(r);
        } else {
            for (size_t i = 0; i < paths_.size(); ++i)
                keys.push_back(static_cast<int>(i));
        }
        const auto split = std::lower_bound(keys.begin(), keys.end(), static_cast<int>(k));
        bool absorbed = false;
        for (auto it = std::make_reverse_iterator(split); it != keys.rend(); ++it) {
            const auto i = static_cast<size_t>(*it);
            if (!alive_[i])
                continue;
            if (paths_[i]->id < lo)
                break;
            if (!Meet(r, i, absorbed))
                break;
        }
        for (auto it = split; it != keys.end(); ++it) {
            const auto i = static_cast<size_t>(*it);
            if (i == k)
                continue;
            if (hi >= 0 && paths_[i]->id > hi)
                break;
            if (!Meet(r, i, absorbed))
                break;
        }
        return absorbed;
    }

    // False when path i ends the scan.
    bool Meet(const CEDOCPath& r, size_t i, bool& absorbed)
    {
        CEDOCPath& x = *paths_[i];
        if (IsPartner(r, x)) {
            x.UnionWith(r);
            buckets_->Insert(static_cast<int>(i), x);
            absorbed = true;
            return true;
        }
        return !Overlaps(x, r);
    }

    CEDOCPage& page_;
    std::vector<CEDOCPath*> paths_;
    std::vector<bool> alive_;
    std::unique_ptr<RectBuckets> buckets_;
};

} // namespace

bool IsMergeCandidate(const CEDOCPath& path)
{
    return (!path.subPaths || path.subPaths->IsEmpty()) &&
           (path.paintFlags == CEDOCPath::kFillNonZero || path.paintFlags == CEDOCPath::kFillEvenOdd) &&
           path.segmentStyle == CEDOCPath::kRectangleSegment;
}

void MergeAbuttingRectangles(CEDOCPage& page)
{
    while (Pass(page).Run()) {
    }
}
