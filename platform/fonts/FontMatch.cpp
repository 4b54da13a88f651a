#include "platform/fonts/FontMatch.h"

#include "platform/fonts/FontAliases.h"

#include <fontconfig/fontconfig.h>

#include <mutex>

namespace platform {

namespace {

// The Windows names the writers use stand for their metric-compatible families.
std::string Requested(const std::string& faceName)
{
    for (const FontAlias& alias : FontAliases())
        if (faceName == alias.windowsName && alias.families[0])
            return alias.families[0];
    return faceName;
}

} // namespace

bool MatchFontFile(const std::string& faceName, MatchedFontFile& match)
{
    static std::mutex lock;
    std::lock_guard<std::mutex> guard(lock);
    FcConfig* config = FcConfigGetCurrent();
    if (!config) return false;
    FcPattern* pattern = FcPatternCreate();
    if (!pattern) return false;
    const std::string family = Requested(faceName);
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* found = FcFontMatch(config, pattern, &result);
    FcPatternDestroy(pattern);
    if (!found) return false;
    FcChar8* file = nullptr;
    FcChar8* name = nullptr;
    int index = 0;
    bool ok = FcPatternGetString(found, FC_FILE, 0, &file) == FcResultMatch && file;
    if (ok) {
        match.file = reinterpret_cast<const char*>(file);
        FcPatternGetInteger(found, FC_INDEX, 0, &index);
        match.index = index;
        match.family = FcPatternGetString(found, FC_FAMILY, 0, &name) == FcResultMatch && name
                           ? reinterpret_cast<const char*>(name)
                           : std::string();
    }
    FcPatternDestroy(found);
    return ok;
}

} // namespace platform
