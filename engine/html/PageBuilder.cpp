#include "engine/html/PageBuilder.h"

#include "engine/html/HtmlLine.h"
#include "engine/html/HtmlMeasure.h"
#include "engine/html/StyleCollection.h"
#include "engine/html/TableZone.h"
#include "engine/layout/configuration/KeywordConfig.h"
#include "engine/layout/lists/BList.h"
#include "engine/layout/segments/BStructSegment.h"
#include "engine/layout/segments/BTextSegment.h"
#include "engine/layout/subpages/BSubpage.h"
#include "engine/layout/subpages/BWSZones.h"
#include "engine/layout/tables/BTable.h"
#include "engine/layout/toolbox/LayoutObjects.h"
#include "engine/layout/toolbox/LayoutPhrases.h"
#include "engine/page/model/CEDOCFont.h"
#include "engine/page/model/CEDOCPage.h"
#include "engine/page/model/CEDOCPath.h"
#include "engine/page/model/CEDOCPhrase.h"

#include <cmath>

namespace html {

namespace {

struct BuildState {
    HtmlStyleSheet& sheet;
    CPXPage& model;
    HTML4ConversionSettings& settings;
    LineContext context;
    // Running text and list lines keep clear of the page's text boxes.
    std::vector<CPXRect> textBoxes;
};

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

void BuildListZone(BList& list, CPXBlock& block, const CPXRect& limits, int& zoneBottom, int nextTop, BuildState& state)
{
    const bool semantic = state.settings.SemanticLists();
    PrepareList(list, 3, semantic);
    std::vector<std::u16string> tags;
    std::vector<BHybridLine*> lines;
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
    if (semantic && !lines.empty()) {
        auto root = std::make_unique<CPXSimpleListBlock>(-1, nullptr);
        auto first = std::make_unique<CPXSimpleListBlock>(0, root.get());
        current = first.get();
        root->children.push_back(std::move(first));
        zone = std::move(root);
    } else {
        zone = std::make_unique<CPXListBlock>();
    }
    int top = zoneBottom;
    for (size_t i = 0; i < lines.size(); ++i) {
        BHybridLine& source = *lines[i];
        auto line = std::make_unique<CPXLine>();
        line->source = &source;
        if (source.markerPhrase) {
            line->marker.source = source.markerPhrase;
            line->marker.fontSize = PhrasePixelSize(*source.markerPhrase);
            line->marker.SetRect(ToPixelRect(*source.markerPhrase));
        }
        LineRequest request;
        request.rect = {limits.left, limits.right, top, i + 1 < lines.size() ? ToPixels(lines[i + 1]->top) : nextTop};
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
        top = line->bottom;
        if (!tags[i].empty())
            line->elementName = tags[i];
        zone->Union(line->Rect());
        if (line->marker.source)
            zone->Union(line->marker.Rect());
        if (current) {
            const int level = std::max(source.listDepth, 0);
            const int style = source.markerPhrase && source.listKind >= 0 ? EDOCListLevel::FormatOfKind(source.listKind) : -1;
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
    request.rect = {limits.left, limits.right, zoneBottom, nextTop};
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
    block.Union(zone->Rect());
    if (zone->firstLineIndent < 0)
        block.left += zone->firstLineIndent;
    block.children.push_back(std::move(zone));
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
        const CEDOCObList& segments = node.orderedSegments;
        for (ListPosition p = segments.GetHeadPosition(); p;) {
            auto* segment = static_cast<BSegment*>(segments.GetNextValue(p));
            const BSegment* next = SegmentAt(segments, p);
            const int nextTop = next ? ToPixels(next->top) : limits.bottom;
            if (!IsWrittenSegment(*segment))
                continue;
            BStructure* structure = segment->GetStructure();
            if (auto* list = dynamic_cast<BList*>(structure)) {
                BuildListZone(*list, block, limits, zoneBottom, nextTop, state);
            } else if (auto* table = dynamic_cast<BTable*>(structure)) {
                BuildTableZone(*table, block, limits, nextTop, state.context, state.settings);
                zoneBottom = block.children.back()->bottom;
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
            childLimits.bottom = next ? ToPixels(next->top) : limits.bottom;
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
}

// Positioned pictures: every graphic of the page in one group, drawn as one picture.
void AddPagePicture(CEDOCPage& page, CPXPage& model)
{
    CEDOCRect box;
    bool any = false;
    auto take = [&](const CEDOCObList& objects, bool paths) {
        for (ListPosition p = objects.GetHeadPosition(); p;) {
            const auto* object = AsConstruct(objects.GetNextValue(p));
            if (paths) {
                const int flags = static_cast<const CEDOCPath*>(object)->paintFlags;
                if ((flags & ~(CEDOCPath::kClipNonZero | CEDOCPath::kClipEvenOdd)) == 0)
                    continue;
            }
            if (!any) {
                box = *object;
                any = true;
            } else {
                box.UnionWith(*object);
            }
        }
    };
    take(page.paths, true);
    take(page.images, false);
    if (!any)
        return;
    auto picture = std::make_unique<CPXImage>();
    picture->SetRect(ToPixelRect(box));
    picture->bottom = std::min(picture->bottom, picture->top - 1);
    picture->right = std::max(picture->right, picture->left + 1);
    CPXRect visible = picture->Rect();
    visible.Intersect(model.Rect());
    if (!visible.IsEmpty())
        model.root.Union(visible);
    model.pictures.push_back(std::move(picture));
}

} // namespace

int BuildHtmlPage(HtmlStyleSheet& sheet, BSubpage& root, CEDOCObList& textBoxes, CEDOCPage& page, CPXPage& model,
                  HTML4ConversionSettings& settings)
{
    if (const CEDOCPhrase* dominant = FindDominantPhrase(page.phrases); dominant && dominant->font)
        sheet.defaultFace = dominant->font->faceName.GetNarrow();
    BWSZones zones = BWSZones::ForCaller(BWSZones::Caller::Html);
    zones.keywords = settings.keywords;
    zones.AnalyzePageForHtml(page, root, textBoxes);

    BuildState state{sheet, model, settings, {&page, &sheet}, {}};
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
        LineRequest request;
        request.rect = grown;
        request.indentOut = &box->firstLineIndent;
        request.positiveIndentOnly = true;
        request.alignment = segment->alignFlags;
        request.paddingTop = &box->paddingTop;
        request.paddingBottom = &box->paddingBottom;
        request.defaultSlot = settings.PlainMode() ? nullptr : box.get();
        request.fit = !settings.PlainMode();
        LayoutSegmentText(static_cast<float>(RoundedAngle(box->textAngle)), segment->lines, state.context, box->phrases,
                          request);
        box->SetRect(request.rect);
        CollectTextBoxStyles(*box, sheet, model, settings);
        model.textBoxes.push_back(std::move(box));
    }

    for (const auto& box : model.textBoxes)
        state.textBoxes.push_back(box->Rect());
    BuildBlockTree(root, model.root, model.Rect(), state);
    if (!settings.PlainMode())
        AddPagePicture(page, model);
    if (model.root.kind == CPXBlock::kLeaf)
        CollectLeafStyles(model.root, sheet, model, settings);
    return 1;
}

} // namespace html
