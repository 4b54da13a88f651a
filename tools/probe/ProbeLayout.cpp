// probe layout: what the layout analyser makes of a page loaded as a conversion loads it
// (--options HEX the conversion's option flags, --keywords FILE its keyword file). Every page
// is first cleaned as the page analysis does it: a right-to-left page mirrored, a sideways page
// turned upright, drawn underlines and strike-throughs made font flags, touching runs joined into
// words. --what lines prints the page's text lines, one per line, block by block (the leaves
// of the subpage tree in reading order, so that no line runs across a column gutter): the
// line's box (left top right bottom), then each member in reading order as [text], a graphic
// as [#image], [#path] or [#field]; flags follow a member after a colon: leader (a dot or dash
// run taken out of the line), raised or lowered with the script offset, underline, strike,
// graphic (an image or path placed among the words). A page that fails to extract is
// reported on stderr and the command then ends with the failure status. --what segments
// prints the page's text rectangles and text boxes (the blocks between the white gaps that
// separate columns and paragraphs) as the whole analysis has them before it builds the
// subpage tree, each as its box and the words it holds, line by line. --what
// structures prints the structure segments found around them on the page as extracted, before
// the loader's passes (see ProbeStructures.h).
// --what tree runs the whole page analysis (as the RTF writer will) and prints the subpage
// tree it reads the page by, indented: inner nodes as rows or cols with their box, leaves with their box and the words they hold, a
// header or footer leaf marked fixed, a picture between two rows where it stands. --what
// groups prints the object groups the same analysis makes: one "band" per horizontal band of
// the page, each with one "group" per column of it, with their boxes and words, in order.
#include "tools/probe/ProbeAnalysis.h"
#include "tools/probe/ProbeCommand.h"
#include "tools/probe/ProbeExtract.h"
#include "tools/probe/ProbeLoad.h"
#include "tools/probe/ProbeStructures.h"

#include "engine/layout/cleaning/PhraseJoining.h"
#include "engine/layout/cleaning/RightToLeft.h"
#include "engine/layout/cleaning/TextDecorations.h"
#include "engine/layout/cleaning/UprightPages.h"
#include "engine/layout/graphics/FieldBorders.h"
#include "engine/layout/lines/BHybridLine.h"
#include "engine/layout/lines/LineBuilding.h"
#include "engine/layout/lines/LineGraphics.h"
#include "engine/layout/segments/BStructSegment.h"
#include "engine/layout/segments/BTextSegment.h"
#include "engine/layout/subpages/BSubpage.h"
#include "engine/layout/subpages/BWSZones.h"
#include "engine/layout/toolbox/LayoutGeometry.h"
#include "engine/layout/toolbox/LayoutObjects.h"
#include "engine/layout/tables/BStructure.h"
#include "engine/layout/tables/BTable.h"
#include "engine/page/failure/PageFailure.h"
#include "engine/page/geometry/OrelException.h"
#include "engine/page/model/CEDOCFont.h"
#include "engine/page/model/CEDOCImage.h"
#include "engine/page/model/CEDOCObGroup.h"
#include "engine/page/model/CEDOCPath.h"
#include "engine/page/model/CEDOCPage.h"
#include "engine/page/model/CEDOCPhrase.h"
#include "engine/reader/CosException.h"
#include "engine/reader/CosInterface.h"
#include "platform/text/TextCodec.h"

#include <algorithm>
#include <cstdio>
#include <list>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

std::string NumberLayout(float value)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.1f", static_cast<double>(value));
    return buffer;
}

