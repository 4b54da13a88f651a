/*
 * Replays a page's display list onto a graphics target and gathers glyphs, pictures, rulings,
 * opaque fills and vector paths on the way. DrawPage is the entry: PreparePage sets up graphics
 * and state, ReplayDisplayList sends the records through ReplayRecord, and EndPage builds the text
 * page and lets the graphics go. Path records add to path_ until Paint strokes, fills or clips
 * with it and empties it. The graphics state and the world transform of the graphics must change
 * together, and record numbers keep the paint order through nested forms.
 */
#include "htmlengine/reader/render/PageRenderer.h"

#include "htmlengine/reader/render/RenderGeometry.h"
#include "htmlengine/reader/render/Rulings.h"
#include "htmlengine/reader/text/PageText.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace glean {

namespace {

// The colour with the constant alpha of the graphics state.
uint32_t WithAlpha(uint32_t argb, double alpha)
{
    // The colour's own alpha is scaled, not replaced: alpha 0.5 on an opaque colour gives 0.5 *
    // 255 = 127.5, rounded to 128.
    if (alpha >= 1.0)
        return argb;
    const auto a = static_cast<uint32_t>(std::lround(std::clamp(alpha, 0.0, 1.0) * ((argb >> 24) & 0xFFu)));
    return (argb & 0x00FFFFFFu) | a << 24;
}

} // namespace

// Upright glyphs win as soon as they reach a tenth of all turned ones, so some rotated text does
// not turn a page. With 5 upright and 60 at 90 degrees, 5 < 6 and the answer is 90; with 10
// upright it is 0. A tie between the leading directions, or a page without glyphs, also gives 0.
int32_t ChooseTurn(int32_t upright, int32_t at90, int32_t at180, int32_t at270)
{
    const double sideways = double(at90) + at180 + at270;
    if (upright >= 0.1 * sideways)
        return 0;
    if (at90 > at180 && at90 > at270)
        return 90;
    if (at270 > at90 && at270 > at180)
        return 270;
    if (at180 > at90 && at180 > at270)
        return 180;
    return 0;
}

CPageRenderer::CPageRenderer(CRenderSource& source) : source_(source)
{
    deviceGray_.colorSpace = std::make_unique<CColorSpace>(kDeviceGray);
    deviceRgb_.colorSpace = std::make_unique<CColorSpace>(kDeviceRgb);
    deviceCmyk_.colorSpace = std::make_unique<CColorSpace>(kDeviceCmyk);
}

CPageRenderer::~CPageRenderer() = default;

// Draws once, and again when the glyphs of the first pass show that the page lies on its side or
// upside down. orientationChecked is set before the turn, so the second pass leaves the loop. The
// text is built in EndPage, after the last pass, and so from glyphs in the final orientation. With
// skipText the check stays open for a later drawing.
void CPageRenderer::DrawPage(int32_t pageNumber, uint8_t mode, gp::RasterTarget* raster, double resolution,
                             double twipsPerPixel, double verticalExtent, double horizontalExtent, double drawingScale,
                             const DrawOptions& options)
{
    bool firstPass = true;
    for (;;) {
        skipText_ = options.skipText;
        skipImages_ = options.skipImages;
        skipGraphics_ = options.skipGraphics;
        collectVectors_ = options.collectVectors;
        PreparePage(pageNumber, mode, raster, resolution, twipsPerPixel, verticalExtent, horizontalExtent,
                    drawingScale);
        if (page_) {
            // A count above zero stems from an earlier pass or drawing; gathering is then off, so
            // that nothing is counted twice.
            collectShapes_ = page_->shapeCount <= 0;
            if (collectShapes_)
                page_->shapeCount = 0;
            collectImages_ = page_->imageCount <= 0;
            if (collectImages_)
                page_->imageCount = 0;
            if (firstPass && !page_->textBuilt) {
                page_->glyphsUpright = page_->glyphs90 = page_->glyphs180 = page_->glyphs270 = 0;
                page_->glyphsTurned = 0;
            }
        }
        firstPass = false;
        ReplayDisplayList();
        collectShapes_ = false;
        if (!page_ || page_->orientationChecked >= 1 || skipText_)
            break;
        page_->orientationChecked = 1;
        const int32_t turn =
            ChooseTurn(page_->glyphsUpright, page_->glyphs90, page_->glyphs180, page_->glyphs270);
        if (turn == 0)
            break;
        // The turn adds to the rotation the page already has: 270 and 180 give 450, stored as 90.
        page_->rotation += turn;
        if (page_->rotation >= 360)
            page_->rotation -= 360;
        if (turn != 180)
            std::swap(verticalExtent, horizontalExtent);
        page_->turnAngle = turn;
        // Rulings of the first pass were measured in the old orientation, so they are gathered
        // anew unless the text is already built.
        if (!page_->textBuilt) {
            page_->horizontalRulings.count = page_->verticalRulings.count = 0;
            page_->shortHorizontalRulings.count = page_->shortVerticalRulings.count = 0;
        }
    }
    EndPage();
}

