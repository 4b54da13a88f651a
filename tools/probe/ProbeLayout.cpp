// probe layout: what the layout analyser makes of a page. --what lines prints the page's text
// lines, one per line: the line's box (left top right bottom), then each member in reading
// order as [text], a graphic as [#image], [#path] or [#field]; flags follow a member after a
// colon: leader (a dot or dash run taken out of the line), raised or lowered with the script
// offset, graphic (an image or path placed among the words).
#include "tools/probe/ProbeCommand.h"
#include "tools/probe/ProbeExtract.h"

#include "engine/layout/lines/BHybridLine.h"
#include "engine/layout/lines/LineBuilding.h"
#include "engine/layout/lines/LineGraphics.h"
#include "engine/layout/toolbox/LayoutObjects.h"
#include "engine/page/model/CEDOCPage.h"
#include "engine/page/model/CEDOCPhrase.h"
#include "engine/reader/CosInterface.h"
#include "platform/text/TextCodec.h"

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

std::string Number(float value)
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
            flags += ":raised(" + Number(phrase->scriptOffset) + ")";
        if (phrase->flags & CEDOCPhrase::kLoweredScript)
            flags += ":lowered(" + Number(phrase->scriptOffset) + ")";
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
    std::string out = Number(left) + " " + Number(line.top) + " " + Number(right) + " " + Number(line.bottom);
    for (const auto& member : members)
        out += " " + Member(member.first, member.second);
    out += "\n";
    std::fwrite(out.data(), 1, out.size(), stdout);
}

void PrintPageLines(CEDOCPage& page)
{
    // The analysis takes page objects into lines without owning them; work on copies of the
    // page's lists so that the page keeps owning (and deleting) everything.
    CEDOCObList phrases(10), paths(10), images(10);
    phrases.AddTailList(page.phrases);
    paths.AddTailList(page.paths);
    images.AddTailList(page.images);
    BHybridLineList lines(true);
    int leaders = 0;
    BuildHybridLines(phrases, lines, false, true, &leaders, false, false, true, true);
    for (ListPosition p = lines.GetHeadPosition(); p;)
        static_cast<BHybridLine*>(lines.GetNextValue(p))->MarkScripts();
    CEDOCRect limit = page.pageRect;
    limit.Normalize();
    InsertGraphicsIntoLines(lines, &paths, &images, limit);
    for (ListPosition p = lines.GetHeadPosition(); p;)
        PrintLine(*static_cast<const BHybridLine*>(lines.GetNextValue(p)));
}

int RunLayout(const ProbeArgs& args)
{
    if (args.positional.size() != 1)
        throw std::invalid_argument("usage: layout FILE [--page N] [--password P] --what lines");
    const std::string what = args.Option("--what", "lines");
    if (what != "lines") {
        std::fprintf(stderr, "unknown --what %s (known: lines)\n", what.c_str());
        return kProbeUsage;
    }
    ProbeExtractSetup setup;
    if (!ReadProbeExtractSetup(args, setup))
        return kProbeUsage;
    std::u16string path = platform::Utf8ToUtf16(args.positional[0]);
    std::string password = ProbePasswordList(args);
    CosDocRef doc;
    CosOpenDocument(doc, path.c_str(), password.data());
    int first = 0, last = 0;
    if (!ProbePageRange(args, CosDocGetPageCount(doc), first, last))
        return kProbeUsage;
    for (int number = first; number <= last; ++number) {
        CEDOCDocument document;
        ExtractProbePage(doc, number - 1, setup, document);
        std::printf("page %d\n", number);
        for (ListPosition p = document.pages.GetHeadPosition(); p;)
            PrintPageLines(*static_cast<CEDOCPage*>(document.pages.GetNext(p)));
    }
    return kProbeOk;
}

ProbeRegistration reg("layout", "FILE [--page N] [--password P] [--options HEX] --what lines", &RunLayout);

} // namespace
