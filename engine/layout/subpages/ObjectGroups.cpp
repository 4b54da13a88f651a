// The leaf passes over the subpage tree and the object groups the RTF writer and the zone
// export read.
#include "engine/layout/subpages/BWSZones.h"

#include "engine/layout/lines/LineBuilding.h"
#include "engine/layout/segments/BStructSegment.h"
#include "engine/layout/segments/BTextSegment.h"
#include "engine/layout/segments/ParagraphSplitting.h"
#include "engine/layout/subpages/BSubpage.h"
#include "engine/layout/toolbox/LayoutObjects.h"
#include "engine/page/model/CEDOCObGroup.h"
#include "engine/page/model/CEDOCPage.h"
#include "engine/page/model/CEDOCPath.h"

namespace {

// The page's drawn graphics that structures may adopt: plain paths other than rules and
// rectangles, and of a compound path its filled parts, or else its parts that are neither.
void PageGraphics(const CEDOCPage& page, CEDOCObList& out)
{
    for (ListPosition p = page.paths.GetHeadPosition(); p;) {
        auto* path = dynamic_cast<CEDOCPath*>(AsConstruct(page.paths.GetNextValue(p)));
        if (!path)
            continue;
        if (!path->subPaths) {
            if (path->kind != CEDOCPath::kStraightLine && path->kind != CEDOCPath::kRectangle)
                out.AddTail(path);
            continue;
        }
        // The fill flags are read from the compound path, not from its parts. A filled compound
        // therefore hands over even its straight and rectangular parts, while an unfilled one
        // hands over only the others.
        const bool filled = (path->paintFlags & (CEDOCPath::kFillNonZero | CEDOCPath::kFillEvenOdd)) != 0;
        for (ListPosition q = path->subPaths->GetHeadPosition(); q;) {
            auto* part = dynamic_cast<CEDOCPath*>(AsConstruct(path->subPaths->GetNextValue(q)));
            if (part && (filled || (part->kind != CEDOCPath::kStraightLine && part->kind != CEDOCPath::kRectangle)))
                out.AddTail(part);
        }
    }
}

// The graphics list is gathered anew from the page on each call, and the page's images go along as
// the second source.
void Readopt(const BWSZones& zones, BSubpage& leaf, const CEDOCPage& page)
{
    CEDOCObList graphics;
    PageGraphics(page, graphics);
    zones.ReadoptGraphics(graphics, page.images, leaf);
}

} // namespace

