#pragma once
// Pins the fonts a test sees: writes a fonts.conf over a fixed set of Debian font folders
// (fonts-liberation2, fonts-dejavu-core, fonts-urw-base35) and points FONTCONFIG_FILE at it,
// so that results do not depend on what else the machine has installed. Call before the
// first enumeration of the process.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace testfonts {

inline const char* const kFontDirs[] = {
    "/usr/share/fonts/truetype/liberation2",
    "/usr/share/fonts/truetype/dejavu",
    "/usr/share/fonts/opentype/urw-base35",
};

// The path of the written fonts.conf; empty when it could not be written.
inline std::string PinTestFonts()
{
    static const std::string path = [] {
        namespace fs = std::filesystem;
        std::error_code ec;
        fs::path file = fs::temp_directory_path(ec) / ("tide-fonts-" + std::to_string(getpid()) + ".conf");
        std::ofstream out(file);
        out << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n<fontconfig>\n";
        for (const char* dir : kFontDirs)
            out << "  <dir>" << dir << "</dir>\n";
        out << "</fontconfig>\n";
        if (!out)
            return std::string();
        setenv("FONTCONFIG_FILE", file.c_str(), 1);
        return file.string();
    }();
    return path;
}

inline bool PinnedFontsInstalled()
{
    for (const char* dir : kFontDirs)
        if (!std::filesystem::is_directory(dir))
            return false;
    return true;
}

} // namespace testfonts
