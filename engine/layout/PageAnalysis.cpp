// The page analysis entry points: one page's objects run through every pass of the layout
// analyser in a fixed order. The entry points only sequence the passes and move objects
// between the page's lists and their own working lists; what they hand back belongs to the
// caller, everything else is gone when they return.
#include "engine/layout/cleaning/PhraseJoining.h"
#include "engine/layout/cleaning/TextDecorations.h"
#include "engine/layout/cleaning/UprightPages.h"
#include "engine/layout/graphics/FieldBorders.h"
#include "engine/layout/lines/BHybridLine.h"
#include "engine/layout/lines/LineBuilding.h"
#include "engine/layout/lines/LineMeasures.h"
#include "engine/layout/segments/BFontMapper.h"
#include "engine/layout/segments/BStructSegment.h"
#include "engine/layout/segments/BTextSegment.h"
#include "engine/layout/segments/ParagraphSplitting.h"
#include "engine/layout/structures/ChartDetection.h"
#include "engine/layout/structures/StructurePreDetection.h"
#include "engine/layout/subpages/BSubpage.h"
#include "engine/layout/subpages/BWSZones.h"
#include "engine/layout/tables/BStructure.h"
#include "engine/layout/toolbox/BRectGenerator.h"
#include "engine/layout/toolbox/LayoutGeometry.h"
#include "engine/layout/toolbox/LayoutObjects.h"
#include "engine/layout/toolbox/ResultBorders.h"
#include "engine/page/model/CEDOCFont.h"
#include "engine/page/model/CEDOCLetter.h"
#include "engine/page/model/CEDOCObGroup.h"
#include "engine/page/model/CEDOCPage.h"
#include "engine/page/model/CEDOCPath.h"
#include "engine/page/model/CEDOCPhrase.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

