#include "engine/html/PageBuilder.h"

#include "engine/html/HtmlLine.h"
#include "engine/html/HtmlMeasure.h"
#include "engine/html/StyleCollection.h"
#include "engine/html/TableZone.h"
#include "engine/layout/cleaning/RightToLeft.h"
#include "engine/layout/configuration/KeywordConfig.h"
#include "engine/layout/lists/BList.h"
#include "engine/layout/segments/BStructSegment.h"
#include "engine/layout/segments/BTextSegment.h"
#include "engine/layout/subpages/BSubpage.h"
#include "engine/layout/subpages/BWSZones.h"
#include "engine/layout/tables/BTable.h"
#include "engine/layout/toolbox/LayoutObjects.h"
#include "engine/layout/toolbox/LayoutPhrases.h"
#include "engine/layout/toolbox/LayoutText.h"
#include "engine/layout/lines/BHybridLine.h"
#include "engine/page/model/CEDOCFont.h"
#include "engine/page/model/CEDOCImage.h"
#include "engine/page/model/CEDOCPage.h"
#include "engine/page/model/CEDOCPath.h"
#include "engine/page/model/CEDOCPhrase.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace html {

namespace {

struct BuildState {
    HtmlStyleSheet& sheet;
    CPXPage& model;
    HTML4ConversionSettings& settings;
    LineContext context;
    // Running text and list lines keep clear of the page's text boxes.
    std::vector<CPXRect> textBoxes;
    // Whether a zone of the flowing text has been built on the page.
    bool zoneBuilt = false;
    // Where the text of the last list item starts, while the list is the last zone built.
    float listItemTextLeft = -1;
};

// A one-line paragraph at the top of a page, at the text edge of the last item of the list
// that ended the page before, ends that item: a word carried over the page break. It joins
// the list that follows it, so that list goes on from the page before.
const BHybridLine* CarriedItemLine(const BSegment& segment, const BSegment* next, const BuildState& state)
{
    const auto* text = dynamic_cast<const BTextSegment*>(&segment);
    if (!state.settings.SemanticLists() || state.zoneBuilt || state.settings.listItemTextLeft < 0 || !text ||
        text->lines.GetCount() != 1 || !next || !dynamic_cast<BList*>(next->GetStructure()))
        return nullptr;
    const auto* line = static_cast<const BHybridLine*>(text->lines.GetHead());
    return std::fabs(line->GetFirstObjectLeft() - state.settings.listItemTextLeft) <= 1 ? line : nullptr;
}

const BSegment* SegmentAt(const CEDOCObList& segments, ListPosition position)
{
    return position ? static_cast<const BSegment*>(segments.GetNextValue(position)) : nullptr;
}

int RoundedAngle(float angle)
{
    const int degrees = static_cast<int>(std::lround(angle)) % 360;
    return degrees < 0 ? degrees + 360 : degrees;
}

std::u16string ParagraphTag(const KeywordConfig* keywords, const CEDOCObList& objects)
{
    return keywords ? keywords->FindParagraphTag(objects) : std::u16string();
}

// The bottom of the limits of an element whose limits start at `top` and end at the next
// element's top: at least the element's own height below `top`. An element above it that grew
// pushes it down, rather than squeezing it into what is left before the next one.
int KeepOwnHeight(int top, int bottom, float ownTop, float ownBottom)
{
    return std::min(bottom, top - (ToPixels(ownTop) - ToPixels(ownBottom)));
}

int KeepOwnHeight(int top, int bottom, const CEDOCConstruct& own)
{
    return KeepOwnHeight(top, bottom, own.top, own.bottom);
}

int KeepOwnHeight(int top, int bottom, const BLineBase& own)
{
    return KeepOwnHeight(top, bottom, own.GetTop(), own.GetBottom());
}

// A marker set apart from its text by room alone ("3.2" before a heading's title) needs a
// blank of its own; one that ends in a blank, or text that begins with one, has it.
bool NeedsBlankAfterMarker(const CPXLine& line)
{
    if (!line.marker.source || line.phrases.empty() || line.phrases.front()->kind != CPXPhraseBase::kText)
        return false;
    const CEDOCString& marker = line.marker.source->text;
    const CEDOCString& text = static_cast<const CPXPhrase&>(*line.phrases.front()).source->text;
    if (marker.IsEmpty() || text.IsEmpty() || marker.GetAt(marker.GetLength() - 1) == u' ' || text.GetAt(0) == u' ')
        return false;
    return line.phrases.front()->left > line.marker.right;
}

// Lines that each begin with a number, every bare number one more than the bare one before it:
// a column of line numbers beside code or verse, which is no list (its numbers would leave the
// text). A few other markers among them are the headings the numbering runs through.
bool IsLineNumberColumn(const std::vector<const BHybridLine*>& lines)
{
    constexpr int kFewest = 3;
    int bare = 0, other = 0;
    long long previous = -1;
    for (const BHybridLine* line : lines) {
        if (!line->markerPhrase)
            return false;
        const CEDOCString& marker = line->markerPhrase->text;
        long long number = 0;
        int digits = 0;
        bool digitsOnly = true;
        for (int i = 0; i < marker.GetLength() && digitsOnly; ++i) {
            const char16_t c = marker.GetAt(i);
            if (c == u' ')
                continue;
            digitsOnly = c >= u'0' && c <= u'9' && ++digits <= 9;
            number = number * 10 + (c - u'0');
        }
        if (!digitsOnly || digits == 0) {
            ++other;
            continue;
        }
        if (previous >= 0 && number != previous + 1)
            return false;
        previous = number;
        ++bare;
    }
    return bare >= kFewest && other * 4 <= bare;
}

// Bullets that are letters, one line's another than the next's or a list's only one:
// the lines' own first characters (a table of a script's letters), which the browser's bullet
// would stand in for. The same letter down a list is a face's bullet.
bool HasLetterBullets(const std::vector<const BHybridLine*>& lines)
{
    const CEDOCString* first = nullptr;
    int count = 0;
    for (const BHybridLine* line : lines) {
        if (!line->markerPhrase || (line->listKind >= 0 && EDOCListLevel::FormatOfKind(line->listKind) >= 2))
            continue;
        const CEDOCString& text = line->markerPhrase->text;
        bool letters = false;
        for (int i = 0; i < text.GetLength() && !letters; ++i)
            letters = IsWordLetter(text.GetAt(i));
        if (!letters)
            continue;
        if (first && text != first->GetBuffer())
            return true;
        if (!first)
            first = &text;
        ++count;
    }
    return count == 1;
}

// `carried`: a line of the item the list goes on from, written before its first item.
void BuildListZone(BList& list, CPXBlock& block, const CPXRect& limits, int& zoneBottom, int nextTop, BuildState& state,
                   const BHybridLine* carried)
{
    const bool semantic = state.settings.SemanticLists();
    PrepareList(list, 3, semantic);
    std::vector<std::u16string> tags;
    std::vector<const BHybridLine*> lines;
    if (carried) {
        lines.push_back(carried);
        tags.emplace_back();
    }
    for (ListPosition p = list.lines.GetHeadPosition(); p;) {
        auto* line = static_cast<BHybridLine*>(list.lines.GetNextValue(p));
        lines.push_back(line);
        std::u16string tag;
        if (semantic && state.settings.keywords) {
            CEDOCObList objects(10);
            if (line->markerPhrase)
                objects.AddTail(line->markerPhrase);
            for (ListPosition q = line->objects.GetHeadPosition(); q;)
                objects.AddTail(line->objects.GetNextValue(q));
            tag = ParagraphTag(state.settings.keywords, objects);
        }
        tags.push_back(tag);
        if (line->markerPhrase)
            ReplaceUnshowableCharacters(*line->markerPhrase);
    }
    std::unique_ptr<CPXZoneBlock> zone;
    CPXSimpleListBlock* current = nullptr;
    if (semantic && !lines.empty() && !IsLineNumberColumn(lines) && !HasLetterBullets(lines)) {
        auto root = std::make_unique<CPXSimpleListBlock>(-1, nullptr);
        auto first = std::make_unique<CPXSimpleListBlock>(0, root.get());
        current = first.get();
        root->children.push_back(std::move(first));
        zone = std::move(root);
    } else {
        zone = std::make_unique<CPXListBlock>();
    }
    int top = zoneBottom;
    float itemTextLeft = -1;
    for (size_t i = 0; i < lines.size(); ++i) {
        const BHybridLine& source = *lines[i];
        auto line = std::make_unique<CPXLine>();
        line->source = &source;
        if (source.markerPhrase) {
            line->marker.source = source.markerPhrase;
            line->marker.fontSize = PhrasePixelSize(*source.markerPhrase);
            line->marker.SetRect(ToPixelRect(*source.markerPhrase));
        }
        LineRequest request;
        request.rect = {limits.left, limits.right, top,
                        KeepOwnHeight(top, i + 1 < lines.size() ? ToPixels(lines[i + 1]->top) : nextTop, source)};
        request.indentOut = &line->firstLineIndent;
        request.marker = source.markerPhrase;
        request.alignment = source.alignmentCode;
        request.paddingTop = &line->paddingTop;
        request.paddingBottom = &line->paddingBottom;
        request.defaultSlot = state.settings.PlainMode() ? nullptr : line.get();
        request.fit = !state.settings.PlainMode();
        request.modelMarker = line->marker.source ? &line->marker : nullptr;
        request.obstacles = &state.textBoxes;
        CEDOCObList objects(10);
        for (ListPosition q = source.objects.GetHeadPosition(); q;)
            objects.AddTail(source.objects.GetNextValue(q));
        BuildHtmlLine(state.context, objects, line->phrases, request);
        line->SetRect(request.rect);
        if (line->IsEmpty())
            continue;
        line->blankAfterMarker = NeedsBlankAfterMarker(*line);
        top = line->bottom;
        if (!tags[i].empty())
            line->elementName = tags[i];
        zone->Union(line->Rect());
        if (line->marker.source)
            zone->Union(line->marker.Rect());
        const bool carriedLine = carried && i == 0;
        if (source.markerPhrase && !carriedLine)
            itemTextLeft = source.GetFirstObjectLeft();
        if (current) {
            const int level = carriedLine ? 0 : std::max(source.listDepth, 0);
            const int style = source.markerPhrase && source.listKind >= 0 && !carriedLine
                                  ? EDOCListLevel::FormatOfKind(source.listKind)
                                  : -1;
            current = current->AddLine(std::move(line), level, style, source.itemNumber);
        } else {
            static_cast<CPXListBlock&>(*zone).lines.push_back(std::move(line));
        }
    }
    if (zone->zoneKind == CPXZoneBlock::kSimpleList)
        static_cast<CPXSimpleListItem&>(*zone).Prepare();
    if (!zone->IsEmpty()) {
        block.Union(zone->Rect());
        zoneBottom = zone->bottom;
        state.zoneBuilt = true;
        state.listItemTextLeft = itemTextLeft;
    }
    block.children.push_back(std::move(zone));
}

void BuildParagraphZone(const BSegment& segment, CPXBlock& block, const CPXRect& limits, int& zoneBottom, int nextTop,
                        BuildState& state)
{
    auto zone = std::make_unique<CPXParaBlock>();
    const auto* text = dynamic_cast<const BTextSegment*>(&segment);
    zone->source = text;
    CEDOCObList objects(10);
    if (text)
        text->CollectObjects(objects);
    else
        segment.CollectObjectsByType(&objects, nullptr, nullptr, &objects);
    const std::u16string tag = ParagraphTag(state.settings.keywords, objects);
    if (!tag.empty())
        zone->elementName = tag;
    LineRequest request;
    request.rect = {limits.left, limits.right, zoneBottom, KeepOwnHeight(zoneBottom, nextTop, segment)};
    request.indentOut = &zone->firstLineIndent;
    request.positiveIndentOnly = false;
    request.alignment = segment.alignFlags;
    request.paddingTop = &zone->paddingTop;
    request.paddingBottom = &zone->paddingBottom;
    request.defaultSlot = state.settings.PlainMode() ? nullptr : zone.get();
    request.fit = !state.settings.PlainMode();
    request.obstacles = &state.textBoxes;
    if (text) {
        zone->textAngle = text->GetTextAngle();
        LayoutSegmentText(zone->textAngle, text->lines, state.context, zone->phrases, request);
    } else {
        BuildHtmlLine(state.context, objects, zone->phrases, request);
    }
    zone->SetRect(request.rect);
    if (zone->IsEmpty())
        return;
    zoneBottom = zone->bottom;
    state.zoneBuilt = true;
    state.listItemTextLeft = -1;
    block.Union(zone->Rect());
    // The first line starts left of the zone's box: the block reaches out to it, once.
    if (zone->firstLineIndent < 0)
        block.left = std::min(block.left, zone->left + zone->firstLineIndent);
    block.children.push_back(std::move(zone));
}

// A chart or drawing that the page's picture shows, its labels drawn in with it.
bool IsDrawingSegment(const BSegment& segment)
{
    const auto* structured = dynamic_cast<const BStructSegment*>(&segment);
    return segment.GetKind() == kSegmentGraphic || (structured && structured->graphicRegion);
}

bool IsWrittenSegment(const BSegment& segment)
{
    // A chart or drawing is written as the picture of the page, labels and all; a running
    // line-number column is margin furniture.
    const auto* structured = dynamic_cast<const BStructSegment*>(&segment);
    return segment.GetKind() != kSegmentGraphic && !(structured && (structured->graphicRegion || structured->lineNumberColumn));
}

void BuildBlockTree(const BSubpage& node, CPXBlock& block, const CPXRect& limits, BuildState& state)
{
    block.Clear();
    if (node.children.IsEmpty()) {
        block.kind = CPXBlock::kLeaf;
        int zoneBottom = limits.top;
        const BHybridLine* carried = nullptr;
        const CEDOCObList& segments = node.orderedSegments;
        for (ListPosition p = segments.GetHeadPosition(); p;) {
            auto* segment = static_cast<BSegment*>(segments.GetNextValue(p));
            const BSegment* next = SegmentAt(segments, p);
            const int nextTop = next ? ToPixels(next->top) : limits.bottom;
            if (!IsWrittenSegment(*segment))
                continue;
            BStructure* structure = segment->GetStructure();
            if (auto* list = dynamic_cast<BList*>(structure)) {
                BuildListZone(*list, block, limits, zoneBottom, nextTop, state, carried);
                carried = nullptr;
            } else if (auto* table = dynamic_cast<BTable*>(structure)) {
                BuildTableZone(*table, block, limits, nextTop, state.context, state.settings);
                zoneBottom = block.children.back()->bottom;
                state.zoneBuilt = true;
                state.listItemTextLeft = -1;
            } else if ((carried = CarriedItemLine(*segment, next, state))) {
                continue;
            } else {
                BuildParagraphZone(*segment, block, limits, zoneBottom, nextTop, state);
            }
        }
        return;
    }
    const bool stacked = node.GetCutDirection() == 1;
    block.kind = stacked ? CPXBlock::kStacked : CPXBlock::kSideBySide;
    int edge = stacked ? limits.top : limits.left;
    for (ListPosition p = node.children.GetHeadPosition(); p;) {
        const auto* child = static_cast<const BSubpage*>(node.children.GetNextValue(p));
        if (child->children.IsEmpty() && child->orderedSegments.IsEmpty())
            continue;
        ListPosition q = p;
        const auto* next = static_cast<const BSubpage*>(q ? node.children.GetNextValue(q) : nullptr);
        CPXRect childLimits = limits;
        if (stacked) {
            childLimits.top = edge;
            childLimits.bottom = KeepOwnHeight(edge, next ? ToPixels(next->top) : limits.bottom, *child);
        } else {
            childLimits.left = edge;
            childLimits.right = next ? ToPixels(next->left) : limits.right;
        }
        auto made = std::make_unique<CPXBlock>();
        BuildBlockTree(*child, *made, childLimits, state);
        if (made->children.empty())
            continue;
        edge = stacked ? made->bottom : made->right;
        if (made->kind == CPXBlock::kLeaf)
            CollectLeafStyles(*made, state.sheet, state.model, state.settings);
        block.Union(made->Rect());
        block.children.push_back(std::move(made));
    }
    // A right-to-left page reads its columns from the right.
    if (!stacked && state.context.rightToLeftDone) {
        std::reverse(block.children.begin(), block.children.end());
        block.rightToLeft = true;
    }
}

constexpr int kGraphicsGroupStyle = 0x80000;
constexpr int kClipPaintFlags = CEDOCPath::kClipNonZero | CEDOCPath::kClipEvenOdd;

CEDOCPath* NewGraphicsGroup(int category)
{
    auto* group = new CEDOCPath;
    group->kind = category;
    group->segmentStyle = kGraphicsGroupStyle;
    group->subPaths = new CEDOCObList(10);
    return group;
}

bool IsGraphicsGroup(const CEDOCPath& path) { return (path.segmentStyle & kGraphicsGroupStyle) != 0; }

// A path that draws `phrase`, which it owns.
CEDOCPath* NewDrawnLabel(CEDOCPhrase* phrase, int id)
{
    auto* label = new CEDOCPath;
    label->kind = CEDOCPath::kGeneralPath;
    label->paintFlags = CEDOCPath::kCarriesText;
    label->segmentStyle = 0x100000;
    label->CEDOCRect::operator=(*phrase);
    label->Normalize();
    label->id = id;
    label->linkedText = phrase;
    return label;
}

// The box a drawn label needs: its phrase's, with room for the letters' ascent and descent.
CEDOCRect LabelRoom(const CEDOCPath& label)
{
    CEDOCRect box = label;
    box.Normalize();
    const float room = label.linkedText ? std::fabs(label.linkedText->size) / 4 : 0;
    return {box.left - room, box.top + room, box.right + room, box.bottom - room};
}

bool IsDrawnLabels(const CEDOCPath& path)
{
    return IsGraphicsGroup(path) && (path.paintFlags & CEDOCPath::kCarriesText);
}

void CollectDrawings(const BSubpage& node, std::vector<const BSegment*>& drawings, int depth)
{
    if (depth > 256)
        return;
    for (ListPosition p = node.orderedSegments.GetHeadPosition(); p;) {
        const auto* segment = static_cast<const BSegment*>(node.orderedSegments.GetNextValue(p));
        if (IsDrawingSegment(*segment))
            drawings.push_back(segment);
    }
    for (ListPosition p = node.children.GetHeadPosition(); p;)
        CollectDrawings(*static_cast<const BSubpage*>(node.children.GetNextValue(p)), drawings, depth + 1);
}

// The text of the charts and drawings that the tree leaves to the page's picture joins the
// page's graphics as drawn labels, one group a drawing over the drawing's box, drawn after
// the drawing itself.
void AddDrawingLabels(CEDOCPage& page, const BSubpage& root)
{
    std::vector<const BSegment*> drawings;
    CollectDrawings(root, drawings, 0);
    if (drawings.empty())
        return;
    int id = 0;
    for (const CEDOCObList* list : {&page.paths, &page.images})
        for (ListPosition p = list->GetHeadPosition(); p;)
            id = std::max(id, AsConstruct(list->GetNextValue(p))->id);
    for (const BSegment* drawing : drawings) {
        CEDOCObList phrases(10);
        drawing->CollectObjectsByType(&phrases, nullptr, nullptr, nullptr);
        CEDOCPath* group = nullptr;
        for (ListPosition p = phrases.GetHeadPosition(); p;) {
            const CEDOCPhrase* phrase = AsPhrase(phrases.GetNextValue(p));
            if (!phrase || phrase->text.IsEmpty())
                continue;
            if (!group) {
                group = NewGraphicsGroup(CEDOCPath::kGeneralPath);
                group->paintFlags = CEDOCPath::kCarriesText;
                group->id = ++id;
                group->CEDOCRect::operator=(*drawing);
                group->Normalize();
            }
            CEDOCPath* label = NewDrawnLabel(new CEDOCPhrase(*phrase), group->id);
            group->UnionWith(LabelRoom(*label));
            group->subPaths->AddTail(label);
        }
        if (group)
            page.paths.AddTail(group);
    }
}

// The box a graphic shows: its own, cut to its clip when they meet.
CEDOCRect ShownBox(const CEDOCPath& path)
{
    CEDOCRect box = path;
    box.Normalize();
    if (path.clipPath) {
        CEDOCRect clip = *path.clipPath;
        clip.Normalize();
        CEDOCRect cut;
        if (cut.SetIntersection(box, clip))
            box = cut;
    }
    return box;
}

// The boxes of the page's form fields, which are written as fields: what the page draws
// within one of them (its frame, its state) is the field's own look and is not drawn again.
std::vector<CEDOCRect> FieldBoxes(const CEDOCPage& page)
{
    std::vector<CEDOCRect> boxes;
    for (ListPosition p = page.formFields.GetHeadPosition(); p;) {
        CEDOCRect box = *AsConstruct(page.formFields.GetNextValue(p));
        box.Normalize();
        if (!box.IsEmpty())
            boxes.push_back(box);
    }
    return boxes;
}

bool UnderField(const CEDOCRect& object, const std::vector<CEDOCRect>& fields)
{
    constexpr float kSlack = 2;
    CEDOCRect box = object;
    box.Normalize();
    for (const CEDOCRect& field : fields)
        if (box.left >= field.left - kSlack && box.right <= field.right + kSlack && box.bottom >= field.bottom - kSlack &&
            box.top <= field.top + kSlack)
            return true;
    return false;
}

// The page's graphics (its pictures after its paths, each picture carried by a path that owns
// it), in list order or in order of their object numbers. What paints nothing (a path that
// only clips, anything else) goes to `aside`, still the page's: an analysed segment may point
// at it.
std::vector<CEDOCPath*> TakePageGraphics(CEDOCPage& page, CEDOCObList& aside, bool byNumber,
                                         const std::vector<CEDOCRect>& fields)
{
    page.paths.AddTailList(page.images);
    page.images.RemoveAll();
    std::vector<CEDOCObject*> all;
    while (!page.paths.IsEmpty())
        all.push_back(page.paths.RemoveHead());
    if (byNumber)
        std::stable_sort(all.begin(), all.end(),
                         [](const CEDOCObject* a, const CEDOCObject* b) { return AsConstruct(a)->id < AsConstruct(b)->id; });
    std::vector<CEDOCPath*> taken;
    for (CEDOCObject* object : all) {
        if (UnderField(*AsConstruct(object), fields)) {
            aside.AddTail(object);
        } else if (ObjectType(object) == kTypeImage) {
            auto* image = static_cast<CEDOCImage*>(object);
            auto* carrier = new CEDOCPath;
            carrier->kind = CEDOCPath::kGeneralPath;
            carrier->paintFlags = 0x2000;
            carrier->CEDOCRect::operator=(*image);
            carrier->id = image->id;
            carrier->linkedImage = image;
            taken.push_back(carrier);
        } else if (auto* path = dynamic_cast<CEDOCPath*>(object); path && (path->paintFlags & ~kClipPaintFlags) != 0) {
            taken.push_back(path);
        } else {
            aside.AddTail(object);
        }
    }
    return taken;
}

// Positioned mode: every graphic of the page, in order of its object number, becomes a member
// of one group that stands first in the page's graphics list.
void GroupPositionedGraphics(CEDOCPage& page, const std::vector<CEDOCRect>& fields)
{
    CEDOCObList aside(10);
    const std::vector<CEDOCPath*> members = TakePageGraphics(page, aside, true, fields);
    if (!members.empty()) {
        CEDOCPath* group = NewGraphicsGroup(CEDOCPath::kGeneralPath);
        group->id = members.front()->id;
        group->CEDOCRect::operator=(*members.front());
        for (CEDOCPath* member : members) {
            group->UnionWith(*member);
            group->subPaths->AddTail(member);
        }
        group->Normalize();
        page.paths.AddTail(group);
    }
    page.paths.AddTailList(aside);
}

bool SameClip(const CEDOCPath* a, const CEDOCPath* b)
{
    return a == b || (a && b && a->IsEqual(*b));
}

// Whether a graphic with the box `box` belongs to the drawing over `drawing`: it lies mostly
// within it (a line, by its middle).
bool WithinDrawing(const CEDOCRect& drawing, const CEDOCRect& box)
{
    if (box.Area() > 0)
        return drawing.OverlapsMoreThan(box, 0.5f);
    const float x = (box.left + box.right) / 2, y = (box.top + box.bottom) / 2;
    return x >= drawing.left && x <= drawing.right && y >= drawing.bottom && y <= drawing.top;
}

// A chart or drawing that the analysis found (its labels stand in a group over its box) is one
// picture: every group that lies within the drawing joins the one holding its labels, its
// members in drawing order, whatever their kind or clip.
void MergeIntoDrawings(std::vector<CEDOCPath*>& groups, const std::vector<CEDOCPath*>& members)
{
    std::unordered_map<const CEDOCObject*, size_t> order;
    for (size_t i = 0; i < members.size(); ++i)
        order.emplace(members[i], i);
    for (size_t g = 0; g < groups.size(); ++g) {
        const CEDOCPath* labels = nullptr;
        for (ListPosition p = groups[g]->subPaths->GetHeadPosition(); p && !labels;) {
            const auto* member = static_cast<const CEDOCPath*>(groups[g]->subPaths->GetNextValue(p));
            if (IsDrawnLabels(*member))
                labels = member;
        }
        if (!labels)
            continue;
        CEDOCRect drawing = *labels;
        drawing.Normalize();
        CEDOCPath& into = *groups[g];
        if (labels->subPaths)
            for (ListPosition p = labels->subPaths->GetHeadPosition(); p;)
                into.UnionWith(LabelRoom(*static_cast<const CEDOCPath*>(labels->subPaths->GetNextValue(p))));
        std::vector<CEDOCObject*> joined;
        while (!into.subPaths->IsEmpty())
            joined.push_back(into.subPaths->RemoveHead());
        size_t first = g;
        for (size_t h = 0; h < groups.size();) {
            if (h == g || !WithinDrawing(drawing, *groups[h])) {
                ++h;
                continue;
            }
            while (!groups[h]->subPaths->IsEmpty())
                joined.push_back(groups[h]->subPaths->RemoveHead());
            into.UnionWith(*groups[h]);
            first = std::min(first, h);
            delete groups[h];
            groups.erase(groups.begin() + static_cast<std::ptrdiff_t>(h));
            if (h < g)
                --g;
        }
        std::stable_sort(joined.begin(), joined.end(), [&](const CEDOCObject* a, const CEDOCObject* b) {
            return order.at(a) < order.at(b);
        });
        for (CEDOCObject* member : joined)
            into.subPaths->AddTail(member);
        into.kind = CEDOCPath::kGeneralPath;
        // Where its first member stood: the drawing keeps its place among the page's graphics.
        if (first < g) {
            CEDOCPath* moved = groups[g];
            groups.erase(groups.begin() + static_cast<std::ptrdiff_t>(g));
            groups.insert(groups.begin() + static_cast<std::ptrdiff_t>(first), moved);
            g = first;
        }
    }
}

// Plain mode: neighbours in drawing order form one group when each lies within the group
// before it under the same clip and either is drawn as one (a picture or a drawing).
std::vector<CEDOCPath*> GroupPlainGraphics(CEDOCPage& page, const std::vector<CEDOCRect>& fields)
{
    CEDOCObList aside(10);
    const std::vector<CEDOCPath*> members = TakePageGraphics(page, aside, false, fields);
    page.paths.AddTailList(aside);
    std::vector<CEDOCPath*> groups;
    for (CEDOCPath* member : members) {
        const CEDOCRect box = ShownBox(*member);
        const bool drawing = member->kind == CEDOCPath::kGeneralPath;
        CEDOCPath* current = groups.empty() ? nullptr : groups.back();
        if (current && current->Contains(box) && SameClip(current->clipPath, member->clipPath) &&
            (drawing || current->kind == CEDOCPath::kGeneralPath)) {
            current->subPaths->AddTail(member);
            current->kind = CEDOCPath::kGeneralPath;
            continue;
        }
        CEDOCPath* group = NewGraphicsGroup(drawing ? CEDOCPath::kGeneralPath : 16);
        group->id = member->id;
        if (member->clipPath)
            group->clipPath = new CEDOCPath(*member->clipPath);
        group->CEDOCRect::operator=(box);
        group->subPaths->AddTail(member);
        groups.push_back(group);
    }
    MergeIntoDrawings(groups, members);
    return groups;
}

// Whether the plain writer leaves a graphic out as page decoration (rules, boxes behind
// text, drawings made only of those) rather than write it as a picture in the text.
bool KeptAsDrawing(const CEDOCPath& object, const std::vector<CEDOCRect>& textBoxes, int depth)
{
    if (IsGraphicsGroup(object) || object.paintFlags == CEDOCPath::kStroke) {
        if (depth > 64)
            return false;
        if (object.subPaths)
            for (ListPosition p = object.subPaths->GetHeadPosition(); p;) {
                const auto* member = dynamic_cast<const CEDOCPath*>(object.subPaths->GetNextValue(p));
                if (!member || !KeptAsDrawing(*member, textBoxes, depth + 1))
                    return false;
            }
        return true;
    }
    if (object.IsHorizontalLine() || object.IsVerticalLine())
        return true;
    if (object.kind == CEDOCPath::kRectangle || object.kind == CEDOCPath::kFilledBox) {
        CEDOCRect box = object;
        box.Normalize();
        for (const CEDOCRect& text : textBoxes)
            if (std::min(box.right, text.right) >= std::max(box.left, text.left) &&
                std::min(box.top, text.top) >= std::max(box.bottom, text.bottom))
                return true;
    }
    return (object.segmentStyle & CEDOCPath::kLine) && (std::fabs(object.Width()) > 15 || std::fabs(object.Height()) > 15);
}

// Puts a segment into the tree where the reading order meets it: down the children that start
// at or before it, before the first segment of the leaf that lies below it.
void InsertIntoTree(BSubpage& root, BSegment* segment)
{
    BSubpage* node = &root;
    for (int depth = 0; !node->children.IsEmpty() && depth < 256; ++depth) {
        const bool stacked = node->GetCutDirection() == 1;
        auto* chosen = static_cast<BSubpage*>(node->children.GetHead());
        for (ListPosition p = node->children.GetHeadPosition(); p;) {
            auto* child = static_cast<BSubpage*>(node->children.GetNextValue(p));
            if (stacked ? child->top >= segment->top : child->left <= segment->left)
                chosen = child;
        }
        node = chosen;
    }
    node->textSegments.AddTail(segment);
    for (ListPosition p = node->orderedSegments.GetHeadPosition(); p;) {
        const ListPosition at = p;
        if (static_cast<const BSegment*>(node->orderedSegments.GetNextValue(p))->top < segment->top) {
            node->orderedSegments.InsertBefore(at, segment);
            return;
        }
    }
    node->orderedSegments.AddTail(segment);
}

// Segments that lie under the whole tree, put at the end of its reading: into a leaf root
// after its segments, else into a leaf of their own after the root's last child, the root's
// side-by-side children first going into a node of their own over that leaf.
void ReadAfterTheTree(BSubpage& root, CEDOCObList& segments)
{
    if (segments.IsEmpty())
        return;
    if (root.children.IsEmpty()) {
        root.textSegments.AddTailList(segments);
        root.orderedSegments.AddTailList(segments);
        segments.RemoveAll();
        return;
    }
    if (root.GetCutDirection() != 1) {
        auto* columns = new BSubpage(&root);
        columns->CEDOCRect::operator=(root);
        columns->children.AddTailList(root.children);
        root.children.RemoveAll();
        columns->RecomputeBounds();
        root.children.AddTail(columns);
    }
    auto* leaf = new BSubpage(&root);
    leaf->textSegments.AddTailList(segments);
    leaf->orderedSegments.AddTailList(segments);
    segments.RemoveAll();
    leaf->RecomputeBounds();
    root.children.AddTail(leaf);
    root.SetParents();
}

// Plain mode: the graphics that are no page decoration go into the text flow as pictures, each
// a segment of its own; the rest stay the page's and are not written.
void MoveGraphicsIntoText(CEDOCPage& page, BSubpage& root, PageAnalysisRecord& record, const std::vector<CEDOCRect>& fields)
{
    CEDOCObList segments(10);
    root.CollectTextSegments(segments);
    std::vector<CEDOCRect> textBoxes;
    for (ListPosition p = segments.GetHeadPosition(); p;) {
        CEDOCRect box = *AsConstruct(segments.GetNextValue(p));
        box.Normalize();
        textBoxes.push_back(box);
    }
    for (CEDOCPath* group : GroupPlainGraphics(page, fields)) {
        if (KeptAsDrawing(*group, textBoxes, 0)) {
            page.paths.AddTail(group);
            continue;
        }
        auto* segment = new BTextSegment(record, group->left, group->right, group->top, group->bottom);
        segment->ownsObjects = 1;
        auto* line = new BHybridLine(group);
        segment->lines.AddTail(line);
        segment->lineCount = 1;
        InsertIntoTree(root, segment);
    }
}

// Positioned mode: every group of the page's graphics becomes a picture of the page; the root
// block grows to hold the part of it that lies on the page.
void AddPagePictures(CEDOCPage& page, CPXPage& model)
{
    for (ListPosition p = page.paths.GetHeadPosition(); p;) {
        const auto* group = dynamic_cast<const CEDOCPath*>(page.paths.GetNextValue(p));
        if (!group || !IsGraphicsGroup(*group))
            continue;
        auto picture = std::make_unique<CPXImage>();
        picture->source = group;
        picture->SetRect(ToPixelRect(*group));
        picture->bottom = std::min(picture->bottom, picture->top - 1);
        picture->right = std::max(picture->right, picture->left + 1);
        CPXRect visible = picture->Rect();
        visible.Intersect(model.Rect());
        if (!visible.IsEmpty())
            model.root.Union(visible);
        model.pictures.push_back(std::move(picture));
    }
}

// A margin line number and the line it numbers: the line beside it that shares more than half
// of the lower one's height, the nearest of them; the number goes before the line's first
// phrase when it stands left of the line (after its last when the line goes on with a word the
// line above breaks), after its last when right of it. A number beside an empty line follows
// the lowest line above it (or, above every line, goes before the highest line below it), so
// that the numbers still read in their order.
using BesideMap = std::unordered_map<const CEDOCPhrase*, std::vector<BesideNumber>>;

void AddLinesOf(const CEDOCObList& segments, std::vector<const BHybridLine*>& lines)
{
    for (ListPosition p = segments.GetHeadPosition(); p;) {
        const auto* segment = dynamic_cast<const BTextSegment*>(static_cast<BSegment*>(segments.GetNextValue(p)));
        if (!segment)
            continue;
        for (ListPosition q = segment->lines.GetHeadPosition(); q;) {
            const auto* line = static_cast<const BHybridLine*>(segment->lines.GetNextValue(q));
            if (line->angle == 0 && !line->objects.IsEmpty())
                lines.push_back(line);
        }
    }
}

const CEDOCPhrase* EndPhrase(const BHybridLine& line, bool last)
{
    const CEDOCPhrase* found = nullptr;
    for (ListPosition p = line.objects.GetHeadPosition(); p;) {
        if (const CEDOCPhrase* phrase = AsPhrase(line.objects.GetNextValue(p))) {
            found = phrase;
            if (!last)
                break;
        }
    }
    return found;
}

// Whether two lines stand level: they share more than half the height of the lower one.
bool StandLevel(const BHybridLine& a, const BHybridLine& b)
{
    const float shared = std::min(a.GetTop(), b.GetTop()) - std::max(a.GetBottom(), b.GetBottom());
    const float lower = std::min(a.GetTop() - a.GetBottom(), b.GetTop() - b.GetBottom());
    return shared > 0.5f * lower;
}

// Whether the line over this one in its column ends with a hyphen: the line's first word is
// the rest of a broken word.
bool ContinuesAWord(const BHybridLine& line, const std::vector<const BHybridLine*>& lines)
{
    const BHybridLine* over = nullptr;
    for (const BHybridLine* other : lines) {
        if (other == &line || other->GetBottom() < line.GetTop() - 0.5f * (line.GetTop() - line.GetBottom()) ||
            other->GetLastObjectRight() <= line.GetFirstObjectLeft() ||
            other->GetFirstObjectLeft() >= line.GetLastObjectRight())
            continue;
        if (!over || other->GetBottom() < over->GetBottom())
            over = other;
    }
    if (!over || over->GetBottom() - line.GetTop() > 2 * (line.GetTop() - line.GetBottom()))
        return false;
    // The line's last two phrases: the hyphen may stand apart from its half word.
    std::u16string tail;
    for (ListPosition p = over->objects.GetHeadPosition(); p;)
        if (const CEDOCPhrase* phrase = AsPhrase(over->objects.GetNextValue(p)))
            tail = (tail.size() > 1 ? tail.substr(tail.size() - 2) : tail) +
                   std::u16string(phrase->text.GetBuffer(), static_cast<size_t>(phrase->text.GetLength()));
    const CEDOCPhrase* first = EndPhrase(line, false);
    const size_t length = tail.size();
    if (length < 2 || !first || first->text.GetLength() == 0)
        return false;
    // A letter, the hyphen, and the line going on in small letters: a word, not a rule of dashes
    // or a date broken in a code line.
    auto small = [](char16_t c) { return (c >= u'a' && c <= u'z') || (c >= 0xDF && c <= 0x24F && c != 0xF7); };
    auto letter = [&](char16_t c) {
        return small(c) || (c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7);
    };
    const char16_t end = tail[length - 1];
    return (end == u'-' || end == u'\u2010' || end == u'\u00ad') && letter(tail[length - 2]) &&
           small(first->text[0]);
}

void MatchLineNumbers(const CEDOCObList& numbers, const std::vector<const BHybridLine*>& lines, BesideMap& beside)
{
    for (ListPosition p = numbers.GetHeadPosition(); p;) {
        const auto* segment = dynamic_cast<const BTextSegment*>(static_cast<BSegment*>(numbers.GetNextValue(p)));
        if (!segment || segment->lines.GetCount() != 1)
            continue;
        const auto* number = static_cast<const BHybridLine*>(segment->lines.GetHead());
        const float numberLeft = number->GetFirstObjectLeft(), numberRight = number->GetLastObjectRight();
        const float middle = 0.5f * (number->GetTop() + number->GetBottom());
        const BHybridLine *best = nullptr, *above = nullptr, *below = nullptr;
        bool after = false, level = true;
        float bestDistance = 0;
        for (const BHybridLine* line : lines) {
            const float toRight = line->GetFirstObjectLeft() - numberRight;
            const float toLeft = numberLeft - line->GetLastObjectRight();
            if (toRight < 0 && toLeft < 0)
                continue;
            if (StandLevel(*line, *number)) {
                const float distance = toRight >= 0 ? toRight : toLeft;
                if (!best || distance < bestDistance) {
                    best = line;
                    after = toRight < 0;
                    bestDistance = distance;
                }
            } else if (line->GetBottom() > middle) {
                if (!above || line->GetBottom() < above->GetBottom())
                    above = line;
            } else if (line->GetTop() < middle) {
                if (!below || line->GetTop() > below->GetTop())
                    below = line;
            }
        }
        if (!best) {
            best = above ? above : below;
            after = above != nullptr;
            level = false;
        } else if (!after && ContinuesAWord(*best, lines)) {
            // Before the line it would part the word the line above breaks with a hyphen.
            after = true;
        }
        if (const CEDOCPhrase* key = best ? EndPhrase(*best, after) : nullptr)
            beside[key].push_back({segment, after, level, nullptr});
    }
}

// Terms hung in the margin left of the paragraphs they name (a description list set with its
// labels outdented) stand in a leaf of their own beside the text, and were read as a column
// apart from their paragraphs. A leaf whose every segment is one short line, level with the
// first line of a paragraph of the leaf beside it (starting at that text's left edge, with room
// over it), gives its segments to the margin numbers, which are written with their lines.
bool HungLabels(const BSubpage& labels, const BSubpage& text)
{
    if (!labels.children.IsEmpty() || labels.orderedSegments.IsEmpty() ||
        labels.orderedSegments.GetCount() != labels.textSegments.GetCount() + labels.structSegments.GetCount())
        return false;
    CEDOCObList segments(10);
    text.CollectTextSegments(segments);
    std::vector<const BHybridLine*> lines;
    AddLinesOf(segments, lines);
    if (lines.empty())
        return false;
    float textLeft = lines.front()->GetFirstObjectLeft(), textRight = lines.front()->GetLastObjectRight();
    for (const BHybridLine* line : lines) {
        textLeft = std::min(textLeft, line->GetFirstObjectLeft());
        textRight = std::max(textRight, line->GetLastObjectRight());
    }
    for (ListPosition p = labels.orderedSegments.GetHeadPosition(); p;) {
        const auto* segment =
            dynamic_cast<const BTextSegment*>(static_cast<BSegment*>(labels.orderedSegments.GetNextValue(p)));
        if (!segment || segment->lines.GetCount() != 1)
            return false;
        const auto* label = static_cast<const BHybridLine*>(segment->lines.GetHead());
        const float height = label->GetHeight();
        if (!(height > 0) || label->angle != 0 || label->objects.GetCount() > 3 ||
            2 * (label->GetLastObjectRight() - label->GetFirstObjectLeft()) > textRight - textLeft ||
            label->GetLastObjectRight() > textLeft)
            return false;
        // A term is a word: not a code line's number, nor a symbol or picture set before its row.
        int letters = 0, others = 0;
        for (ListPosition q = label->objects.GetHeadPosition(); q;)
            if (const CEDOCPhrase* phrase = AsPhrase(label->objects.GetNextValue(q)))
                for (int i = 0; i < phrase->text.GetLength(); ++i)
                    if (phrase->text.GetAt(i) != u' ')
                        (IsWordLetter(phrase->text.GetAt(i)) ? letters : others) += 1;
        if (letters < 2 || letters <= others)
            return false;
        const float middle = 0.5f * (label->GetTop() + label->GetBottom());
        const BHybridLine* level = nullptr;
        for (const BHybridLine* line : lines)
            if (StandLevel(*line, *label) && line->GetBottom() < middle && middle < line->GetTop())
                level = line;
        if (!level || level->GetFirstObjectLeft() > textLeft + level->GetHeight())
            return false;
        for (const BHybridLine* line : lines)
            if (line != level && line->GetBottom() > level->GetBottom() &&
                line->GetBottom() < level->GetTop() + 0.5f * level->GetHeight() &&
                std::min(line->GetLastObjectRight(), level->GetLastObjectRight()) >
                    std::max(line->GetFirstObjectLeft(), level->GetFirstObjectLeft()))
                return false;
    }
    return true;
}

void TakeHungLabels(BSubpage& node, CEDOCObList& numbers)
{
    if (node.children.GetCount() >= 2 && node.GetCutDirection() == 0) {
        auto* first = static_cast<BSubpage*>(node.children.GetHead());
        ListPosition p = node.children.GetHeadPosition();
        node.children.GetNextValue(p);
        const auto* second = static_cast<const BSubpage*>(node.children.GetNextValue(p));
        if (HungLabels(*first, *second)) {
            numbers.AddTailList(first->orderedSegments);
            first->orderedSegments.RemoveAll();
            first->textSegments.RemoveAll();
            first->structSegments.RemoveAll();
        }
    }
    for (ListPosition p = node.children.GetHeadPosition(); p;)
        TakeHungLabels(*static_cast<BSubpage*>(node.children.GetNextValue(p)), numbers);
}

// Whether the line holds nothing but a short number: a code line's number that the analysis
// kept in the flowing text while the rest of its line became a box.
bool IsBareNumber(const BHybridLine& line)
{
    int digits = 0;
    for (ListPosition p = line.objects.GetHeadPosition(); p;) {
        const CEDOCPhrase* phrase = AsPhrase(line.objects.GetNextValue(p));
        if (!phrase)
            return false;
        for (int i = 0; i < phrase->text.GetLength(); ++i) {
            const char16_t c = phrase->text[i];
            if (c >= u'0' && c <= u'9')
                ++digits;
            else if (c != u' ')
                return false;
        }
    }
    return digits > 0 && digits <= 5;
}

// A box of one line standing level with a bare number of the flowing text, to its right, is the
// rest of that number's line: it is written after the number, so that the line reads whole.
void MatchNumberedBoxes(const CEDOCObList& boxes, const std::vector<const BHybridLine*>& flow, BesideMap& beside)
{
    for (ListPosition p = boxes.GetHeadPosition(); p;) {
        const auto* segment = dynamic_cast<const BTextSegment*>(static_cast<BSegment*>(boxes.GetNextValue(p)));
        if (!segment || segment->lines.GetCount() != 1)
            continue;
        const auto* text = static_cast<const BHybridLine*>(segment->lines.GetHead());
        if (text->angle != 0 || text->objects.IsEmpty())
            continue;
        const float textLeft = text->GetFirstObjectLeft();
        const BHybridLine* best = nullptr;
        float bestDistance = 0;
        for (const BHybridLine* line : flow) {
            const float distance = textLeft - line->GetLastObjectRight();
            if (distance < 0 || !IsBareNumber(*line))
                continue;
            if (StandLevel(*line, *text) && (!best || distance < bestDistance)) {
                best = line;
                bestDistance = distance;
            }
        }
        if (const CEDOCPhrase* key = best ? EndPhrase(*best, true) : nullptr)
            beside[key].push_back({segment, true, true, nullptr});
    }
}

// Each number box goes to the first phrase of the flowing text that asks for it (a phrase of a
// text box would place it against that box); a box that none took stays among the page's boxes.
// A paragraph holding the numbers of several lines on one side is several of the page's lines
// that the browser breaks again: there its numbers keep their own heights.
void ClaimBeside(Owned<CPXPhraseBase>& phrases, const std::unordered_map<const BTextSegment*, CPXParaBlock*>& boxes,
                 bool ownLines)
{
    std::vector<CPXParaBlock*> claimed[2];
    for (auto& phrase : phrases)
        for (BesideNumber& number : phrase->beside) {
            auto it = boxes.find(number.source);
            if (it == boxes.end() || it->second->besideClaim)
                continue;
            it->second->besideClaim = phrase.get();
            it->second->followsLine = number.level;
            if (number.level)
                claimed[number.after].push_back(it->second);
            number.box = it->second;
        }
    if (!ownLines)
        for (const auto& side : claimed)
            if (side.size() > 1)
                for (CPXParaBlock* box : side)
                    box->followsLine = false;
}

void ClaimBesideInBlock(CPXBlock& block, const std::unordered_map<const BTextSegment*, CPXParaBlock*>& boxes)
{
    for (auto& child : block.children) {
        if (block.kind != CPXBlock::kLeaf) {
            ClaimBesideInBlock(static_cast<CPXBlock&>(*child), boxes);
            continue;
        }
        auto& zone = static_cast<CPXZoneBlock&>(*child);
        // A turned paragraph is written inside a turned box, which would place the number
        // against itself rather than against the page.
        if (zone.zoneKind == CPXZoneBlock::kParagraph && static_cast<CPXParaBlock&>(zone).textAngle == 0)
            ClaimBeside(static_cast<CPXParaBlock&>(zone).phrases, boxes, false);
        else if (zone.zoneKind == CPXZoneBlock::kLineList)
            for (auto& line : static_cast<CPXListBlock&>(zone).lines)
                ClaimBeside(line->phrases, boxes, true);
    }
}

// A box moved with its line and a box at its own height on the page meet wherever the flowing
// text runs off its page heights, when one stands above the other: such a moved box keeps its
// height too, until every box that moves has none held above or below it.
void KeepBoxesApart(Owned<CPXParaBlock>& textBoxes)
{
    for (bool changed = true; changed;) {
        changed = false;
        for (const auto& box : textBoxes) {
            if (!box->followsLine)
                continue;
            for (const auto& other : textBoxes)
                if (!other->followsLine && other->left < box->right && box->left < other->right) {
                    box->followsLine = false;
                    changed = true;
                    break;
                }
        }
    }
}

// The extent of a box's highest line: a box may reach far above its text (the analysis grows
// it to the zone it stood in), so its own top says little about where a reader meets it.
struct FirstRow {
    CEDOCObject* box;
    float top, bottom, left;
};

FirstRow FirstRowOf(CEDOCObject* object)
{
    const auto* segment = static_cast<const BSegment*>(object);
    FirstRow row{object, segment->top, segment->bottom, segment->left};
    if (const auto* text = dynamic_cast<const BTextSegment*>(segment)) {
        bool found = false;
        for (ListPosition p = text->lines.GetHeadPosition(); p;) {
            const auto* line = static_cast<const BHybridLine*>(text->lines.GetNextValue(p));
            if (line->objects.IsEmpty() || line->top <= line->bottom || (found && line->top <= row.top))
                continue;
            row.top = line->top;
            row.bottom = line->bottom;
            found = true;
        }
    }
    return row;
}

// The page's text boxes in the order a reader meets them: row by row from the top of the page
// down, by their highest lines, and left to right within a row, so that a line's number and
// the margin name beside it read with the line (the analysis hands the boxes over from the
// foot up); the paragraphs of one box keep theirs.
void ReadTopDown(CEDOCObList& boxes)
{
    std::vector<FirstRow> rows;
    for (ListPosition p = boxes.GetHeadPosition(); p;)
        rows.push_back(FirstRowOf(boxes.GetNextValue(p)));
    std::stable_sort(rows.begin(), rows.end(), [](const FirstRow& a, const FirstRow& b) { return a.top > b.top; });
    // A box whose highest line stands level with the first line of the row (its middle within
    // that line's height) shares the row.
    for (std::size_t start = 0; start < rows.size();) {
        std::size_t end = start + 1;
        while (end < rows.size()) {
            const float middle = (rows[end].top + rows[end].bottom) / 2;
            if (middle < rows[start].bottom || middle > rows[start].top)
                break;
            ++end;
        }
        std::stable_sort(rows.begin() + static_cast<std::ptrdiff_t>(start), rows.begin() + static_cast<std::ptrdiff_t>(end),
                         [](const FirstRow& a, const FirstRow& b) { return a.left < b.left; });
        start = end;
    }
    boxes.RemoveAll();
    for (const FirstRow& row : rows)
        boxes.AddTail(row.box);
}

} // namespace

