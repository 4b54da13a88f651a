#pragma once
// Draws one page at a time by replaying its display list into the drawing layer: graphics
// state, paths, clips, colours, strokes and fills. While it draws it collects, on the page, the
// ruling lines of painted paths and the large opaque fills that hide earlier text, and counts
// glyphs by direction to turn a sideways page upright once. Text is drawn glyph by glyph from
// the fonts' glyph caches, images through a bitmap cache kept for the next drawing of the same
// page; the first drawing of a page also collects glyph boxes and picture items for its text
// page, and the clip-path records of pictures under a shaped clip. Every drawing recounts the
// page's drawing statistics; with vector collection on, strokes and fills become the page's
// vector path records instead of pixels. Drawing failures are kept in the drawing layer's status
// words and drawing goes on; nothing throws except allocation failure.
//
// The renderer reaches pages, display lists and named resources only through CRenderSource,
// which the document's resource caches implement.
#include "htmlengine/reader/content/DisplayRecord.h"
#include "htmlengine/reader/render/GlyphBox.h"
#include "htmlengine/reader/render/GraphicsState.h"
#include "htmlengine/reader/render/RenderPage.h"
#include "platform/gp/Graphics.h"
#include "platform/text/SpanText.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace glean {

// A form XObject as the renderer replays it: its matrix and its records (owned by the source).
struct CPdfFont;
struct CImageRecord;
class CTextPage;

// The transparency entries of a graphics-state parameter set; what the set leaves out stays.
struct ExtGStateParams {
    std::optional<double> fillAlpha;   // ca
    std::optional<double> strokeAlpha; // CA
    std::optional<bool> normalBlend;   // BM
    std::optional<bool> softMask;      // SMask other than /None
};

struct RenderForm {
    float matrix[6] = {1, 0, 0, 1, 0, 0};
    const CDisplayRecord* records = nullptr;
};

class CRenderSource {
public:
    virtual ~CRenderSource() = default;
    // The page with its box and rotation; null when it does not load.
    virtual CRenderPage* LoadPage(int32_t pageNumber) = 0;
    // The page's display list, kept by the source; null when none can be made.
    virtual CDisplayList* GetDisplayList(int32_t pageNumber) = 0;
    // A colour space the page's resources name; null when none does.
    virtual CColorSpaceEntry* FindColorSpace(const std::string& name) = 0;
    // Whether the page's resources define the graphics-state parameter set `name`.
    virtual bool FindExtGState(const std::string& name) = 0;
    // The same lookup, with the set's transparency entries.
    virtual bool ReadExtGState(const std::string& name, ExtGStateParams&) { return FindExtGState(name); }
    // The form XObject the current resources name `name`; null when none does (or it is an
    // image, drawn by the image side).
    virtual const RenderForm* FindForm(const std::string& name) = 0;
    // The font the current resources name `name`; null when it cannot be read.
    virtual CPdfFont* FindFont(const std::string&) { return nullptr; }
    // The image XObject the current resources name `name`; null when none does.
    virtual const CImageRecord* FindImage(const std::string&) { return nullptr; }
    // The soft mask image of an image XObject; null when it has none or it cannot be read.
    virtual const CImageRecord* SoftMaskOf(const CImageRecord&) { return nullptr; }
    // The text page that the first drawing of page `pageNumber` fills; null when none is kept.
    virtual CTextPage* TextPage(int32_t) { return nullptr; }
    // Drops the text page of page `pageNumber`, so that its next drawing fills a new one.
    virtual void ReleaseTextPage(int32_t) {}
    // While a Type 3 glyph's records are replayed the font's resources stand in (when it has
    // any); LeaveForm ends it.
    virtual void EnterGlyphProcedure(const CPdfFont&) {}
    // While a form's records are replayed its own resources stand in for the page's.
    virtual void EnterForm(const RenderForm&) {}
    virtual void LeaveForm() {}
    // Purges the caches when memory runs short; true when it purged.
    virtual bool Purge() { return false; }
    // Tells of text the page loses (hidden, or left to the page picture).
    virtual void Notice(const std::string&) {}
};

// A 2D affine transform in the row form [a b 0; c d 0; e f 1].
struct TextMatrix {
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
    // this := operand x this
    void PreMultiply(const TextMatrix& m);
    static TextMatrix Translation(double tx, double ty) { return {1, 0, 0, 1, tx, ty}; }
};

