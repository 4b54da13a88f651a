#pragma once
// The user's settings and config.xml. The file is read by position, not by element name: the
// root's first child's children are the settings in a fixed order, so a file with other names in
// the same order reads right. A file that does not load or lacks that shape leaves the record as
// it was; a short file leaves the missing settings at their reset values. Texts are UTF-8.
// Throws nothing but allocation failure.
#include <filesystem>
#include <string>

namespace quillbox {

enum class SavePathMode : int { kSourceFolder = 1, kDesktop = 2, kCustomFolder = 3 };

struct UserSettings {
    int language = 1;        // 1-based position in language.xml
    std::string customPath;  // folder of save-path mode 3
    std::string prefix;      // file-name prefix of the picture export
    int savePathMode = 1;    // SavePathMode
    int imageFormat = 2;     // 1 .bmp, 2 .jpg, 3 .tif, 4 .png, 5 .gif, 6 .pcx, 7 .tga
    int resolution = 72;
    int colourDepth = 24;
    int wordFormat = 1;      // 1 .rtf, 2 .doc
    int askPath = 1;         // 1: ask for the output folder before the next run

    // The defaults, with `systemLanguage` as the language.
    static UserSettings Defaults(int systemLanguage);
    // The defaults with the system's language.
    static UserSettings Defaults();

    // The defaults, except the ask-path flag, which becomes 0 (the file brings it back).
    void ResetBeforeLoad(int systemLanguage);

    bool LoadConfig(const std::filesystem::path& file, int systemLanguage);
    bool LoadConfig(const std::filesystem::path& file);

    bool operator==(const UserSettings&) const = default;
};

// Writes config.xml from `values`, with no XML declaration; the question about the output folder
// is always marked as answered. The file is replaced whole or left as it was.
bool SaveConfig(const std::filesystem::path& file, const UserSettings& values);

} // namespace quillbox