// Brings each pass to the same starting point, so that a redraw after a turn inherits no path,
// clip, saved state or nesting from the pass before. It also works without a page record: the
// state then gets zero rotation and origin.
void CPageRenderer::PreparePage(int32_t pageNumber, uint8_t mode, gp::RasterTarget* raster, double resolution,
                                double twipsPerPixel, double verticalExtent, double horizontalExtent,
                                double drawingScale)
{
    // Drawing starts from the same seed every time, so a page always draws alike.
    std::srand(22345);
    if (cachedPageNumber_ != pageNumber || cachedMode_ != mode) {
        bitmapCache_.clear();
        cachedPageNumber_ = pageNumber;
    }
    bitmapCacheNext_ = 0;
    glyphsLeftToPicture_ = 0;
    glyphsWithoutText_ = 0;
    cachedMode_ = mode;
    type3Depth_ = 0;
    const double width = horizontalExtent * drawingScale;
    const double height = verticalExtent * drawingScale;
    if (raster) {
        graphics_ = std::make_unique<gp::Graphics>(*raster);
    } else {
        geometryTarget_ = std::make_unique<gp::GeometryTarget>(static_cast<int>(width), static_cast<int>(height));
        graphics_ = std::make_unique<gp::Graphics>(*geometryTarget_);
    }
    graphics_->SetSmoothing(true);
    graphics_->SetInterpolation(gp::Interpolation::Smooth);
    path_.Reset();
    resolution_ = resolution;
    twipsPerPixel_ = twipsPerPixel;
    pendingClip_ = pendingEvenOddClip_ = false;
    formDepth_ = 0;
    stackFloor_ = 0;
    lastPictureRecord_ = -1;
    // A point is 20 twips: at 22.5 twips per pixel it covers 0.889 pixels. The value 0 marks an
    // unusable resolution, and Twips() then answers 0.
    pixelsPerPoint_ = twipsPerPixel > 0 ? 20.0 / twipsPerPixel : 0;
    page_ = source_.LoadPage(pageNumber);
    pathSegments_ = 0;
    if (page_) {
        page_->statistics = DrawingStatistics{0, 0, 0, 0};
        if (collectVectors_)
            page_->vectorPaths.clear();
    }
    pageHeight_ = verticalExtent;
    pageWidth_ = horizontalExtent;
    drawingScale_ = drawingScale;
    if (raster)
        raster->Clear(0xFFFFFF);
    // A state saved and never restored on an earlier page must not be restored on this one.
    stateStack_.clear();
    state_ = std::make_unique<CGraphicsState>(page_ ? page_->rotation : 0, page_ ? page_->originX : 0,
                                              page_ ? page_->originY : 0, drawingScale, verticalExtent,
                                              horizontalExtent, pixelsPerPoint_);
    state_->clipRegion.MakeInfinite();
    state_->clipRegion.Combine(gp::RectF{0, 0, static_cast<float>(width), static_cast<float>(height)},
                               gp::CombineMode::Intersect);
    // The clip is in device pixels and must be set while the world transform is the identity; the
    // page matrix follows after it. PopGraphicsState keeps the same order.
    graphics_->ResetWorldTransform();
    graphics_->SetClip(state_->clipRegion, gp::CombineMode::Replace);
    graphics_->SetWorldTransform(state_->matrix);
    textPage_ = source_.TextPage(pageNumber);
    // A text page built by an earlier drawing is not filled again: the flag keeps the clearing
    // below and the resets in DrawPage from running.
    if (page_ && textPage_ && textPage_->built)
        page_->textBuilt = 1;
    if (!page_ || !page_->textBuilt) {
        glyphs_.Clear();
        pictures_.clear();
        // A drawing before the page was turned upright leaves nothing behind.
        if (textPage_)
            textPage_->angledGlyphs.clear();
        if (page_) {
            page_->outline.clear();
            page_->clipPaths.clear();
        }
    }
    displayList_ = source_.GetDisplayList(pageNumber);
    recordCursor_ = displayList_ ? displayList_->first : nullptr;
}

// Numbers start at 1, and pageRecordNumber_ keeps the number of the page's own record while
// DrawForm counts recordNumber_ on. If record 5 draws a form of three records, those get 6, 7 and
// 8, and the next page record is 9.
void CPageRenderer::ReplayDisplayList()
{
    recordNumber_ = 0;
    while (recordCursor_) {
        pageRecordNumber_ = ++recordNumber_;
        ReplayRecord(*recordCursor_);
        recordCursor_ = recordCursor_->next;
    }
}

void CPageRenderer::EndPage()
{
    FinishPageText();
    if (source_.Purge()) {
        bitmapCache_.clear();
        bitmapCacheNext_ = 0;
    }
    if (graphics_) {
        graphics_->ResetClip();
        graphics_->ResetWorldTransform();
    }
    // The graphics was made on the geometry target and therefore goes first.
    graphics_.reset();
    geometryTarget_.reset();
    path_.Reset();
}

// Returns at once when the text page is built already, so a later drawing repeats neither the text
// nor the notices. The pictures go in first, because the text page is handed to the builder with
// them on it.
void CPageRenderer::FinishPageText()
{
    if (!textPage_ || textPage_->built || !page_)
        return;
    textPage_->lastPictureRecordOnPage = std::max(textPage_->lastPictureRecordOnPage, page_->lastPictureRecordOnPage);
    for (const PictureItem& p : pictures_)
        textPage_->AddPicture(p.x, p.y, p.width, p.height, p.image, p.color, p.outlineId, p.recordNumber, p.crop,
                              p.orientation, p.coversText);
    // Page sizes are kept unrotated, so a page of 612 by 792 turned by 90 degrees is handed on as
    // 792 by 612.
    const bool sideways = page_->rotation != 0 && page_->rotation != 180;
    ::glean::FinishPageText(*textPage_, glyphs_, sideways ? page_->height : page_->width,
                            sideways ? page_->width : page_->height);
    page_->textBuilt = 1;
    // Text that a reader of the output would miss is told of rather than lost without a word.
    const std::string where = "page " + std::to_string(page_->pageNumber) + ": ";
    if (glyphsLeftToPicture_ > 0)
        source_.Notice(where + std::to_string(glyphsLeftToPicture_) +
                       " characters of text set at an angle are shown only in the page picture");
    if (textPage_->glyphsHidden > 0)
        source_.Notice(where + std::to_string(textPage_->glyphsHidden) +
                       " characters covered by later paint are left out of the text");
    if (glyphsWithoutText_ > 0)
        source_.Notice(where + std::to_string(glyphsWithoutText_) +
                       " glyphs whose font gives no characters for them are left out of the text");
    glyphsLeftToPicture_ = 0;
    glyphsWithoutText_ = 0;
}