struct DrawOptions {
    bool skipText = false;
    bool skipImages = false;
    bool skipGraphics = false;
    // Strokes and fills become the page's vector path records instead of being painted.
    bool collectVectors = false;
};

// The turn a page needs from its glyph direction counters: 0, 90, 180 or 270.
int32_t ChooseTurn(int32_t upright, int32_t at90, int32_t at180, int32_t at270);

class CPageRenderer {
public:
    explicit CPageRenderer(CRenderSource& source);
    virtual ~CPageRenderer();
    CPageRenderer(const CPageRenderer&) = delete;
    CPageRenderer& operator=(const CPageRenderer&) = delete;

    // Draws page `pageNumber` into `raster` (filled white first), or with no raster onto a
    // geometry-only target where only transforms, clips and what is collected matter.
    // Extents are device pixels before the drawing scale; `twipsPerPixel` 22.5 is 64 dpi.
    void DrawPage(int32_t pageNumber, uint8_t mode, gp::RasterTarget* raster, double resolution, double twipsPerPixel,
                  double verticalExtent, double horizontalExtent, double drawingScale, const DrawOptions& options);

    void ReplayRecord(const CDisplayRecord& record);

    // Read by tests and later by the text side.
    const CGraphicsState* State() const { return state_.get(); }
    size_t SavedStates() const { return stateStack_.size(); }
    const gp::Path& CurrentPath() const { return path_; }
    gp::Graphics* Graphics() { return graphics_.get(); }
    CRenderPage* Page() { return page_; }
    // The glyph boxes of the page's first drawing, in paint order (emptied by the next page).
    const GlyphBoxList& Glyphs() const { return glyphs_; }
    GlyphBoxList& Glyphs() { return glyphs_; }
    // The pictures placed on the page's first drawing, in paint order.
    const std::vector<PictureItem>& Pictures() const { return pictures_; }

    // Form XObjects nest at most this deep.
    static constexpr int32_t kMaxFormDepth = 16;
    // A Type 3 glyph whose procedure shows Type 3 text draws that text this deep at most.
    static constexpr int32_t kMaxType3Depth = 3;
    // Images of one page whose bitmaps are kept for its next drawing.
    static constexpr size_t kBitmapSlots = 150000;

    const TextMatrix& TextMatrixNow() const { return textMatrix_; }
    // Set when rotated text is drawn while upright text is skipped; the writer clears it.
    static bool backgroundHasContent;

protected:
    // Hands the page's pictures and then its glyph boxes, each in paint order, to its text page
    // and builds it, once.
    virtual void FinishPageText();

private:
    void PreparePage(int32_t pageNumber, uint8_t mode, gp::RasterTarget* raster, double resolution,
                     double twipsPerPixel, double verticalExtent, double horizontalExtent, double drawingScale);
    void ReplayDisplayList();
    void EndPage();

    void PushGraphicsState();
    void PopGraphicsState();
    void ConcatMatrix(const CDisplayRecord& record);
    void ApplyExtGState(const CDisplayRecord& record);
    void DrawXObject(const CDisplayRecord& record);
    void DrawForm(const RenderForm& form);
    void DrawImage(const CImageRecord& image, bool inlineImage);
    bool PlacePicture(const CImageRecord& image);
    int32_t AddClipOutline(double x, double y, double w, double h);
    void AddClipRecords(int32_t group, double x, double y, double w, double h);

    void BeginText();
    void EndText();
    void SetFont(const CDisplayRecord& record);
    void MoveText(double tx, double ty);
    void NextLine();
    void ShowString(const char* bytes, int32_t length);
    void ShowTextArray(const CPdfObject* array);
    struct TextElement {
        bool isNumber = false;
        double value = 0;
        const uint8_t* bytes = nullptr;
        int32_t length = 0;
    };
    void ShowText(const std::vector<TextElement>& elements);
    void DrawGlyph(const uint8_t* code, int32_t left, int32_t length, CPdfFont& font, double deviceSize);
    // Files a glyph set at an angle with the text page, which gives it no item; `advance` is in
    // text space, `size` in page points.
    void KeepAngledGlyph(const float* ctm, const TextMatrix& trm, const char16_t* units, int32_t count, double advance,
                         double size);
    void DrawType3Glyph(uint8_t code, CPdfFont& font);
    void MoveTo(float x, float y);
    void LineTo(float x, float y);
    void CurveTo(float x1, float y1, float x2, float y2, float x3, float y3);
    void ClosePath();
    void AppendRectangle(float x, float y, float w, float h);