namespace {

// Appends `from` to `to` and empties `from`; the nodes move with their blocks, uncopied.
void MoveAll(CEDOCObList& from, CEDOCObList& to)
{
    to.TakeTailList(from);
}

// What the passes after the joins look for, in the pieces after `last` (all when it is none).
struct NotedPieces {
    bool underscores = false;
    bool turned = false;
    bool textRules = false;
    bool onlyPhrases = true;
};

void NotePieces(const CEDOCObList& pieces, ListPosition last, NotedPieces& noted)
{
    ListPosition p = last;
    if (p)
        pieces.GetNextValue(p);
    else
        p = pieces.GetHeadPosition();
    while (p) {
        const CEDOCObject* object = pieces.GetNextValue(p);
        if (!object)
            continue;
        const CEDOCPhrase* phrase = AsPhrase(object);
        if (!phrase) {
            noted.onlyPhrases = false;
            continue;
        }
        // A run of one character starts with it.
        const char16_t first = phrase->text.GetAt(0);
        noted.underscores |= first == u'_';
        noted.textRules |= first == u'-' || first == u'|' || first == u'+';
        noted.turned |= phrase->angle != 0;
    }
}

void SwapSideways(const CEDOCObList& objects)
{
    for (ListPosition p = objects.GetHeadPosition(); p;) {
        CEDOCConstruct* object = AsConstruct(objects.GetNextValue(p));
        std::swap(object->left, object->bottom);
        std::swap(object->right, object->top);
    }
}

// A white rect's box and record, copied once: the two orders below read only these, and the
// rects themselves lie far apart.
struct WhiteSides {
    CEDOCRect box;
    int id;
};

// The white rects that have a record, in list order, with a key for each of the orders
// SortByWidth and SortByHeight would give (ascending, equal sizes in reverse list order, an
// undefined size last), without the lists they build: a page has hundreds of white rects and
// sorts them twice. Each rect's size and place go into one integer key, so that a plain sort
// keeps that order; placed from the back, the keys' places grow with their lower halves, as
// SortKeysByUpperHalf needs. A rect without a record (the whole region, when nothing lies on
// it) has no neighbours; leaving it out keeps the others' order.
void CollectWhiteSides(const CEDOCObList& white, std::vector<WhiteSides>& rects, std::vector<std::uint64_t>& byWidth,
                       std::vector<std::uint64_t>& byHeight)
{
    const auto n = static_cast<std::size_t>(white.GetCount());
    rects.resize(n);
    byWidth.resize(n);
    byHeight.resize(n);
    std::uint32_t kept = 0;
    for (ListPosition p = white.GetHeadPosition(); p;) {
        const CEDOCConstruct* r = AsConstruct(white.GetNextValue(p));
        if (r->id < 0)
            continue;
        rects[kept] = {CEDOCRect(*r), r->id};
        const std::uint32_t place = 0xffffffffu - kept;
        byWidth[n - 1 - kept] = (std::uint64_t{OrderedBits(r->right - r->left)} << 32) | place;
        byHeight[n - 1 - kept] = (std::uint64_t{OrderedBits(r->top - r->bottom)} << 32) | place;
        ++kept;
    }
    if (kept < n) {
        rects.resize(kept);
        byWidth.erase(byWidth.begin(), byWidth.end() - kept);
        byHeight.erase(byHeight.begin(), byHeight.end() - kept);
    }
}

bool IsSideways(float angle)
{
    const int rest = static_cast<int>(angle) % 180;
    return rest == 90 || rest == -90;
}

// Leading decimal digits of a phrase's text; 0 when there are none.
long LeadingNumber(const CEDOCPhrase& phrase)
{
    const char16_t* text = phrase.text.GetBuffer();
    long value = 0;
    for (int i = 0; text && i < phrase.text.GetLength() && text[i] >= u'0' && text[i] <= u'9'; ++i)
        value = value < 100000000 ? value * 10 + (text[i] - u'0') : value;
    return value;
}

// The paths the writers draw: plain paths that are not rules or boxes, and the members of
// compound paths (all of a filled compound, else those that are not rules or boxes).
void CollectGraphics(const CEDOCPage& page, CEDOCObList& graphics)
{
    for (ListPosition p = page.paths.GetHeadPosition(); p;) {
        auto* path = static_cast<CEDOCPath*>(page.paths.GetNextValue(p));
        if (!path->subPaths) {
            if (path->kind != 1 && path->kind != 2)
                graphics.AddTail(path);
            continue;
        }
        const bool all = (path->paintFlags & 0x300) != 0;
        for (ListPosition q = path->subPaths->GetHeadPosition(); q;) {
            auto* member = static_cast<CEDOCPath*>(path->subPaths->GetNextValue(q));
            if (all || (member->kind != 1 && member->kind != 2))
                graphics.AddTail(member);
        }
    }
}

// A text-box paragraph handed to the caller: marked, its paths and images back in the page's
// lists, and from now on the owner of its phrases.
void MakeTextBoxPiece(BTextSegment& piece, CEDOCPage& page)
{
    piece.reserved = 1;
    for (ListPosition p = piece.lines.GetHeadPosition(); p;) {
        auto* line = static_cast<BHybridLine*>(piece.lines.GetNextValue(p));
        for (ListPosition q = line->objects.GetHeadPosition(); q;) {
            const ListPosition at = q;
            CEDOCObject* object = line->objects.GetNextValue(q);
            const int type = ObjectType(object);
            if (type == kTypePath)
                page.paths.AddTail(object);
            else if (type == kTypeImage)
                page.images.AddTail(object);
            else
                continue;
            line->objects.RemoveAt(at);
        }
    }
    for (ListPosition p = piece.graphics.GetHeadPosition(); p;) {
        CEDOCObject* object = piece.graphics.GetNextValue(p);
        (ObjectType(object) == kTypeImage ? page.images : page.paths).AddTail(object);
    }
    piece.graphics.RemoveAll();
    piece.ownsObjects = 1;
}

// Splits a box into paragraphs (deleting the box) and appends them, made text-box pieces.
void SplitTextBox(BTextSegment* box, CEDOCObList& output, int mode, CEDOCPage& page)
{
    CEDOCObList pieces(10);
    SplitIntoParagraphs(box, pieces, mode, page.paths, page, 0, true, nullptr);
    for (ListPosition p = pieces.GetHeadPosition(); p;)
        MakeTextBoxPiece(*static_cast<BTextSegment*>(pieces.GetNextValue(p)), page);
    MoveAll(pieces, output);
}

// A segment that no leaf of the tree took: its phrases and fields join the leftovers, its
// paths and images go back to the page.
void DropSegment(BSegment* segment, CEDOCObList& leftovers, CEDOCPage& page)
{
    if (auto* text = dynamic_cast<BTextSegment*>(segment))
        text->ownsObjects = 0;
    segment->TakeObjectsBack(leftovers, page);
    delete segment;
}

// Takes every segment out of the tree: their phrases and fields join the leftovers, their
// paths and images go back to the page.
void DropTreeSegments(BSubpage& node, CEDOCObList& leftovers, CEDOCPage& page)
{
    for (ListPosition p = node.children.GetHeadPosition(); p;)
        DropTreeSegments(*static_cast<BSubpage*>(node.children.GetNextValue(p)), leftovers, page);
    node.orderedSegments.RemoveAll();
    for (CEDOCObList* list : {&node.textSegments, &node.structSegments})
        while (!list->IsEmpty()) {
            auto* segment = static_cast<BSegment*>(list->RemoveHead());
            if (BStructure* structure = segment->GetStructure())
                structure->final = 0;
            DropSegment(segment, leftovers, page);
        }
}

// The working lists of one analysis.
struct PageWork {
    CEDOCObList heldBack{10};
    CEDOCObList pieces{10};
    CEDOCObList graphicLines{10};
    CEDOCObList text{10};
    CEDOCObList structSegments{10};
    CEDOCObList segments{10};
    CEDOCObList textBoxes{10};
    CEDOCRect contentBox;
    BWSZones::PieceFacts facts;
};

// Everything from the rules drawn with characters to the passes over the tree's leaves.
void AnalyseZones(BWSZones& zones, CEDOCPage& page, PageWork& work, BSubpage& root)
{
    const int mode = zones.mode;
    const bool rtf = mode == BZoneDetect::kModeRtf;
    if (!page.scanned && work.facts.textRules)
        zones.MakeRulesFromText(work.pieces, work.graphicLines);

    CEDOCObList drawings(10);
    drawings.AddTailList(page.paths);
    drawings.AddTailList(work.graphicLines);
    // Phrases never trim one another: only a graphic or a field among them has to be weighed.
    const bool fields = !page.formFields.IsEmpty();
    MoveAll(work.pieces, work.text);
    MoveAll(page.formFields, work.text);
    if (fields || !work.facts.onlyPhrases)
        zones.ResolveObjectOverlaps(work.text, page.paths);

    // Lines built here that the subpage lists would build again.
    BuiltLines built;
    DetectPageStructures(work.text, drawings, work.contentBox, work.structSegments, page, mode, zones.record, &built);

    // White space around the text and the structures, and the text's neighbours across it.
    CEDOCObList obstacles(10), white(10);
    obstacles.AddTailList(work.text);
    obstacles.AddTailList(work.structSegments);
    BRectGenerator generator;
    // Links the search makes are cleared from the text below and die with the separators: only
    // structures keep them.
    generator.SetNeighbourLinks(!work.structSegments.IsEmpty());
    // Most white rects are dropped by the gap filter: their borders are read from one array,
    // and only the few the filter cuts are given lists.
    ResultBorders borders;
    generator.SetResultBorders(&borders);
    generator.GenerateWhiteRects(&obstacles, &white, &work.contentBox);
    generator.SetResultBorders(nullptr);
    // The pairing below reads which side lists of an obstacle hold a neighbour from its mark,
    // beside its box, instead of from the lists. The structures get theirs back after it; the
    // font mapper marks the text afresh.
    for (ListPosition p = work.text.GetHeadPosition(); p;) {
        auto* object = AsConstruct(work.text.GetNextValue(p));
        for (int list : {4, 1, 0, 3})
            object->ClearNeighbours(list);
        object->mark = 0;
    }
    std::vector<int> structureMarks;
    structureMarks.reserve(static_cast<std::size_t>(work.structSegments.GetCount()));
    for (ListPosition p = work.structSegments.GetHeadPosition(); p;) {
        auto* structure = AsConstruct(work.structSegments.GetNextValue(p));
        structureMarks.push_back(structure->mark);
        structure->mark = SideListMarks(*structure);
    }
    {
        // Narrowest first, then lowest first.
        std::vector<WhiteSides> rects;
        std::vector<std::uint64_t> byWidth, byHeight, scratch;
        CollectWhiteSides(white, rects, byWidth, byHeight);
        SortKeysByUpperHalf(byWidth, scratch);
        for (std::uint64_t key : byWidth) {
            const WhiteSides& r = rects[0xffffffffu - static_cast<std::uint32_t>(key)];
            PairLeftRightMarked(borders.Side(r.id, 0), borders.Side(r.id, 1));
        }
        SortKeysByUpperHalf(byHeight, scratch);
        for (std::uint64_t key : byHeight) {
            const WhiteSides& r = rects[0xffffffffu - static_cast<std::uint32_t>(key)];
            PairTopBottomMarked(r.box, borders.Side(r.id, 3), borders.Side(r.id, 2));
        }
    }
    {
        auto mark = structureMarks.begin();
        for (ListPosition p = work.structSegments.GetHeadPosition(); p;)
            AsConstruct(work.structSegments.GetNextValue(p))->mark = *mark++;
    }

    // Gaps between font areas become separators; the black areas between them text rects.
    {
        BFontMapper mapper(work.text);
        zones.FilterGaps(white, work.structSegments, work.contentBox, mapper, page, &borders);
        CEDOCObList separators(10);
        zones.TileSeparators(white, separators);
        // Only the black rects' search reads the separators' links, and only when it links
        // around structures; the separators die with it.
        if (!work.structSegments.IsEmpty())
            zones.LinkSeparators(separators);
        DeleteAll(white);
        CEDOCObList blocks(10), black(10);
        blocks.AddTailList(separators);
        blocks.AddTailList(work.structSegments);
        // The black rects become backdrops, read for their box only.
        generator.SetResultNeighbours(false);
        generator.GenerateWhiteRects(&blocks, &black, &work.contentBox);
        DeleteAll(separators);
        zones.MakeTextRects(black, work.segments, 0, page, zones.record);
        DeleteAll(black);
        AssignObjectsToTextRects(work.text, work.segments, 0);
        if (rtf) {
            zones.JoinMarkerColumns(work.segments, page);
            mapper.MergeTextRects(work.segments, page);
        } else {
            mapper.MergeTextRects(work.segments, page);
            zones.JoinMarkerColumns(work.segments, page);
        }
    }

    zones.CutTextAroundStructures(work.segments, work.structSegments, page);
    zones.MergeTouchingSegments(work.segments, 0, page);
    zones.PruneEmptySegments(work.segments);
    for (ListPosition p = work.segments.GetHeadPosition(); p;) {
        auto* segment = static_cast<BTextSegment*>(work.segments.GetNextValue(p));
        CEDOCRect clip = work.contentBox;
        segment->ClampToNeighbours(work.segments, clip);
        BuildSegmentLines(*segment, page, clip, built);
    }
    for (ListPosition p = work.segments.GetHeadPosition(); p;)
        static_cast<BTextSegment*>(work.segments.GetNextValue(p))->ComputeStatistics();

    BChartDetect charts(zones.record, zones.analyseGraphicRegions);
    charts.takeTitles = zones.chartTitles;
    charts.DetectCharts(work.segments, work.structSegments, page.paths, work.contentBox, page, mode);
    if (!page.scanned)
        zones.CollectTextBoxes(work.segments, work.structSegments, work.textBoxes);
    if (rtf || (mode == BZoneDetect::kModeCsv && zones.csvMergesOverlappingSegments))
        zones.MergeOverlappingSegments(work.segments, page, work.contentBox);
    if (zones.inspectSegments)
        zones.inspectSegments(work.segments, work.textBoxes);

    // Reading order.
    root.CEDOCRect::operator=(work.contentBox);
    root.Subdivide(work.segments, work.structSegments, page, work.contentBox.top - work.contentBox.bottom, true,
                   true, work.contentBox, true, false);
    CEDOCObList inTree(10);
    root.CollectTextSegments(inTree);
    root.CollectStructureSegments(inTree);
    for (CEDOCObList* list : {&work.segments, &work.structSegments}) {
        while (!list->IsEmpty()) {
            auto* segment = static_cast<BSegment*>(list->RemoveHead());
            if (!inTree.Find(segment))
                DropSegment(segment, work.text, page);
        }
    }
    root.Normalize(true);
    if (zones.additions.captionsFollowGraphics) {
        root.TuckCaptionsUnderGraphics();
        root.Normalize(true);
    }
    root.SetHeadingsIntoColumns();
    root.Normalize(true);
    root.ReadColumnsPastInsets();
    root.Normalize(true);
    root.ReadShortColumnsOn(page);
    root.Normalize(true);
    root.SetParents();
    root.DistributeObjects(work.textBoxes, work.contentBox);

    DetectSubpageLists(root, page, mode, zones.record, &built);
    built.pageText.Clear();
    built.segments.clear();
    zones.ProcessSubpageTree(root, page, work.graphicLines, mode);
}

// Finishing the tables and the text boxes of the tree (full analysis and HTML).
void FinishTreeAndBoxes(BWSZones& zones, CEDOCPage& page, PageWork& work, BSubpage& root)
{
    CEDOCObList textSegs(10), structSegs(10);
    root.CollectTextSegments(textSegs);
    root.CollectStructureSegments(structSegs);
    root.CollectAssignedObjects(work.textBoxes);
    zones.MergeTextBoxes(work.textBoxes, textSegs, structSegs, page);
    if (zones.mode == BZoneDetect::kModeRtf)
        root.RefineByGutters(page);
    CEDOCObList objects(10);
    root.CollectObjects(objects);
    CEDOCRect pageRect = page.pageRect;
    pageRect.Normalize();
    zones.FinishTables(root, pageRect, objects, page.paths, zones.mode, page);

    CEDOCObList graphics(10);
    CollectGraphics(page, graphics);
    zones.ReadoptGraphics(graphics, page.images, root);

    // Each text box grows towards the sides where nothing of the tree stops it.
    for (ListPosition p = work.textBoxes.GetHeadPosition(); p;) {
        auto* box = static_cast<BTextSegment*>(work.textBoxes.GetNextValue(p));
        CEDOCRect limit = work.contentBox;
        int sides = 0;
        zones.ComputeExtensionLimits(root, limit, *box, sides);
        if (!(sides & 1))
            limit.left = box->left;
        if (!(sides & 2))
            limit.right = box->right;
        if (!(sides & 4))
            limit.top = box->top;
        if (!(sides & 8))
            limit.bottom = box->bottom;
        zones.ClipRangeAround(root, limit, (box->left + box->right) / 2);
        ExtendRect(limit, box->left, box->right, box->top, box->bottom);
        box->CEDOCRect::operator=(limit);
    }
}

// What every entry point does last: the held-back paths return, the leftovers go.
void CleanUp(CEDOCPage& page, PageWork& work)
{
    MoveAll(work.heldBack, page.paths);
    for (CEDOCObList* list : {&work.segments, &work.structSegments, &work.textBoxes})
        while (!list->IsEmpty())
            DropSegment(static_cast<BSegment*>(list->RemoveHead()), work.text, page);
    DeleteAll(work.text);
    DeleteAll(work.pieces);
    DeleteAll(work.graphicLines);
}

} // namespace

