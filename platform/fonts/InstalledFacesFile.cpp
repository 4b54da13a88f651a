/*
 * Turns a list of faces into one byte string and back, and builds the text key that ties such a
 * list to the state of its sources. The bytes run: format line, key, face count, faces; a string
 * carries its length in front. Decoding goes through a bounds-checked reader and stops at the
 * first value that does not fit. A stored key can be read alone, parsed back into its sources and
 * built anew from them: the two texts are equal as long as no modification time has moved.
 */
#include "platform/fonts/InstalledFacesFile.h"

#include <sys/stat.h>

#include <cstdint>

namespace platform {

namespace {

// Nothing else in the data tells its layout, so a change to the encoding needs a change here too,
// or older data would be read wrongly.
constexpr std::string_view kMagic = "tide installed faces 2\n";

// Low byte first on any machine: 300 is written as 2C 01 00 00.
void PutU32(std::string& out, uint64_t v)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<char>(v >> shift & 0xFF));
}

void PutBytes(std::string& out, std::string_view bytes)
{
    PutU32(out, bytes.size());
    out.append(bytes);
}

// Keeps at_ <= data_.size(), so the subtractions below cannot wrap. A failed read may have moved
// at_ past a length already, so reading must not go on after one.
class Reader {
public:
    explicit Reader(std::string_view data) : data_(data) {}

    bool U32(uint32_t& v)
    {
        if (data_.size() - at_ < 4)
            return false;
        v = 0;
        // The cast keeps a char of 0x80 or more from spreading its sign over the higher bytes.
        for (int i = 3; i >= 0; --i)
            v = v << 8 | static_cast<uint8_t>(data_[at_ + static_cast<size_t>(i)]);
        at_ += 4;
        return true;
    }
    bool Int(int& v)
    {
        uint32_t u = 0;
        if (!U32(u))
            return false;
        v = static_cast<int32_t>(u);
        return true;
    }
    bool Flag(bool& v)
    {
        uint32_t u = 0;
        if (!U32(u) || u > 1)
            return false;
        v = u == 1;
        return true;
    }
    // The view points into the reader's data and lives no longer than that buffer.
    bool Bytes(std::string_view& v)
    {
        uint32_t n = 0;
        if (!U32(n) || data_.size() - at_ < n)
            return false;
        v = data_.substr(at_, n);
        at_ += n;
        return true;
    }
    bool String(std::string& v)
    {
        std::string_view bytes;
        if (!Bytes(bytes))
            return false;
        v.assign(bytes);
        return true;
    }
    // A count of items each taking at least `least` bytes, so that a damaged count cannot ask
    // for more memory than the file could describe.
    bool Count(uint32_t& n, size_t least)
    {
        // Dividing avoids a product that could overflow: with 100 bytes left and 24 per item, at
        // most 4 pass.
        return U32(n) && n <= (data_.size() - at_) / least;
    }
    bool AtEnd() const { return at_ == data_.size(); }

private:
    std::string_view data_;
    size_t at_ = 0;
};

// Reads in the very order EncodeInstalledFaces writes. The 24 is a style with empty strings: two
// flags, the index and three lengths, four bytes each.
bool DecodeFace(Reader& in, InstalledFace& face)
{
    uint32_t styles = 0, charsets = 0;
    if (!in.String(face.faceName) || !in.String(face.family) || !in.Flag(face.alias) || !in.Count(styles, 24))
        return false;
    face.styles.resize(styles);
    for (auto& style : face.styles) {
        std::string_view table;
        if (!in.Flag(style.bold) || !in.Flag(style.italic) || !in.String(style.file) || !in.Int(style.index) ||
            !in.String(style.postScriptName) || !in.Bytes(table))
            return false;
        style.nameTable.assign(table.begin(), table.end());
    }
    if (!in.Count(charsets, 4))
        return false;
    face.charsets.resize(charsets);
    for (int& charset : face.charsets) {
        if (!in.Int(charset))
            return false;
    }
    return true;
}

} // namespace