std::string Member(const CEDOCObject* object, bool leader)
{
    std::string text;
    std::string flags;
    if (const CEDOCPhrase* phrase = AsPhrase(object)) {
        text = platform::Utf16ToUtf8(
            std::u16string_view(phrase->text.GetBuffer(), static_cast<size_t>(phrase->text.GetLength())));
        if (phrase->flags & CEDOCPhrase::kRaisedScript)
            flags += ":raised(" + NumberLayout(phrase->scriptOffset) + ")";
        if (phrase->flags & CEDOCPhrase::kLoweredScript)
            flags += ":lowered(" + NumberLayout(phrase->scriptOffset) + ")";
        if (phrase->font && (phrase->font->flags & CEDOCFont::kUnderline))
            flags += ":underline";
        if (phrase->font && (phrase->font->flags & CEDOCFont::kStrikeThrough))
            flags += ":strike";
    } else {
        const int type = ObjectType(object);
        text = type == kTypeImage ? "#image" : type == kTypePath ? "#path" : type == kTypeFormField ? "#field" : "#other";
        flags += ":graphic";
    }
    if (leader)
        flags += ":leader";
    return "[" + text + "]" + flags;
}

void PrintLine(const BHybridLine& line)
{
    // Members in left-to-right order, leaders where they stood.
    std::vector<std::pair<const CEDOCObject*, bool>> members;
    for (ListPosition p = line.objects.GetHeadPosition(); p;)
        members.emplace_back(line.objects.GetNextValue(p), false);
    for (ListPosition p = line.leaders.GetHeadPosition(); p;) {
        const CEDOCObject* leader = line.leaders.GetNextValue(p);
        auto at = members.begin();
        while (at != members.end() && AsConstruct(at->first)->left <= AsConstruct(leader)->left)
            ++at;
        members.insert(at, {leader, true});
    }
    float left = 0, right = 0;
    if (!members.empty()) {
        left = AsConstruct(members.front().first)->left;
        right = AsConstruct(members.front().first)->right;
        for (const auto& member : members) {
            left = std::min(left, AsConstruct(member.first)->left);
            right = std::max(right, AsConstruct(member.first)->right);
        }
    }
    std::string out = NumberLayout(left) + " " + NumberLayout(line.top) + " " + NumberLayout(right) + " " + NumberLayout(line.bottom);
    for (const auto& member : members)
        out += " " + Member(member.first, member.second);
    out += "\n";
    std::fwrite(out.data(), 1, out.size(), stdout);
}

void SwapSideways(const CEDOCObList& objects)
{
    for (ListPosition p = objects.GetHeadPosition(); p;) {
        CEDOCConstruct* object = AsConstruct(objects.GetNextValue(p));
        std::swap(object->left, object->bottom);
        std::swap(object->right, object->top);
    }
}

// The page's clean-up as the page analysis runs it before cutting zones. Returns the joined
// phrases in order; the page owns every phrase again afterwards.
void CleanPage(CEDOCPage& page, CEDOCObList& pieces)
{
    BWSZones zones = BWSZones::ForCaller(BWSZones::Caller::RtfPage);
    // Text turned upright needs no further turn to be compared with its rules.
    const int turned = RotatePageToDominantAngle(page, zones.factor);
    zones.MarkDrawingClusters(page.images, page);
    RulesToFieldBorders(page.paths, page.formFields);
    AlignType3PhraseHeights(page.phrases);
    BHybridLineList lines(false);
    BuildHybridLines(page.phrases, lines, false, false, nullptr, false, false, false, true);
    page.phrases.RemoveAll();
    zones.MarkCrossedRules(page.paths);
    while (!lines.IsEmpty()) {
        auto* line = static_cast<BHybridLine*>(lines.RemoveHead());
        CEDOCObList rules(10);
        DetectTextDecorations(line->objects, page.paths, page.fonts, page.rotation - turned, 0.5f, nullptr, nullptr, &rules);
        DeleteAll(rules);
        const int angle = static_cast<int>(line->angle) % 180;
        const bool sideways = angle == 90 || angle == -90;
        if (sideways)
            SwapSideways(line->objects);
        CEDOCObList joined(10);
        JoinTouchingPhrases(line->objects, joined, nullptr, false);
        if (sideways)
            SwapSideways(joined);
        pieces.AddTailList(joined);
        page.phrases.AddTailList(line->objects);
        line->objects.RemoveAll();
        delete line;
    }
    zones.ClearMarks(page.paths);
    UnderscoresToRules(pieces, page.formFields, page.paths);
    CEDOCObList skewed(10);
    zones.OrderSkewedPhrases(pieces, skewed);
    pieces.AddTailList(skewed);
    page.phrases.AddTailList(pieces);
}

