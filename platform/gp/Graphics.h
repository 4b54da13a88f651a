#pragma once
// Drawing on a target with a world transform and a clip. The clip is held in device space: a
// path or region given to it is carried through the world transform of that moment, and
// GetClip answers it back through the inverse of the current one. On a raster target paths are
// stroked and filled antialiased (unless smoothing is off) and bitmaps drawn into world
// rectangles; on a geometry target only the transform and clip are kept. Failures are stored as
// the last status and drawing goes on. The target must outlive the graphics.
#include "platform/gp/Bitmap.h"
#include "platform/gp/Geometry.h"
#include "platform/gp/Matrix.h"
#include "platform/gp/Path.h"
#include "platform/gp/Pen.h"
#include "platform/gp/Region.h"
#include "platform/gp/Targets.h"

typedef struct _cairo cairo_t;

namespace gp {

enum class Interpolation : uint8_t { NearestNeighbor, Smooth };

class Graphics {
public:
    explicit Graphics(RasterTarget& target);
    explicit Graphics(const GeometryTarget& target);
    ~Graphics();
    Graphics(const Graphics&) = delete;
    Graphics& operator=(const Graphics&) = delete;

    bool HasPixels() const { return cr_ != nullptr; }

    void SetWorldTransform(const Matrix& matrix);
    const Matrix& GetWorldTransform() const { return world_; }
    void MultiplyWorldTransform(const Matrix& matrix, MatrixOrder order = MatrixOrder::Prepend);
    void ResetWorldTransform() { world_.Reset(); }

    void SetClip(const Region& region, CombineMode mode);
    void SetClip(const Path& path, CombineMode mode);  // under the path's fill mode
    void SetClip(const RectF& rect, CombineMode mode);
    // The clip in world coordinates. Under a transform that cannot be inverted it is empty and
    // NotInvertible is recorded.
    Region GetClip();
    void ResetClip();
    // The clip in device space, and its scans there (kept until the clip changes).
    const Region& DeviceClip() const { return clip_; }
    const std::vector<Rect>& GetClipScans();

    // Past this many parts, intersecting with the clip first turns the clip into its scans, so
    // a stream of clips without saves and restores costs time in proportion to its length.
    static constexpr size_t kMaxClipParts = 32;
    // Past this many path points in the clip, paint goes through a mask of the clip's pixels made
    // once, not through cairo's clip, which walks every clip path again for each paint.
    static constexpr size_t kMaskedClipPoints = 4096;

    void SetSmoothing(bool antialias) { antialias_ = antialias; }
    bool GetSmoothing() const { return antialias_; }
    void SetInterpolation(Interpolation mode) { interpolation_ = mode; }
    Interpolation GetInterpolation() const { return interpolation_; }

    void DrawPath(const Pen& pen, const Path& path);
    void FillPath(uint32_t argb, const Path& path);  // under the path's fill mode
    // The source rectangle of the bitmap (pixels) stretched over the world rectangle.
    void DrawImage(const Bitmap& bitmap, const RectF& destination, const RectF& source);
    void DrawImage(const Bitmap& bitmap, const RectF& destination);

    Status LastStatus() const { return status_; }

private:
    bool Prepare();
    void ClipChanged(CombineMode mode);
    void Paint(bool stroke);
    bool MakeClipMask();

    cairo_surface_t* surface_ = nullptr;
    cairo_t* cr_ = nullptr;
    Matrix world_;
    Region clip_;
    // Parts of clip_ that cairo's clip holds; an intersection only adds parts, so only the new
    // ones are handed over.
    size_t clipPartsApplied_ = 0;
    bool clipReset_ = true;
    // The clip cairo holds, when known.
    Region cairoClip_;
    bool cairoClipKnown_ = false;
    std::vector<Rect> clipScans_;
    bool clipScansValid_ = false;
    // Scans of the clips met last: a clip restored after a save (q ... Q around every fill
    // under one complex clip) is rasterised once, not at every restore.
    struct ScansMemo {
        Region clip;
        std::vector<Rect> scans;
    };
    std::vector<ScansMemo> scansMemo_;
    size_t scansMemoNext_ = 0;
    // The pixels of a long clip (kMaskedClipPoints) as an A8 mask over its box in device space,
    // with the clip it was made for.
    cairo_surface_t* clipMask_ = nullptr;
    Rect clipMaskBox_;
    Region clipMaskOf_;
    bool antialias_ = true;
    Interpolation interpolation_ = Interpolation::Smooth;
    Status status_ = Status::Ok;
};

} // namespace gp