    CColorSpaceEntry* LookupColorSpace(const std::string& name);
    void SetColorSpace(const CDisplayRecord& record, bool stroke);
    void SetColor(const CDisplayRecord& record, bool stroke);
    void SetDeviceColor(const CDisplayRecord& record, const char* space, bool stroke);

    void Paint(int32_t code);
    void StrokePath();
    void FillPath(gp::FillMode mode);
    void ApplyPendingClip();
    void EndPath();
    void CollectRulings(bool fill);
    void CaptureOpaqueFills(int32_t recordNumber, bool count);
    void CountClippedPaint(gp::RectF deviceBounds);
    // The current path flattened in device pixels.
    gp::Path DevicePath() const;
    int32_t Twips(double device) const;
    void CollectStrokeRecords(const gp::Path& device);
    void CollectFillRecords(const gp::Path& device);

    CRenderSource& source_;
    std::unique_ptr<gp::GeometryTarget> geometryTarget_;
    std::unique_ptr<gp::Graphics> graphics_;
    gp::Path path_;
    gp::PointF currentPoint_;
    CRenderPage* page_ = nullptr;
    CTextPage* textPage_ = nullptr;
    CDisplayList* displayList_ = nullptr;
    const CDisplayRecord* recordCursor_ = nullptr;
    std::unique_ptr<CGraphicsState> state_;
    std::vector<std::unique_ptr<CGraphicsState>> stateStack_;
    GlyphBoxList glyphs_;
    std::vector<PictureItem> pictures_;
    TextMatrix textMatrix_;
    TextMatrix textLineMatrix_;
    TextMatrix textRenderingMatrix_;
    TextMatrix savedTextMatrices_[3];
    int32_t type3Depth_ = 0;
    int32_t fontStatus_ = 0;
    std::vector<std::unique_ptr<gp::Bitmap>> bitmapCache_;
    size_t bitmapCacheNext_ = 0;
    int32_t cachedPageNumber_ = -1;

    CColorSpaceEntry deviceGray_;
    CColorSpaceEntry deviceRgb_;
    CColorSpaceEntry deviceCmyk_;

    double pageHeight_ = 0;
    double pageWidth_ = 0;
    double pixelsPerPoint_ = 0;
    double drawingScale_ = 1.0;
    double resolution_ = 0;
    double twipsPerPixel_ = 0;
    // Paint order: every record replayed counts, inside forms and glyph procedures too.
    int32_t recordNumber_ = 0;
    // The number of the page's own record being replayed (a form's records share their Do's).
    int32_t pageRecordNumber_ = 0;
    int32_t lastPictureRecord_ = -1;
    int32_t formDepth_ = 0;
    // The stack depth below which a Q may not restore (raised while a form is replayed).
    size_t stackFloor_ = 0;
    uint8_t cachedMode_ = 0;
    bool collectShapes_ = true;
    bool collectImages_ = true;
    bool pendingClip_ = false;
    bool pendingEvenOddClip_ = false;
    bool skipText_ = false;
    // Characters of the page's text at an angle, which only the page picture shows.
    int32_t glyphsLeftToPicture_ = 0;
    // Glyphs drawn whose font gives them no characters.
    int32_t glyphsWithoutText_ = 0;
    // The replacement text of the marked-content span being drawn, while one is open.
    platform::SpanText spanText_;
    std::size_t spanFirstBox_ = 0;  // the first glyph box drawn in that span
    // Where each glyph of the span that showed no text ends, and its baseline.
    struct SpanRoom {
        double right, baseline;
    };
    std::vector<SpanRoom> spanRoom_;
    void EndSpanText();
    bool skipImages_ = false;
    bool skipGraphics_ = false;
    bool collectVectors_ = false;
    // The path being painted, flattened in device pixels (made once per paint operator).
    gp::Path devicePath_;
    // Segments of the path being built, before flattening; a rectangle counts four.
    int32_t pathSegments_ = 0;
};

} // namespace glean