// Text of a span that its glyphs left over (one ligature glyph for "fi") shares the room of the
// span's last glyph box.
void CPageRenderer::EndSpanText()
{
    const std::u16string rest(spanText_.Rest());
    spanText_.End();
    std::vector<SpanRoom> room;
    room.swap(spanRoom_);
    if (glyphs_.boxes.size() > spanFirstBox_) {
        // The span's text takes the room of its glyphs on the same line that showed none, so
        // that no gap opens inside it.
        float right = glyphs_.boxes.back().x + glyphs_.boxes.back().width;
        const GlyphBox& first = glyphs_.boxes[spanFirstBox_];
        // Room counts when its baseline is within half a glyph height of the first box and it ends
        // less than four heights from that box's left edge. With height 10 and left edge 100, room
        // up to 130 is taken and room up to 145 is not.
        for (const SpanRoom& r : room)
            if (std::fabs(r.baseline - first.y) < 0.5 * first.height && r.right > right && r.right - first.x < 4 * first.height)
                right = static_cast<float>(r.right);
        const std::size_t n = glyphs_.boxes.size() - spanFirstBox_;
        const float width = (right - first.x) / static_cast<float>(n);
        bool sameLine = true;
        for (std::size_t i = spanFirstBox_; i < glyphs_.boxes.size(); ++i)
            sameLine = sameLine && glyphs_.boxes[i].y == first.y;
        // Boxes are spread only when there is room beyond the last one: three boxes from 100 to a
        // right edge of 130 become 10 wide each, at 100, 110 and 120. A span broken over lines
        // keeps its boxes as they are.
        if (sameLine && width > 0 && right > glyphs_.boxes.back().x + glyphs_.boxes.back().width) {
            const float left = first.x;
            for (std::size_t i = spanFirstBox_; i < glyphs_.boxes.size(); ++i) {
                glyphs_.boxes[i].x = left + width * static_cast<float>(i - spanFirstBox_);
                glyphs_.boxes[i].width = width;
            }
        }
    }
    // A span that added no box has no place for leftover text, which is then dropped.
    if (rest.empty() || glyphs_.boxes.size() <= spanFirstBox_)
        return;
    // A copy, because the box itself is narrowed next and others are added behind it. One leftover
    // character splits a last box of 12 at x = 50 into two of 6, at 50 and 56.
    const GlyphBox last = glyphs_.boxes.back();
    const float width = last.width / static_cast<float>(rest.size() + 1);
    glyphs_.boxes.back().width = width;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        GlyphBox box = last;
        box.ch = rest[i];
        box.x = last.x + width * static_cast<float>(i + 1);
        box.width = width;
        glyphs_.Add(box);
    }
}

// Carries out one record, for the page and for forms alike. State records store a value that later
// drawing reads, path records build path_, and painting records consume it. An unknown code does
// nothing.
void CPageRenderer::ReplayRecord(const CDisplayRecord& r)
{
    CGraphicsState& s = *state_;
    auto num = [&](int k) { return r.number[static_cast<size_t>(k)]; };
    auto f = [&](int k) { return ToFloat(num(k)); };
    // Held to the range first, since converting a double that does not fit int32_t has no defined
    // result. fmin and fmax also turn a NaN into a number.
    auto whole = [&](int k) { return static_cast<int32_t>(std::trunc(std::fmax(-2e9, std::fmin(2e9, num(k))))); };
    switch (r.code) {
    case 101: s.lineWidth = num(0); break;
    case 102: s.lineCap = whole(0); break;
    case 103: s.lineJoin = whole(0); break;
    case 104: s.miterLimit = num(0); break;
    case 108: ApplyExtGState(r); break;
    case 201: PushGraphicsState(); break;
    case 202: PopGraphicsState(); break;
    case 203: ConcatMatrix(r); break;
    case 301: MoveTo(f(0), f(1)); break;
    case 302: LineTo(f(0), f(1)); break;
    case 303: CurveTo(f(0), f(1), f(2), f(3), f(4), f(5)); break;
    case 304: CurveTo(currentPoint_.X, currentPoint_.Y, f(0), f(1), f(2), f(3)); break;
    case 305: CurveTo(f(0), f(1), f(2), f(3), f(2), f(3)); break;
    case 306: ClosePath(); break;
    case 307: AppendRectangle(f(0), f(1), f(2), f(3)); break;
    case 401: case 402: case 403: case 404: case 405: case 406: case 407: case 408: case 409: case 410:
        Paint(r.code);
        break;
    // The clip is only noted here. The path may still be painted, and EndPath applies the clip
    // afterwards, so it limits what follows and not the path's own paint.
    case 501: pendingClip_ = true; break;
    case 502: pendingEvenOddClip_ = true; break;
    case 601: BeginText(); break;
    case 602: EndText(); break;
    case 705: SetFont(r); break;
    case 801: MoveText(num(0), num(1)); break;
    // The leading is the vertical move with its sign turned: a move of 0, -14 sets it to 14.
    case 802: s.leading = -num(1); MoveText(num(0), num(1)); break;
    case 803: textMatrix_ = textLineMatrix_ = TextMatrix{num(0), num(1), num(2), num(3), num(4), num(5)}; break;
    case 804: NextLine(); break;
    case 901:
        if (r.buffer[0])
            ShowString(r.buffer[0]->data(), r.count[0]);
        break;
    case 902:
        NextLine();
        if (r.buffer[0])
            ShowString(r.buffer[0]->data(), r.count[0]);
        break;
    case 903:
        s.wordSpacing = num(0);
        s.charSpacing = num(1);
        NextLine();
        if (r.buffer[2])
            ShowString(r.buffer[2]->data(), r.count[2]);
        break;
    case 904: ShowTextArray(r.object.get()); break;
    case 701: s.charSpacing = num(0); break;
    case 702: s.wordSpacing = num(0); break;
    case 703: s.horizontalScaling = num(0) * 0.01; break;
    case 704: s.leading = num(0); break;
    case 706: s.renderMode = whole(0); break;
    case 707: s.rise = num(0); break;
    case 1101: SetColorSpace(r, true); break;
    case 1102: SetColorSpace(r, false); break;
    case 1103: case 1104: SetColor(r, true); break;
    case 1105: case 1106: SetColor(r, false); break;
    case 1107: SetDeviceColor(r, "DeviceGray", true); break;
    case 1108: SetDeviceColor(r, "DeviceGray", false); break;
    case 1109: SetDeviceColor(r, "DeviceRGB", true); break;
    case 1110: SetDeviceColor(r, "DeviceRGB", false); break;
    case 1111: SetDeviceColor(r, "DeviceCMYK", true); break;
    case 1112: SetDeviceColor(r, "DeviceCMYK", false); break;
    case 1301:
        if (r.image) {
            DrawImage(*r.image, true);
            backgroundHasContent = true;
        }
        break;
    case 1401: DrawXObject(r); break;
    case 1504:
        // The text stands in for the glyphs that follow. The index of the next box marks where the
        // span begins, and EndSpanText finds the span's boxes by it.
        if (r.buffer[0]) {
            spanText_.Start(platform::SpanTextUnits(*r.buffer[0]));
            spanFirstBox_ = glyphs_.boxes.size();
            spanRoom_.clear();
        }
        break;
    case 1505: EndSpanText(); break;
    // d, ri, i, d0, d1, sh and marked content change nothing.
    default: break;
    }
}

