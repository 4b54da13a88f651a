/*
 * Shrinks a loaded page in place when it is larger than RTF can hold. PageWritingScale gives the
 * factor and ScalePage applies it: it measures the content, sends the page's object lists through
 * one PageScaler, and then sets the page rectangle by its own rule. The scaler remembers the
 * objects it has met, so a single instance must serve the whole page. Text sizes go through
 * ScaledTextSize and may shrink less than the boxes around them.
 */
#include "engine/rtf/loader/PageScaling.h"

#include "engine/page/model/CEDOCFormField.h"
#include "engine/page/model/CEDOCHyperlink.h"
#include "engine/page/model/CEDOCImage.h"
#include "engine/page/model/CEDOCLetter.h"
#include "engine/page/model/CEDOCPage.h"
#include "engine/page/model/CEDOCPath.h"
#include "engine/page/model/CEDOCPhrase.h"
#include "platform/text/RtfUnits.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace {

// A point is 20 twips.
float LargestPoints()
{
    return static_cast<float>(platform::kMaxRtfTwips) / 20.0f;
}

class PageScaler {
public:
    explicit PageScaler(float factor) : s_(factor) {}

    void Rect(CEDOCRect& r) const
    {
        r.left *= s_;
        r.top *= s_;
        r.right *= s_;
        r.bottom *= s_;
    }
    void Point(CEDOCPoint& p) const
    {
        p.x *= s_;
        p.y *= s_;
    }

    void Object(CEDOCObject* object)
    {
        auto* construct = dynamic_cast<CEDOCConstruct*>(object);
        // Objects reached twice (a linked part also listed) are scaled once.
        if (!construct || !seen_.insert(construct).second)
            return;
        Rect(*construct);
        // The box is already scaled here; what follows is the data particular to the type. A path
        // is also a line, so it must be tested first, or its curves and linked objects would stay
        // unscaled.
        if (auto* phrase = dynamic_cast<CEDOCPhrase*>(construct))
            Phrase(*phrase);
        else if (auto* letter = dynamic_cast<CEDOCLetter*>(construct))
            Letter(*letter);
        else if (auto* path = dynamic_cast<CEDOCPath*>(construct))
            Path(*path);
        else if (auto* line = dynamic_cast<CEDOCLine*>(construct))
            Line(*line);
        else if (auto* image = dynamic_cast<CEDOCImage*>(construct))
            Image(*image);
        else if (auto* link = dynamic_cast<CEDOCHyperlink2*>(construct))
            List(link->children);
        else if (auto* field = dynamic_cast<CEDOCFormField*>(construct))
            Field(*field);
    }

    void List(CEDOCObList* list)
    {
        if (!list)
            return;
        for (ListPosition p = list->GetHeadPosition(); p;)
            Object(list->GetNextValue(p));
    }

private:
    void Phrase(CEDOCPhrase& phrase)
    {
        phrase.size = ScaledTextSize(phrase.size, s_);
        phrase.scriptOffset *= s_;
        List(&phrase.letters);
    }
    void Letter(CEDOCLetter& letter)
    {
        letter.size = ScaledTextSize(letter.size, s_);
        for (CEDOCPoint& corner : letter.corners)
            Point(corner);
        Point(letter.baselineStart);
        Point(letter.baselineEnd);
    }
    void Line(CEDOCLine& line) const
    {
        line.x1 *= s_;
        line.y1 *= s_;
        line.x2 *= s_;
        line.y2 *= s_;
        line.lineWidth *= s_;
    }
    void Path(CEDOCPath& path)
    {
        Line(path);
        for (float& value : path.curveControl)
            value *= s_;
        // Linked objects need not stand in a page list: a phrase masked by
        // PdfConverter::MaskPrivateRegions is reached only through its carrier's linkedText.
        List(path.subPaths);
        Object(path.clipPath);
        Object(path.linkedText);
        Object(path.linkedImage);
    }
    void Image(CEDOCImage& image)
    {
        for (double& value : image.matrix)
            value *= s_;
        Object(image.clipPath);
        Object(image.maskImage);
    }
    void Field(CEDOCFormField& field)
    {
        field.fontSize = ScaledTextSize(field.fontSize, s_);
        field.width *= s_;
        field.height *= s_;
        for (CEDOCBorder& border : field.borders) {
            // Widths are whole numbers, so a thin border could round away: 1 at factor 0.4 gives 0
            // and is raised to 1. A width of 0 stays 0, as no border should appear.
            if (border.width > 0)
                border.width = std::max(1, static_cast<int>(std::lround(border.width * s_)));
        }
    }

