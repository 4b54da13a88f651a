// The boxes of the prepared page: segment, column and group boxes fitted to what their text
// takes up with its fonts' extents, and the assembly of the page's graphics with its segments.
#include "engine/rtf/pageprep/PagePreparation.h"

#include "engine/layout/lines/LineBuilding.h"
#include "engine/layout/segments/BSegment.h"
#include "engine/layout/segments/BTextSegment.h"
#include "engine/layout/tables/BStructure.h"
#include "engine/page/model/CEDOCFont.h"
#include "engine/page/model/CEDOCObGroup.h"
#include "engine/page/model/CEDOCPage.h"
#include "engine/page/model/CEDOCPath.h"
#include "engine/page/model/CEDOCPhrase.h"
#include "engine/rtf/zones/PageZones.h"

#include <cmath>
#include <iterator>
#include <limits>

namespace {

constexpr int kSuperscript = 2;
constexpr int kSubscript = 4;
constexpr int kListStatus = 3;

CEDOCRect UprightRect(const CEDOCRect& rect)
{
    CEDOCRect upright = rect;
    upright.Normalize();
    return upright;
}

int QuarterTurn(float angle)
{
    int degrees = static_cast<int>(std::lround(angle)) % 360;
    if (degrees < 0)
        degrees += 360;
    return degrees == 90 || degrees == 270 ? degrees : 0;
}

void Unite(CEDOCRect& box, const CEDOCRect& other, bool& any)
{
    if (!any)
        box = other;
    else
        box.UnionWith(other);
    any = true;
}

// Horizontal limits an object of a segment is kept within: the neighbouring columns' edges.
struct Sides {
    float left = -std::numeric_limits<float>::max();
    float right = std::numeric_limits<float>::max();
};

// The box a segment's objects take with their fonts' extents, kept within the band and the
// sides; false when the segment holds no object with a box.
bool FittedBox(const BSegment& segment, const CEDOCRect& band, const Sides& sides, bool turned, CEDOCRect& box)
{
    CEDOCObList objects;
    segment.CollectObjectsByType(&objects, &objects, &objects, &objects);
    bool any = false;
    for (auto position = objects.GetHeadPosition(); position;) {
        const auto* object = dynamic_cast<const CEDOCConstruct*>(objects.GetNextValue(position));
        if (!object)
            continue;
        CEDOCRect fitted = *object;
        if (const auto* phrase = dynamic_cast<const CEDOCPhrase*>(object); phrase && phrase->font) {
            const float height = fitted.Height();
            if (phrase->flags & kSubscript)
                fitted.top += 1.5f * height;
            if (phrase->flags & kSuperscript)
                fitted.bottom -= 1.5f * height;
            const float above = phrase->font->extentAbove, below = phrase->font->extentBelow;
            switch (turned ? QuarterTurn(phrase->angle) : 0) {
            case 90:
                fitted.left -= below;
                fitted.right += above;
                break;
            case 270:
                fitted.right += below;
                fitted.left -= above;
                break;
            default:
                fitted.bottom -= below;
                fitted.top += above;
            }
        }
        fitted.bottom = std::max(fitted.bottom, band.bottom);
        fitted.top = std::min(fitted.top, band.top);
        fitted.left = std::max(fitted.left, sides.left);
        fitted.right = std::min(fitted.right, sides.right);
        if (fitted.top < fitted.bottom || fitted.right < fitted.left)
            continue;
        Unite(box, fitted, any);
    }
    if (const auto* text = dynamic_cast<const BTextSegment*>(&segment)) {
        CEDOCRect lines;
        if (UnionLineBounds(text->lines, lines) && !lines.IsEmpty())
            Unite(box, lines, any);
    }
    return any;
}

} // namespace

