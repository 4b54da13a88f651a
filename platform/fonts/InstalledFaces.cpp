#include "platform/fonts/InstalledFaces.h"

#include "platform/fonts/FontAliases.h"
#include "platform/fonts/FontCharsets.h"
#include "platform/fonts/InstalledFacesFile.h"
#include "platform/file/SaveFile.h"
#include "platform/xdg/UserDirs.h"

#include <fcntl.h>
#include <fontconfig/fontconfig.h>
#include <sys/stat.h>
#include <unistd.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string_view>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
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

std::vector<FileEntry> ListFontFiles(FcConfig* config)
{
    std::vector<FileEntry> files;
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

} // namespace

namespace {

// The first bytes of a file that the Type 1 header is looked for in.
constexpr size_t kType1HeaderBytes = 16384;

bool ParseType1Header(std::string_view text, Type1Header& out)
{
    if (text.size() >= 6 && static_cast<uint8_t>(text[0]) == 0x80 && text[1] == 1) {
        const size_t length = static_cast<uint8_t>(text[2]) | static_cast<uint8_t>(text[3]) << 8 |
                              static_cast<uint8_t>(text[4]) << 16 | static_cast<size_t>(static_cast<uint8_t>(text[5])) << 24;
        text = text.substr(6, length);
    }
    if (text.rfind("%!PS-AdobeFont", 0) != 0 && text.rfind("%!FontType1", 0) != 0)
        return false;
    const size_t eexec = text.find("eexec");
    if (eexec == std::string::npos)
        return false;
    text = text.substr(0, eexec);
    // Multiple-master and synthetic fonts carry more than these entries say.
    if (text.find("/Blend") != std::string::npos || text.find("/BlendDesign") != std::string::npos)
        return false;

    auto value = [&](const char* key) -> std::string_view {
        const std::string name = std::string("/") + key;
        for (size_t at = text.find(name); at != std::string_view::npos; at = text.find(name, at + 1)) {
            const size_t end = at + name.size();
            if (end < text.size() && (text[end] == ' ' || text[end] == '\t' || text[end] == '\r' || text[end] == '\n'))
                return text.substr(end);
        }
        return {};
    };
    auto skipBlank = [](std::string_view v) {
        while (!v.empty() && (v.front() == ' ' || v.front() == '\t' || v.front() == '\r' || v.front() == '\n'))
            v.remove_prefix(1);
        return v;
    };
    // A string without escapes, nested parentheses kept; false for anything else.
    auto readString = [&](const char* key, std::string& into, bool& present) {
        std::string_view v = skipBlank(value(key));
        present = false;
        if (v.empty())
            return true;
        if (v.front() != '(')
            return false;
        int depth = 0;
        for (size_t i = 0; i < v.size(); ++i) {
            if (v[i] == '\\')
                return false;
            depth += v[i] == '(' ? 1 : v[i] == ')' ? -1 : 0;
            if (depth == 0) {
                into.assign(v.substr(1, i - 1));
                present = true;
                return true;
            }
        }
        return false;
    };
    bool present = false;
    std::string weight;
    if (!readString("FamilyName", out.familyName, present) || !readString("Weight", weight, present))
        return false;
    out.bold = weight == "Bold" || weight == "Black";

    std::string_view fontName = skipBlank(value("FontName"));
    if (fontName.empty() || fontName.front() != '/')
        return false;
    fontName.remove_prefix(1);
    size_t nameEnd = 0;
    while (nameEnd < fontName.size() && std::string_view(" \t\r\n/[]{}()<>%").find(fontName[nameEnd]) == std::string_view::npos)
        ++nameEnd;
    out.fontName.assign(fontName.substr(0, nameEnd));
    if (out.fontName.empty())
        return false;

    std::string_view fontType = skipBlank(value("FontType"));
    if (fontType.empty() || fontType.front() != '1')
        return false;

    // The angle counts by its whole part; a fraction alone is left to FreeType.
    std::string_view angle = skipBlank(value("ItalicAngle"));
    out.italic = false;
    if (!angle.empty()) {
        size_t i = angle[0] == '-' || angle[0] == '+' ? 1 : 0;
        long whole = 0;
        bool digits = false;
        for (; i < angle.size() && angle[i] >= '0' && angle[i] <= '9' && whole < 100000; ++i, digits = true)
            whole = whole * 10 + (angle[i] - '0');
        if (!digits)
            return false;
        if (whole == 0 && i < angle.size() && angle[i] == '.') {
            for (size_t k = i + 1; k < angle.size() && angle[k] >= '0' && angle[k] <= '9'; ++k)
                if (angle[k] != '0')
                    return false;
        }
        out.italic = whole != 0;
    }
    return true;
}

} // namespace