std::string EncodeInstalledFaces(std::string_view key, const std::vector<InstalledFace>& faces)
{
    std::string out(kMagic);
    PutBytes(out, key);
    PutU32(out, faces.size());
    for (const auto& face : faces) {
        PutBytes(out, face.faceName);
        PutBytes(out, face.family);
        PutU32(out, face.alias ? 1 : 0);
        PutU32(out, face.styles.size());
        for (const auto& style : face.styles) {
            PutU32(out, style.bold ? 1 : 0);
            PutU32(out, style.italic ? 1 : 0);
            PutBytes(out, style.file);
            PutU32(out, static_cast<uint32_t>(style.index));
            PutBytes(out, style.postScriptName);
            PutBytes(out, std::string_view(reinterpret_cast<const char*>(style.nameTable.data()), style.nameTable.size()));
        }
        PutU32(out, face.charsets.size());
        for (int charset : face.charsets)
            PutU32(out, static_cast<uint32_t>(charset));
    }
    return out;
}

bool DecodeInstalledFaces(std::string_view data, std::string_view key, std::vector<InstalledFace>& out)
{
    out.clear();
    if (data.substr(0, kMagic.size()) != kMagic)
        return false;
    Reader in(data.substr(kMagic.size()));
    std::string_view stored;
    uint32_t count = 0;
    if (!in.Bytes(stored) || stored != key || !in.Count(count, 16))
        return false;
    // Filled apart from `out`, so that a failure halfway hands out no partial list.
    std::vector<InstalledFace> faces(count);
    for (auto& face : faces) {
        if (!DecodeFace(in, face))
            return false;
    }
    if (!in.AtEnd())
        return false;
    out = std::move(faces);
    return true;
}

// Checks only the head: true does not mean that the faces after the key decode.
bool StoredFacesKey(std::string_view data, std::string_view& key)
{
    if (data.substr(0, kMagic.size()) != kMagic)
        return false;
    Reader in(data.substr(kMagic.size()));
    return in.Bytes(key);
}

namespace {

// Nanoseconds too: a folder changed again within the second the faces were read in must not
// pass for unchanged.
std::string ModificationTime(const std::string& path)
{
    struct stat info {};
    // A real time has a '.' in it, so "-1" equals none and a path that appears or vanishes changes
    // the key.
    if (::stat(path.c_str(), &info) != 0)
        return "-1";
    return std::to_string(static_cast<long long>(info.st_mtim.tv_sec)) + '.' +
           std::to_string(static_cast<long long>(info.st_mtim.tv_nsec));
}

} // namespace

std::string FaceSourcesKey(const FaceSources& sources)
{
    // Line breaks separate the key's entries; one inside a value would be parsed as the start of
    // another.
    if (sources.variables.find('\n') != std::string::npos)
        return {};
    std::string key = sources.variables + '\n';
    for (int kind = 0; kind < FaceSources::kKinds; ++kind) {
        key += '#' + std::to_string(kind) + '\n';
        for (const auto& path : sources.paths[kind]) {
            if (path.find('\n') != std::string::npos)
                return {};
            key += path + '\t' + ModificationTime(path) + '\n';
        }
    }
    return key;
}

bool ParseFaceSourcesKey(std::string_view key, FaceSources& out)
{
    out = FaceSources();
    size_t end = key.find('\n');
    if (end == std::string_view::npos)
        return false;
    out.variables.assign(key.substr(0, end));
    int kind = -1;
    for (size_t at = end + 1; at < key.size(); at = end + 1) {
        end = key.find('\n', at);
        if (end == std::string_view::npos)
            return false;
        const std::string_view line = key.substr(at, end - at);
        // Only the next kind's heading counts, from "#0" on. One out of turn is taken for a path
        // line and refused for want of a tab.
        if (line.size() == 2 && line[0] == '#' && line[1] == static_cast<char>('0' + kind + 1)) {
            ++kind;
            continue;
        }
        // The last tab, since a path may hold tabs itself while the time after it has none.
        const size_t tab = line.rfind('\t');
        if (kind < 0 || kind >= FaceSources::kKinds || tab == std::string_view::npos || tab == 0)
            return false;
        out.paths[kind].emplace_back(line.substr(0, tab));
    }
    return kind == FaceSources::kKinds - 1;
}

} // namespace platform