void FitLayoutBoxes(std::list<CEDOCObGroupList*>& groups, const CEDOCObList& positioned, CEDOCObList* headerBand,
                    const CEDOCRect& pageRect)
{
    const std::vector<CEDOCRect> bands = SegmentBands(groups, pageRect);
    size_t index = 0;
    for (CEDOCObGroupList* group : groups) {
        bool groupAny = false;
        CEDOCRect groupBox;
        for (auto column = group->groups.begin(); column != group->groups.end(); ++column) {
            Sides sides;
            if (column != group->groups.begin())
                sides.left = (*std::prev(column))->bounds.right;
            if (std::next(column) != group->groups.end())
                sides.right = (*std::next(column))->bounds.left;
            bool columnAny = false;
            CEDOCRect columnBox;
            for (auto position = (*column)->objects.GetHeadPosition(); position; ++index) {
                auto* segment = dynamic_cast<BSegment*>((*column)->objects.GetNextValue(position));
                if (!segment || index >= bands.size())
                    continue;
                const BStructure* structure = segment->GetStructure();
                const bool skipped = segment->GetKind() == kSegmentNothing || segment->GetKind() == kSegmentGraphic;
                // A table keeps the box its grid gave it.
                if (!skipped && (!structure || structure->GetStatus() == kListStatus)) {
                    CEDOCRect band = bands[index];
                    KeepFittingBandOffBlocks(band, *segment, positioned);
                    CEDOCRect fitted;
                    if (FittedBox(*segment, band, sides, !structure, fitted))
                        segment->CEDOCRect::operator=(fitted);
                }
                Unite(columnBox, *segment, columnAny);
            }
            if (columnAny)
                (*column)->bounds = columnBox;
            Unite(groupBox, (*column)->bounds, groupAny);
        }
        if (groupAny)
            group->bounds = groupBox;
    }
    if (!headerBand)
        return;
    float above = pageRect.top;
    for (auto position = headerBand->GetHeadPosition(); position;) {
        auto* segment = dynamic_cast<BSegment*>(headerBand->GetNextValue(position));
        const auto* next = position ? dynamic_cast<const CEDOCRect*>(headerBand->GetAtValue(position)) : nullptr;
        if (!segment)
            continue;
        const CEDOCRect band(pageRect.left, above, pageRect.right, next ? next->top : pageRect.bottom);
        CEDOCRect fitted;
        if (FittedBox(*segment, band, Sides(), true, fitted))
            segment->CEDOCRect::operator=(fitted);
        above = segment->bottom;
    }
}

void AssemblePage(CEDOCPage& page, PageZones& zones)
{
    page.pageRect.left = std::floor(page.pageRect.left + 0.5f);
    page.pageRect.right = std::floor(page.pageRect.right + 0.5f);
    const CEDOCRect pageRect = UprightRect(page.pageRect);

    CEDOCObList working;
    working.AddTailList(page.images);
    page.images.RemoveAll();
    working.AddTailList(page.paths);
    page.paths.RemoveAll();
    const auto limits = ComputeSegmentLimits(zones.groups, working);
    SortObjectsById(working);
    GroupGraphics(working, pageRect, zones.graphics);

    std::vector<CEDOCRect> bands = SegmentBands(zones.groups, pageRect);
    zones.layouts.clear();
    zones.layouts.reserve(bands.size());
    bool first = true;
    size_t index = 0;
    for (auto group = zones.groups.begin(); group != zones.groups.end(); ++group) {
        const float nextGroupTop = std::next(group) == zones.groups.end() ? pageRect.bottom
                                                                         : (*std::next(group))->bounds.top;
        for (auto column = (*group)->groups.begin(); column != (*group)->groups.end(); ++column) {
            const float boundary = std::next(column) == (*group)->groups.end()
                                       ? pageRect.right
                                       : ((*column)->bounds.right + (*std::next(column))->bounds.left) / 2;
            for (auto position = (*column)->objects.GetHeadPosition(); position; ++index) {
                const auto* segment = dynamic_cast<const BSegment*>((*column)->objects.GetNextValue(position));
                const auto* next = position ? dynamic_cast<const CEDOCRect*>((*column)->objects.GetAtValue(position))
                                            : nullptr;
                SegmentLayout layout;
                layout.segment = segment;
                if (index < bands.size()) {
                    layout.band = bands[index];
                    if (segment)
                        KeepBandOffBlocks(layout.band, *segment, zones.positioned);
                }
                if (index < limits.size()) {
                    layout.leftLimit = limits[index].first;
                    layout.rightLimit = limits[index].second;
                }
                if (segment) {
                    if (first) {
                        // What stands above the page's first text is drawn at page level.
                        CEDOCObList above;
                        AssignGraphicsToSegment(working, boundary, segment->top, pageRect, above);
                        while (!above.IsEmpty())
                            page.paths.AddTail(above.RemoveHead());
                        first = false;
                    }
                    CEDOCObList taken;
                    AssignGraphicsToSegment(working, boundary, next ? next->top : nextGroupTop, pageRect, taken);
                    for (auto at = taken.GetHeadPosition(); at;)
                        layout.graphics.push_back(taken.GetNextValue(at));
                    zones.graphics.AddTailList(taken);
                }
                zones.layouts.push_back(std::move(layout));
            }
        }
    }
    KeepRoomBelowLastGroup(zones.groups, page);
    ReturnGraphicsToPage(working, page);
}