namespace {

// Numbered lines whose text after the first column of words lines up in two more columns are
// the rows of a table that numbers them: its first column, not margin furniture.
bool NumberedLinesAreTableRows(const CEDOCObList& lines, const std::list<ListPosition>& positions)
{
    std::vector<const BHybridLine*> numbered;
    for (ListPosition at : positions)
        numbered.push_back(static_cast<const BHybridLine*>(lines.GetAtValue(at)));
    return LinesLineUpInColumns(numbered, 2, 2);
}

} // namespace

bool BWSZones::FindNumberedLines(const CEDOCObList& lines, std::list<ListPosition>& positions) const
{
    positions.clear();
    CEDOCRect box;
    bool boxEmpty = true;
    float a = -1;
    int remaining = lines.GetCount();
    for (ListPosition p = lines.GetHeadPosition(); p; --remaining) {
        const ListPosition at = p;
        const auto* line = static_cast<const BHybridLine*>(lines.GetNextValue(p));
        ListPosition q = line->objects.GetHeadPosition();
        const CEDOCObject* d = q ? line->objects.GetNextValue(q) : nullptr;
        const CEDOCObject* e = q ? line->objects.GetNextValue(q) : nullptr;
        const CEDOCPhrase* number = d ? AsPhrase(d) : nullptr;
        bool continues = number != nullptr;
        if (continues && !boxEmpty) {
            const auto* dRect = AsConstruct(d);
            continues = ProjectionsOverlap(*dRect, box, false, 0.9f) && a > dRect->right &&
                        (!e || a < 0 || box.right < AsConstruct(e)->left);
        }
        if (continues) {
            const long value = LeadingNumber(*number);
            if (value == 1 && static_cast<int>(positions.size()) < remaining)
                positions.clear();
            if (value == static_cast<long>(positions.size()) + 1) {
                positions.push_back(at);
                const CEDOCRect& dRect = *AsConstruct(d);
                if (boxEmpty)
                    box = dRect;
                else
                    ExtendRect(box, dRect.left, dRect.right, dRect.top, dRect.bottom);
                boxEmpty = false;
                if (e)
                    a = a < 0 ? AsConstruct(e)->left : std::fmin(a, AsConstruct(e)->left);
                continue;
            }
        }
        if (positions.size() >= 10 && static_cast<int>(positions.size()) >= remaining)
            return !NumberedLinesAreTableRows(lines, positions);
        boxEmpty = true;
        box.SetEmpty();
        positions.clear();
        a = -1;
    }
    return positions.size() >= 10 && !NumberedLinesAreTableRows(lines, positions);
}