    float s_;
    std::unordered_set<const CEDOCConstruct*> seen_;
};

} // namespace

float ScaledTextSize(float points, float factor)
{
    // Written as a negation so that NaN is returned unchanged too.
    if (!(points > 0) || factor >= 1)
        return points;
    // Rounds up to half points: 10 at 0.72 gives 14.4 halves, so 15, which is 7.5 points. The
    // small subtraction keeps float noise just above a whole half from adding another one.
    float scaled = std::ceil(points * factor * 2 - 1e-3f) / 2;
    // 6 points at 0.7 come to 4.5 and are lifted to 5.
    if (points >= kReadablePoints)
        scaled = std::max(scaled, kReadablePoints);
    // Rounding up may overshoot the original: 4.2 at 0.99 becomes 4.5 and is brought back to 4.2.
    return std::min(scaled, points);
}

// The box of what the page shows, within the page.
CEDOCRect ContentBox(const CEDOCPage& page)
{
    CEDOCRect box;
    bool any = false;
    for (const CEDOCObList* list : {&page.phrases, &page.paths, &page.images}) {
        for (ListPosition p = list->GetHeadPosition(); p;) {
            const auto* construct = dynamic_cast<const CEDOCConstruct*>(list->GetNextValue(p));
            if (!construct)
                continue;
            CEDOCRect part;
            if (!part.SetIntersection(*construct, page.pageRect))
                continue;
            // The first visible part replaces the box instead of being united with its initial
            // value, which is no part of the content.
            if (any)
                box.UnionWith(part);
            else
                box = part;
            any = true;
        }
    }
    return any ? box : page.pageRect;
}

float PageWritingScale(const CEDOCPage& page)
{
    const CEDOCRect& r = page.pageRect;
    // Compared in rounded twips, so a page a hair over the limit that rounds down to it is left
    // alone.
    if (platform::TwipsRounded(r.Width()) <= platform::kMaxRtfTwips &&
        platform::TwipsRounded(r.Height()) <= platform::kMaxRtfTwips)
        return 1;
    const float fit = std::min(LargestPoints() / r.Width(), LargestPoints() / r.Height());
    // A page 1.25 times the limit gets 0.8. One twice the limit would need 0.5 but gets 0.7, and
    // so stays too large for ScalePage to deal with.
    return std::clamp(fit, kSmallestTextShare, 1.0f);
}

void ScalePage(CEDOCPage& page, float factor)
{
    if (!(factor > 0 && factor < 1))
        return;
    // Must be measured before the lists are scaled, since it is clipped to the unscaled page; it
    // is multiplied by the factor further down.
    const CEDOCRect content = ContentBox(page);
    PageScaler scaler(factor);
    for (int number = 2; number < CEDOCPage::kLists; ++number)
        scaler.List(page.List(number));
    const float width = page.pageRect.Width(), height = page.pageRect.Height();
    scaler.Rect(page.pageRect);
    // With L the largest size, a side of 1.25 L at 0.8 becomes L, one of 0.5 L stays 0.5 L, and
    // one of 2 L at 0.7 becomes 1.4 L. The height is taken downwards from the top, as y grows
    // upwards.
    page.pageRect.right = page.pageRect.left + std::max(width * factor, std::min(width, LargestPoints()));
    page.pageRect.bottom = page.pageRect.top - std::max(height * factor, std::min(height, LargestPoints()));
    const float spare = LargestPoints() - content.Width() * factor;
    if (page.pageRect.Width() > LargestPoints() && spare >= 0) {
        // The margins give way, evenly, to the content. Content still wider than the largest
        // page keeps its margins: its columns follow one another on the written page.
        const float left = std::max(page.pageRect.left, content.left * factor - spare / 2);
        // Keeps the cut inside the page. On a page from 0 to 1.4 L with scaled content from 0.56 L
        // to 1.4 L, half the spare gives a left edge of 0.48 L, which is moved back to 0.4 L.
        page.pageRect.left = std::min(left, page.pageRect.right - LargestPoints());
        page.pageRect.right = page.pageRect.left + LargestPoints();
    }
}