void CPageRenderer::PushGraphicsState()
{
    auto saved = std::make_unique<CGraphicsState>(page_ ? page_->rotation : 0, page_ ? page_->originX : 0,
                                                  page_ ? page_->originY : 0, 1.0, page_ ? page_->height : 0,
                                                  page_ ? page_->width : 0, 1.0);
    saved->CopyFrom(*state_);
    // Kept in device space: a clip read back through a transform that cannot be inverted (a
    // zero cm between q and Q) would be lost, and Q would restore an empty clip.
    saved->clipRegion = graphics_->DeviceClip();
    stateStack_.push_back(std::move(saved));
}

void CPageRenderer::PopGraphicsState()
{
    // A Q with nothing of its own to restore is a content fault that costs nothing to ignore.
    if (stateStack_.size() <= stackFloor_)
        return;
    std::unique_ptr<CGraphicsState> restored = std::move(stateStack_.back());
    stateStack_.pop_back();
    const float* m = restored->ctm;
    // The saved clip is in device space, so it goes in under the identity transform; with a matrix
    // in force it would be transformed once more.
    graphics_->ResetWorldTransform();
    graphics_->SetClip(restored->clipRegion, gp::CombineMode::Replace);
    graphics_->SetWorldTransform(gp::Matrix(m[0], m[1], m[2], m[3], m[4], m[5]));
    state_ = std::move(restored);
}

void CPageRenderer::ConcatMatrix(const CDisplayRecord& r)
{
    auto f = [&](int k) { return ToFloat(r.number[static_cast<size_t>(k)]); };
    // Prepended, so the new matrix acts on coordinates before the one in force. The result is read
    // back into ctm, which the rulings use and from which PopGraphicsState rebuilds the transform.
    graphics_->MultiplyWorldTransform(gp::Matrix(f(0), f(1), f(2), f(3), f(4), f(5)), gp::MatrixOrder::Prepend);
    graphics_->GetWorldTransform().GetElements(state_->ctm);
}

void CPageRenderer::ApplyExtGState(const CDisplayRecord& r)
{
    // Only transparency is applied, so that translucent paint hides no text; an undefined name
    // is no reason to stop.
    if (!r.buffer[0])
        return;
    ExtGStateParams params;
    if (!source_.ReadExtGState(*r.buffer[0], params))
        return;
    CGraphicsState& s = *state_;
    // An entry that is not given leaves its value alone, and alpha is held to 0 to 1, so 1.5
    // counts as opaque.
    if (params.fillAlpha)
        s.fillAlpha = std::clamp(*params.fillAlpha, 0.0, 1.0);
    if (params.strokeAlpha)
        s.strokeAlpha = std::clamp(*params.strokeAlpha, 0.0, 1.0);
    if (params.normalBlend)
        s.normalBlend = *params.normalBlend;
    if (params.softMask)
        s.softMask = *params.softMask;
}

void CPageRenderer::DrawXObject(const CDisplayRecord& r)
{
    // An undefined name draws nothing rather than refusing the document.
    if (!r.buffer[0])
        return;
    if (const RenderForm* form = source_.FindForm(*r.buffer[0]))
        DrawForm(*form);
    else if (const CImageRecord* image = source_.FindImage(*r.buffer[0]))
        DrawImage(*image, false);
}

// Replays a form inside a saved state and then restores the state before it. The floor keeps the
// form from popping states that are not its own: with 2 states saved before, the push makes 3, and
// a surplus restore in the form finds 3 <= 3 and is ignored. At the end the floor drops to 2 and
// everything from the third state on is popped.
void CPageRenderer::DrawForm(const RenderForm& form)
{
    // A form counts as a picture, even one nested too deeply to be drawn.
    if (collectImages_ && page_)
        page_->imageCount = page_->imageCount < 0 ? 1 : page_->imageCount + 1;
    // A form that draws itself, directly or through others, stops here.
    if (formDepth_ >= kMaxFormDepth)
        return;
    ++formDepth_;
    PushGraphicsState();
    const size_t floor = stateStack_.size();
    const size_t outerFloor = stackFloor_;
    stackFloor_ = floor;
    CDisplayRecord matrix;
    matrix.code = 203;
    for (size_t i = 0; i < 6; ++i)
        matrix.number[i] = form.matrix[i];
    ConcatMatrix(matrix);
    source_.EnterForm(form);
    // Paint inside the form is numbered on in drawing order, so that the form's own background
    // lies below the form's text and later paint on the page above it.
    for (const CDisplayRecord* record = form.records; record; record = record->next) {
        ++recordNumber_;
        ReplayRecord(*record);
    }
    source_.LeaveForm();
    // States the form saved and left behind go with it; then the state before the form returns.
    stackFloor_ = floor - 1;
    while (stateStack_.size() >= floor)
        PopGraphicsState();
    stackFloor_ = outerFloor;
    --formDepth_;
}

void CPageRenderer::MoveTo(float x, float y)
{
    currentPoint_ = {x, y};
    path_.StartFigure();
}

void CPageRenderer::LineTo(float x, float y)
{
    ++pathSegments_;
    path_.AddLine(currentPoint_.X, currentPoint_.Y, x, y);
    currentPoint_ = {x, y};
}

void CPageRenderer::CurveTo(float x1, float y1, float x2, float y2, float x3, float y3)
{
    ++pathSegments_;
    path_.AddBezier(currentPoint_.X, currentPoint_.Y, x1, y1, x2, y2, x3, y3);
    currentPoint_ = {x3, y3};
}

