/*
 * Turns a page whose text mostly runs at 90 or 270 degrees so that this text becomes horizontal.
 * The phrase angles are counted first; if one of the two wins clearly enough, the page rectangle
 * is turned and moved to the origin, and the same angle and offset are then applied to phrases,
 * letters, form fields, paths and images. All of them must get the same three values, or they
 * drift apart. A separate comparison orders phrases along their writing direction.
 */
#include "engine/layout/cleaning/UprightPages.h"

#include "engine/layout/toolbox/LayoutObjects.h"
#include "engine/layout/toolbox/LayoutText.h"
#include "engine/page/model/CEDOCImage.h"
#include "engine/page/model/CEDOCLetter.h"
#include "engine/page/model/CEDOCPage.h"
#include "engine/page/model/CEDOCPath.h"
#include "engine/page/model/CEDOCPhrase.h"

#include <cmath>
#include <map>
#include <utility>

namespace {

void TurnRect(CEDOCRect& rect, float angle, float dx, float dy)
{
    rect.Rotate(angle);
    rect.Offset(dx, dy);
}

void TurnPoint(float& x, float& y, float angle, float dx, float dy)
{
    CEDOCRect point(x, y, x, y);
    TurnRect(point, angle, dx, dy);
    x = point.left;
    y = point.top;
}

// Brings a negative difference back into range: a phrase at 0 on a page turned by 90 gets -90 and
// then 270.
float TurnedAngle(float angle, float by)
{
    float result = angle - by;
    while (result < 0)
        result += 360;
    return result;
}

void TurnMatrix(double* matrix, float angle)
{
    const double t = -static_cast<double>(angle) * 3.14159265358979323846 / 180.0;
    const double c = std::cos(t), s = std::sin(t);
    for (int i = 0; i < 4; i += 2) {
        // Both values are read before either is written, as each result needs the two old ones.
        // Only the first four entries change; the image's box is turned separately.
        const double a = matrix[i], b = matrix[i + 1];
        matrix[i] = a * c + b * s;
        matrix[i + 1] = b * c - a * s;
    }
}

// Null for a phrase without letters or whose first entry is not a CEDOCLetter; the comparison then
// falls back on the phrase's box.
const CEDOCLetter* FirstLetter(const CEDOCPhrase& phrase)
{
    if (phrase.letters.IsEmpty())
        return nullptr;
    return dynamic_cast<const CEDOCLetter*>(phrase.letters.GetHead());
}

} // namespace

// The box is turned in any case, the end and control points only when x1 is not negative.
void RotatePath(CEDOCPath& path, float angle, float dx, float dy, bool subPath)
{
    TurnRect(path, angle, dx, dy);
    if (!(path.x1 < 0)) {
        TurnPoint(path.x1, path.y1, angle, dx, dy);
        TurnPoint(path.x2, path.y2, angle, dx, dy);
        // Turning can reverse a line, so a whole path is put back in order: horizontal ones run
        // left to right, vertical ones from the larger y to the smaller. Sub-paths keep their
        // direction.
        if (!subPath) {
            if (path.IsHorizontalLine() && path.x2 < path.x1)
                std::swap(path.x1, path.x2);
            else if (path.IsVerticalLine() && path.y2 > path.y1)
                std::swap(path.y1, path.y2);
        }
        float* control = path.curveControl;
        if (path.segmentStyle & CEDOCPath::kCircle) {
            // A circle keeps its centre and radius there: only the centre turns.
            TurnPoint(control[0], control[1], angle, dx, dy);
        } else if (control[0] != 0 || control[2] != 0 || (control[1] != 0 && control[3] != 0)) {
            TurnPoint(control[0], control[1], angle, dx, dy);
            TurnPoint(control[2], control[3], angle, dx, dy);
        }
    }
    if (path.subPaths)
        for (ListPosition p = path.subPaths->GetHeadPosition(); p;)
            if (auto* sub = dynamic_cast<CEDOCPath*>(path.subPaths->GetNextValue(p)))
                RotatePath(*sub, angle, dx, dy, true);
}