// The page's lines, block by block: page-wide lines run across column gutters, so each
// cleaned phrase goes to the first block that holds its centre (`blocks`, the leaves of the
// page's subpage tree in reading order; what lies in none comes last) and the lines are built
// within each block.
void PrintPageLines(CEDOCPage& page, const std::vector<CEDOCRect>& blocks)
{
    // The analysis takes page objects into lines without owning them; work on copies of the
    // page's lists so that the page keeps owning (and deleting) everything.
    CEDOCObList phrases(10), paths(10), images(10);
    CleanPage(page, phrases);
    paths.AddTailList(page.paths);
    images.AddTailList(page.images);
    std::vector<std::unique_ptr<CEDOCObList>> groups;
    for (size_t i = 0; i <= blocks.size(); ++i)
        groups.push_back(std::make_unique<CEDOCObList>(10));
    for (ListPosition p = phrases.GetHeadPosition(); p;) {
        CEDOCObject* object = phrases.GetNextValue(p);
        const CEDOCConstruct& r = *AsConstruct(object);
        const float x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
        size_t at = 0;
        while (at < blocks.size() && !(x >= blocks[at].left && x <= blocks[at].right && y <= blocks[at].top &&
                                       y >= blocks[at].bottom))
            ++at;
        groups[at]->AddTail(object);
    }
    CEDOCRect limit = page.pageRect;
    limit.Normalize();
    for (const auto& group : groups) {
        BHybridLineList lines(true);
        int leaders = 0;
        BuildHybridLines(*group, lines, false, true, &leaders, false, false, true, true);
        for (ListPosition p = lines.GetHeadPosition(); p;)
            static_cast<BHybridLine*>(lines.GetNextValue(p))->MarkScripts();
        InsertGraphicsIntoLines(lines, &paths, &images, limit);
        for (ListPosition p = lines.GetHeadPosition(); p;)
            PrintLine(*static_cast<const BHybridLine*>(lines.GetNextValue(p)));
    }
}

void PrintSegment(const char* label, const BTextSegment& segment)
{
    CEDOCObList phrases(10);
    segment.CollectObjectsByType(&phrases, nullptr, nullptr, nullptr);
    std::string out = std::string(label) + " " + NumberLayout(segment.left) + " " + NumberLayout(segment.top) + " " +
                      NumberLayout(segment.right) + " " + NumberLayout(segment.bottom) + ":";
    for (ListPosition p = phrases.GetHeadPosition(); p;)
        out += " " + Member(phrases.GetNextValue(p), false);
    out += "\n";
    std::fwrite(out.data(), 1, out.size(), stdout);
}

// The page's text rectangles and text boxes as the full analysis (as the RTF writer runs it,
// `flags` its conversion flag word) has them once the text boxes are singled out.
void PrintPageSegments(CEDOCPage& page, const ConversionSettings& settings)
{
    const unsigned flags = settings.flags;
    BWSZones zones = BWSZones::ForCaller(BWSZones::Caller::RtfPage, flags, settings.zoneFactor);
    zones.keywords = settings.keywords.get();
    zones.inspectSegments = [](const CEDOCObList& textRects, const CEDOCObList& boxes) {
        for (ListPosition p = textRects.GetHeadPosition(); p;)
            PrintSegment("rect", *static_cast<const BTextSegment*>(textRects.GetNextValue(p)));
        for (ListPosition p = boxes.GetHeadPosition(); p;)
            PrintSegment("box", *static_cast<const BTextSegment*>(boxes.GetNextValue(p)));
    };
    std::list<CEDOCObGroupList*> groups;
    CEDOCObList boxes(10), skewed(10);
    zones.AnalyzePage(page, groups, boxes, &skewed, (flags & BWSZones::kFlagNoGraphicRegions) ? 0 : 1, nullptr);
    for (CEDOCObGroupList* band : groups)
        delete band;
    DeleteAll(boxes);
    DeleteAll(skewed);
}