namespace {

bool IsBlankPhrase(const CEDOCObject* object)
{
    const CEDOCPhrase* phrase = AsPhrase(object);
    if (!phrase)
        return false;
    const char16_t* text = phrase->text.GetBuffer();
    for (int i = 0; text && i < phrase->text.GetLength(); ++i)
        if (text[i] != u' ' && text[i] != u'\u00a0' && text[i] != u'\t')
            return false;
    return true;
}

bool IsDigits(const CEDOCPhrase& phrase)
{
    const char16_t* text = phrase.text.GetBuffer();
    const int length = phrase.text.GetLength();
    if (!text || length == 0 || length > 4)
        return false;
    for (int i = 0; i < length; ++i)
        if (text[i] < u'0' || text[i] > u'9')
            return false;
    return true;
}

bool IsLetterUnit(char16_t unit)
{
    if ((unit >= u'A' && unit <= u'Z') || (unit >= u'a' && unit <= u'z'))
        return true;
    // Beyond Latin-1's signs, all but punctuation, symbols and private use.
    return unit >= 0xC0 && unit != 0xD7 && unit != 0xF7 && !(unit >= 0x2000 && unit <= 0x2BFF) &&
           !(unit >= 0x3000 && unit <= 0x303F) && !(unit >= 0xE000 && unit <= 0xF8FF);
}

bool StartsWithLetter(const CEDOCPhrase& phrase)
{
    return phrase.text.GetLength() > 0 && IsLetterUnit(phrase.text[0]);
}

int LetterCount(const CEDOCPhrase& phrase)
{
    int count = 0;
    for (int i = 0; i < phrase.text.GetLength(); ++i)
        if (IsLetterUnit(phrase.text[i]))
            ++count;
    return count;
}

} // namespace

