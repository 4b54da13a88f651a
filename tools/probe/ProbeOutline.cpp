// probe outline FILE [--password P]: the document outline, one bookmark a line in reading
// order, tab-separated: the title in UTF-8 indented by two spaces per level, the level, the
// 0-based page index (-1 unresolved), left and top (-1 when the destination gives none).
#include "tools/probe/ProbeCommand.h"

#include "engine/page/outline/ExtractBookmarks.h"
#include "engine/reader/CosHandles.h"
#include "engine/reader/CosInterface.h"
#include "platform/text/TextCodec.h"

#include <charconv>
#include <cstdio>
#include <memory>
#include <string>

namespace {

std::string NumberOutline(double value)
{
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

void PrintChildren(const CEDOCBookmark& parent)
{
    CEDOCObList::ListPosition position = parent.children.GetHeadPosition();
    while (position) {
        const auto* item = static_cast<const CEDOCBookmark*>(parent.children.GetNextValue(position));
        const std::string title = platform::Utf16ToUtf8(platform::Utf16View(item->title.GetBuffer()));
        std::printf("%s%s\t%d\t%d\t%s\t%s\n", std::string(2 * static_cast<size_t>(item->level), ' ').c_str(),
                    title.c_str(), item->level, item->page, NumberOutline(item->left).c_str(), NumberOutline(item->top).c_str());
        PrintChildren(*item);
    }
}

int RunOutline(const ProbeArgs& args)
{
    if (args.positional.size() != 1)
        return kProbeUsage;
    const std::u16string path = platform::Utf8ToUtf16(args.positional[0]);
    const std::string password = ProbePasswordList(args);
    CosDocRef doc;
    CosOpenDocument(doc, path.c_str(), password.data());
    std::unique_ptr<CEDOCBookmark> root(ExtractBookmarks(doc));
    if (!root) {
        std::printf("no outline\n");
        return kProbeOk;
    }
    PrintChildren(*root);
    return kProbeOk;
}

ProbeRegistration outlineRegistration("outline", "FILE [--password P]", &RunOutline);

} // namespace