// A leaf lists its segments' words; a structure segment is marked by its kind first
// (graphic, table, list), an image it holds as [#image].
std::string LeafContent(const BSubpage& node)
{
    std::string out;
    for (const CEDOCObList* list : {&node.textSegments, &node.structSegments, &node.orderedSegments})
        for (ListPosition p = list->GetHeadPosition(); p;) {
            const auto* segment = static_cast<const BSegment*>(list->GetNextValue(p));
            if (const auto* structured = dynamic_cast<const BStructSegment*>(segment)) {
                const BStructure* structure = structured->GetStructure();
                out += structured->graphicRegion                ? " <graphic>"
                       : dynamic_cast<const BTable*>(structure) ? " <table>"
                       : structure                              ? " <structure>"
                                                                : " <block>";
            }
            CEDOCObList phrases(10), images(10), fields(10);
            segment->CollectObjectsByType(&phrases, nullptr, &images, &fields);
            for (const CEDOCObList* objects : {&phrases, &images, &fields})
                for (ListPosition q = objects->GetHeadPosition(); q;)
                    out += " " + Member(objects->GetNextValue(q), false);
        }
    return out;
}

// Pictures are no segments: the writers place them where they stand. Between two rows of a
// node the tree prints each image that lies there (its centre inside the node's width and in
// the gap between the rows) as a picture, where the reader meets it.
void PrintNode(const BSubpage& node, int depth, const CEDOCObList& images)
{
    std::string out(2 * depth, ' ');
    const std::string box = NumberLayout(node.left) + " " + NumberLayout(node.top) + " " + NumberLayout(node.right) + " " +
                            NumberLayout(node.bottom) + (node.fixed ? " fixed" : "");
    if (node.children.IsEmpty()) {
        out += "leaf " + box + ":" + LeafContent(node) + "\n";
        std::fwrite(out.data(), 1, out.size(), stdout);
        return;
    }
    const bool rows = node.GetCutDirection() == 1;
    out += std::string(rows ? "rows " : "cols ") + box + "\n";
    std::fwrite(out.data(), 1, out.size(), stdout);
    const BSubpage* previous = nullptr;
    auto pictures = [&](float above, float below) {
        for (ListPosition p = images.GetHeadPosition(); p;) {
            const CEDOCConstruct& image = *AsConstruct(images.GetNextValue(p));
            const float x = (image.left + image.right) / 2, y = (image.top + image.bottom) / 2;
            if (x > node.left && x < node.right && y < above && y > below) {
                const std::string line = std::string(2 * depth + 2, ' ') + "picture " + NumberLayout(image.left) + " " +
                                         NumberLayout(image.top) + " " + NumberLayout(image.right) + " " +
                                         NumberLayout(image.bottom) + "\n";
                std::fwrite(line.data(), 1, line.size(), stdout);
            }
        }
    };
    for (ListPosition p = node.children.GetHeadPosition(); p;) {
        const auto* child = static_cast<const BSubpage*>(node.children.GetNextValue(p));
        if (rows && previous)
            pictures(previous->bottom, child->top);
        PrintNode(*child, depth + 1, images);
        previous = child;
    }
}

std::string Box(const CEDOCRect& r)
{
    return NumberLayout(r.left) + " " + NumberLayout(r.top) + " " + NumberLayout(r.right) + " " + NumberLayout(r.bottom);
}