std::vector<uint8_t> PostScriptNameRecords(std::span<const uint8_t> table)
{
    auto u16 = [&](size_t at) { return static_cast<uint16_t>(table[at] << 8 | table[at + 1]); };
    if (table.size() < 6)
        return {};
    const size_t count = u16(2);
    const size_t recordsEnd = 6 + count * 12;
    if (recordsEnd > table.size())
        return {};
    std::vector<size_t> kept;
    for (size_t i = 0; i < count; ++i)
        if (u16(6 + i * 12 + 6) == 6)
            kept.push_back(6 + i * 12);
    const size_t newRecordsEnd = 6 + kept.size() * 12;
    std::vector<uint8_t> out(newRecordsEnd);
    auto put16 = [&](size_t at, size_t v) {
        out[at] = static_cast<uint8_t>(v >> 8);
        out[at + 1] = static_cast<uint8_t>(v);
    };
    put16(0, u16(0));
    put16(2, kept.size());
    put16(4, newRecordsEnd);
    for (size_t k = 0; k < kept.size(); ++k) {
        const size_t from = kept[k], to = 6 + k * 12;
        std::copy(table.begin() + static_cast<ptrdiff_t>(from), table.begin() + static_cast<ptrdiff_t>(from + 10),
                  out.begin() + static_cast<ptrdiff_t>(to));
        const size_t length = u16(from + 8), at = recordsEnd + u16(from + 10);
        if (at + length > table.size()) {
            put16(to + 10, 0xFFFF);
            continue;
        }
        put16(to + 10, out.size() - newRecordsEnd);
        out.insert(out.end(), table.begin() + static_cast<ptrdiff_t>(at), table.begin() + static_cast<ptrdiff_t>(at + length));
    }
    // Offsets are 16 bits; a table this large is kept whole.
    if (out.size() > 0xF000)
        return std::vector<uint8_t>(table.begin(), table.end());
    return out;
}


bool ReadType1Header(const std::string& path, Type1Header& out)
{
    // The clear-text part of a Type 1 font: after the segment header of a binary file, up to
    // "eexec". Fonts with more in it than a few kilobytes are read by FreeType instead.
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    std::string text(kType1HeaderBytes, '\0');
    text.resize(std::fread(text.data(), 1, text.size(), file));
    std::fclose(file);
    return ParseType1Header(text, out);
}

namespace {

// Read through a stream of our own: FreeType would map the whole file, and unmapping it
// again costs more than the few tables read here. FreeType asks for many small pieces in a
// few places of the file, going back and forth between them: a few blocks kept at once,
// each starting a little before the piece that brought it, answer most of them.
struct FontFileBlocks {
    static constexpr unsigned long kBlock = 16384;
    struct Block {
        unsigned long start = 0;
        unsigned long length = 0;
        unsigned long lastUse = 0;
        unsigned char data[kBlock];
    };
    int fd = -1;
    unsigned long uses = 0;
    Block blocks[4];

