// probe fontmap NAME...: the installed face each PDF font name maps to.
// probe font-charsets FACE: the charsets under which a face is offered.
// Both read the fonts fontconfig sees (FONTCONFIG_FILE pins them).
#include "tools/probe/ProbeCommand.h"

#include "engine/page/model/CSysFontMap.h"
#include "engine/page/model/InstalledFontTable.h"

#include <cstdio>

namespace {

int RunFontMap(const ProbeArgs& args)
{
    if (args.positional.empty())
        return kProbeUsage;
    CSysFontMap map(true);
    for (const auto& name : args.positional) {
        std::string face = map.FindFaceName(name);
        if (face == name)
            std::printf("%s\t(unmapped)\n", name.c_str());
        else
            std::printf("%s\t%s\n", name.c_str(), face.c_str());
    }
    return kProbeOk;
}

int RunFontCharsets(const ProbeArgs& args)
{
    if (args.positional.size() != 1)
        return kProbeUsage;
    InstalledFontTable table;
    const std::set<int>* charsets = table.FindCharsets(args.positional[0]);
    if (!charsets) {
        std::fprintf(stderr, "no installed face %s\n", args.positional[0].c_str());
        return kProbeFailure;
    }
    const char* separator = "";
    for (int charset : *charsets) {
        std::printf("%s%d", separator, charset);
        separator = " ";
    }
    std::printf("\n");
    return kProbeOk;
}

ProbeRegistration fontMapRegistration("fontmap", "NAME...", &RunFontMap);
ProbeRegistration fontCharsetsRegistration("font-charsets", "FACE", &RunFontCharsets);

} // namespace