void CPageRenderer::ClosePath()
{
    if (path_.PointCount() > 0)
        ++pathSegments_;
    path_.CloseFigure();
}

void CPageRenderer::AppendRectangle(float x, float y, float w, float h)
{
    currentPoint_ = {x, y};
    pathSegments_ += 4;
    path_.StartFigure();
    path_.AddLine(x, y, x + w, y);
    path_.AddLine(x + w, y, x + w, y + h);
    path_.AddLine(x + w, y + h, x, y + h);
    path_.CloseFigure();
}

// Never gives null: patterns and names the source does not know fall back to gray. The graphics
// state keeps a plain pointer to the entry, which stays owned elsewhere.
CColorSpaceEntry* CPageRenderer::LookupColorSpace(const std::string& name)
{
    if (name == "DeviceGray" || name == "G" || name == "Pattern")
        return &deviceGray_;
    if (name == "DeviceRGB" || name == "RGB")
        return &deviceRgb_;
    if (name == "DeviceCMYK" || name == "CMYK")
        return &deviceCmyk_;
    CColorSpaceEntry* entry = source_.FindColorSpace(name);
    return entry ? entry : &deviceGray_;
}

void CPageRenderer::SetColorSpace(const CDisplayRecord& r, bool stroke)
{
    CColorSpaceEntry* space = LookupColorSpace(r.buffer[0] ? *r.buffer[0] : std::string());
    // Choosing a space also resets the colour to the space's default. It is worked out first, so a
    // failure leaves space and colour unchanged.
    const uint32_t color = ArgbOf(space->DefaultColor());
    (stroke ? state_->strokeColorSpace : state_->fillColorSpace) = space;
    (stroke ? state_->strokeColor : state_->fillColor) = color;
}

void CPageRenderer::SetColor(const CDisplayRecord& r, bool stroke)
{
    CColorSpaceEntry*& space = stroke ? state_->strokeColorSpace : state_->fillColorSpace;
    for (int k = 0; k < 5; ++k)
        if (r.buffer[static_cast<size_t>(k)])
            space = LookupColorSpace(*r.buffer[static_cast<size_t>(k)]);
    // A space named above stays in force even when the conversion fails.
    try {
        const uint32_t color = ArgbOf(space->ToColorRef(r.number[0], r.number[1], r.number[2], r.number[3]));
        (stroke ? state_->strokeColor : state_->fillColor) = color;
    } catch (...) {
        // A space that cannot convert leaves the colour as it was.
    }
}

void CPageRenderer::SetDeviceColor(const CDisplayRecord& r, const char* spaceName, bool stroke)
{
    CColorSpaceEntry* space = LookupColorSpace(spaceName);
    // The entry's address tells the number of operands. Unused places stay -1, so gray 0.5 is
    // converted from 0.5, -1, -1, -1.
    const int components = space == &deviceGray_ ? 1 : space == &deviceRgb_ ? 3 : 4;
    double c[4] = {-1, -1, -1, -1};
    for (int k = 0; k < components; ++k)
        c[k] = r.number[static_cast<size_t>(k)];
    const uint32_t color = ArgbOf(space->ToColorRef(c[0], c[1], c[2], c[3]));
    (stroke ? state_->strokeColorSpace : state_->fillColorSpace) = space;
    (stroke ? state_->strokeColor : state_->fillColor) = color;
}

// Ends the current path with the painting its code asks for. Closing comes first, so that the
// closing edge is in the device path and is counted. A fill leaves path_ standing, because a
// stroke may follow on top of it; StrokePath ends the path itself, so a plain fill calls EndPath
// here. Code 410 paints nothing and reaches only EndPath, where a noted clip takes effect.
void CPageRenderer::Paint(int32_t code)
{
    if (code == 402 || code == 408 || code == 409)
        ClosePath();
    if (code >= 401 && code <= 409) {
        devicePath_ = DevicePath();
        if (page_) {
            page_->statistics.pathElements += pathSegments_;
            if (devicePath_.PointCount() > 0)
                CountClippedPaint(devicePath_.Bounds());
        }
    }
    switch (code) {
    case 401: case 402: StrokePath(); break;
    case 403: case 404: FillPath(gp::FillMode::Winding); EndPath(); break;
    case 405: FillPath(gp::FillMode::Alternate); EndPath(); break;
    case 406: case 408: FillPath(gp::FillMode::Winding); StrokePath(); break;
    case 407: case 409: FillPath(gp::FillMode::Alternate); StrokePath(); break;
    default: EndPath(); break;
    }
}

// Works on a copy, since path_ must stay in user space for painting and clipping. Curves become
// lines with a flatness of a quarter of a device pixel.
gp::Path CPageRenderer::DevicePath() const
{
    gp::Path device = path_;
    device.Flatten(&graphics_->GetWorldTransform(), 0.25f);
    return device;
}

// Turns device pixels into twips: at scale 1 and 22.5 twips per pixel, 80 pixels are 90 points or
// 1800 twips. The clamp keeps the result within int32_t.
int32_t CPageRenderer::Twips(double device) const
{
    const double scale = drawingScale_ * pixelsPerPoint_;
    const double v = scale > 0 ? device / scale * 20.0 : 0.0;
    return static_cast<int32_t>(std::lround(std::clamp(v, -2e9, 2e9)));
}

// Counts a drawing whose bounds on the page are not wholly inside a single clip rectangle; an
// empty clip or one of several rectangles counts too. With the pixel of slack, paint from 10 is
// still contained in a clip that begins at 11.
void CPageRenderer::CountClippedPaint(gp::RectF b)
{
    if (!page_ || !graphics_)
        return;
    // The page's own edge clips every drawing: only what falls on the page counts.
    const double right = std::min<double>(double(b.X) + b.Width, pageWidth_ * drawingScale_);
    const double bottom = std::min<double>(double(b.Y) + b.Height, pageHeight_ * drawingScale_);
    const double left = std::max<double>(b.X, 0), top = std::max<double>(b.Y, 0);
    if (left > right || top > bottom)
        return;
    const std::vector<gp::Rect>& scans = graphics_->GetClipScans();
    // Pixel edges of the clip may fall up to a pixel inside the exact rectangle.
    const bool contained = scans.size() == 1 && scans[0].X <= left + 1 && scans[0].Y <= top + 1 &&
                           scans[0].X + scans[0].Width >= right - 1 && scans[0].Y + scans[0].Height >= bottom - 1;
    if (!contained)
        ++page_->statistics.clippedDrawings;
}