bool BWSZones::IsMarginNumber(const CEDOCObList& lines, ListPosition at) const
{
    const auto* line = static_cast<const BHybridLine*>(lines.GetAtValue(at));
    ListPosition q = line->objects.GetHeadPosition();
    const CEDOCObject* first = q ? line->objects.GetNextValue(q) : nullptr;
    const CEDOCPhrase* number = first ? AsPhrase(first) : nullptr;
    if (!number || !IsDigits(*number) || number->angle != 0)
        return false;
    const CEDOCObject* next = nullptr;
    while (q && !next) {
        const CEDOCObject* object = line->objects.GetNextValue(q);
        if (!IsBlankPhrase(object))
            next = object;
    }
    const CEDOCPhrase* text = next ? AsPhrase(next) : nullptr;
    if (!text || text->angle != 0 || text->size <= 0 || number->text[0] == u'0' || !StartsWithLetter(*text))
        return false;
    // The rest reads as prose: words, not a code line or a table's cells of signs.
    int words = 0;
    for (ListPosition w = line->objects.GetHeadPosition(); w;) {
        const CEDOCPhrase* word = AsPhrase(line->objects.GetNextValue(w));
        if (word && word != number && LetterCount(*word) >= 2)
            ++words;
    }
    if (words < 4)
        return false;
    const CEDOCConstruct& n = *AsConstruct(number);
    const CEDOCConstruct& t = *AsConstruct(text);
    const float gap = t.left - n.right;
    const float lineRight = line->GetLastObjectRight();
    // Smaller than its text, on its baseline (a footnote mark is raised), a clear gap before a
    // line of several words.
    if (number->size > 0.9f * text->size || gap < 0.8f * text->size || lineRight - t.left < 5 * text->size ||
        std::fabs(n.bottom - t.bottom) > 0.15f * (t.top - t.bottom))
        return false;
    // The lines next to it in its column leave the margin empty where it stands: a column of
    // numbers beside every line is code's or a table's, and a list's text runs under its marker.
    const float reach = 2.5f * (t.top - t.bottom);
    int neighbours = 0;
    for (const bool up : {true, false}) {
        ListPosition p = at;
        if (up)
            lines.GetPrev(p);
        else
            lines.GetNextValue(p);
        while (p) {
            const auto* other = static_cast<const BHybridLine*>(up ? lines.GetPrev(p) : lines.GetNextValue(p));
            const float apart = up ? other->GetBottom() - line->GetTop() : line->GetBottom() - other->GetTop();
            if (apart > reach)
                break;
            if (other->GetLastObjectRight() <= t.left || other->GetFirstObjectLeft() >= lineRight)
                continue;
            for (ListPosition o = other->objects.GetHeadPosition(); o;) {
                const CEDOCConstruct& box = *AsConstruct(other->objects.GetNextValue(o));
                if (box.left < n.right + 0.5f * gap && box.right > n.left - 0.5f * gap)
                    return false;
            }
            ++neighbours;
            break;
        }
    }
    return neighbours > 0;
}