int BuildHtmlPage(HtmlStyleSheet& sheet, BSubpage& root, CEDOCObList& textBoxes, CEDOCPage& page, CPXPage& model,
                  HTML4ConversionSettings& settings)
{
    if (const CEDOCPhrase* dominant = FindDominantPhrase(page.phrases); dominant && dominant->font)
        sheet.defaultFace = dominant->font->faceName.GetNarrow();
    BWSZones zones = BWSZones::ForCaller(BWSZones::Caller::Html);
    zones.keywords = settings.keywords;
    // A label inside a drawing stays text: drawn into the drawing's picture, its characters
    // would be lost to the reader.
    if (settings.PlainMode())
        zones.analyseGraphicRegions = false;
    // Taken before the analysis moves the fields into the text.
    const std::vector<CEDOCRect> fields = FieldBoxes(page);
    // Asked before the analysis, as the text writer asks it.
    const bool rightToLeft = IsRightToLeftDominant(page.phrases);
    // A column of running line numbers stands beside the text as text boxes, as the RTF's
    // frames, rather than as a table column beside every line.
    CEDOCObList lineNumbers(10);
    // A watermark across the page is read after the page's text, as the text export reads it.
    CEDOCObList watermark(10);
    zones.AnalyzePageForHtml(page, root, textBoxes, &lineNumbers, &watermark);
    ReadAfterTheTree(root, watermark);
    if (!settings.PlainMode())
        TakeHungLabels(root, lineNumbers);
    // Each number is written with the line it numbers, so that the text reads line by line,
    // number and line together, as the page shows them.
    BesideMap beside;
    if (!settings.PlainMode() && (!lineNumbers.IsEmpty() || !textBoxes.IsEmpty())) {
        std::vector<const BHybridLine*> lines;
        CEDOCObList segments(10);
        root.CollectTextSegments(segments);
        AddLinesOf(segments, lines);
        MatchNumberedBoxes(textBoxes, lines, beside);
        AddLinesOf(textBoxes, lines);
        MatchLineNumbers(lineNumbers, lines, beside);
    }
    textBoxes.AddTailList(lineNumbers);
    lineNumbers.RemoveAll();
    ReadTopDown(textBoxes);
    AddDrawingLabels(page, root);
    if (settings.PlainMode())
        MoveGraphicsIntoText(page, root, zones.record, fields);
    else
        GroupPositionedGraphics(page, fields);

    std::unordered_set<const CEDOCPhrase*> rightToLeftDone;
    BuildState state{sheet, model, settings, {&page, &sheet, rightToLeft ? &rightToLeftDone : nullptr, settings.dehyphenation, settings.written, beside.empty() ? nullptr : &beside}, {}};
    model.SetRect(ToPixelRect(page.pageRect));

    for (ListPosition p = textBoxes.GetHeadPosition(); p;) {
        const auto* segment = dynamic_cast<const BTextSegment*>(static_cast<BSegment*>(textBoxes.GetNextValue(p)));
        if (!segment)
            continue;
        auto box = std::make_unique<CPXParaBlock>();
        box->source = segment;
        box->textAngle = segment->GetTextAngle();
        CPXRect grown = ToPixelRect(*segment);
        grown.left -= 5;
        grown.right += 5;
        grown.top += 5;
        grown.bottom -= 5;
        // Nor past the page's sides, which cut off what lies beyond them: a line that reaches
        // over the edge (an overfull line of code) is fitted inside.
        const CPXRect sides = model.Rect();
        if (grown.left < sides.left && grown.right > sides.left + 1)
            grown.left = sides.left;
        if (grown.right > sides.right && grown.left < sides.right - 1)
            grown.right = sides.right;
        LineRequest request;
        request.rect = grown;
        request.indentOut = &box->firstLineIndent;
        request.positiveIndentOnly = true;
        request.keepLineEnds = true;
        request.alignment = segment->alignFlags;
        request.paddingTop = &box->paddingTop;
        request.paddingBottom = &box->paddingBottom;
        request.defaultSlot = settings.PlainMode() ? nullptr : box.get();
        request.fit = !settings.PlainMode();
        LayoutSegmentText(static_cast<float>(RoundedAngle(box->textAngle)), segment->lines, state.context, box->phrases,
                          request);
        box->SetRect(request.rect);
        CollectTextBoxStyles(*box, sheet, model, settings);
        box->boxNumber = static_cast<int>(model.textBoxes.size()) + 1;
        model.textBoxes.push_back(std::move(box));
    }

    for (const auto& box : model.textBoxes)
        state.textBoxes.push_back(box->Rect());
    BuildBlockTree(root, model.root, model.Rect(), state);
    settings.listItemTextLeft = state.listItemTextLeft;
    if (!beside.empty()) {
        std::unordered_map<const BTextSegment*, CPXParaBlock*> boxes;
        for (const auto& box : model.textBoxes)
            boxes.emplace(box->source, box.get());
        ClaimBesideInBlock(model.root, boxes);
        KeepBoxesApart(model.textBoxes);
    }
    // Text boxes may stand outside the flowing text (line numbers in the margin, a heading above
    // it): the page's box takes them in, or it would cut them off; a page of boxes alone is
    // their page as a whole.
    if (model.root.IsEmpty() && !model.textBoxes.empty())
        model.root.SetRect(model.Rect());
    for (const auto& box : model.textBoxes) {
        CPXRect visible = box->Rect();
        visible.Intersect(model.Rect());
        if (!visible.IsEmpty())
            model.root.Union(visible);
    }
    if (!settings.PlainMode())
        AddPagePictures(page, model);
    if (model.root.kind == CPXBlock::kLeaf)
        CollectLeafStyles(model.root, sheet, model, settings);
    return 1;
}

} // namespace html
