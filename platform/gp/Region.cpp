/*
 * Keeps a clip region as a list of rectangles and paths to be intersected, and turns it into pixel
 * rectangles on demand. Combining appends to the list or replaces it; no pixels are worked out
 * until GetScans puts a copy through the matrix and narrows a pixman region part by part, with
 * paths drawn into cairo masks. Copies of a region share one list, so changes go through Edit,
 * which detaches a shared one first. A missing or empty list means the whole plane, not an empty
 * region.
 */
#include "platform/gp/Region.h"

#include <algorithm>
#include <cairo.h>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <pixman.h>

#include "platform/gp/CairoPath.h"

namespace gp {
namespace {

constexpr int kMax = static_cast<int>(kMaxCoordinate);
// Rows rasterised at a time: the mask stays a few megabytes however tall the part is.
constexpr long long kStripPixels = 1LL << 22;

RectF Normalized(RectF r)
{
    if (r.Width < 0) {
        r.X += r.Width;
        r.Width = -r.Width;
    }
    if (r.Height < 0) {
        r.Y += r.Height;
        r.Height = -r.Height;
    }
    return r;
}

RectF PartBounds(const Region::Part& part)
{
    if (const RectF* r = std::get_if<RectF>(&part))
        return Normalized(*r);
    // Flatten changes the path it is called on, so a copy is flattened; the box then follows the
    // curves and not their control points.
    Path flat = std::get<Path>(part);
    flat.Flatten(nullptr, 0.1f);
    return flat.Bounds();
}

// The first pixel whose centre is at or right of (below) the coordinate.
int PixelEdge(double v) { return static_cast<int>(std::ceil(detail::ClampCoordinate(v) - 0.5)); }

struct PixmanRegion {
    pixman_region32_t r;
    PixmanRegion() { pixman_region32_init(&r); }
    ~PixmanRegion() { pixman_region32_fini(&r); }
    PixmanRegion(const PixmanRegion&) = delete;
    PixmanRegion& operator=(const PixmanRegion&) = delete;
};

// r must already be initialised, since it is finalised first. A zero or reversed span gives an
// empty region; cast to unsigned, a negative difference would become a huge width.
void SetRect(pixman_region32_t* r, int x1, int y1, int x2, int y2)
{
    pixman_region32_fini(r);
    if (x2 > x1 && y2 > y1)
        pixman_region32_init_rect(r, x1, y1, static_cast<unsigned>(x2 - x1), static_cast<unsigned>(y2 - y1));
    else
        pixman_region32_init(r);
}

// The pixels of the path inside the box, row runs gathered and banded by pixman.
uint64_t Load8(const unsigned char* p)
{
    uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

bool HasZeroByte(uint64_t v)
{
    // Taking 1 from a zero byte sets its top bit, and ~v rules out bytes that had that bit
    // already. Eight covered bytes of 0xFF become 0xFE, ~v is 0, and the answer is false.
    return ((v - 0x0101010101010101ull) & ~v & 0x8080808080808080ull) != 0;
}

// The box must be at least one pixel wide, as the strip height is a quotient by its width: 1000
// pixels across gives 4194 rows a strip. out must come initialised, and its old content is
// dropped.
void RasterisePath(const Path& path, const pixman_box32_t& box, pixman_region32_t* out)
{
    int width = box.x2 - box.x1;
    int rows = static_cast<int>(std::max<long long>(1, kStripPixels / width));
    std::vector<pixman_box32_t> runs;
    for (int top = box.y1; top < box.y2; top += rows) {
        int height = std::min(rows, box.y2 - top);
        cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, width, height);
        cairo_t* cr = cairo_create(mask);
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
        cairo_set_fill_rule(cr, path.GetFillMode() == FillMode::Winding ? CAIRO_FILL_RULE_WINDING
                                                                        : CAIRO_FILL_RULE_EVEN_ODD);
        cairo_translate(cr, -box.x1, -top);
        detail::AppendPath(cr, path, Matrix());
        cairo_fill(cr);
        cairo_destroy(cr);
        cairo_surface_flush(mask);
        if (cairo_surface_status(mask) == CAIRO_STATUS_SUCCESS) {
            const unsigned char* data = cairo_image_surface_get_data(mask);
            int stride = cairo_image_surface_get_stride(mask);
            for (int y = 0; y < height; ++y) {
                const unsigned char* row = data + static_cast<ptrdiff_t>(y) * stride;
                // Each turn finds one run [start, x). With bytes 3 to 17 of a 20-byte row covered,
                // x steps to 3, jumps to 11, stops jumping because byte 18 is blank, and steps to
                // 18: the run is [3, 18).
                for (int x = 0; x < width;) {
                    // Eight mask bytes at a time across the blank and the covered stretches.
                    while (x + 8 <= width && Load8(row + x) == 0)
                        x += 8;
                    while (x < width && !row[x])
                        ++x;
                    if (x == width)
                        break;
                    int start = x;
                    while (x + 8 <= width && !HasZeroByte(Load8(row + x)))
                        x += 8;
                    while (x < width && row[x])
                        ++x;
                    runs.push_back({box.x1 + start, top + y, box.x1 + x, top + y + 1});
                }
            }
        }
        cairo_surface_destroy(mask);
    }
    pixman_region32_fini(out);
    pixman_region32_init_rects(out, runs.data(), static_cast<int>(runs.size()));
}

} // namespace

Region::Region(const RectF& rect) { Edit().emplace_back(rect); }

Region::Region(const Path& path) { Edit().emplace_back(path); }

const std::vector<Region::Part>& Region::Parts() const
{
    static const std::vector<Part> kNone;
    return parts_ ? *parts_ : kNone;
}

// Copy on write: a list held by another region too is cloned before it is handed out, so that
// region keeps its geometry. Reading belongs in Parts, which neither allocates nor clones.
std::vector<Region::Part>& Region::Edit()
{
    if (!parts_)
        parts_ = std::make_shared<std::vector<Part>>();
    else if (parts_.use_count() > 1)
        parts_ = std::make_shared<std::vector<Part>>(*parts_);
    return *parts_;
}

void Region::Combine(const RectF& rect, CombineMode mode)
{
    if (mode == CombineMode::Replace)
        parts_.reset();
    Edit().emplace_back(rect);
    status_ = Status::Ok;
}

void Region::Combine(const Path& path, CombineMode mode)
{
    if (mode == CombineMode::Replace)
        parts_.reset();
    Edit().emplace_back(path);
    status_ = Status::Ok;
}

// Intersecting a region with itself, or replacing it by itself, changes nothing. Replace shares
// the other list without copying it. Otherwise holding `added` makes Edit clone a list that both
// regions share, so insert does not read from the vector it is growing.
void Region::Combine(const Region& region, CombineMode mode)
{
    if (&region == this) {
        status_ = Status::Ok;
        return;
    }
    if (mode == CombineMode::Replace) {
        parts_ = region.parts_;
    } else if (!region.Parts().empty()) {
        const std::shared_ptr<std::vector<Part>> added = region.parts_; // kept should it be ours
        std::vector<Part>& parts = Edit();
        parts.insert(parts.end(), added->begin(), added->end());
    }
    status_ = Status::Ok;
}

void Region::Transform(const Matrix& m)
{
    // Leaving before Edit keeps the list shared, so SameGeometry can still answer from the
    // pointers alone.
    if (Parts().empty() || m.IsIdentity())
        return;
    // Upright means scaling, flipping or a quarter turn, where two opposite corners still define
    // the rectangle. Scaling by 2 and -2 with a shift of 20 down takes {0, 0, 5, 2} to corners (0,
    // 20) and (10, 16), normalised to {0, 16, 10, 4}.
    bool upright = (m.M12() == 0 && m.M21() == 0) || (m.M11() == 0 && m.M22() == 0);
    for (Part& part : Edit()) {
        if (RectF* r = std::get_if<RectF>(&part)) {
            if (upright) {
                PointF a = m.Transform({r->X, r->Y}), b = m.Transform({r->X + r->Width, r->Y + r->Height});
                *r = Normalized({a.X, a.Y, b.X - a.X, b.Y - a.Y});
                continue;
            }
            Path path;
            path.AddLine(r->X, r->Y, r->X + r->Width, r->Y);
            path.AddLine(r->X + r->Width, r->Y, r->X + r->Width, r->Y + r->Height);
            path.AddLine(r->X + r->Width, r->Y + r->Height, r->X, r->Y + r->Height);
            path.CloseFigure();
            part = std::move(path);
        }
        std::get<Path>(part).Transform(m);
    }
}

// Starts from the largest box and moves each side inwards: {0, 0, 10, 10} with {5, 5, 10, 10}
// leaves {5, 5, 5, 5}. Boxes that merely touch still count as an overlap of zero width or height.
RectF Region::GetBounds() const
{
    double left = -kMaxCoordinate, top = -kMaxCoordinate, right = kMaxCoordinate, bottom = kMaxCoordinate;
    for (const Part& part : Parts()) {
        RectF b = PartBounds(part);
        left = std::max(left, double(b.X));
        top = std::max(top, double(b.Y));
        right = std::min(right, double(b.X) + b.Width);
        bottom = std::min(bottom, double(b.Y) + b.Height);
    }
    if (!(right >= left && bottom >= top))
        return {};
    return {float(left), float(top), float(right - left), float(bottom - top)};
}

std::vector<Rect> Region::GetScans(const Matrix& matrix) const
{
    Region device = *this;
    device.Transform(matrix);
    PixmanRegion acc;
    SetRect(&acc.r, -kMax, -kMax, kMax, kMax);
    for (const Part& part : device.Parts()) {
        PixmanRegion piece;
        if (const RectF* r = std::get_if<RectF>(&part)) {
            // Both edges round by the same rule, so rectangles that share an edge share no pixel.
            // From 2.4 to 7.4 the edges become 2 and 7, which covers pixels 2 to 6.
            SetRect(&piece.r, PixelEdge(r->X), PixelEdge(r->Y), PixelEdge(double(r->X) + r->Width),
                    PixelEdge(double(r->Y) + r->Height));
        } else {
            const Path& path = std::get<Path>(part);
            RectF b = PartBounds(part);
            // The mask need only cover what the earlier parts left. The extra pixel on the right
            // and bottom is slack, as the mask itself decides which pixels count.
            const pixman_box32_t* limit = pixman_region32_extents(&acc.r);
            pixman_box32_t box = {std::max(limit->x1, PixelEdge(b.X)), std::max(limit->y1, PixelEdge(b.Y)),
                                  std::min(limit->x2, PixelEdge(double(b.X) + b.Width) + 1),
                                  std::min(limit->y2, PixelEdge(double(b.Y) + b.Height) + 1)};
            // An empty box must not reach RasterisePath, which divides by the width. The area is
            // multiplied as long long because two int sides can overflow int.
            if (box.x2 <= box.x1 || box.y2 <= box.y1)
                SetRect(&piece.r, 0, 0, 0, 0);
            else if (static_cast<long long>(box.x2 - box.x1) * (box.y2 - box.y1) > kMaxMaskPixels)
                SetRect(&piece.r, box.x1, box.y1, box.x2, box.y2);
            else
                RasterisePath(path, box, &piece.r);
        }
        pixman_region32_intersect(&acc.r, &acc.r, &piece.r);
        if (!pixman_region32_not_empty(&acc.r))
            return {};
    }
    int n = 0;
    const pixman_box32_t* boxes = pixman_region32_rectangles(&acc.r, &n);
    std::vector<Rect> scans;
    scans.reserve(n);
    for (int i = 0; i < n; ++i)
        scans.push_back({boxes[i].x1, boxes[i].y1, boxes[i].x2 - boxes[i].x1, boxes[i].y2 - boxes[i].y1});
    return scans;
}

// Order counts: the same parts listed differently are not the same geometry. Copies that still
// share a list match at once, and so do two regions without one.
bool Region::SameGeometry(const Region& other) const {
  if (parts_ == other.parts_) return true;
  const std::vector<Part>& mine = Parts();
  const std::vector<Part>& theirs = other.Parts();
  if (mine.size() != theirs.size()) return false;
  for (size_t i = 0; i < mine.size(); ++i) {
    const Part& a = mine[i];
    const Part& b = theirs[i];
    if (a.index() != b.index()) return false;
    if (const RectF* r = std::get_if<RectF>(&a)) {
      if (!(*r == std::get<RectF>(b))) return false;
      continue;
    }
    const Path& p = std::get<Path>(a);
    const Path& q = std::get<Path>(b);
    // The counts must match before the points are compared, since that std::equal is given no end
    // for the second range.
    if (p.GetFillMode() != q.GetFillMode() || p.PointCount() != q.PointCount()) return false;
    const auto pp = p.Points(), qp = q.Points();
    const auto pt = p.Types(), qt = q.Types();
    if (!std::equal(pp.begin(), pp.end(), qp.begin()) || !std::equal(pt.begin(), pt.end(), qt.begin(), qt.end()))
      return false;
  }
  return true;
}

} // namespace gp
