#include "platform/fonts/InstalledFaces.h"

#include "platform/fonts/FontAliases.h"
#include "platform/fonts/FontCharsets.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <utility>

namespace platform {

const InstalledStyle* InstalledFace::MatchStyle(bool bold, bool italic) const
{
    for (const auto& s : styles)
        if (s.bold == bold && s.italic == italic)
            return &s;
    for (const auto& s : styles)
        if (s.italic == italic)
            return &s;
    for (const auto& s : styles)
        if (s.bold == bold)
            return &s;
    return styles.empty() ? nullptr : &styles.front();
}

namespace {

struct FileEntry {
    std::string file;
    int index;
    std::string fcFamily;
};

std::vector<FileEntry> ListFontFiles()
{
    std::vector<FileEntry> files;
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (!config)
        return files;
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_INDEX, FC_FAMILY, FC_VARIABLE, nullptr);
    FcFontSet* set = pattern && objects ? FcFontList(config, pattern, objects) : nullptr;
    if (set) {
        for (int i = 0; i < set->nfont; ++i) {
            FcPattern* p = set->fonts[i];
            FcChar8* file = nullptr;
            FcChar8* family = nullptr;
            int index = 0;
            FcBool variable = FcFalse;
            if (FcPatternGetString(p, FC_FILE, 0, &file) != FcResultMatch)
                continue;
            FcPatternGetInteger(p, FC_INDEX, 0, &index);
            // Named instances of variable fonts are not separate faces on the platforms whose
            // enumeration the engine follows.
            if (FcPatternGetBool(p, FC_VARIABLE, 0, &variable) == FcResultMatch && variable)
                continue;
            if (index >> 16)
                continue;
            FcPatternGetString(p, FC_FAMILY, 0, &family);
            files.push_back({reinterpret_cast<const char*>(file), index,
                             family ? reinterpret_cast<const char*>(family) : ""});
        }
        FcFontSetDestroy(set);
    }
    if (objects)
        FcObjectSetDestroy(objects);
    if (pattern)
        FcPatternDestroy(pattern);
    FcConfigDestroy(config);
    std::sort(files.begin(), files.end(), [](const FileEntry& a, const FileEntry& b) {
        return std::tie(a.file, a.index) < std::tie(b.file, b.index);
    });
    files.erase(std::unique(files.begin(), files.end(),
                            [](const FileEntry& a, const FileEntry& b) { return a.file == b.file && a.index == b.index; }),
                files.end());
    return files;
}

uint16_t U16(const std::vector<uint8_t>& t, size_t at)
{
    return static_cast<uint16_t>(t[at] << 8 | t[at + 1]);
}

// The legacy family name (name ID 1) from a 'name' table: Windows Unicode English first, then
// any Windows Unicode or symbol record, then Macintosh Roman. Empty when there is none.
std::string LegacyFamilyName(const std::vector<uint8_t>& table)
{
    if (table.size() < 6)
        return {};
    size_t count = U16(table, 2), storage = U16(table, 4);
    if (6 + count * 12 > table.size())
        return {};
    std::string best;
    int bestRank = 0;
    for (size_t i = 0; i < count; ++i) {
        size_t r = 6 + i * 12;
        uint16_t platformId = U16(table, r), encoding = U16(table, r + 2), language = U16(table, r + 4);
        uint16_t nameId = U16(table, r + 6), length = U16(table, r + 8), offset = U16(table, r + 10);
        if (nameId != 1 || storage + offset + length > table.size())
            continue;
        int rank = 0;
        if (platformId == 3 && (encoding == 1 || encoding == 0))
            rank = language == 0x409 ? 3 : 2;
        else if (platformId == 1 && encoding == 0 && language == 0)
            rank = 1;
        if (rank <= bestRank)
            continue;
        std::string text;
        const uint8_t* s = table.data() + storage + offset;
        if (platformId == 3) {
            for (size_t k = 0; k + 1 < length; k += 2) {
                uint16_t unit = static_cast<uint16_t>(s[k] << 8 | s[k + 1]);
                // Face names travel as 8-bit text; keep what fits.
                text += unit < 0x100 ? static_cast<char>(unit) : '?';
            }
        } else {
            text.assign(reinterpret_cast<const char*>(s), length);
        }
        if (!text.empty()) {
            best = std::move(text);
            bestRank = rank;
        }
    }
    return best;
}

struct FreeTypeLibrary {
    FT_Library library = nullptr;
    FreeTypeLibrary() { FT_Init_FreeType(&library); }
    ~FreeTypeLibrary()
    {
        if (library)
            FT_Done_FreeType(library);
    }
};

struct StyleWithCharsets {
    std::string faceName;
    InstalledStyle style;
    std::vector<int> charsets;
};

bool ReadStyle(FT_Library library, const FileEntry& entry, StyleWithCharsets& out)
{
    FT_Face face = nullptr;
    if (FT_New_Face(library, entry.file.c_str(), entry.index, &face) != 0)
        return false;
    std::unique_ptr<FT_FaceRec_, decltype(&FT_Done_Face)> guard(face, &FT_Done_Face);

    out.style.file = entry.file;
    out.style.index = entry.index;
    out.style.bold = (face->style_flags & FT_STYLE_FLAG_BOLD) != 0;
    out.style.italic = (face->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
    if (const char* ps = FT_Get_Postscript_Name(face))
        out.style.postScriptName = ps;

    FT_ULong length = 0;
    if (FT_IS_SFNT(face) && FT_Load_Sfnt_Table(face, TTAG_name, 0, nullptr, &length) == 0 && length > 0) {
        out.style.nameTable.resize(length);
        if (FT_Load_Sfnt_Table(face, TTAG_name, 0, out.style.nameTable.data(), &length) != 0)
            out.style.nameTable.clear();
    }
    out.faceName = LegacyFamilyName(out.style.nameTable);
    if (out.faceName.empty())
        out.faceName = face->family_name ? face->family_name : entry.fcFamily;

    auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    if (os2 && os2->version >= 1 && os2->version != 0xFFFF)
        out.charsets = CharsetsFromCodePageRange(static_cast<uint32_t>(os2->ulCodePageRange1));
    if (out.charsets.empty()) {
        bool symbol = false;
        for (int i = 0; i < face->num_charmaps; ++i)
            symbol = symbol || face->charmaps[i]->encoding == FT_ENCODING_MS_SYMBOL;
        out.charsets.push_back(symbol ? kSymbolCharset : kAnsiCharset);
    }
    return !out.faceName.empty();
}

void MergeCharsets(std::vector<int>& into, const std::vector<int>& more)
{
    std::set<int> all(into.begin(), into.end());
    all.insert(more.begin(), more.end());
    into.assign(all.begin(), all.end());
}

} // namespace

std::vector<InstalledFace> EnumerateInstalledFaces()
{
    std::vector<FileEntry> files = ListFontFiles();
    FreeTypeLibrary freetype;
    if (!freetype.library)
        return {};

    std::map<std::string, InstalledFace> byName;
    for (const auto& entry : files) {
        StyleWithCharsets read;
        if (!ReadStyle(freetype.library, entry, read))
            continue;
        InstalledFace& face = byName[read.faceName];
        face.faceName = read.faceName;
        face.family = read.faceName;
        face.styles.push_back(std::move(read.style));
        MergeCharsets(face.charsets, read.charsets);
    }

    std::vector<InstalledFace> faces;
    for (const auto& alias : FontAliases()) {
        if (byName.count(alias.windowsName))
            continue;
        for (const char* family : alias.families) {
            if (!family)
                break;
            auto it = byName.find(family);
            if (it == byName.end())
                continue;
            InstalledFace face = it->second;
            face.faceName = alias.windowsName;
            face.alias = true;
            if (alias.charset >= 0)
                face.charsets = {alias.charset};
            for (auto& style : face.styles) {
                style.postScriptName.clear();
                style.nameTable.clear();
            }
            faces.push_back(std::move(face));
            break;
        }
    }
    for (auto& [name, face] : byName)
        faces.push_back(std::move(face));
    return faces;
}

} // namespace platform