void BWSZones::ExtractLineNumbers(const CEDOCObList& lines, BTextSegment& segment) const
{
    std::list<ListPosition> positions;
    if (!FindNumberedLines(lines, positions)) {
        positions.clear();
        if (!additions.marginLineNumbers)
            return;
        for (ListPosition p = lines.GetHeadPosition(); p;) {
            const ListPosition at = p;
            lines.GetNextValue(p);
            if (IsMarginNumber(lines, at))
                positions.push_back(at);
        }
        // A column of numbers is taken whole or not at all: one beside a formula or a code line
        // keeps the rest with it, as the column the page's cuts read apart.
        std::vector<const CEDOCObject*> taken;
        for (ListPosition at : positions)
            taken.push_back(static_cast<const BHybridLine*>(lines.GetAtValue(at))->objects.GetHead());
        auto elsewhereInColumn = [&](const CEDOCObject* number) {
            const CEDOCConstruct& n = *AsConstruct(number);
            for (ListPosition p = lines.GetHeadPosition(); p;) {
                const auto* other = static_cast<const BHybridLine*>(lines.GetNextValue(p));
                const CEDOCObject* first = other->objects.IsEmpty() ? nullptr : other->objects.GetHead();
                const CEDOCPhrase* phrase = AsPhrase(first);
                if (!phrase || !IsDigits(*phrase) || std::find(taken.begin(), taken.end(), first) != taken.end())
                    continue;
                const CEDOCConstruct& o = *AsConstruct(first);
                if (o.left < n.right && o.right > n.left)
                    return true;
            }
            return false;
        };
        positions.remove_if([&](ListPosition at) {
            return elsewhereInColumn(static_cast<const BHybridLine*>(lines.GetAtValue(at))->objects.GetHead());
        });
    }
    if (positions.empty())
        return;
    CEDOCObList numbers(10);
    for (ListPosition at : positions) {
        auto* line = static_cast<BHybridLine*>(lines.GetAtValue(at));
        if (line->objects.IsEmpty() || !AsPhrase(line->objects.GetHead()))
            continue;
        numbers.AddTail(line->objects.RemoveHead());
    }
    BuildHybridLines(numbers, segment.lines, false, false, nullptr, false, false, false, false, additions.LineJoin());
    segment.RecomputeBounds();
}

void BWSZones::CollectPageObjects(CEDOCPage& page, CEDOCObList& heldBack, CEDOCRect& contentBox, CEDOCObList& pieces,
                                  CEDOCObList* skewed, BTextSegment* lineNumbers, PieceFacts* facts)
{
    record.ResetSegmentIds();
    record.additions = additions;
    // A page turned upright needs no further turn for comparing its text with its rules.
    const int turned = RotatePageToDominantAngle(page, factor);
    MarkDrawingClusters(page.images, page);
    RulesToFieldBorders(page.paths, page.formFields);
    for (ListPosition p = page.paths.GetHeadPosition(); p;) {
        const ListPosition at = p;
        CEDOCObject* path = page.paths.GetNextValue(p);
        const CEDOCConstruct* box = AsConstruct(path);
        if (box->top - box->bottom <= 1.0f && box->right - box->left <= 1.0f) {
            page.paths.RemoveAt(at);
            heldBack.AddTail(path);
        }
    }
    // Evening out Type 3 heights moves nothing on a page without them, so this walk looks for
    // them and spares that one its own.
    bool anyType3 = false;
    for (ListPosition p = page.phrases.GetHeadPosition(); p;) {
        CEDOCObject* object = page.phrases.GetNextValue(p);
        CEDOCConstruct* phrase = AsConstruct(object);
        phrase->left = std::trunc(phrase->left * 100 + 0.5f) / 100;
        phrase->right = std::trunc(phrase->right * 100 + 0.5f) / 100;
        const CEDOCPhrase* text = AsPhrase(object);
        anyType3 |= text && text->font && text->font->kind == CEDOCFont::kType3;
    }
    if (anyType3)
        AlignType3PhraseHeights(page.phrases);
    // Read for their objects and angles alone.
    BHybridLineList lines(false);
    GroupIntoLines(page.phrases, lines, true, additions.LineJoin());
    if (lineNumbers)
        ExtractLineNumbers(lines, *lineNumbers);
    page.phrases.RemoveAll();
    const CEDOCRect& pageRect = page.pageRect;
    contentBox.Set(pageRect.right, pageRect.bottom, pageRect.left, pageRect.top);
    MarkCrossedRules(page.paths);
    NotedPieces noted;
    while (!lines.IsEmpty()) {
        auto* line = static_cast<BHybridLine*>(lines.RemoveHead());
        CEDOCObList rules(10);
        DetectTextDecorations(line->objects, page.paths, page.fonts, page.rotation - turned, 0.5f, nullptr, nullptr,
                              &rules);
        DeleteAll(rules);
        for (ListPosition p = line->objects.GetHeadPosition(); p;) {
            const CEDOCConstruct* object = AsConstruct(line->objects.GetNextValue(p));
            ExtendRect(contentBox, object->left, object->right, object->top, object->bottom);
        }
        const bool sideways = IsSideways(line->angle);
        const ListPosition last = pieces.GetTailPosition();
        if (sideways) {
            SwapSideways(line->objects);
            CEDOCObList joined(10);
            JoinTouchingPhrases(line->objects, joined, nullptr, false);
            SwapSideways(joined);
            MoveAll(joined, pieces);
        } else {
            JoinTouchingPhrases(line->objects, pieces, nullptr, false);
        }
        // Read while the line's pieces are still at hand.
        NotePieces(pieces, last, noted);
        MoveAll(line->objects, page.phrases);
        delete line;
    }
    ClearMarks(page.paths);
    // The passes below only take pieces out or reorder them: what was noted still holds.
    if (noted.underscores)
        UnderscoresToRules(pieces, page.formFields, page.paths);
    if (skewed && additions.levelSkewedLines && noted.turned)
        OrderSkewedPhrases(pieces, *skewed);
    if (facts) {
        facts->textRules = noted.textRules;
        facts->onlyPhrases = noted.onlyPhrases;
    }
}