void CollectLeaves(const BSubpage& node, std::vector<CEDOCRect>& leaves)
{
    if (node.children.IsEmpty())
        leaves.push_back(node);
    for (ListPosition p = node.children.GetHeadPosition(); p;)
        CollectLeaves(*static_cast<const BSubpage*>(node.children.GetNextValue(p)), leaves);
}

// The whole analysis, as the RTF writer will run it: --what tree prints the subpage tree it
// reads the page by, --what groups the object groups made from that tree. With `leaves` it
// prints nothing and hands back the tree's leaves in reading order.
void PrintPageGroups(CEDOCPage& page, const ConversionSettings& settings, bool tree,
                     std::vector<CEDOCRect>* leaves = nullptr)
{
    const unsigned flags = settings.flags;
    BWSZones zones = BWSZones::ForCaller(BWSZones::Caller::RtfPage, flags, settings.zoneFactor);
    zones.keywords = settings.keywords.get();
    if (leaves)
        zones.inspectTree = [leaves](const BSubpage& root) { CollectLeaves(root, *leaves); };
    else if (tree)
        zones.inspectTree = [&page](const BSubpage& root) { PrintNode(root, 0, page.images); };
    std::list<CEDOCObGroupList*> groups;
    CEDOCObList boxes(10), skewed(10);
    zones.AnalyzePage(page, groups, boxes, &skewed, (flags & BWSZones::kFlagNoGraphicRegions) ? 0 : 1, nullptr);
    for (CEDOCObGroupList* band : groups) {
        if (tree || leaves)
            break;
        std::string out = "band " + Box(band->bounds) + "\n";
        for (CEDOCObGroup* group : band->groups) {
            out += "  group " + Box(group->bounds) + ":";
            for (ListPosition p = group->objects.GetHeadPosition(); p;) {
                CEDOCObList phrases(10);
                static_cast<const BSegment*>(group->objects.GetNextValue(p))
                    ->CollectObjectsByType(&phrases, nullptr, nullptr, nullptr);
                for (ListPosition q = phrases.GetHeadPosition(); q;)
                    out += " " + Member(phrases.GetNextValue(q), false);
            }
            out += "\n";
        }
        std::fwrite(out.data(), 1, out.size(), stdout);
    }
    // The groups own their segments, and final segments their objects.
    for (CEDOCObGroupList* band : groups)
        delete band;
    DeleteAll(boxes);
    DeleteAll(skewed);
}

// A page whose Arabic letters outweigh the others is mirrored; true when it was.
bool MirrorRightToLeftPage(CEDOCPage& page)
{
    if (!IsRightToLeftDominant(page.phrases))
        return false;
    MirrorPageX(page);
    return true;
}

