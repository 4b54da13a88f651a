/*
 * Runs a page's text and paths through the layout passes and prints the structures and text
 * rectangles they produce. Structures are detected first and then act as obstacles: the white
 * space around them and the text becomes separators, and the blocks between separators become text
 * rectangles. Charts are looked for last, once those rectangles have lines and statistics.
 * Printing has to come before the release step, which empties the segment lists and deletes the
 * segments. Paths set aside at the start go back to the page on both normal ways out.
 */
#include "tools/probe/ProbeStructures.h"

#include "engine/layout/segments/BFontMapper.h"
#include "engine/layout/segments/BStructSegment.h"
#include "engine/layout/segments/BTextSegment.h"
#include "engine/layout/segments/BZoneDetect.h"
#include "engine/layout/segments/PageAnalysisRecord.h"
#include "engine/layout/structures/ChartDetection.h"
#include "engine/layout/structures/StructurePreDetection.h"
#include "engine/layout/toolbox/BRectGenerator.h"
#include "engine/layout/toolbox/LayoutGeometry.h"
#include "engine/layout/toolbox/LayoutObjects.h"
#include "engine/page/model/CEDOCPage.h"
#include "engine/page/model/CEDOCPath.h"
#include "engine/page/model/CEDOCPhrase.h"
#include "platform/text/TextCodec.h"

#include <cstdio>
#include <string>

namespace {

// One decimal is kept, so 72.04 prints as 72.0. A result too long for the buffer is cut to 31
// characters.
std::string NumberStructures(float value)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.1f", static_cast<double>(value));
    return buffer;
}

// Only phrases are asked for; the null arguments leave out the other kinds of object. The line is
// built whole and written by length, so a null character inside a phrase does not end it early.
void Print(const std::string& label, const BSegment& segment)
{
    CEDOCObList phrases;
    segment.CollectObjectsByType(&phrases, nullptr, nullptr, nullptr);
    std::string out = label + " " + NumberStructures(segment.left) + " " + NumberStructures(segment.top) + " " + NumberStructures(segment.right) +
                      " " + NumberStructures(segment.bottom) + ":";
    for (ListPosition p = phrases.GetHeadPosition(); p;)
        if (const CEDOCPhrase* phrase = AsPhrase(phrases.GetNextValue(p)))
            out += " [" +
                   platform::Utf16ToUtf8(std::u16string_view(phrase->text.GetBuffer(),
                                                             static_cast<size_t>(phrase->text.GetLength()))) +
                   "]";
    out += "\n";
    std::fwrite(out.data(), 1, out.size(), stdout);
}

// Hands the paths and images the segments' lines took back to the page and deletes them.
void Release(CEDOCObList& segments, CEDOCPage& page)
{
    while (!segments.IsEmpty()) {
        auto* segment = static_cast<BSegment*>(segments.RemoveHead());
        CEDOCObList phrases, paths, images, fields;
        // The objects must leave the segment before it is deleted. Phrases and fields are not
        // appended to the page, because its lists of them were copied for the run, not emptied.
        segment->TakeObjectsByType(phrases, paths, images, fields);
        page.paths.AddTailList(paths);
        page.images.AddTailList(images);
        delete segment;
    }
}

} // namespace

