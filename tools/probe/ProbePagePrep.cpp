// probe pageprep: each page as it is made ready for the RTF page writer: the page box and
// margins, then every zone group with its columns and segments (box, kind, the band it may
// fill, its text limits, -1 for none, and the pictures it took), the graphics left to the page,
// the rotated text, the running header's segments (with option 0x10000),
// then the outline entries anchored at its text.
#include "tools/probe/ProbeCommand.h"
#include "tools/probe/ProbeLoad.h"

#include "engine/layout/cleaning/RightToLeft.h"
#include "engine/layout/segments/BSegment.h"
#include "engine/page/model/CEDOCBookmark.h"
#include "engine/page/model/CEDOCPage.h"
#include "engine/page/model/CEDOCPhrase.h"
#include "engine/page/outline/ExtractBookmarks.h"
#include "engine/reader/CosInterface.h"
#include "engine/rtf/loader/PageContext.h"
#include "engine/rtf/pageprep/PagePreparation.h"
#include "engine/rtf/zones/PageZones.h"
#include "platform/text/TextCodec.h"

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

// Prints the layout that page preparation produces, for a range of pages. RunPagePrep loads each
// page with settings made from the command line and has PreparePage fill the context, the zones
// and the bookmark anchors; only when that succeeds does PrintPage write them out. A page that is
// not loaded or not prepared is reported, turns the exit status into a failure and does not stop
// the pages after it. The outline is extracted once and handed to each page's preparation.
std::string TitleOf(const CEDOCBookmark& bookmark)
{
    return platform::Utf16ToUtf8(
        std::u16string(bookmark.title.GetBuffer(), static_cast<size_t>(bookmark.title.GetLength())));
}

// The string is built from the stored length, not up to a terminator, so the text is converted
// whole even if it holds a NUL.
std::string PhraseText(const CEDOCPhrase& phrase)
{
    return platform::Utf16ToUtf8(std::u16string(phrase.text.GetBuffer(), static_cast<size_t>(phrase.text.GetLength())));
}

void PrintPage(CEDOCPage& page, const PageContext& context, const PageZones& zones, const BookmarkAnchors& anchors)
{
    std::printf("page %.1f x %.1f box %.1f %.1f margins left %.1f right %.1f top %.1f bottom %.1f%s%s\n",
                context.pageBox.right, context.pageBox.bottom, page.pageRect.top, page.pageRect.bottom,
                context.leftMargin, context.rightBound, context.topMargin, context.bottomBound,
                context.rightToLeft ? " rtl" : "", context.hasHeader ? " header" : "");
    // Counts objects across all columns of all groups and is not reset, because zones.layouts is
    // one flat list in the same order. If the first column holds three objects, the next column
    // starts at layout 3.
    size_t index = 0;
    int groupNumber = 0;
    for (const CEDOCObGroupList* group : zones.groups) {
        const CEDOCRect& g = group->bounds;
        std::printf("group %d [%.1f %.1f %.1f %.1f]\n", ++groupNumber, g.left, g.top, g.right, g.bottom);
        for (const CEDOCObGroup* column : group->groups) {
            const CEDOCRect& c = column->bounds;
            std::printf("  column [%.1f %.1f %.1f %.1f]\n", c.left, c.top, c.right, c.bottom);
            // The index is advanced in the loop header so that the continue below still counts the
            // object it passes over. Otherwise each later segment would be printed with the layout
            // of its predecessor.
            for (auto position = column->objects.GetHeadPosition(); position; ++index) {
                const auto* segment = dynamic_cast<const BSegment*>(column->objects.GetNextValue(position));
                if (!segment || index >= zones.layouts.size())
                    continue;
                const SegmentLayout& layout = zones.layouts[index];
                std::printf("    segment kind %d align %d [%.1f %.1f %.1f %.1f] band %.1f %.1f limits %.1f %.1f",
                            segment->GetKind(), segment->alignFlags, segment->left, segment->top, segment->right,
                            segment->bottom, layout.band.top, layout.band.bottom, layout.leftLimit,
                            layout.rightLimit);
                if (!layout.graphics.empty())
                    std::printf(" graphics %zu", layout.graphics.size());
                if (layout.label)
                    std::printf(" label \"%s\" text at %.1f", PhraseText(*layout.label).c_str(), layout.labelTextLeft);
                std::printf("\n");
            }
        }
    }
    // Counts the page's own lists alone; graphics held by a segment are counted on that segment's
    // line.
    if (!page.paths.IsEmpty() || !page.images.IsEmpty())
        std::printf("page graphics %d\n", page.paths.GetCount() + page.images.GetCount());
    // No step expression is needed: GetNextValue moves the position on and the loop ends when it
    // becomes null.
    for (auto position = zones.skewed.GetHeadPosition(); position;)
        if (const auto* phrase = dynamic_cast<const CEDOCPhrase*>(zones.skewed.GetNextValue(position)))
            std::printf("rotated \"%s\"\n", PhraseText(*phrase).c_str());
    for (auto position = zones.headerBand.GetHeadPosition(); position;) {
        const auto* segment = dynamic_cast<const BSegment*>(zones.headerBand.GetNextValue(position));
        if (!segment)
            continue;
        // The segment is asked for its phrases alone. They are joined by single spaces in list
        // order, so "Page" and "3" print as "Page 3".
        CEDOCObList phrases;
        segment->CollectObjectsByType(&phrases, nullptr, nullptr, nullptr);
        std::string text;
        for (auto at = phrases.GetHeadPosition(); at;)
            if (const auto* phrase = dynamic_cast<const CEDOCPhrase*>(phrases.GetNextValue(at)))
                text += (text.empty() ? "" : " ") + PhraseText(*phrase);
        std::printf("header segment kind %d [%.1f %.1f %.1f %.1f] \"%s\"\n", segment->GetKind(), segment->left,
                    segment->top, segment->right, segment->bottom, text.c_str());
    }
    // An anchor may be an object other than a phrase; the cast then gives null and a placeholder
    // stands in for the text.
    for (const auto& [object, bookmark] : anchors) {
        const auto* phrase = dynamic_cast<const CEDOCPhrase*>(object);
        const std::string text = phrase ? PhraseText(*phrase) : "(object)";
        std::printf("bookmark \"%s\" at \"%s\"\n", TitleOf(*bookmark).c_str(), text.c_str());
    }
    // These entries have no anchor text to show, so the title is printed alone.
    for (auto position = context.bookmarks.GetHeadPosition(); position;)
        if (const auto* bookmark = dynamic_cast<const CEDOCBookmark*>(context.bookmarks.GetNextValue(position)))
            std::printf("bookmark \"%s\" on the page\n", TitleOf(*bookmark).c_str());
}