void BWSZones::AnalyzePage(CEDOCPage& page, std::list<CEDOCObGroupList*>& groups, CEDOCObList& textBoxes,
                           CEDOCObList* skewed, int options, CEDOCObList* lineNumbers, CEDOCObList* headerBand)
{
    mode = kModeRtf;
    analyseGraphicRegions = (options & 0xFF) != 0;
    PageWork work;
    BTextSegment* numbers = lineNumbers ? new BTextSegment(record) : nullptr;
    CollectPageObjects(page, work.heldBack, work.contentBox, work.pieces, skewed, numbers, &work.facts);
    if (numbers && numbers->lines.IsEmpty()) {
        delete numbers;
        numbers = nullptr;
    }

    BSubpage root;
    AnalyseZones(*this, page, work, root);
    FinishTreeAndBoxes(*this, page, work, root);
    if (inspectTree)
        inspectTree(root);
    BuildObjectGroups(root, groups, page, work.textBoxes, headerBand);

    if (zoneExport) {
        while (!work.textBoxes.IsEmpty()) {
            auto* box = static_cast<BTextSegment*>(work.textBoxes.RemoveHead());
            box->RecomputeBounds();
            MakeTextBoxPiece(*box, page);
            textBoxes.AddTail(box);
        }
    } else {
        CEDOCObList ordered(10);
        SortBySide(work.textBoxes, ordered, 2);
        work.textBoxes.RemoveAll();
        while (!ordered.IsEmpty()) {
            auto* box = static_cast<BTextSegment*>(ordered.RemoveHead());
            textBoxes.AddTail(new BTextSegment(record, box->left, box->right, box->top, box->bottom));
            SplitTextBox(box, textBoxes, mode, page);
        }
    }
    if (numbers)
        SplitTextBox(numbers, *lineNumbers, mode, page);

    root.ReleaseSegments();
    CleanUp(page, work);
}

int BWSZones::AnalyzePageWithGivenZones(CEDOCPage& page, CEDOCObList& zoneRows, CEDOCObList& segments,
                                        CEDOCObList* skewed)
{
    mode = kModeRtf;
    analyseGraphicRegions = true;
    PageWork work;
    CollectPageObjects(page, work.heldBack, work.contentBox, work.pieces, skewed, nullptr, &work.facts);
    if (!page.scanned && work.facts.textRules)
        MakeRulesFromText(work.pieces, work.graphicLines);
    MoveAll(work.pieces, work.text);
    MoveAll(page.formFields, work.text);

    const int result = FillGivenZones(zoneRows, segments, work.text, page, work.graphicLines);
    if (result == 1) {
        // Text outside every zone stays on the page, marked by a path the writers skip.
        int markId = 0;
        for (ListPosition p = page.paths.GetHeadPosition(); p;)
            markId = std::max(markId, AsConstruct(page.paths.GetNextValue(p))->id);
        markId = std::max(markId + 1, 1);
        while (!work.text.IsEmpty()) {
            CEDOCObject* object = work.text.RemoveHead();
            if (CEDOCPhrase* phrase = AsPhrase(object)) {
                auto* mark = new CEDOCPath;
                mark->kind = 8;
                mark->paintFlags = CEDOCPath::kCarriesText;
                mark->CEDOCRect::operator=(*phrase);
                mark->linkedObject = phrase;
                mark->id = markId;
                page.paths.AddTail(mark);
                page.phrases.AddTail(phrase);
            } else if (ObjectType(object) == kTypeFormField) {
                page.formFields.AddTail(object);
            } else {
                delete object;
            }
        }
        CEDOCObList ordered(10);
        SortBySide(segments, ordered, 2);
        segments.RemoveAll();
        while (!ordered.IsEmpty()) {
            auto* segment = static_cast<BTextSegment*>(ordered.RemoveHead());
            CEDOCRect limit = work.contentBox;
            int sides = 0;
            ForEachGivenZoneBounds(zoneRows, *segment, limit, sides);
            if (!(sides & 1))
                limit.left = segment->left;
            if (!(sides & 2))
                limit.right = segment->right;
            if (!(sides & 4))
                limit.top = segment->top;
            if (!(sides & 8))
                limit.bottom = segment->bottom;
            ForEachGivenZoneTrim(zoneRows, limit, (segment->left + segment->right) / 2);
            ExtendRect(limit, segment->left, segment->right, segment->top, segment->bottom);
            segment->CEDOCRect::operator=(limit);
            segments.AddTail(new BTextSegment(record, segment->left, segment->right, segment->top, segment->bottom));
            SplitTextBox(segment, segments, mode, page);
        }
    }
    CleanUp(page, work);
    return result;
}