    Block& Read(Block& block, unsigned long start)
    {
        const ssize_t got = ::pread(fd, block.data, kBlock, static_cast<off_t>(start));
        block.start = start;
        block.length = got > 0 ? static_cast<unsigned long>(got) : 0;
        block.lastUse = ++uses;
        return block;
    }
    // The block holding [offset, offset + count), read when none does; count <= kBlock / 2.
    Block& Holding(unsigned long offset, unsigned long count)
    {
        Block* oldest = &blocks[0];
        for (Block& block : blocks) {
            if (block.length > 0 && offset >= block.start && offset + count <= block.start + block.length) {
                block.lastUse = ++uses;
                return block;
            }
            if (block.lastUse < oldest->lastUse)
                oldest = &block;
        }
        return Read(*oldest, offset & ~static_cast<unsigned long>(4095));
    }
};

bool ReadStyle(FT_Library library, const FileEntry& entry, StyleWithCharsets& out)
{
    // Left uninitialised: the blocks are only read where a read filled them.
    std::unique_ptr<FontFileBlocks> file(new FontFileBlocks);
    file->fd = ::open(entry.file.c_str(), O_RDONLY | O_CLOEXEC);
    if (file->fd < 0)
        return false;
    const FontFileBlocks::Block& first = file->Read(file->blocks[0], 0);

    // Opening a Type 1 font decrypts and parses all of it; its clear-text header holds what is
    // asked here.
    Type1Header header;
    // Most files are no Type 1 font: only one that starts like one is copied and searched.
    const bool type1Start = first.length >= 2 && ((first.data[0] == 0x80 && first.data[1] == 1) ||
                                                  (first.data[0] == '%' && first.data[1] == '!'));
    if (type1Start && ParseType1Header(std::string_view(reinterpret_cast<const char*>(first.data), std::min<size_t>(first.length, kType1HeaderBytes)), header)) {
        ::close(file->fd);
        out.style.file = entry.file;
        out.style.index = entry.index;
        out.style.bold = header.bold;
        out.style.italic = header.italic;
        out.style.postScriptName = header.fontName;
        out.faceName = header.familyName.empty() ? header.fontName : header.familyName;
        out.charsets = {kAnsiCharset};
        return true;
    }

    struct stat info {};
    if (::fstat(file->fd, &info) != 0 || info.st_size <= 0) {
        ::close(file->fd);
        return false;
    }
    FT_StreamRec stream{};
    stream.size = static_cast<unsigned long>(info.st_size);
    stream.descriptor.pointer = file.get();
    stream.read = [](FT_Stream s, unsigned long offset, unsigned char* buffer, unsigned long count) -> unsigned long {
        if (count == 0)
            return offset <= s->size ? 0 : 1;
        auto* f = static_cast<FontFileBlocks*>(s->descriptor.pointer);
        if (count > FontFileBlocks::kBlock / 2) {
            const ssize_t got = ::pread(f->fd, buffer, count, static_cast<off_t>(offset));
            return got > 0 ? static_cast<unsigned long>(got) : 0;
        }
        const FontFileBlocks::Block& block = f->Holding(offset, count);
        if (offset < block.start || offset >= block.start + block.length)
            return 0;
        const unsigned long served = std::min(count, block.start + block.length - offset);
        std::memcpy(buffer, block.data + (offset - block.start), served);
        return served;
    };
    stream.close = [](FT_Stream s) { ::close(static_cast<FontFileBlocks*>(s->descriptor.pointer)->fd); };
    FT_Open_Args args{};
    args.flags = FT_OPEN_STREAM;
    args.stream = &stream;
    FT_Face face = nullptr;
    // FreeType closes the stream, also when the face cannot be made.
    if (FT_Open_Face(library, &args, entry.index, &face) != 0)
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
    // Only the PostScript names are read from the table later on.
    out.style.nameTable = PostScriptNameRecords(out.style.nameTable);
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

std::vector<InstalledFace> ReadInstalledFaces(FcConfig* config)
{
    std::vector<FileEntry> files = ListFontFiles(config);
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

// The faces last read, with what they were read under. The configuration itself is let go at
// once: it holds every font cache of the system mapped.
struct FaceCache {
    bool read = false;
    std::shared_ptr<const std::vector<InstalledFace>> faces;
    FaceSources sources;
    time_t rescanTime = 0;
};

std::vector<std::string> Paths(FcStrList* list)
{
    std::vector<std::string> paths;
    if (!list)
        return paths;
    while (FcChar8* path = FcStrListNext(list))
        paths.emplace_back(reinterpret_cast<const char*>(path));
    FcStrListDone(list);
    return paths;
}

// The newest modification time among the paths that exist, or -1 when none does.
time_t Newest(const std::vector<std::string>& paths)
{
    time_t newest = -1;
    for (const auto& path : paths) {
        struct stat info {};
        if (::stat(path.c_str(), &info) == 0)
            newest = std::max(newest, info.st_mtime);
    }
    return newest;
}

// The clock files are dated by. time() reads a coarser one, which can still show the second
// before a file just written.
time_t FileClockNow()
{
    timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    return now.tv_sec;
}

// Whether the files and folders the faces were read from are unchanged, the way fontconfig
// decides it for a configuration it keeps: a font folder dated in the future is taken as
// unchanged.
bool UpToDate(FaceCache& cache)
{
    const time_t now = FileClockNow();
    time_t configTime = -1;
    for (int kind : {0, 1, 3, 4})
        configTime = std::max(configTime, Newest(cache.sources.paths[kind]));
    const time_t fontTime = Newest(cache.sources.paths[2]);
    if ((configTime >= 0 && configTime > cache.rescanTime) || (fontTime >= 0 && fontTime > cache.rescanTime)) {
        if (!(fontTime >= 0 && fontTime > now))
            return false;
    }
    cache.rescanTime = now;
    return true;
}

// The variables that choose fontconfig's configuration, as one line.
std::string ConfigurationVariables()
{
    std::string line;
    for (const char* name : {"FONTCONFIG_FILE", "FONTCONFIG_PATH", "FONTCONFIG_SYSROOT"}) {
        const char* value = std::getenv(name);
        line += std::string(name) + '=' + (value ? value : "") + '\t';
    }
    return line;
}

// Where the usual configuration takes the user's own files and fonts from.
std::vector<std::string> UserPlaces()
{
    const std::string config = ConfigHome().string(), home = HomeDir().string();
    return {config + "/fontconfig/conf.d", config + "/fontconfig/fonts.conf", (DataHome() / "fonts").string(),
            home + "/.fonts.conf.d",       home + "/.fonts.conf",             home + "/.fonts"};
}

// Every configuration file's folder, once, unless listed as a configuration folder already.
std::vector<std::string> ConfigurationParents(const FaceSources& sources)
{
    std::set<std::string> seen(sources.paths[1].begin(), sources.paths[1].end());
    std::vector<std::string> parents;
    for (const auto& file : sources.paths[0]) {
        const size_t slash = file.rfind('/');
        if (slash == std::string::npos)
            continue;
        std::string parent = file.substr(0, slash == 0 ? 1 : slash);
        if (seen.insert(parent).second)
            parents.push_back(std::move(parent));
    }
    return parents;
}

// The whole of a regular file of at most `limit` bytes; false otherwise.
bool ReadWholeFile(const std::string& path, size_t limit, std::string& out)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info {};
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && static_cast<size_t>(info.st_size) <= limit;
    if (ok) {
        out.resize(static_cast<size_t>(info.st_size));
        size_t have = 0;
        while (ok && have < out.size()) {
            const ssize_t got = ::read(fd, out.data() + have, out.size() - have);
            ok = got > 0;
            have += ok ? static_cast<size_t>(got) : 0;
        }
    }
    ::close(fd);
    return ok;
}

// The file the faces are shared through between processes: TIDE_FONT_TABLE_CACHE when set (none
// when it is empty), else one in the user's cache folder. Reading every face costs a short run
// most of its start-up.
std::string SharedFacesFile()
{
    if (const char* named = std::getenv("TIDE_FONT_TABLE_CACHE"))
        return named;
    return (CacheHome() / "tideway-data" / "installed-faces").string();
}

// The faces of the shared file when nothing they were read under has changed since: then
// fontconfig is not even loaded.
bool LoadSharedFaces(const std::string& file, const std::string& variables, FaceCache& cache)
{
    std::string data;
    std::string_view key;
    FaceSources stored;
    if (!ReadWholeFile(file, size_t{256} << 20, data) || !StoredFacesKey(data, key) ||
        !ParseFaceSourcesKey(key, stored) || stored.variables != variables)
        return false;
    stored.paths[4] = UserPlaces();
    std::vector<InstalledFace> faces;
    if (FaceSourcesKey(stored) != key || !DecodeInstalledFaces(data, key, faces))
        return false;
    cache.sources = std::move(stored);
    cache.faces = std::make_shared<const std::vector<InstalledFace>>(std::move(faces));
    return true;
}

void SaveSharedFaces(const std::string& file, const FaceCache& cache)
{
    const std::string key = FaceSourcesKey(cache.sources);
    if (key.empty())
        return;
    // The folders of the default place may not exist yet; they hold nothing for other users.
    if (!std::getenv("TIDE_FONT_TABLE_CACHE"))
        for (size_t slash = file.find('/', 1); slash != std::string::npos; slash = file.find('/', slash + 1))
            ::mkdir(file.substr(0, slash).c_str(), 0700);
    SaveFile(file, EncodeInstalledFaces(key, *cache.faces), LineEnds::kAsGiven);
}

std::shared_ptr<const std::vector<InstalledFace>> CurrentFaces()
{
    // A process that converts many files reads the faces again only when the configuration
    // variables, a configuration file or a font folder change.
    static std::mutex mutex;
    static FaceCache cache;
    static const auto kNone = std::make_shared<const std::vector<InstalledFace>>();
    std::lock_guard<std::mutex> lock(mutex);
    const std::string variables = ConfigurationVariables();
    if (cache.read && cache.sources.variables == variables && UpToDate(cache))
        return cache.faces;
    cache = FaceCache();
    const time_t started = FileClockNow();
    const std::string shared = SharedFacesFile();
    if (shared.empty() || !LoadSharedFaces(shared, variables, cache)) {
        FcConfig* config = FcInitLoadConfigAndFonts();
        if (!config)
            return kNone;
        cache.sources.variables = variables;
        cache.sources.paths[0] = Paths(FcConfigGetConfigFiles(config));
        cache.sources.paths[1] = Paths(FcConfigGetConfigDirs(config));
        cache.sources.paths[2] = Paths(FcConfigGetFontDirs(config));
        cache.sources.paths[3] = ConfigurationParents(cache.sources);
        cache.sources.paths[4] = UserPlaces();
        cache.faces = std::make_shared<const std::vector<InstalledFace>>(ReadInstalledFaces(config));
        FcConfigDestroy(config);
        if (!shared.empty())
            SaveSharedFaces(shared, cache);
    }
    cache.rescanTime = started;
    cache.read = true;
    return cache.faces;
}

// The holds alive, one a thread: the exported libraries keep no thread-local data.
struct ActiveHolds {
    std::mutex mutex;
    std::vector<std::pair<std::thread::id, InstalledFacesHold*>> byThread;

    auto Find(std::thread::id thread)
    {
        return std::find_if(byThread.begin(), byThread.end(), [thread](const auto& entry) { return entry.first == thread; });
    }
};

ActiveHolds& Holds()
{
    // An object, not a pointer to a heap one: a library unloaded would leave that behind.
    static ActiveHolds holds;
    return holds;
}

} // namespace

InstalledFacesHold::InstalledFacesHold() : outer_(nullptr)
{
    ActiveHolds& holds = Holds();
    std::lock_guard<std::mutex> lock(holds.mutex);
    const std::thread::id thread = std::this_thread::get_id();
    if (auto it = holds.Find(thread); it != holds.byThread.end())
        outer_ = it->second;
    else
        holds.byThread.emplace_back(thread, this);
}

InstalledFacesHold::~InstalledFacesHold()
{
    if (outer_)
        return;
    ActiveHolds& holds = Holds();
    std::lock_guard<std::mutex> lock(holds.mutex);
    if (auto it = holds.Find(std::this_thread::get_id()); it != holds.byThread.end())
        holds.byThread.erase(it);
}

std::shared_ptr<const std::vector<InstalledFace>> SharedInstalledFaces()
{
    InstalledFacesHold* hold = nullptr;
    {
        ActiveHolds& holds = Holds();
        std::lock_guard<std::mutex> lock(holds.mutex);
        if (auto it = holds.Find(std::this_thread::get_id()); it != holds.byThread.end())
            hold = it->second;
    }
    // Only the hold's own thread reads or writes its faces.
    if (!hold)
        return CurrentFaces();
    if (!hold->faces_)
        hold->faces_ = CurrentFaces();
    return hold->faces_;
}

std::vector<InstalledFace> EnumerateInstalledFaces()
{
    return *SharedInstalledFaces();
}

} // namespace platform