void PrintPageStructures(CEDOCPage& page)
{
    // The page keeps owning every object: the passes work on copies of its lists.
    PageAnalysisRecord record;
    // Paths that paint nothing (clips, unpainted ends) are set aside for the run, as the page's
    // vector-graphics cleaning does before any analysis.
    CEDOCObList unpainted(10);
    for (ListPosition p = page.paths.GetHeadPosition(); p;) {
        // The position is kept before GetNextValue moves p on, so the entry can be removed without
        // disturbing the walk.
        ListPosition at = p;
        const auto* path = dynamic_cast<const CEDOCPath*>(page.paths.GetNextValue(p));
        // Any one of the four paint flags keeps a path in place, and so does an object that is not
        // a CEDOCPath. The removal comes before drawings is filled, so that list has no unpainted
        // paths either.
        if (path && !(path->paintFlags & (CEDOCPath::kFillNonZero | CEDOCPath::kFillEvenOdd | CEDOCPath::kStroke |
                                          CEDOCPath::kFillAdjoining))) {
            unpainted.AddTail(page.paths.GetAt(at));
            page.paths.RemoveAt(at);
        }
    }
    CEDOCObList text(10), drawings(10), structs(10);
    text.AddTailList(page.phrases);
    text.AddTailList(page.formFields);
    drawings.AddTailList(page.paths);
    CEDOCRect box(page.pageRect.right, page.pageRect.bottom, page.pageRect.left, page.pageRect.top);
    box.Normalize();
    // Normalize first puts the edges in a known order, whichever way pageRect ran; Set then
    // receives them swapped, with right and bottom in front. The box is therefore not the plain
    // page rectangle when the loop below extends it over each text object.
    box.Set(box.right, box.bottom, box.left, box.top);
    for (ListPosition p = text.GetHeadPosition(); p;) {
        const CEDOCConstruct* object = AsConstruct(text.GetNextValue(p));
        ExtendRect(box, object->left, object->right, object->top, object->bottom);
    }
    // Without text nothing is printed. No segments exist yet, so putting the unpainted paths back
    // is all the cleanup this exit needs.
    if (text.IsEmpty()) {
        page.paths.AddTailList(unpainted);
        return;
    }
    DetectPageStructures(text, drawings, box, structs, page, BZoneDetect::kModeRtf, record);

    // White space around the text and the structures, gaps made separators, and the blocks
    // between them made text rectangles, as the page analysis does.
    BRectGenerator generator;
    CEDOCObList obstacles(10), white(10);
    obstacles.AddTailList(text);
    obstacles.AddTailList(structs);
    generator.GenerateWhiteRects(&obstacles, &white, &box);
    for (ListPosition p = text.GetHeadPosition(); p;) {
        auto* object = AsConstruct(text.GetNextValue(p));
        // Neighbour links are cleared on all text objects before the first white rectangle is
        // paired, so the pairing starts without links from earlier steps.
        for (int list : {4, 1, 0, 3})
            object->ClearNeighbours(list);
    }
    for (ListPosition p = white.GetHeadPosition(); p;) {
        auto* w = AsConstruct(white.GetNextValue(p));
        PairLeftRightNeighbours(*w);
        PairTopBottomNeighbours(*w);
    }
    CEDOCObList phrases(10);
    // Form fields are in text as well; AsPhrase filters them out, so the font mapper sees phrases
    // alone.
    for (ListPosition p = text.GetHeadPosition(); p;)
        if (CEDOCObject* object = text.GetNextValue(p); AsPhrase(object))
            phrases.AddTail(object);
    BFontMapper mapper(phrases);
    BZoneDetect zones;
    zones.FilterGaps(white, structs, box, mapper, page);
    CEDOCObList tiles(10);
    zones.TileSeparators(white, tiles);
    zones.LinkSeparators(tiles);
    CEDOCObList blackObstacles(10), black(10);
    blackObstacles.AddTailList(tiles);
    blackObstacles.AddTailList(structs);
    // The same generator now gets the separators and structures as obstacles instead of the text,
    // so the rectangles it finds are the blocks that the separators enclose.
    generator.GenerateWhiteRects(&blackObstacles, &black, &box);
    // The tiles are deleted here by hand, and only now, because blackObstacles holds the same
    // pointers and the call above still needed them.
    while (!tiles.IsEmpty())
        delete tiles.RemoveHead();
    CEDOCObList textRects(10);
    zones.MakeTextRects(black, textRects, 0, page, record);
    AssignObjectsToTextRects(text, textRects, 0);
    zones.JoinMarkerColumns(textRects, page);
    mapper.MergeTextRects(textRects, page);
    for (ListPosition p = textRects.GetHeadPosition(); p;) {
        auto* segment = static_cast<BTextSegment*>(textRects.GetNextValue(p));
        // Each segment starts again from the full box, so the limits found for one do not carry
        // over to the next.
        CEDOCRect clip = box;
        segment->ClampToNeighbours(textRects, clip);
        segment->BuildLines(page, clip);
    }
    // A separate loop, so every rectangle has its lines before statistics are computed for the
    // first one.
    for (ListPosition p = textRects.GetHeadPosition(); p;)
        static_cast<BTextSegment*>(textRects.GetNextValue(p))->ComputeStatistics();

    BChartDetect charts(record, true);
    // Works on the page's own path list, not on drawings, and gets structs as well, so charts are
    // printed among the structures below.
    charts.DetectCharts(textRects, structs, page.paths, box, page, BZoneDetect::kModeRtf);

    for (ListPosition p = structs.GetHeadPosition(); p;) {
        const auto* segment = static_cast<const BStructSegment*>(structs.GetNextValue(p));
        std::string label = "struct " + std::to_string(segment->GetKind());
        if (segment->graphicRegion)
            label += " chart";
        if (segment->lineNumberColumn)
            label += " line-numbers";
        if (segment->framedTable)
            label += " framed";
        Print(label, *segment);
    }
    for (ListPosition p = textRects.GetHeadPosition(); p;)
        Print("rect", *static_cast<const BSegment*>(textRects.GetNextValue(p)));
    Release(structs, page);
    Release(textRects, page);
    // The paths return at the tail of the list, not at their old places.
    page.paths.AddTailList(unpainted);
}
