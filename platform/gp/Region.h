#pragma once
// A clip region: the whole plane, cut down by rectangles and paths (each under its own fill
// rule) that are intersected with it, or replaced by another region. The geometry is kept as
// given, in the region's coordinates, so a region can be carried between world and device space
// with Transform. Scans rasterise it: the pixels whose centres lie inside (no antialiasing),
// merged into rectangles banded by rows, so a rectangle on pixel bounds is one scan and a rotated
// one is many. Nothing throws except allocation failure.
#include <memory>
#include <variant>
#include <vector>

#include "platform/gp/Geometry.h"
#include "platform/gp/Matrix.h"
#include "platform/gp/Path.h"

namespace gp {

enum class CombineMode : uint8_t { Replace = 0, Intersect = 1 };

class Region {
public:
    Region() = default;  // infinite
    explicit Region(const RectF& rect);
    explicit Region(const Path& path);  // under the path's fill mode

    void MakeInfinite() { parts_.reset(); }
    bool IsInfinite() const { return Parts().empty(); }

    void Combine(const RectF& rect, CombineMode mode);
    void Combine(const Path& path, CombineMode mode);
    void Combine(const Region& region, CombineMode mode);

    // Every part through the matrix; a rectangle that does not stay upright becomes a path.
    void Transform(const Matrix& matrix);

    // The bounding box in the region's own coordinates. Each part's box is exact; where parts
    // intersect, the box of their boxes' overlap is given, which is never smaller than the
    // region. The infinite region gives the box of the largest coordinates; an empty overlap
    // gives all zero.
    RectF GetBounds() const;

    // The region through the matrix into device pixels, as row bands of rectangles, top to
    // bottom and left to right.
    std::vector<Rect> GetScans(const Matrix& matrix) const;
    int GetScansCount(const Matrix& matrix) const { return static_cast<int>(GetScans(matrix).size()); }

    // A path part takes its pixels from a mask; past this many pixels its bounding box stands
    // in for it. Parts intersected before it limit the mask, so a page's clip never comes near.
    static constexpr long long kMaxMaskPixels = 1LL << 26;

    using Part = std::variant<RectF, Path>;
    // Whether `other` holds the same parts with the same coordinates (not merely the same pixels).
    bool SameGeometry(const Region& other) const;

    // The parts, all intersected; none for the infinite region.
    const std::vector<Part>& Parts() const;

    Status LastStatus() const { return status_; }

private:
    // Shared between copies until one of them changes: a clip saved and restored around every
    // paint is copied without copying its paths, and compared with itself at once.
    std::shared_ptr<std::vector<Part>> parts_;
    std::vector<Part>& Edit();
    Status status_ = Status::Ok;
};

} // namespace gp
