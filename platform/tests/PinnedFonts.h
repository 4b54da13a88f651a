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

// The CJK face (fonts-wqy-microhei), pinned only by the tests that ask for it.
inline const char* const kCjkFontDir = "/usr/share/fonts/truetype/wqy";

// Writes a fonts.conf over the pinned folders, and the CJK folder when asked; empty when it
// could not be written.
inline std::string WriteFontsConf(const std::string& tag, bool withCjk)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path file = fs::temp_directory_path(ec) / ("tide-fonts-" + tag + std::to_string(getpid()) + ".conf");
    std::ofstream out(file);
    out << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n<fontconfig>\n";
    for (const char* dir : kFontDirs)
        out << "  <dir>" << dir << "</dir>\n";
    if (withCjk)
        out << "  <dir>" << kCjkFontDir << "</dir>\n";
    out << "</fontconfig>\n";
    if (!out)
        return std::string();
    return file.string();
}

// The path of the written fonts.conf; empty when it could not be written.
inline std::string PinTestFonts()
{
    static const std::string path = [] {
        std::string file = WriteFontsConf("", false);
        if (!file.empty())
            setenv("FONTCONFIG_FILE", file.c_str(), 1);
        return file;
    }();
    return path;
}

// The pinned fonts and the CJK face, for the enumerations made while the returned path is
// FONTCONFIG_FILE; empty when the CJK face is not installed.
inline std::string CjkTestFontsConf()
{
    static const std::string path =
        std::filesystem::is_directory(kCjkFontDir) ? WriteFontsConf("cjk-", true) : std::string();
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