// Works depth first. An inner node only has its children processed and its box widened to take
// each of them in; it never shrinks here. All the segment work below the early return is for
// leaves, and it rewrites the leaf's segment lists, so pointers to its text segments do not
// survive the call.
void BWSZones::ProcessSubpageTree(BSubpage& node, CEDOCPage& page, const CEDOCObList& graphicLines,
                                  int treeMode) const
{
    if (!node.children.IsEmpty()) {
        for (ListPosition p = node.children.GetHeadPosition(); p;) {
            auto* child = static_cast<BSubpage*>(node.children.GetNextValue(p));
            ProcessSubpageTree(*child, page, graphicLines, treeMode);
            node.UnionWith(*child);
        }
        return;
    }

    CutTextAroundStructures(node.textSegments, node.structSegments, page);

    // A header or footer of one line becomes one segment.
    if (treeMode != kModeHtml && node.fixed && node.structSegments.IsEmpty() && !node.textSegments.IsEmpty()) {
        CEDOCObList texts;
        // One list serves as two of the outputs, so both kinds of object are weighed together when
        // the lines are counted.
        CollectObjectsOfSegments(node.textSegments, &texts, nullptr, nullptr, &texts);
        BHybridLineList lines(true);
        BuildHybridLines(texts, lines, false, false, nullptr, false, false, false, true, additions.LineJoin());
        if (lines.GetCount() == 1) {
            // The first segment takes in the others, each deleted once merged, and its lines are
            // built again from the joined content. It is off the list meanwhile, so the loop can
            // run until the list is empty.
            auto* first = static_cast<BTextSegment*>(node.textSegments.RemoveHead());
            while (!node.textSegments.IsEmpty()) {
                auto* other = static_cast<BTextSegment*>(node.textSegments.RemoveHead());
                first->MergeFrom(*other, page);
                delete other;
            }
            first->BuildLines(page, node);
            node.textSegments.AddTail(first);
        }
    }

    MergeSideBySideSegments(node, page);

    // Candidates live in this local list through promotion, grouping, line building and
    // conversion, and join the leaf's structures only afterwards. Until then a pass that reads
    // node.structSegments does not find them there.
    CEDOCObList candidates;
    PromoteStructureCandidates(node.textSegments, candidates, &graphicLines, node.bottom, page);
    GroupIntoStructures(node, candidates, page);
    for (ListPosition p = candidates.GetHeadPosition(); p;) {
        auto* candidate = static_cast<BStructSegment*>(candidates.GetNextValue(p));
        // Graphic regions get lines only when their analysis is switched on; otherwise they go on
        // to the later steps without this line building.
        if (!analyseGraphicRegions && candidate->graphicRegion)
            continue;
        candidate->BuildLinesFromObjects(true, false, false, page, node);
    }
    ConvertTextLikeStructures(node, candidates, &page.paths, page, treeMode);
    node.structSegments.AddTailList(candidates);
    // The leaf now holds these segments, so the local list lets go of them without deleting any.
    candidates.RemoveAll();

    // Which graphics a structure adopts depends on the structures as they stand, so adoption is
    // run again after each step that may alter them: here before and after resolving, and in the
    // loop below after each reported change.
    Readopt(*this, node, page);
    ReresolveStructures(node, graphicLines, page.paths, page);
    Readopt(*this, node, page);

    // Runs to a fixed point: absorbing neighbours can open the way for extending a table and the
    // other way round, so the loop ends only after a full round in which neither reports a change.
    // Both passes must return false when they have done nothing, or this never ends.
    for (bool changed = true; changed;) {
        changed = false;
        while (AbsorbStructureNeighbours(node, &page.paths, page)) {
            Readopt(*this, node, page);
            changed = true;
        }
        if (ExtendTables(node.structSegments, node.textSegments, node.assignedObjects, node, graphicLines, page.paths,
                         true, page)) {
            Readopt(*this, node, page);
            changed = true;
        }
    }
    ReresolveStructures(node, graphicLines, page.paths, page);

    // The pieces gather in a separate list, so the loop drains the old segments without meeting
    // its own results.
    CEDOCObList split;
    while (!node.textSegments.IsEmpty()) {
        auto* text = static_cast<BTextSegment*>(node.textSegments.RemoveHead());
        // The edges are read before the split because the segment is handed over to it and not
        // touched again here.
        const float left = text->left, right = text->right;
        CEDOCObList pieces;
        SplitIntoParagraphs(text, pieces, treeMode, page.paths, page, 0, true, nullptr);
        for (ListPosition p = pieces.GetHeadPosition(); p;) {
            auto* piece = static_cast<BTextSegment*>(pieces.GetNextValue(p));
            if (treeMode == kModeRtf) {
                // For RTF each piece gets back the full width of the segment it came from. A piece
                // spanning 50 to 180, cut from a segment spanning 50 to 300, becomes 50 to 300.
                piece->left = left;
                piece->right = right;
            }
        }
        split.AddTailList(pieces);
    }
    node.textSegments.AddTailList(split);
}