// Returns the change made to the page's rotation, -90 or -270, or 0 when the page is not turned.
int RotatePageToDominantAngle(CEDOCPage& page, float factor)
{
    if (page.scanned)
        return 0;
    std::map<int, int> counts;
    int total = 0;
    // Phrases in a row mostly share their angle.
    int lastAngle = 0;
    int* lastCount = nullptr;
    for (ListPosition p = page.phrases.GetHeadPosition(); p;) {
        CEDOCPhrase* phrase = AsPhrase(page.phrases.GetNextValue(p));
        if (!phrase || IsAllSpaces(phrase->text))
            continue;
        // This clipping to the page remains even when the page is not turned afterwards.
        phrase->IntersectWith(page.pageRect);
        int angle = static_cast<int>(phrase->angle);
        angle = angle == 180 ? 0 : angle;
        if (!lastCount || angle != lastAngle) {
            lastAngle = angle;
            lastCount = &counts[angle];
        }
        ++*lastCount;
        ++total;
    }
    int dominant = 0, most = 0;
    // The map runs by rising angle and only a larger count replaces the leader, so a tie goes to
    // the smaller angle: with five phrases at 0 and five at 90 the page stays as it is.
    for (const auto& [angle, count] : counts)
        if (count > most)
            dominant = angle, most = count;
    if ((dominant != 90 && dominant != 270) || static_cast<float>(most) < factor * static_cast<float>(total))
        return 0;
    const float u = static_cast<float>(dominant);
    page.pageRect.Rotate(u);
    page.rotation += -dominant;
    // Taken from the rectangle after its turn, so that its left and bottom edges land on 0.
    const float dx = -page.pageRect.left, dy = -page.pageRect.bottom;
    page.pageRect.Offset(dx, dy);
    for (ListPosition p = page.phrases.GetHeadPosition(); p;) {
        CEDOCPhrase* phrase = AsPhrase(page.phrases.GetNextValue(p));
        if (!phrase)
            continue;
        TurnRect(*phrase, u, dx, dy);
        phrase->angle = TurnedAngle(phrase->angle, u);
        for (ListPosition q = phrase->letters.GetHeadPosition(); q;) {
            auto* letter = dynamic_cast<CEDOCLetter*>(phrase->letters.GetNextValue(q));
            if (!letter)
                continue;
            TurnRect(*letter, u, dx, dy);
            letter->angle = TurnedAngle(letter->angle, u);
            // The baseline turns with the box, so that baseline order stays meaningful.
            TurnPoint(letter->baselineStart.x, letter->baselineStart.y, u, dx, dy);
            TurnPoint(letter->baselineEnd.x, letter->baselineEnd.y, u, dx, dy);
            for (CEDOCPoint& corner : letter->corners)
                TurnPoint(corner.x, corner.y, u, dx, dy);
        }
    }
    for (ListPosition p = page.formFields.GetHeadPosition(); p;)
        if (CEDOCObject* field = page.formFields.GetNextValue(p))
            TurnRect(*AsConstruct(field), u, dx, dy);
    for (ListPosition p = page.paths.GetHeadPosition(); p;) {
        auto* path = dynamic_cast<CEDOCPath*>(page.paths.GetNextValue(p));
        if (!path)
            continue;
        RotatePath(*path, u, dx, dy, false);
        if (path->clipPath)
            RotatePath(*path->clipPath, u, dx, dy, false);
    }
    for (ListPosition p = page.images.GetHeadPosition(); p;) {
        auto* image = dynamic_cast<CEDOCImage*>(page.images.GetNextValue(p));
        if (!image)
            continue;
        TurnRect(*image, u, dx, dy);
        TurnMatrix(image->matrix, u);
        if (image->clipPath)
            RotatePath(*image->clipPath, u, dx, dy, false);
    }
    return -dominant;
}

// Projects the start of the baseline on the writing direction: at angle 0 the key is x, at 90 it
// is -y, so the higher phrase comes first. Keys are only meaningful between phrases of the same
// angle.
int CompareByBaselinePosition(const CEDOCPhrase& a, const CEDOCPhrase& b)
{
    auto key = [](const CEDOCPhrase& phrase) {
        const CEDOCLetter* first = FirstLetter(phrase);
        const float x = first ? first->baselineStart.x : phrase.left;
        const float y = first ? first->baselineStart.y : phrase.bottom;
        const float radians = phrase.angle * 3.14159265f / 180.0f;
        return x * std::cos(radians) - y * std::sin(radians);
    };
    const float ka = key(a), kb = key(b);
    return ka < kb ? -1 : kb < ka ? 1 : 0;
}