int RunLayout(const ProbeArgs& args)
{
    if (args.positional.size() != 1)
        throw std::invalid_argument("usage: layout FILE [--page N] [--password P] [--mode rtf|html|csv] "
                                    "[--options HEX] [--keywords FILE] "
                                    "--what lines|segments|structures|tree|groups|text|lists|csv [--markers]");
    const std::string what = args.Option("--what", "lines");
    if (what != "lines" && what != "segments" && what != "structures" && what != "tree" && what != "groups" &&
        what != "text" && what != "lists" && what != "csv") {
        std::fprintf(stderr, "unknown --what %s (known: lines, segments, structures, tree, groups, text, lists, csv)\n",
                     what.c_str());
        return kProbeUsage;
    }
    const std::string mode = args.Option("--mode", "rtf");
    if (mode != "rtf" && mode != "html" && mode != "csv") {
        std::fprintf(stderr, "unknown --mode %s (known: rtf, html, csv)\n", mode.c_str());
        return kProbeUsage;
    }
    ProbeConversion conversion;
    if (!ReadProbeConversion(args, conversion))
        return kProbeUsage;
    const ConversionSettings& settings = conversion.settings;
    int tableNumber = 1;
    ProbeTextPrinter printer(what == "lists", args.Flag("--markers"), mode, conversion.dataFolder);
    std::u16string path = platform::Utf8ToUtf16(args.positional[0]);
    std::string password = ProbePasswordList(args);
    CosDocRef doc;
    CosOpenDocument(doc, path.c_str(), password.data());
    int first = 0, last = 0;
    if (!ProbePageRange(args, CosDocGetPageCount(doc), first, last))
        return kProbeUsage;
    int result = kProbeOk;
    for (int number = first; number <= last; ++number) {
        // Text, lists and CSV are the page's content alone, as a conversion would write it.
        if (what != "csv" && what != "text" && what != "lists")
            std::printf("page %d\n", number);
        std::unique_ptr<CEDOCDocument> document;
        try {
            if (what == "structures") {
                // The structure search is shown on the page as extracted, with the conversion's
                // option word: it sets aside what paints nothing itself.
                ProbeExtractSetup setup;
                setup.options = ExtractionOptionWord(settings);
                setup.dataFolder = conversion.dataFolder;
                setup.rasteriserFolder = conversion.rasteriserFolder;
                document = std::make_unique<CEDOCDocument>();
                ExtractProbePage(doc, number - 1, setup, *document);
            } else {
                document = LoadProbePage(conversion, doc, number - 1);
            }
        } catch (...) {
            // Whatever spoils one page (a damaged stream among them), the later ones are still
            // analysed.
            std::fprintf(stderr, "page %d: %s\n", number, CurrentPageFailure().message.c_str());
            result = kProbeFailure;
            continue;
        }
        if (!document) {
            result = kProbeFailure;
            continue;
        }
        // Content left out (or a default page taken) is reported with its page's notes; the run
        // still says so.
        if (conversion.converter.anyPageWarning)
            result = kProbeFailure;
        for (ListPosition p = document->pages.GetHeadPosition(); p;) {
            CEDOCPage& page = *static_cast<CEDOCPage*>(document->pages.GetNextValue(p));
            // Every view but the structures reads a right-to-left page mirrored, as the writers'
            // zone analysis does.
            // The text writer mirrors the page itself.
            if (what == "text" || what == "lists") {
                if (!printer.PrintPage(doc, number - 1, page, settings))
                    result = kProbeFailure;
                continue;
            }
            if (what != "structures")
                MirrorRightToLeftPage(page);
            if (what == "csv")
                PrintAnalysedTables(page, settings, number, tableNumber);
            else if (what == "segments")
                PrintPageSegments(page, settings);
            else if (what == "structures")
                PrintPageStructures(page);
            else if (what == "tree" || what == "groups")
                PrintPageGroups(page, settings, what == "tree");
            else {
                // The blocks come from an analysis of a second copy of the page: the analysis
                // takes the page's phrases for its own.
                // The page loaded once already; should the copy fail, the lines are built
                // over the whole page.
                std::vector<CEDOCRect> blocks;
                try {
                    if (const std::unique_ptr<CEDOCDocument> copy = conversion.converter.LoadPage(
                            doc, number - 1, settings, conversion.dataFolder, nullptr, conversion.rasteriserFolder,
                            conversion.installed.get()))
                        for (ListPosition q = copy->pages.GetHeadPosition(); q;) {
                            CEDOCPage& twin = *static_cast<CEDOCPage*>(copy->pages.GetNextValue(q));
                            MirrorRightToLeftPage(twin);
                            PrintPageGroups(twin, settings, false, &blocks);
                        }
                } catch (...) {
                    blocks.clear();
                }
                PrintPageLines(page, blocks);
            }
        }
    }
    if (what == "lists")
        printer.Finish();
    return result;
}

ProbeRegistration probeLayoutRegistration("layout",
                      "FILE [--page N] [--password P] [--mode rtf|html|csv] [--options HEX] [--keywords FILE] "
                      "--what lines|segments|structures|tree|groups|text|lists|csv [--markers]",
                      &RunLayout);

} // namespace