int RunPagePrep(const ProbeArgs& args)
{
    if (args.positional.size() != 1)
        throw std::invalid_argument("usage: pageprep FILE [--page N[-M]] [--password P] [--options HEX]");
    ProbeConversion conversion;
    if (!ReadProbeConversion(args, conversion))
        return kProbeUsage;
    const std::u16string path = platform::Utf8ToUtf16(args.positional[0]);
    const std::string password = ProbePasswordList(args);
    CosDocRef doc;
    CosOpenDocument(doc, path.c_str(), password.data());
    int first = 0, last = 0;
    if (!ProbePageRange(args, CosDocGetPageCount(doc), first, last))
        return kProbeUsage;
    // Owned here for the whole loop, since PreparePage receives just a raw pointer. It is null
    // when the document has no outline.
    std::unique_ptr<CEDOCBookmark> outline(ExtractBookmarks(doc));
    int result = kProbeOk;
    // The range counts from 1 and the loader from 0: --page 3 sets first and last to 3, and the
    // loop runs once with index 2.
    for (int index = first - 1; index < last; ++index) {
        std::unique_ptr<CEDOCDocument> document = LoadProbePage(conversion, doc, index);
        // Only a missing or empty result is handled here; an exception from the loader ends the
        // whole command and is reported by main.
        if (!document || document->pages.IsEmpty()) {
            std::printf("page %d: not loaded\n", index + 1);
            result = kProbeFailure;
            continue;
        }
        // The page belongs to the document, so this reference is good only until the end of the
        // iteration.
        auto& page = *static_cast<CEDOCPage*>(document->pages.GetHead());
        // Must be set before PreparePage is given the settings, as they are shared by all pages of
        // the run.
        conversion.settings.currentPage = index;
        PageContext context;
        BookmarkAnchors anchors;
        {
            PageZones zones;
            // The text direction is worked out from the page's phrases before PreparePage starts,
            // since arguments are evaluated before the call. A result of 1 means success; other
            // values are printed as they are.
            const int prepared = PreparePage(page, conversion.settings, context, zones,
                                             IsRightToLeftDominant(page.phrases), nullptr, outline.get(), &anchors);
            if (prepared != 1) {
                std::printf("page %d: result %d\n", index + 1, prepared);
                result = kProbeFailure;
                continue;
            }
            PrintPage(page, context, zones, anchors);
        }
    }
    return result;
}

ProbeRegistration probePagePrepRegistration("pageprep", "FILE [--page N[-M]] [--password P] [--options HEX]", &RunPagePrep);

} // namespace
