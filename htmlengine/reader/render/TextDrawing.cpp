/*
 * Replays text records: keeps the text matrices, draws the glyphs and records where their
 * characters stand on the page. String and array records both end in ShowText, which walks the
 * codes, draws through DrawGlyph, asks the font for width and Unicode text, and then moves
 * textMatrix_ on by the advance. Upright glyphs become boxes in glyphs_, while rotated ones can go
 * to KeepAngledGlyph. A Type 3 glyph replays its own records from inside DrawGlyph and can come
 * back to ShowText, so the matrices and the state stack it shares with its caller are put back
 * afterwards.
 */
#include "htmlengine/reader/content/Type3Font.h"
#include "htmlengine/reader/fonts/PdfFont.h"
#include "htmlengine/reader/render/PageRenderer.h"
#include "htmlengine/reader/render/RenderGeometry.h"

#include <algorithm>
#include <cmath>

namespace glean {

bool CPageRenderer::backgroundHasContent = false;

// Makes this matrix m times itself, so that m acts first. On a scale of 2 with e = 5, a
// translation by 10 gives e = 10 * 2 + 5 = 25. m must not be this same object, whose fields change
// while m is still read.
void TextMatrix::PreMultiply(const TextMatrix& m)
{
    const TextMatrix t = *this;
    a = m.a * t.a + m.b * t.c;
    b = m.a * t.b + m.b * t.d;
    c = m.c * t.a + m.d * t.c;
    d = m.c * t.b + m.d * t.d;
    e = m.e * t.a + m.f * t.c + t.e;
    f = m.e * t.b + m.f * t.d + t.f;
}

namespace {

constexpr double kDegreesPerRadian = 57.29577951307855;

// The text's direction in whole degrees and whether it counts as rotated, from the 2x2 part of
// text space to device space (y downward).
void TextDirection(double m00, double m01, double m10, double m11, int32_t* rotation, bool* rotated)
{
    // The direction of each axis by itself, measured so that both are 0 for upright text, although
    // its second axis points up against the downward y. If they agree within 3 degrees, the text
    // is turned as a whole.
    const double a1 = std::atan2(-m01, m00) * kDegreesPerRadian;
    const double a2 = std::atan2(-m10, -m11) * kDegreesPerRadian;
    if (std::fabs(a1 - a2) < 3.0) {
        double m = (a1 + a2) * 0.5;
        if (m < -2.0)
            m += 360.0;
        // Adding 0.5 rounds to whole degrees, and results within 2 degrees of a quarter turn then
        // snap to it: 88.7 becomes 89, then 90, and 1.5 becomes 2, then 0, which does not count as
        // rotated.
        int32_t r = static_cast<int32_t>(m + 0.5);
        if (std::abs(r) < 3)
            r = 0;
        if (std::abs(r - 270) < 3)
            r = 270;
        if (std::abs(r - 90) < 3)
            r = 90;
        if (std::abs(r - 180) < 3)
            r = 180;
        *rotation = r;
        *rotated = r > 0;
        return;
    }
    // Skewed or mirrored axes: a slant of the second axis alone stays upright.
    if (std::fabs(a1) < 1.0 && std::fabs(a2) < 30.0) {
        *rotation = 0;
        *rotated = false;
        return;
    }
    double m = (a1 + a2) * 0.5;
    if (m < 0.0)
        m += 360.0;
    *rotation = static_cast<int32_t>(m + 0.5);
    *rotated = true;
}

} // namespace

// The saved matrices have one slot each, not a stack, so a second BeginText before EndText
// overwrites them; DrawType3Glyph copies the slots for that reason. textRenderingMatrix_ is not
// reset because ShowText works it out anew for each glyph.
void CPageRenderer::BeginText()
{
    savedTextMatrices_[0] = textMatrix_;
    savedTextMatrices_[1] = textLineMatrix_;
    savedTextMatrices_[2] = textRenderingMatrix_;
    textMatrix_ = textLineMatrix_ = TextMatrix{};
}

void CPageRenderer::EndText()
{
    textMatrix_ = savedTextMatrices_[0];
    textLineMatrix_ = savedTextMatrices_[1];
    textRenderingMatrix_ = savedTextMatrices_[2];
}

void CPageRenderer::SetFont(const CDisplayRecord& r)
{
    // A record without a name leaves no font, which ShowText takes as a font that is not loaded:
    // its codes are passed over and nothing is drawn.
    state_->font = r.buffer[0] ? source_.FindFont(*r.buffer[0]) : nullptr;
    state_->fontSize = r.number[1];
}

void CPageRenderer::MoveText(double tx, double ty)
{
    // Moves from the start of the line, not from the end of the text shown: with unscaled matrices
    // and a line begun at (72, 700), an offset of (0, -14) leads to (72, 686) however far the
    // glyphs went.
    textLineMatrix_.PreMultiply(TextMatrix::Translation(tx, ty));
    textMatrix_ = textLineMatrix_;
}

void CPageRenderer::NextLine() { MoveText(0, -state_->leading); }

// The element points at the caller's bytes, which must stay alive until the call returns; a
// negative length counts as empty.
void CPageRenderer::ShowString(const char* bytes, int32_t length)
{
    TextElement element;
    element.bytes = reinterpret_cast<const uint8_t*>(bytes);
    element.length = std::max(length, 0);
    ShowText({element});
}

void CPageRenderer::ShowTextArray(const CPdfObject* array)
{
    std::vector<TextElement> elements;
    for (const CPdfObject* e = array ? array->child : nullptr; e; e = e->next) {
        TextElement element;
        if (e->type == kPdfNumber) {
            element.isNumber = true;
            element.value = ObjectNumberValue(e);
        } else if (e->length > 0) {
            element.bytes = reinterpret_cast<const uint8_t*>(e->text.data());
            element.length = std::min<int32_t>(e->length, static_cast<int32_t>(e->text.size()));
        }
        elements.push_back(element);
    }
    ShowText(elements);
}

void CPageRenderer::ShowText(const std::vector<TextElement>& elements)
{
    PushGraphicsState();
    // Copies: a Type 3 glyph's procedure replaces the state object while it draws.
    const CGraphicsState& current = *state_;
    CPdfFont* font = current.font;
    const double fontSize = current.fontSize;
    const struct {
        double horizontalScaling, charSpacing, wordSpacing, rise;
        int32_t renderMode;
        uint32_t fillColor;
    } s{current.horizontalScaling, current.charSpacing, current.wordSpacing, current.rise, current.renderMode,
        current.fillColor};
    float ctm[6];
    std::copy(std::begin(current.ctm), std::end(current.ctm), ctm);
    const TextMatrix C{ctm[0], ctm[1], ctm[2], ctm[3], ctm[4], ctm[5]};
    TextMatrix M = C;
    M.PreMultiply(textMatrix_);
    const double m11 = fontSize < 0 ? -M.d : M.d;
    int32_t rotation = 0;
    bool rotated = false;
    TextDirection(M.a, M.b, M.c, m11, &rotation, &rotated);
    // Device pixels for one text unit, as the root of the area scale, so a turn does not change
    // it: a ctm scale of 2 with a text matrix scale of 3 gives sqrt(36) = 6.
    const double S = std::sqrt(std::fabs(M.a * m11 - M.c * M.b));
    const double th = s.horizontalScaling;
    // Text stretched sideways gets larger glyph images, but condensed text does not get smaller
    // ones: size 10 at S = 2 gives 20 for a scaling of 0.5 and 24 for 1.2.
    const double deviceSize = std::fabs(fontSize) * std::max(th, 1.0) * S;
    if (font)
        SelectGlyphSize(*font, s.fillColor, deviceSize / pixelsPerPoint_, static_cast<int32_t>(resolution_), &fontStatus_);
    if (skipText_) {
        if (!rotated) {
            PopGraphicsState();
            return;
        }
        backgroundHasContent = true;
    }
    const gp::RectF clip = graphics_->GetClip().GetBounds();
    // Text is clipped to the box of the clip in force when the record began.
    graphics_->ResetWorldTransform();
    graphics_->SetWorldTransform(gp::Matrix(ctm[0], ctm[1], ctm[2], ctm[3], ctm[4], ctm[5]));
    graphics_->SetClip(clip, gp::CombineMode::Replace);

    const double K = drawingScale_ * pixelsPerPoint_;
    // Invisible text (mode 3) is the text layer of scanned pages: it is the page's text.
    const bool makeBoxes = !rotated && page_ && !page_->textBuilt && type3Depth_ == 0 && K > 0;
    const bool leftToPicture = rotated && page_ && !page_->textBuilt && type3Depth_ == 0;
    double clipMinX = 0, clipMaxX = 0, clipMinY = 0, clipMaxY = 0;
    if (makeBoxes) {
        auto map = [&](double x, double y, double& ox, double& oy) {
            ox = (ctm[0] * x + ctm[2] * y + ctm[4]) / K;
            oy = (ctm[1] * x + ctm[3] * y + ctm[5]) / K;
        };
        double x1, y1, x2, y2;
        map(clip.X, clip.Y, x1, y1);
        map(double(clip.X) + clip.Width, double(clip.Y) + clip.Height, x2, y2);
        clipMinX = std::min(x1, x2), clipMaxX = std::max(x1, x2);
        clipMinY = std::min(y1, y2), clipMaxY = std::max(y1, y2);
    }
    const uint8_t kind = font ? font->kind : kFontNotLoaded;
    constexpr int32_t kMaxUnits = kCMapUnitBufferSize;
    char16_t units[kMaxUnits];

    for (size_t i = 0; i < elements.size();) {
        if (elements[i].isNumber) {
            double sum = 0;
            for (; i < elements.size() && elements[i].isNumber; ++i)
                sum += elements[i].value;
            // Numbers are thousandths of the font size, and positive ones move back: 250 at size
            // 12 moves 3 to the left when the scaling is 1. Numbers behind a string's last glyph
            // are taken into that glyph's advance, so this branch meets those that open the array
            // or follow a string that gave no glyph there.
            textMatrix_.PreMultiply(TextMatrix::Translation(-sum * 0.001 * fontSize * th, 0));
            continue;
        }
        const TextElement& text = elements[i++];
        for (int32_t index = 0; index < text.length;) {
            const uint8_t* code = text.bytes + index;
            const int32_t left = text.length - index;
            int32_t length = 1;
            // A null font has the kind kFontNotLoaded, so *font below is reached only with a font.
            if (kind == kFontNotLoaded || kind == kFontOther) {
                ++index;
                continue;
            }
            if (kind == kFontType0) {
                length = font->encodingCMap ? CodeLength(*font->encodingCMap, code, left) : 0;
                if (length <= 0) {
                    ++index;
                    continue;
                }
                length = std::min(length, left);
            }
            if (page_ && rotation == 0) {
                ++page_->glyphsUpright;
            } else if (page_) {
                if (rotation == 90)
                    ++page_->glyphs90;
                else if (rotation == 180)
                    ++page_->glyphs180;
                else if (rotation == 270)
                    ++page_->glyphs270;
                ++page_->glyphsTurned;
            }
            // Size, horizontal scaling and rise act before the text matrix. trm refers to the
            // member itself, which text in a Type 3 procedure overwrites; DrawType3Glyph puts it
            // back, so the position read after DrawGlyph is still this glyph's.
            textRenderingMatrix_ = textMatrix_;
            textRenderingMatrix_.PreMultiply(TextMatrix{fontSize * th, 0, 0, fontSize, 0, s.rise});
            const TextMatrix& trm = textRenderingMatrix_;
            graphics_->SetWorldTransform(gp::Matrix(ctm[0], ctm[1], ctm[2], ctm[3], ctm[4], ctm[5]));
            graphics_->MultiplyWorldTransform(gp::Matrix(ToFloat(trm.a), ToFloat(trm.b), ToFloat(trm.c), ToFloat(trm.d),
                                                         ToFloat(trm.e), ToFloat(trm.f)),
                                              gp::MatrixOrder::Prepend);
            DrawGlyph(code, left, length, *font, deviceSize);
            int32_t consumed = 0;
            const double w0 = font->GetGlyphWidth(code, length, &consumed, true);
            int32_t count = 0;
            font->CodeToUnicode(code, length, &consumed, units, &count);
            count = std::clamp(count, 0, kMaxUnits);
            if (spanText_.Open()) {
                // The span's first glyph shows its whole text (a glyph its font gives no text for
                // too); the glyphs after it, often layers drawn over it, show nothing.
                const std::size_t rest = spanText_.Rest().size();
                const std::u16string taken =
                    spanText_.Take(rest > 0 ? std::min<std::size_t>(rest, kMaxUnits - 1) : static_cast<std::size_t>(std::max(count, 1)));
                // Units of 0xFFFF are left out; if nothing remains, the glyph goes on as one
                // without text and gives its room to the span.
                int32_t kept = 0;
                for (const char16_t unit : taken)
                    if (unit != 0xFFFF && kept < kMaxUnits)
                        units[kept++] = unit;
                count = kept;
            }
            const double ws =
                count == 1 && (units[0] == u' ' || units[0] == u'\u00A0') ? s.wordSpacing : 0.0;
            // Numbers that follow the string's last glyph join its advance: w0 = 0.5 with -200
            // behind it at size 10 moves on by (0.5 + 0.2) * 10 = 7, before spacing and scaling.
            // The outer loop then starts past them.
            double sum = 0;
            if (index + length >= text.length)
                for (; i < elements.size() && elements[i].isNumber; ++i)
                    sum += elements[i].value;
            const double tx = ((w0 - sum * 0.001) * fontSize + s.charSpacing + ws) * th;
            if (leftToPicture && count > 0) {
                glyphsLeftToPicture_ += count;
                if (textPage_ && K > 0)
                    KeepAngledGlyph(ctm, trm, units, count, tx, S * std::fabs(fontSize) / K);
            }
            if (makeBoxes && count == 0)
                ++glyphsWithoutText_;
            if (makeBoxes && count == 0 && spanText_.Open()) {
                // Its room goes to the span's text, shown by the span's first glyph.
                const double x0 = (ctm[0] * trm.e + ctm[2] * trm.f + ctm[4]) / K;
                const double y0 = (ctm[1] * trm.e + ctm[3] * trm.f + ctm[5]) / K;
                spanRoom_.push_back({x0 + (w0 * fontSize + ws) * th * S / K, y0});
            }
            if (makeBoxes && count > 0) {
                const double x0 = (ctm[0] * trm.e + ctm[2] * trm.f + ctm[4]) / K;
                const double y0 = (ctm[1] * trm.e + ctm[3] * trm.f + ctm[5]) / K;
                const double adv = (w0 * fontSize + ws) * th * S;
                // adv already holds the horizontal scaling; the height is the font's alone.
                const double height = kind == kFontType3 ? adv / K : S * fontSize / K;
                // A mark its font sets with no advance (a vowel sign over its consonant) reads
                // as a glyph that takes no room.
                const bool lacked = ((kind == kFontType1 || kind == kFontTrueType) && font->lackedGlyphs[code[0]]) ||
                                    !(std::fabs(adv) > 0);
                // One glyph may stand for several characters, which share its advance evenly: a
                // width of 12 for two characters gives 6 each.
                const double wu = lacked ? CTextPage::kNoRoomShare * std::fabs(height) / count : adv / K / count;
                for (int32_t u = 0; u < count; ++u) {
                    const double xi = x0 + u * wu;
                    // y0 is the baseline and y grows downward, so the centre lies half a height
                    // above it. A character whose centre is not inside the clip is left out by
                    // itself; its neighbours are still tested.
                    const double cx = xi + 0.5 * wu, cy = y0 - 0.5 * height;
                    if (!(clipMinX < cx && cx < clipMaxX && clipMinY < cy && cy < clipMaxY))
                        continue;
                    GlyphBox box;
                    box.ch = units[u];
                    box.x = ToFloat(xi);
                    box.y = ToFloat(y0);
                    box.width = ToFloat(wu);
                    box.height = ToFloat(height);
                    box.recordNumber = recordNumber_;
                    box.color = font->glyphCache.glyphColor;
                    box.fontFlag = font->flags;
                    box.font = font;
                    glyphs_.Add(box);
                }
            }
            textMatrix_.PreMultiply(TextMatrix::Translation(tx, 0));
            index += length;
        }
    }
    PopGraphicsState();
}

void CPageRenderer::KeepAngledGlyph(const float* ctm, const TextMatrix& trm, const char16_t* units, int32_t count,
                                    double advance, double size)
{
    const double K = drawingScale_ * pixelsPerPoint_;
    const TextMatrix& tm = textMatrix_;
    AngledGlyph glyph;
    glyph.text.assign(units, units + count);
    glyph.x = (ctm[0] * trm.e + ctm[2] * trm.f + ctm[4]) / K;
    glyph.y = (ctm[1] * trm.e + ctm[3] * trm.f + ctm[5]) / K;
    // The text's x axis in page units. Its length turns the advance, still in text units, into
    // page units: (3, 4) has length 5, which gives the direction (0.6, 0.8) and makes an advance
    // of 2 into 10. It comes from textMatrix_ and not from trm because the advance already holds
    // the font size.
    const double dx = (ctm[0] * tm.a + ctm[2] * tm.b) / K, dy = (ctm[1] * tm.a + ctm[3] * tm.b) / K;
    const double unit = std::hypot(dx, dy);
    if (!(unit > 0) || !std::isfinite(unit) || !std::isfinite(glyph.x) || !std::isfinite(glyph.y))
        return;
    glyph.dx = dx / unit;
    glyph.dy = dy / unit;
    glyph.advance = std::fabs(advance) * unit;
    glyph.size = size;
    textPage_->angledGlyphs.push_back(std::move(glyph));
}

void CPageRenderer::DrawGlyph(const uint8_t* code, int32_t left, int32_t length, CPdfFont& font, double deviceSize)
{
    if (font.kind == kFontType3) {
        DrawType3Glyph(code[0], font);
        return;
    }
    int32_t key = 0;
    if (!GlyphCacheKey(font, code, left, length, &key))
        return;
    const GlyphCacheSlot* slot = font.glyphCache.Find(key);
    GlyphCacheSlot scratch;
    if (!slot) {
        // Without pixels the glyph's image would only be thrown away: finding and measuring it
        // once is all such a drawing does.
        if (geometryTarget_ && font.glyphCache.WasMeasured(key))
            return;
        const uint32_t glyph = GlyphIndexForCode(font, code[0], key);
        if (glyph == 0)
            return;
        // Measured before the render mode is looked at, so invisible text has its widths measured
        // too.
        MeasureGlyphWidth(font, code[0], key, glyph);
        if (geometryTarget_) {
            font.glyphCache.MarkMeasured(key);
            return;
        }
        if (state_->renderMode == 3)
            return;
        slot = RenderGlyph(font, key, glyph, scratch, &fontStatus_);
        if (!slot)
            return;
    } else if (state_->renderMode == 3) {
        return;
    }
    if (!(deviceSize > 0) || !std::isfinite(deviceSize))
        return;
    // The transform already holds the font size, while the image is deviceSize pixels to the em:
    // at 20, each pixel is scaled to 1/20.
    const float scale = static_cast<float>(1.0 / deviceSize);
    graphics_->MultiplyWorldTransform(gp::Matrix(scale, 0, 0, scale, 0, 0), gp::MatrixOrder::Prepend);
    const gp::Interpolation interpolation = graphics_->GetInterpolation();
    graphics_->SetInterpolation(gp::Interpolation::NearestNeighbor);
    graphics_->DrawImage(*slot->bitmap, gp::RectF{static_cast<float>(slot->left - 1),
                                                  static_cast<float>(slot->top - slot->rows - 1),
                                                  static_cast<float>(slot->width + 2), static_cast<float>(slot->rows + 2)});
    graphics_->SetInterpolation(interpolation);
    const float undo = static_cast<float>(deviceSize);
    graphics_->MultiplyWorldTransform(gp::Matrix(undo, 0, 0, undo, 0, 0), gp::MatrixOrder::Prepend);
}

void CPageRenderer::DrawType3Glyph(uint8_t code, CPdfFont& font)
{
    // A glyph procedure that shows text in a Type 3 font recurses; past a small depth it stops.
    if (type3Depth_ >= kMaxType3Depth)
        return;
    const CType3Font* type3 = static_cast<const CType3Font*>(font.type3Glyphs.get());
    const std::string& name = font.type3Names[code];
    if (!type3 || name.empty())
        return;
    const CType3Glyph* glyph = nullptr;
    for (const CType3Glyph& candidate : type3->glyphs)
        if (candidate.name == name) {
            glyph = &candidate;
            break;
        }
    if (!glyph || !glyph->records)
        return;
    ++type3Depth_;
    PushGraphicsState();
    const size_t floor = stateStack_.size();
    const size_t outerFloor = stackFloor_;
    // The floor marks the stack as the procedure finds it. States the procedure pushes and fails
    // to pop are dropped in the loop at the end, where the floor is first lowered by one so that
    // the state pushed here goes too: with 5 states now and 7 left over, the loop stops at 4.
    stackFloor_ = floor;
    const auto& fm = font.type3Matrix;
    graphics_->MultiplyWorldTransform(gp::Matrix(ToFloat(fm[0]), ToFloat(fm[1]), ToFloat(fm[2]), ToFloat(fm[3]),
                                                 ToFloat(fm[4]), ToFloat(fm[5])),
                                      gp::MatrixOrder::Prepend);
    // ShowText rebuilds the world transform from the state's ctm, so text inside the procedure
    // lands on the glyph only if ctm holds the glyph's whole transform.
    graphics_->GetWorldTransform().GetElements(state_->ctm);
    source_.EnterGlyphProcedure(font);
    // The procedure's text matrices are its own; the glyph's text goes on after it.
    const TextMatrix saved[3] = {textMatrix_, textLineMatrix_, textRenderingMatrix_};
    // A BeginText in the procedure overwrites the saved slots that the caller's EndText will read.
    const TextMatrix savedCopies[3] = {savedTextMatrices_[0], savedTextMatrices_[1], savedTextMatrices_[2]};
    for (const CDisplayRecord* record = glyph->records.get(); record; record = record->next) {
        // Each record of the procedure takes a number, so the glyph's own box, made after the
        // procedure ends, carries a later number than its text record began with.
        ++recordNumber_;
        ReplayRecord(*record);
    }
    textMatrix_ = saved[0], textLineMatrix_ = saved[1], textRenderingMatrix_ = saved[2];
    for (int k = 0; k < 3; ++k)
        savedTextMatrices_[k] = savedCopies[k];
    source_.LeaveForm();
    stackFloor_ = floor - 1;
    while (stateStack_.size() >= floor)
        PopGraphicsState();
    stackFloor_ = outerFloor;
    --type3Depth_;
}

} // namespace glean