// A watermark's phrases set upright, one a line, under the lowest text of the page: the HTML
// cannot turn text, and at the slant's place the word would stand over the page's lines. Each
// takes the length of its slanted baseline and its own size; the slanted phrases are deleted.
BTextSegment* BWSZones::UprightUnder(CEDOCObList& skewed, const BSubpage& root)
{
    CEDOCObList segments(10);
    root.CollectTextSegments(segments);
    root.CollectStructureSegments(segments);
    float lowest = root.bottom, left = root.left;
    for (ListPosition p = segments.GetHeadPosition(); p;) {
        const BSegment* segment = static_cast<const BSegment*>(segments.GetNextValue(p));
        lowest = std::min(lowest, segment->bottom);
        left = std::min(left, segment->left);
    }
    CEDOCObList upright(10);
    while (!skewed.IsEmpty()) {
        CEDOCObject* object = skewed.RemoveHead();
        if (const CEDOCPhrase* phrase = AsPhrase(object)) {
            float length = std::max(phrase->right - phrase->left, phrase->top - phrase->bottom);
            if (!phrase->letters.IsEmpty()) {
                const auto* first = dynamic_cast<const CEDOCLetter*>(phrase->letters.GetHead());
                const auto* last = dynamic_cast<const CEDOCLetter*>(phrase->letters.GetTail());
                if (first && last)
                    length = std::hypot(last->baselineEnd.x - first->baselineStart.x,
                                        last->baselineEnd.y - first->baselineStart.y);
            }
            CEDOCPhrase* level = CEDOCPhrase::CopyWithoutLetters(*phrase);
            level->angle = 0;
            level->orientation = 0;
            lowest -= 0.5f * phrase->size;
            level->Set(left, lowest, left + length, lowest - phrase->size);
            lowest -= phrase->size;
            upright.AddTail(level);
        }
        delete object;
    }
    auto* segment = new BTextSegment(record);
    BuildHybridLines(upright, segment->lines, false, false, nullptr, false, false, false, false, additions.LineJoin());
    segment->RecomputeBounds();
    return segment;
}

void BWSZones::AnalyzePageForHtml(CEDOCPage& page, BSubpage& root, CEDOCObList& result, CEDOCObList* lineNumbers,
                                  CEDOCObList* setApart)
{
    mode = kModeHtml;
    PageWork work;
    BTextSegment* numbers = lineNumbers ? new BTextSegment(record) : nullptr;
    CEDOCObList skewed(10);
    CollectPageObjects(page, work.heldBack, work.contentBox, work.pieces, setApart ? &skewed : nullptr, numbers,
                       &work.facts);
    if (numbers && numbers->lines.IsEmpty()) {
        delete numbers;
        numbers = nullptr;
    }
    AnalyseZones(*this, page, work, root);
    FinishTreeAndBoxes(*this, page, work, root);
    FinishSubpageTree(root, page, 0, nullptr);
    CEDOCObList ordered(10);
    SortBySide(work.textBoxes, ordered, 2);
    work.textBoxes.RemoveAll();
    while (!ordered.IsEmpty())
        SplitTextBox(static_cast<BTextSegment*>(ordered.RemoveHead()), result, mode, page);
    if (numbers)
        SplitTextBox(numbers, *lineNumbers, mode, page);
    if (!skewed.IsEmpty())
        SplitTextBox(UprightUnder(skewed, root), *setApart, mode, page);
    // The finished segments stay in the leaves for the caller, who releases them once written.
    DeleteAll(page.phrases);
    CleanUp(page, work);
}

void BWSZones::AnalyzePageForTables(CEDOCPage& page, CEDOCObList& tables)
{
    mode = kModeCsv;
    analyseGraphicRegions = false;
    PageWork work;
    CEDOCObList skewed(10);
    CollectPageObjects(page, work.heldBack, work.contentBox, work.pieces, &skewed, nullptr, &work.facts);
    DeleteAll(skewed);
    BSubpage root;
    AnalyseZones(*this, page, work, root);
    root.CollectAssignedObjects(work.textBoxes);
    while (!work.textBoxes.IsEmpty())
        DropSegment(static_cast<BSegment*>(work.textBoxes.RemoveHead()), work.text, page);
    CEDOCObList graphics(10);
    CollectGraphics(page, graphics);
    ReadoptGraphics(graphics, page.images, root);
    CEDOCObList segments(10);
    root.CollectTextSegments(segments);
    root.CollectStructureSegments(segments);
    CollectCsvTables(root, tables, page, work.graphicLines);
    // Nothing was finished but the tables: the rest of the text belongs to nobody else.
    DropTreeSegments(root, work.text, page);
    CleanUp(page, work);
}
