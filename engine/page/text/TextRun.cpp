#include "engine/page/text/TextRun.h"

#include "engine/page/model/CEDOCRect.h"

#include <algorithm>
#include <limits>

void PendingRun::AddOverprintBox(const OrelRect& box)
{
    if (hasOverprintBox)
        Extend(overprintBox, box);
    else
        overprintBox = box;
    hasOverprintBox = true;
}

bool MostlyOnPage(const CEDOCRect& pageRect, const OrelRect& box)
{
    const CEDOCRect b(static_cast<float>(box.left), static_cast<float>(box.top), static_cast<float>(box.right),
                      static_cast<float>(box.bottom));
    const float area = b.Area();
    if (area > 0) {
        // Nearly every glyph lies inside the page: the part on it is then the whole box, and the
        // division that measures the part is not needed.
        if (area < std::numeric_limits<float>::infinity() && b.left <= b.right && b.bottom <= b.top &&
            b.left >= pageRect.left && b.right <= pageRect.right && b.bottom >= pageRect.bottom && b.top <= pageRect.top)
            return true;
        return pageRect.OverlapsMoreThan(b, 0.5f) != 0;
    }
    const double x = (box.left + box.right) / 2;
    const double y = (box.top + box.bottom) / 2;
    return x >= std::min(pageRect.left, pageRect.right) && x <= std::max(pageRect.left, pageRect.right) &&
           y >= std::min(pageRect.top, pageRect.bottom) && y <= std::max(pageRect.top, pageRect.bottom);
}