namespace {

// The figures of a flattened path as lists of points, a closed figure's repeated start dropped.
std::vector<std::vector<gp::PointF>> Figures(const gp::Path& flat)
{
    std::vector<std::vector<gp::PointF>> figures;
    const auto points = flat.Points();
    const auto types = flat.Types();
    for (size_t i = 0; i < points.size(); ++i) {
        if ((types[i] & gp::PointType::kMask) == gp::PointType::kStart || figures.empty())
            figures.emplace_back();
        figures.back().push_back(points[i]);
    }
    return figures;
}

} // namespace

// Writes the edges of the flattened path as segments with the stroke's colour and width. The path
// must begin with a start point, since other points are joined to the one before them.
void CPageRenderer::CollectStrokeRecords(const gp::Path& device)
{
    if (!page_)
        return;
    const gp::Matrix& world = graphics_->GetWorldTransform();
    const double scale = drawingScale_ * pixelsPerPoint_;
    // The root of the determinant is the mean scale of the matrix; divided by pixels per point it
    // leaves the width in points. Where the matrix scales by just that factor, a line width of 2
    // gives 2 points, stored as 25400.
    const double points = scale > 0 ? state_->lineWidth *
                                          std::sqrt(std::fabs(double(world.M11()) * world.M22() -
                                                              double(world.M12()) * world.M21())) /
                                          scale
                                    : 0.0;
    const int32_t width = static_cast<int32_t>(std::lround(std::clamp(points * 12700.0, 0.0, 2e9)));
    const int32_t color = static_cast<int32_t>(ColorRefOfArgb(state_->strokeColor));
    auto segment = [&](const gp::PointF& a, const gp::PointF& b) {
        VectorPathRecord r;
        r.startX = Twips(a.X), r.startY = Twips(a.Y), r.endX = Twips(b.X), r.endY = Twips(b.Y);
        if (r.startX == r.endX && r.startY == r.endY)
            return;
        r.lineWidth = width;
        r.kind = VectorPathRecord::kSegment;
        r.value = color;
        r.drawingOrder = recordNumber_;
        page_->vectorPaths.push_back(r);
    };
    const auto pts = device.Points();
    const auto types = device.Types();
    size_t start = 0;
    for (size_t i = 0; i < pts.size(); ++i) {
        if ((types[i] & gp::PointType::kMask) == gp::PointType::kStart)
            start = i;
        else
            segment(pts[i - 1], pts[i]);
        // The closing edge has no point of its own. If the figure already ended on its start, the
        // segment has no length and is dropped above.
        if (types[i] & gp::PointType::kCloseFlag)
            segment(pts[i], pts[start]);
    }
}

// A figure becomes a head record with its bounding box and vertex count, followed by its vertices
// in order. A triangle takes four records: a head with value 3, two vertices and a last vertex,
// all with the same drawing order. Points that fall together in twips leave one vertex, and a
// figure with fewer than three is left out.
void CPageRenderer::CollectFillRecords(const gp::Path& device)
{
    if (!page_)
        return;
    const int32_t color = static_cast<int32_t>(ColorRefOfArgb(state_->fillColor));
    for (const auto& figure : Figures(device)) {
        std::vector<std::pair<int32_t, int32_t>> vertices;
        for (const gp::PointF& p : figure) {
            const std::pair<int32_t, int32_t> v{Twips(p.X), Twips(p.Y)};
            if (vertices.empty() || vertices.back() != v)
                vertices.push_back(v);
        }
        while (vertices.size() > 1 && vertices.back() == vertices.front())
            vertices.pop_back();
        if (vertices.size() < 3)
            continue;
        VectorPathRecord head;
        head.startX = head.endX = vertices[0].first;
        head.startY = head.endY = vertices[0].second;
        for (const auto& [x, y] : vertices) {
            head.startX = std::min(head.startX, x), head.endX = std::max(head.endX, x);
            head.startY = std::min(head.startY, y), head.endY = std::max(head.endY, y);
        }
        head.kind = VectorPathRecord::kPolygonStart;
        head.value = static_cast<int32_t>(vertices.size());
        head.drawingOrder = recordNumber_;
        page_->vectorPaths.push_back(head);
        for (size_t i = 0; i < vertices.size(); ++i) {
            VectorPathRecord r;
            r.startX = r.endX = vertices[i].first;
            r.startY = r.endY = vertices[i].second;
            r.kind = i + 1 == vertices.size() ? VectorPathRecord::kLastVertex : VectorPathRecord::kVertex;
            r.value = color;
            r.drawingOrder = recordNumber_;
            page_->vectorPaths.push_back(r);
        }
    }
}

// A fill whose subpaths overlap may have holes, which one polygon per subpath would fill; one
// of very many points is too costly to write as shapes.
static bool IsComplexFill(const gp::Path& device)
{
    if (device.PointCount() > DrawingStatistics::kComplexPoints)
        return true;
    // Only bounding boxes are compared, so subpaths that do not touch can still count as
    // overlapping. Boxes that merely share an edge do not.
    std::vector<gp::RectF> boxes;
    for (const auto& figure : Figures(device)) {
        if (figure.size() < 3)
            continue;
        float l = figure[0].X, r = l, t = figure[0].Y, b = t;
        for (const gp::PointF& p : figure) {
            l = std::min(l, p.X), r = std::max(r, p.X);
            t = std::min(t, p.Y), b = std::max(b, p.Y);
        }
        boxes.push_back({l, t, r - l, b - t});
    }
    if (boxes.size() < 2)
        return false;
    // With the boxes sorted by left edge, the inner loop can stop at the first one that begins at
    // or beyond the right edge of box i, since no later one reaches it.
    std::sort(boxes.begin(), boxes.end(), [](const gp::RectF& a, const gp::RectF& b) { return a.X < b.X; });
    for (size_t i = 0; i < boxes.size(); ++i)
        for (size_t j = i + 1; j < boxes.size() && boxes[j].X < boxes[i].X + boxes[i].Width; ++j)
            if (boxes[j].Y < boxes[i].Y + boxes[i].Height && boxes[i].Y < boxes[j].Y + boxes[j].Height)
                return true;
    return false;
}

