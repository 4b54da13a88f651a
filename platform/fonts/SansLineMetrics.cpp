#include "platform/fonts/SansLineMetrics.h"

#include "platform/fonts/InstalledFaces.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <mutex>
#include <string>

namespace platform {
namespace {

// The design units the measures need, read once.
struct FaceUnits {
    bool valid = false;
    double unitsPerEm = 0;
    double winAscent = 0;
    double winDescent = 0;
    double lineGap = 0;
    double hheaHeight = 0;
};

FaceUnits ReadFaceUnits()
{
    FaceUnits units;
    std::string file;
    int index = 0;
    for (const InstalledFace& face : EnumerateInstalledFaces()) {
        if (face.faceName != "Arial")
            continue;
        if (const InstalledStyle* style = face.MatchStyle(false, false)) {
            file = style->file;
            index = style->index;
        }
        break;
    }
    if (file.empty())
        return units;
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library))
        return units;
    FT_Face face = nullptr;
    if (!FT_New_Face(library, file.c_str(), index, &face)) {
        const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
        const auto* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
        if (os2 && hhea && face->units_per_EM > 0) {
            units.valid = true;
            units.unitsPerEm = face->units_per_EM;
            units.winAscent = os2->usWinAscent;
            units.winDescent = os2->usWinDescent;
            units.lineGap = hhea->Line_Gap;
            units.hheaHeight = hhea->Ascender - hhea->Descender;
        }
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    return units;
}

} // namespace

bool MeasureSansLine(int emPixels, SansLineMetrics& metrics)
{
    static std::once_flag once;
    static FaceUnits units;
    std::call_once(once, [] { units = ReadFaceUnits(); });
    if (!units.valid || emPixels <= 0)
        return false;
    const double scale = emPixels / units.unitsPerEm;
    metrics.height = static_cast<int>(std::lround(units.winAscent * scale) + std::lround(units.winDescent * scale));
    // The line gap the face asks for beyond what usWinAscent and usWinDescent already hold.
    const double leading = units.lineGap - ((units.winAscent + units.winDescent) - units.hheaHeight);
    metrics.externalLeading = static_cast<int>(std::lround(std::max(0.0, leading) * scale));
    return true;
}

} // namespace platform
