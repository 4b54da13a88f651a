#pragma once
// The installed fonts as faces, the way the engine and the writers see them: a face name
// (the legacy family name, name ID 1; for an alias the Windows name), its styles with their
// files, PostScript names and the PostScript-name records of their 'name' tables, and the
// charsets the face covers. Read
// through fontconfig (which honours FONTCONFIG_FILE) and FreeType. The enumeration reports
// no errors: a file that cannot be opened is left out, and a failed fontconfig set-up gives
// no faces. An alias face carries no 'name' table or PostScript name of its own: the table
// of the file behind it names another font. The faces are read again only when a fontconfig
// variable, a configuration file or a font folder has changed since the last call; processes share
// them through a file (InstalledFacesFile.h) kept in the user's cache folder. Safe to call from
// several threads.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace platform {

struct InstalledStyle {
    bool bold = false;
    bool italic = false;
    std::string file;
    int index = 0;
    std::string postScriptName;
    // A 'name' table holding only the file's name ID 6 records, in their order, each string
    // where a reader taking the storage to follow the records finds it (a record whose string
    // lies outside the file's table points outside this one too). Empty when the file's table
    // is too short for its records.
    std::vector<uint8_t> nameTable;
};

struct InstalledFace {
    std::string faceName;
    // The installed family behind the face; for an alias the family that stands in.
    std::string family;
    bool alias = false;
    std::vector<InstalledStyle> styles;
    // GDI charset numbers, ascending, never empty for an enumerated face.
    std::vector<int> charsets;

    // The style the system would hand out for a request: the exact style, else one of the
    // same slant, else one of the same weight, else the first; null when there is none.
    const InstalledStyle* MatchStyle(bool bold, bool italic) const;
};

// What a Type 1 font's clear-text header tells of it, as the faces need it: the family name
// (FamilyName, else empty), the PostScript name (FontName), bold for the weights "Bold" and
// "Black", italic for an italic angle whose whole part is not 0. False when the file is no
// Type 1 font or its header holds anything this reading would take differently (escapes in
// the strings, an angle below one degree, multiple masters).
struct Type1Header {
    std::string familyName;
    std::string fontName;
    bool bold = false;
    bool italic = false;
};
bool ReadType1Header(const std::string& path, Type1Header& out);

// The name ID 6 records of a raw 'name' table, as InstalledStyle::nameTable keeps them.
std::vector<uint8_t> PostScriptNameRecords(std::span<const uint8_t> nameTable);

// Alias faces first, in the alias table's order, then the installed faces by name.
std::vector<InstalledFace> EnumerateInstalledFaces();
// The same faces without a copy; they stay valid while the pointer is held, also when the
// configuration changes and the faces are read again.
std::shared_ptr<const std::vector<InstalledFace>> SharedInstalledFaces();

// While one is alive, SharedInstalledFaces on its thread checks for changes once, at its first
// call, and hands out those same faces after: a page load asks for the faces several times in a
// row, and each check looks at every font and configuration folder. A hold made inside another
// hands out the outer one's faces.
class InstalledFacesHold {
public:
    InstalledFacesHold();
    ~InstalledFacesHold();
    InstalledFacesHold(const InstalledFacesHold&) = delete;
    InstalledFacesHold& operator=(const InstalledFacesHold&) = delete;

private:
    friend std::shared_ptr<const std::vector<InstalledFace>> SharedInstalledFaces();
    InstalledFacesHold* outer_;
    std::shared_ptr<const std::vector<InstalledFace>> faces_;
};

} // namespace platform