void CPageRenderer::CollectRulings(bool fill)
{
    if (!page_)
        return;
    const double displayed = page_->DisplayedHeight();
    const double denominator = pageHeight_ * drawingScale_;
    if (!(denominator > 0))
        return;
    // Twips per device pixel, then points per device pixel.
    const double pointsPerPixel = displayed * 20.0 / denominator * 0.05;
    // The points are in user space, and ctm goes along to bring them to the device. A page 792
    // points high drawn over 704 pixels has 1.125 points per pixel.
    CollectHorizontalRulings(*page_, path_.Points(), path_.Types(), state_->ctm, pointsPerPixel, fill);
    CollectVerticalRulings(*page_, path_.Points(), path_.Types(), state_->ctm, pointsPerPixel, fill);
}

// Strokes path_ and ends it, so a pending clip takes effect after the paint. It relies on
// devicePath_, which Paint has set. While vectors are collected, records take the place of
// drawing.
void CPageRenderer::StrokePath()
{
    const CGraphicsState& s = *state_;
    gp::Pen pen;
    pen.color = WithAlpha(s.strokeColor, s.strokeAlpha);
    pen.width = ToFloat(s.lineWidth * drawingScale_);
    pen.miterLimit = ToFloat(s.miterLimit);
    switch (s.lineCap) {
    case 0: pen.cap = gp::LineCap::Flat; break;
    case 1: pen.cap = gp::LineCap::Round; break;
    case 2: pen.cap = gp::LineCap::Square; break;
    default: break;
    }
    switch (s.lineJoin) {
    case 0: pen.join = gp::LineJoin::Miter; break;
    case 1: pen.join = gp::LineJoin::Round; break;
    case 2: pen.join = gp::LineJoin::Bevel; break;
    default: break;
    }
    CollectRulings(false);
    if (path_.PointCount() > 2) {
        // A figure that starts where the last one ended continues it, so the joint is joined.
        const auto points = path_.Points();
        const auto types = path_.Types();
        // Points A, B, B, C with a second start at B become A, B, C: the line runs on through B,
        // and the pen joins it there instead of setting two caps.
        std::vector<gp::PointF> keptPoints;
        std::vector<uint8_t> keptTypes;
        for (size_t i = 0; i < points.size(); ++i) {
            // A closed figure is not continued: its end is its start.
            if (types[i] == gp::PointType::kStart && !keptPoints.empty() && points[i] == keptPoints.back() &&
                !(keptTypes.back() & gp::PointType::kCloseFlag))
                continue;
            keptPoints.push_back(points[i]);
            keptTypes.push_back(types[i]);
        }
        if (keptPoints.size() != points.size())
            path_ = gp::Path(keptPoints, keptTypes, gp::FillMode::Alternate);
    }
    if (collectShapes_ && page_)
        page_->shapeCount += path_.PointCount();
    if (collectVectors_)
        CollectStrokeRecords(devicePath_);
    else
        graphics_->DrawPath(pen, path_);
    EndPath();
}

// Fills path_ but leaves it standing for StrokePath or EndPath. The fill mode is set first because
// it travels with the path: CaptureOpaqueFills reads it from there for its test of holes.
void CPageRenderer::FillPath(gp::FillMode mode)
{
    path_.SetFillMode(mode);
    const uint32_t color = WithAlpha(state_->fillColor, state_->fillAlpha);
    gp::Pen outline;
    outline.color = color;
    outline.width = 0;
    // One complex fill settles the matter for the page, and the costly test is then skipped.
    if (page_ && page_->statistics.complexPath == 0 && IsComplexFill(devicePath_))
        page_->statistics.complexPath = 1;
    if (collectVectors_ && !skipGraphics_)
        CollectFillRecords(devicePath_);
    // This call flattens path_ in place, so the rulings, the painting and a stroke by the same
    // code work on straight pieces.
    CaptureOpaqueFills(recordNumber_, collectShapes_);
    CollectRulings(true);
    if (!skipGraphics_ && !collectVectors_) {
        graphics_->DrawPath(outline, path_);
        graphics_->FillPath(color, path_);
    }
}

// Narrows the clip by the path under the rule each flag stands for; a wider clip returns with
// PopGraphicsState or a new page. The path's fill mode is changed for this and put back.
void CPageRenderer::ApplyPendingClip()
{
    const gp::FillMode mode = path_.GetFillMode();
    if (pendingClip_) {
        path_.SetFillMode(gp::FillMode::Winding);
        graphics_->SetClip(path_, gp::CombineMode::Intersect);
        pendingClip_ = false;
    }
    if (pendingEvenOddClip_) {
        path_.SetFillMode(gp::FillMode::Alternate);
        graphics_->SetClip(path_, gp::CombineMode::Intersect);
        pendingEvenOddClip_ = false;
    }
    path_.SetFillMode(mode);
}

// The clip needs the path, so it is applied before the path is emptied.
void CPageRenderer::EndPath()
{
    ApplyPendingClip();
    path_.Reset();
    pathSegments_ = 0;
}

namespace {

// Whether (x, y) lies inside the figures under the fill rule, each figure closed.
bool InsideFigures(const std::vector<std::vector<FloatPoint>>& figures, float x, float y, bool evenOdd)
{
    int winding = 0;
    int crossings = 0;
    for (const auto& figure : figures) {
        const size_t n = figure.size();
        for (size_t i = 0; i < n; ++i) {
            const FloatPoint& a = figure[i];
            const FloatPoint& b = figure[(i + 1) % n];
            // Only one end of an edge counts as part of it, so a ray through a vertex is not
            // counted twice. Level edges are passed over, which also keeps the division below from
            // meeting zero.
            if ((a.y <= y) == (b.y <= y))
                continue;
            const double t = (double(y) - a.y) / (double(b.y) - a.y);
            if (a.x + t * (double(b.x) - a.x) > x) {
                ++crossings;
                winding += b.y > a.y ? 1 : -1;
            }
        }
    }
    // For two nested squares drawn the same way round, a point in the inner one has 2 crossings
    // and a winding of 2: outside by even-odd, inside by winding.
    return evenOdd ? (crossings & 1) != 0 : winding != 0;
}

} // namespace