namespace {

// Every leaf under `node`, in reading order, finished into `output`.
void FinishBranch(const BWSZones& zones, BSubpage& node, CEDOCObList& output, CEDOCPage& page,
                  const CEDOCObList& textBoxes, const CEDOCRect* band)
{
    if (node.children.IsEmpty()) {
        zones.FinishSegments(node, output, page, &textBoxes, band);
        return;
    }
    for (ListPosition p = node.children.GetHeadPosition(); p;)
        FinishBranch(zones, *static_cast<BSubpage*>(node.children.GetNextValue(p)), output, page, textBoxes, nullptr);
}

// Takes over the group: an empty one is deleted, another goes to the list. The box set by the
// caller is provisional and is replaced by the union of the objects' boxes. The first object
// overwrites it rather than joining it, or the old area would remain: objects at 50 to 200 and 220
// to 400 in a band of 0 to 600 give 50 to 400.
void FinishGroup(CEDOCObGroup* group, std::list<CEDOCObGroup*>& groups)
{
    if (group->objects.IsEmpty()) {
        delete group;
        return;
    }
    bool first = true;
    for (ListPosition p = group->objects.GetHeadPosition(); p;) {
        const CEDOCConstruct* object = AsConstruct(group->objects.GetNextValue(p));
        if (first)
            group->bounds = *object;
        else
            group->bounds.UnionWith(*object);
        first = false;
    }
    groups.push_back(group);
}

} // namespace

// Makes one group list for each row of the page, or a single one for the root when it is a leaf or
// is not cut into rows. The lists and their groups are allocated here and left to the receiver of
// `groups`.
void BWSZones::BuildObjectGroups(BSubpage& root, std::list<CEDOCObGroupList*>& groups, CEDOCPage& page,
                                 const CEDOCObList& textBoxes, CEDOCObList* headerBand) const
{
    std::vector<BSubpage*> bands;
    if (!root.children.IsEmpty() && root.GetCutDirection() == 1)
        for (ListPosition p = root.children.GetHeadPosition(); p;)
            bands.push_back(static_cast<BSubpage*>(root.children.GetNextValue(p)));
    else
        bands.push_back(&root);
    // Only the first of the page's rows can be its running header; a fixed row below the body
    // is a footer and stays with the groups.
    if (headerBand && bands.front() != &root && bands.front()->fixed && bands.size() > 1) {
        // The header leaves the bands, so its objects end up in headerBand alone and not in a
        // group as well. The size test above guarantees that a band remains. With no headerBand
        // given, the row is grouped like the others.
        BSubpage* header = bands.front();
        bands.erase(bands.begin());
        FinishBranch(*this, *header, *headerBand, page, textBoxes, nullptr);
    }
    for (BSubpage* band : bands) {
        auto* list = new CEDOCObGroupList();
        list->bounds = *band;
        FillObjectGroups(*band, list->groups, page, textBoxes);
        // A band whose groups all came out empty leaves no list behind.
        if (list->groups.empty()) {
            delete list;
            continue;
        }
        bool first = true;
        for (const CEDOCObGroup* group : list->groups) {
            if (first)
                list->bounds = group->bounds;
            else
                list->bounds.UnionWith(group->bounds);
            first = false;
        }
        groups.push_back(list);
    }
}

// A leaf band yields at most one group, a divided band at most one for each direct child. Deeper
// levels are flattened into the child's group in reading order.
void BWSZones::FillObjectGroups(BSubpage& band, std::list<CEDOCObGroup*>& groups, CEDOCPage& page,
                                const CEDOCObList& textBoxes) const
{
    if (band.children.IsEmpty()) {
        auto* group = new CEDOCObGroup();
        group->bounds = band;
        FinishSegments(band, group->objects, page, &textBoxes, nullptr);
        FinishGroup(group, groups);
        return;
    }
    CEDOCRect previous;
    bool hasPrevious = false;
    for (ListPosition p = band.children.GetHeadPosition(); p;) {
        auto* child = static_cast<BSubpage*>(band.children.GetNextValue(p));
        CEDOCRect own;
        // Measured before the child is finished, since finishing works on the child itself.
        const bool hasOwn = LineNumberBand(*child, own);
        auto* group = new CEDOCObGroup();
        group->bounds = *child;
        if (child->children.IsEmpty())
            FinishSegments(*child, group->objects, page, &textBoxes, hasPrevious ? &previous : nullptr);
        else
            FinishBranch(*this, *child, group->objects, page, textBoxes, hasPrevious ? &previous : nullptr);
        FinishGroup(group, groups);
        // The band reaches only the next sibling. If A has one and B has none, B is finished with
        // A's band and C with null.
        previous = own;
        hasPrevious = hasOwn;
    }
}