// Notes on the page the boxes that a fill covers well enough to hide what was painted before. The
// path is flattened, brought to points and split at its closed figures, and each figure's box is
// sampled to see whether the figure nearly fills it. With `count` the flattened points also go
// into the page's shape count, even when the fill is then refused.
void CPageRenderer::CaptureOpaqueFills(int32_t recordNumber, bool count)
{
    path_.Flatten(nullptr, 1.0f);
    const int n = path_.PointCount();
    if (n < 2)
        return;
    if (count && page_)
        page_->shapeCount += n;
    if (page_ && graphics_->GetClipScans().size() > 1)
        page_->shapeFlag = 1;
    // Fills of a Type 3 glyph draw the glyph itself; translucent, blended or soft-masked paint
    // lets what lies beneath show.
    if (n < 4 || n > 20 || !page_ || type3Depth_ > 0 || !state_->FillIsOpaque())
        return;
    const gp::Matrix& world = graphics_->GetWorldTransform();
    const double scale = drawingScale_ * pixelsPerPoint_;
    if (!(scale > 0))
        return;
    // Only what the clip lets through is painted.
    const gp::RectF clip = graphics_->DeviceClip().GetBounds();
    const double clipLeft = clip.X / scale, clipTop = clip.Y / scale;
    const double clipRight = (double(clip.X) + clip.Width) / scale, clipBottom = (double(clip.Y) + clip.Height) / scale;
    const auto points = path_.Points();
    const auto types = path_.Types();
    std::vector<FloatPoint> kept;
    std::vector<uint8_t> keptTypes;
    for (int i = 0; i < n; ++i) {
        double x = points[static_cast<size_t>(i)].X, y = points[static_cast<size_t>(i)].Y;
        world.Transform(x, y);
        const FloatPoint p{ToFloat(x / scale), ToFloat(y / scale)};
        const uint8_t type = types[static_cast<size_t>(i)];
        // Points closer than 0.2 to the last kept one are dropped. Start points, closing points
        // and the last point stay, because the split into figures below looks for the closing
        // mark.
        if (!kept.empty() && i != n - 1 && type != gp::PointType::kStart && type < gp::PointType::kCloseFlag &&
            std::hypot(double(p.x) - kept.back().x, double(p.y) - kept.back().y) < 0.2)
            continue;
        kept.push_back(p);
        keptTypes.push_back(type);
    }
    if (kept.size() < 4)
        return;
    std::vector<std::vector<FloatPoint>> figures(1);
    for (size_t i = 0; i < kept.size(); ++i) {
        figures.back().push_back(kept[i]);
        // A new figure is opened only when points remain; an empty one would fail at figure[0]
        // below.
        if (keptTypes[i] > gp::PointType::kCloseFlag && i + 1 < kept.size())
            figures.emplace_back();
    }
    const bool evenOdd = path_.GetFillMode() == gp::FillMode::Alternate;
    const double lineWidth = std::sqrt(std::fabs(double(world.M11()) * world.M22() - double(world.M21()) * world.M12())) *
                             state_->lineWidth * 12700.0;
    for (const auto& figure : figures) {
        double minX = figure[0].x, maxX = minX, minY = figure[0].y, maxY = minY;
        for (const FloatPoint& p : figure) {
            minX = std::fmin(minX, p.x), maxX = std::fmax(maxX, p.x);
            minY = std::fmin(minY, p.y), maxY = std::fmax(maxY, p.y);
        }
        auto clamp = [](double v) { return static_cast<int32_t>(std::fmax(-2e9, std::fmin(2e9, v))); };
        const int32_t left = clamp(minX), right = clamp(maxX), top = clamp(minY), bottom = clamp(maxY);
        // Taken as double, since the difference of two clamped values can go beyond int32_t.
        const double w = double(right) - left, h = double(bottom) - top;
        // Both sides must exceed 5 and the longer one 12: 6 by 13 passes, 10 by 10 does not.
        if (figure.size() > 20 || !(w > 5) || !(h > 5) || !(std::fmax(w, h) > 12) || recordNumber <= 0 ||
            !(pixelsPerPoint_ > 0))
            continue;
        // Nine by nine samples stand at 10 to 90 percent of the box, and at least 65 of the 81
        // must be covered.
        int inside = 0;
        for (int i = 1; i <= 9; ++i) {
            for (int j = 1; j <= 9; ++j) {
                const float x = static_cast<float>(left + 0.1 * i * w);
                const float y = static_cast<float>(top + 0.1 * j * h);
                const int32_t where = PointInPolygon(figure, x, y, 2.0);
                // A sample in a hole of the whole path (an even-odd frame) is not covered.
                if (where == 1 ? InsideFigures(figures, x, y, evenOdd) : where != 0)
                    ++inside;
            }
        }
        if (inside <= 64)
            continue;
        OpaqueFill fill;
        // The clip's edges are rounded inward, so that no cover is claimed beyond them: a clip
        // from 10.2 to 50.8 allows 11 to 50.
        fill.left = std::max(left, clamp(std::ceil(clipLeft)));
        fill.right = std::min(right, clamp(std::floor(clipRight)));
        fill.top = std::max(top, clamp(std::ceil(clipTop)));
        fill.bottom = std::min(bottom, clamp(std::floor(clipBottom)));
        if (fill.left >= fill.right || fill.top >= fill.bottom)
            continue;
        fill.lineWidth = clamp(lineWidth);
        fill.recordNumber = recordNumber;
        page_->opaqueFills.push_back(fill);
        page_->lastOpaqueFillRecord = std::max(page_->lastOpaqueFillRecord, recordNumber);
    }
}

} // namespace glean
