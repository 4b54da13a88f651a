#include "platform/fonts/LogicalFont.h"

#include "platform/fonts/FontCharsets.h"
#include "platform/fonts/FontMatch.h"
#include "platform/fonts/InstalledFaces.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_OUTLINE_H
#include FT_ADVANCES_H

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <map>
#include <mutex>
#include <unordered_map>
#include <utility>

namespace platform {

namespace {

// The code point at `i`, a surrogate pair taken whole (`i` then stands on its second unit).
char32_t CodePointAt(std::u16string_view text, size_t& i)
{
    const char32_t c = text[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
        ++i;
        return 0x10000 + ((c - 0xD800) << 10) + (text[i] - 0xDC00);
    }
    return c;
}

} // namespace

// A character's design advance and glyph, kept for the characters below U+0100.
struct CodeAdvance {
    int advance = -1;
    FT_UInt glyph = 0;
};

// One opened font file with its design-unit measures. FreeType faces are not safe to share,
// so every use of the face holds the file's mutex.
class FontFile {
public:
    ~FontFile() { Release(); }

    // Null when the file cannot be read as a face with an em.
    static std::shared_ptr<FontFile> Open(const std::string& path, int index);

    int unitsPerEm = 0;
    double winAscent = 0;
    double winDescent = 0;
    double lineGap = 0;
    double hheaHeight = 0;
    bool hasWinMetrics = false;
    double avgCharWidth = 0;
    double maxAdvance = 0;
    // The Unicode map's codes, and those with the private-use codes a symbol face shows.
    std::shared_ptr<const std::vector<UnicodeRange>> ranges;
    std::shared_ptr<const std::vector<UnicodeRange>> symbolRanges;

    // The glyph for a character: the Unicode map, then for a symbol face the byte codes of
    // its other maps.
    FT_UInt GlyphFor(char32_t c, bool symbol) const
    {
        FT_UInt glyph = FT_Get_Char_Index(face_, c);
        if (glyph == 0 && symbol && (c < 0x100 || (c >= 0xF000 && c <= 0xF0FF)))
            glyph = byteGlyphs_[c & 0xFF];
        return glyph;
    }

    // The sum of hinted advances in pixels at the given pixel sizes; `cache` (by glyph) is
    // the caller's for that size.
    bool HintedWidth(std::u16string_view text, int xPixels, int yPixels, bool symbol,
                     std::unordered_map<FT_UInt, int>& cache, int& width)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        width = 0;
        if (!Ready()) return false;
        long sum = 0;
        for (size_t i = 0; i < text.size(); ++i) {
            const FT_UInt glyph = GlyphFor(CodePointAt(text, i), symbol);
            auto it = cache.find(glyph);
            if (it == cache.end()) {
                if (!SetPixelSizes(xPixels, yPixels)) return false;
                int advance = 0;
                if (FT_Load_Glyph(face_, glyph, FT_LOAD_DEFAULT) == 0)
                    advance = static_cast<int>((face_->glyph->advance.x + 32) >> 6);
                it = cache.emplace(glyph, advance).first;
            }
            sum += it->second;
        }
        width = static_cast<int>(std::min<long>(sum, 0x7FFFFFFF));
        return true;
    }

    // The sum of the glyphs' advances in design units with the face's kerning of each pair of
    // neighbours, as a browser sets text. `cache` (by glyph) and `byCode` (characters below
    // U+0100, advance -1 until known) are the caller's for the same `symbol`.
    bool DesignWidth(std::u16string_view text, bool symbol, std::unordered_map<FT_UInt, int>& cache,
                     std::array<CodeAdvance, 256>& byCode, long long& sum)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        sum = 0;
        if (!Ready()) return false;
        const bool kerned = FT_HAS_KERNING(face_);
        FT_UInt previous = 0;
        for (size_t i = 0; i < text.size(); ++i) {
            const char32_t c = CodePointAt(text, i);
            FT_UInt glyph = 0;
            if (c < byCode.size() && byCode[c].advance >= 0) {
                glyph = byCode[c].glyph;
                sum += byCode[c].advance;
            } else {
                glyph = GlyphFor(c, symbol);
                auto it = cache.find(glyph);
                if (it == cache.end()) {
                    FT_Fixed advance = 0;
                    if (FT_Get_Advance(face_, glyph, FT_LOAD_NO_SCALE, &advance) != 0) advance = 0;
                    it = cache.emplace(glyph, static_cast<int>(advance)).first;
                }
                if (c < byCode.size()) byCode[c] = {it->second, glyph};
                sum += it->second;
            }
            if (kerned && previous && glyph)
                sum += Kerning(previous, glyph);
            previous = glyph;
        }
        sum = std::max<long long>(sum, 0);
        return true;
    }

    bool UnscaledAdvance(char32_t code, int& advance)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        advance = 0;
        if (!Ready()) return false;
        if (defaultMap_) FT_Set_Charmap(face_, defaultMap_);
        FT_UInt glyph = FT_Get_Char_Index(face_, code);
        // Symbol fonts keep their codes in the private area of a symbol character map.
        for (int i = 0; i < face_->num_charmaps && glyph == 0; ++i) {
            FT_CharMap map = face_->charmaps[i];
            if (map->platform_id != 3 || map->encoding_id != 0) continue;
            if (FT_Set_Charmap(face_, map) != 0) continue;
            for (FT_ULong c : {FT_ULong(code), FT_ULong(code) + 0xF000, FT_ULong(code) + 0xF100, FT_ULong(code) + 0xF200})
                if ((glyph = FT_Get_Char_Index(face_, c)) != 0) break;
        }
        if (defaultMap_) FT_Set_Charmap(face_, defaultMap_);
        if (FT_Load_Glyph(face_, glyph, FT_LOAD_NO_SCALE) != 0) return false;
        advance = static_cast<int>(face_->glyph->metrics.horiAdvance);
        return true;
    }

    // The glyph's outline at the given pixel sizes, in pixels times `scale`, hinted as a screen
    // hints black-and-white text: stems and heights snap to whole pixels, so a thin stem keeps
    // a pixel. The auto-hinter does it in both directions whatever hints the face carries.
    bool Outline(char32_t c, bool symbol, int xPixels, int yPixels, double scale, GlyphOutline& out)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        out.points.clear();
        out.kinds.clear();
        if (!Ready()) return false;
        if (!SetPixelSizes(xPixels, yPixels)) return false;
        if (FT_Load_Glyph(face_, GlyphFor(c, symbol), FT_LOAD_TARGET_MONO | FT_LOAD_FORCE_AUTOHINT | FT_LOAD_NO_BITMAP) !=
                0 ||
            face_->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
            return false;
        const double xScale = scale / 64, yScale = scale / 64;
        struct Sink {
            GlyphOutline& out;
            double xScale, yScale;
            GlyphOutline::Point last;
            void Add(const FT_Vector* v, uint8_t kind)
            {
                last = {v->x * xScale, v->y * yScale};
                out.points.push_back(last);
                out.kinds.push_back(kind);
            }
        } sink{out, xScale, yScale, {}};
        FT_Outline_Funcs funcs{};
        funcs.move_to = [](const FT_Vector* to, void* user) {
            static_cast<Sink*>(user)->Add(to, GlyphOutline::kMove);
            return 0;
        };
        funcs.line_to = [](const FT_Vector* to, void* user) {
            static_cast<Sink*>(user)->Add(to, GlyphOutline::kLine);
            return 0;
        };
        // A quadratic curve as the cubic that traces it.
        funcs.conic_to = [](const FT_Vector* control, const FT_Vector* to, void* user) {
            auto* s = static_cast<Sink*>(user);
            const GlyphOutline::Point p0 = s->last, c{control->x * s->xScale, control->y * s->yScale},
                                      p3{to->x * s->xScale, to->y * s->yScale};
            s->out.points.push_back({p0.x + 2.0 / 3 * (c.x - p0.x), p0.y + 2.0 / 3 * (c.y - p0.y)});
            s->out.points.push_back({p3.x + 2.0 / 3 * (c.x - p3.x), p3.y + 2.0 / 3 * (c.y - p3.y)});
            s->out.kinds.insert(s->out.kinds.end(), 2, GlyphOutline::kCubic);
            s->Add(to, GlyphOutline::kCubic);
            return 0;
        };
        funcs.cubic_to = [](const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
            auto* s = static_cast<Sink*>(user);
            s->Add(c1, GlyphOutline::kCubic);
            s->Add(c2, GlyphOutline::kCubic);
            s->Add(to, GlyphOutline::kCubic);
            return 0;
        };
        if (FT_Outline_Decompose(&face_->glyph->outline, &funcs, &sink) != 0) {
            out.points.clear();
            out.kinds.clear();
            return false;
        }
        return true;
    }

private:
    // The face's unscaled kerning of a pair of glyphs. Text fitting asks for the same pairs
    // again and again, and the face finds each in its table at some cost: the answers are kept,
    // up to kMostKeptPairs of them.
    long Kerning(FT_UInt left, FT_UInt right)
    {
        constexpr size_t kMostKeptPairs = size_t{1} << 14;
        const uint64_t key = uint64_t{left} << 32 | right;
        if (const auto kept = kerning_.find(key); kept != kerning_.end())
            return kept->second;
        FT_Vector kern{0, 0};
        const long x = FT_Get_Kerning(face_, left, right, FT_KERNING_UNSCALED, &kern) == 0 ? kern.x : 0;
        if (kerning_.size() < kMostKeptPairs)
            kerning_.emplace(key, x);
        return x;
    }

    // Coverage and metrics are read once at opening; the face itself, with its mapped file and
    // its library, is opened again only when a glyph has to be measured.
    bool Ready()
    {
        if (face_) return true;
        if (FT_Init_FreeType(&library_) != 0) {
            library_ = nullptr;
            return false;
        }
        if (FT_New_Face(library_, path_.c_str(), index_, &face_) != 0) {
            face_ = nullptr;
            Release();
            return false;
        }
        defaultMap_ = face_->charmap;
        sizeX_ = sizeY_ = -1;
        return true;
    }

    // The face's size, set only when it changes.
    bool SetPixelSizes(int xPixels, int yPixels)
    {
        if (sizeX_ == xPixels && sizeY_ == yPixels) return true;
        if (FT_Set_Pixel_Sizes(face_, static_cast<FT_UInt>(xPixels), static_cast<FT_UInt>(yPixels)) != 0) {
            sizeX_ = sizeY_ = -1;
            return false;
        }
        sizeX_ = xPixels;
        sizeY_ = yPixels;
        return true;
    }

    void Release()
    {
        if (face_) FT_Done_Face(face_);
        if (library_) FT_Done_FreeType(library_);
        face_ = nullptr;
        library_ = nullptr;
        defaultMap_ = nullptr;
    }

    std::string path_;
    int index_ = 0;
    FT_Library library_ = nullptr;
    FT_Face face_ = nullptr;
    FT_CharMap defaultMap_ = nullptr;
    std::array<FT_UInt, 256> byteGlyphs_{};
    int sizeX_ = -1;
    int sizeY_ = -1;
    std::unordered_map<uint64_t, long> kerning_;
    std::mutex mutex_;
};

namespace {

constexpr UnicodeRange kSymbolRange = {0xF020, 0xF0FF};

std::vector<UnicodeRange> MergeRanges(std::vector<UnicodeRange> ranges)
{
    std::sort(ranges.begin(), ranges.end(), [](const UnicodeRange& a, const UnicodeRange& b) { return a.first < b.first; });
    std::vector<UnicodeRange> merged;
    for (const UnicodeRange& r : ranges) {
        if (!merged.empty() && r.first <= merged.back().last + 1)
            merged.back().last = std::max(merged.back().last, r.last);
        else
            merged.push_back(r);
    }
    return merged;
}

} // namespace

std::shared_ptr<FontFile> FontFile::Open(const std::string& path, int index)
{
    auto file = std::make_shared<FontFile>();
    if (FT_Init_FreeType(&file->library_) != 0) {
        file->library_ = nullptr;
        return nullptr;
    }
    FT_Face face = nullptr;
    file->path_ = path;
    file->index_ = index;
    if (FT_New_Face(file->library_, path.c_str(), index, &face) != 0) {
        // A collection whose index went astray still measures with its first face.
        if (index == 0 || FT_New_Face(file->library_, path.c_str(), 0, &face) != 0) return nullptr;
        file->index_ = 0;
    }
    file->face_ = face;
    if (face->units_per_EM == 0) return nullptr;
    file->unitsPerEm = face->units_per_EM;
    file->defaultMap_ = face->charmap;

    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    const auto* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
    if (hhea) {
        file->lineGap = hhea->Line_Gap;
        file->hheaHeight = hhea->Ascender - hhea->Descender;
        file->maxAdvance = hhea->advance_Width_Max;
    } else {
        file->hheaHeight = face->ascender - face->descender;
        file->maxAdvance = face->max_advance_width;
    }
    if (os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
        file->hasWinMetrics = hhea != nullptr;
        file->winAscent = os2->usWinAscent;
        file->winDescent = os2->usWinDescent;
        file->avgCharWidth = os2->xAvgCharWidth;
    } else {
        file->winAscent = hhea ? hhea->Ascender : face->ascender;
        file->winDescent = -(hhea ? hhea->Descender : face->descender);
        if (file->winAscent + file->winDescent <= 0) {
            file->winAscent = face->units_per_EM;
            file->winDescent = 0;
        }
    }

    std::vector<UnicodeRange> ranges;
    if (face->charmap && face->charmap->encoding == FT_ENCODING_UNICODE) {
        FT_UInt glyph = 0;
        for (FT_ULong c = FT_Get_First_Char(face, &glyph); glyph != 0; c = FT_Get_Next_Char(face, c, &glyph)) {
            if (!ranges.empty() && ranges.back().last + 1 == c)
                ranges.back().last = static_cast<char32_t>(c);
            else
                ranges.push_back({static_cast<char32_t>(c), static_cast<char32_t>(c)});
        }
    }
    ranges = MergeRanges(std::move(ranges));
    file->ranges = std::make_shared<const std::vector<UnicodeRange>>(ranges);
    if (file->avgCharWidth <= 0) {
        // Without an OS/2 average the lower-case x stands for it.
        FT_UInt x = FT_Get_Char_Index(face, 'x');
        if (x && FT_Load_Glyph(face, x, FT_LOAD_NO_SCALE) == 0) file->avgCharWidth = face->glyph->metrics.horiAdvance;
    }

    // Byte codes through the face's other maps, for the codes a symbol face shows.
    for (int i = 0; i < face->num_charmaps; ++i) {
        FT_CharMap map = face->charmaps[i];
        if (map == file->defaultMap_ && map->encoding == FT_ENCODING_UNICODE) continue;
        if (FT_Set_Charmap(face, map) != 0) continue;
        for (FT_ULong b = 0x20; b < 0x100; ++b) {
            if (file->byteGlyphs_[b]) continue;
            FT_UInt g = map->encoding == FT_ENCODING_MS_SYMBOL ? FT_Get_Char_Index(face, 0xF000 | b) : 0;
            if (!g) g = FT_Get_Char_Index(face, b);
            file->byteGlyphs_[b] = g;
        }
    }
    if (file->defaultMap_) FT_Set_Charmap(face, file->defaultMap_);
    if (!file->defaultMap_ || file->defaultMap_->encoding != FT_ENCODING_UNICODE) {
        for (FT_ULong b = 0x20; b < 0x100; ++b)
            if (!file->byteGlyphs_[b] && face->charmap) file->byteGlyphs_[b] = FT_Get_Char_Index(face, b);
    }
    // A symbol face shows the byte codes its own map gives a glyph, as a symbol font's text
    // carries them, as well as their private-use forms.
    ranges.push_back(kSymbolRange);
    for (char32_t b = 0x20; b < 0x100; ++b)
        if (file->byteGlyphs_[b]) ranges.push_back({b, b});
    file->symbolRanges = std::make_shared<const std::vector<UnicodeRange>>(MergeRanges(std::move(ranges)));
    file->Release();
    return file;
}

namespace {

// The opened files, shared by every font made of them; the ones nobody holds are let go when
// the cache is full.
std::shared_ptr<FontFile> OpenCached(const std::string& path, int index)
{
    static std::mutex mutex;
    static std::map<std::pair<std::string, int>, std::shared_ptr<FontFile>> files;
    constexpr size_t kMaxFiles = 48;
    std::lock_guard<std::mutex> lock(mutex);
    const auto key = std::make_pair(path, index);
    auto it = files.find(key);
    if (it != files.end()) return it->second;
    if (files.size() >= kMaxFiles) {
        for (auto i = files.begin(); i != files.end();)
            i = !i->second || i->second.use_count() == 1 ? files.erase(i) : std::next(i);
        if (files.size() >= kMaxFiles) files.clear();
    }
    std::shared_ptr<FontFile> file = FontFile::Open(path, index);
    files.emplace(key, file);
    return file;
}

std::string Lower(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

bool IsEastAsian(int charset)
{
    return charset == kShiftJisCharset || charset == kHangulCharset || charset == kJohabCharset ||
           charset == kGb2312Charset || charset == kBig5Charset;
}

bool HasCharset(const InstalledFace& face, int charset)
{
    return std::find(face.charsets.begin(), face.charsets.end(), charset) != face.charsets.end();
}

const InstalledFace* FindByName(const std::vector<InstalledFace>& faces, const std::string& lowerName)
{
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    for (const InstalledFace& face : faces)
        if (face.faceName.size() == lowerName.size() &&
            std::equal(face.faceName.begin(), face.faceName.end(), lowerName.begin(),
                       [&](char a, char b) { return lower(a) == b; }))
            return &face;
    return nullptr;
}

// The face the system falls back to for a face it does not have: by charset first, then by
// pitch and family.
const InstalledFace* FallbackFace(const std::vector<InstalledFace>& faces, int charset, int pitchAndFamily)
{
    const bool fixed = (pitchAndFamily & 3) == 1;
    const int family = pitchAndFamily & 0xF0;
    std::vector<const char*> names;
    switch (charset) {
    case kShiftJisCharset: names = {fixed ? "MS Gothic" : family == 0x10 ? "MS Mincho" : "MS PGothic", "MS Gothic"}; break;
    case kGb2312Charset: names = {fixed ? "NSimSun" : "SimSun", "SimSun"}; break;
    case kBig5Charset: names = {fixed ? "MingLiU" : "PMingLiU", "MingLiU"}; break;
    case kSymbolCharset: names = {"Symbol", "Wingdings"}; break;
    default: break;
    }
    for (const char* name : names)
        if (const InstalledFace* face = FindByName(faces, Lower(name))) return face;
    const char* byFamily = fixed || family == 0x30 ? "Courier New" : family == 0x10 ? "Times New Roman" : "Arial";
    if (charset != kAnsiCharset && charset != 1) {
        // The charset weighs most, then pitch and family among the faces that offer it.
        if (const InstalledFace* face = FindByName(faces, Lower(byFamily)); face && HasCharset(*face, charset))
            return face;
        // An alias is a name only this side knows to stand for its family: a reader asking its
        // own font system for that name may get a face without the script. The installed faces
        // come first, an alias only when none of them has the charset.
        for (const bool alias : {false, true})
            for (const InstalledFace& face : faces)
                if (face.alias == alias && HasCharset(face, charset)) return &face;
    }
    if (const InstalledFace* face = FindByName(faces, Lower(byFamily))) return face;
    if (const InstalledFace* face = FindByName(faces, "arial")) return face;
    return faces.empty() ? nullptr : &faces.front();
}

// An installed face asked for by its PostScript name, as a PDF names the fonts it embeds
// ("LiberationSerif-Bold"): the face whose style carries that name, or the name cut back at its
// last '-'. Aliases stand aside for the family itself.
const InstalledFace* FindByPostScriptName(const std::vector<InstalledFace>& faces, const std::string& lowerName)
{
    std::string name = lowerName;
    for (;;) {
        for (const InstalledFace& face : faces)
            if (!face.alias)
                for (const InstalledStyle& style : face.styles)
                    if (!style.postScriptName.empty() && Lower(style.postScriptName) == name)
                        return &face;
        const size_t dash = name.rfind('-');
        if (dash == std::string::npos || dash == 0)
            return nullptr;
        name.resize(dash);
    }
}

struct ResolvedFace {
    std::string faceName;
    std::string file;
    int index = 0;
    bool symbol = false;
};

bool Resolve(const LogicalFontRequest& request, ResolvedFace& out)
{
    const auto held = SharedInstalledFaces();
    const std::vector<InstalledFace>& faces = *held;
    std::string name = Lower(std::string_view(request.face).substr(0, 31));
    // The names of the printer faces stand for the Windows faces that match their metrics.
    static const std::pair<const char*, const char*> kSubstitutes[] = {
        {"helvetica", "arial"}, {"times", "times new roman"}, {"courier", "courier new"}};
    for (const auto& [from, to] : kSubstitutes)
        if (name == from) name = to;
    const InstalledFace* face = name.empty() ? nullptr : FindByName(faces, name);
    if (!face && !name.empty()) face = FindByPostScriptName(faces, name);
    // A face without the East Asian script asked for gives way to one that has it.
    if (face && IsEastAsian(request.charset) && !HasCharset(*face, request.charset)) face = nullptr;
    if (!face) face = FallbackFace(faces, request.charset, request.pitchAndFamily);
    if (!face) return false;
    const InstalledStyle* style = face->MatchStyle(request.weight >= 600, request.italic);
    if (!style) return false;
    out.faceName = face->faceName;
    out.file = style->file;
    out.index = style->index;
    out.symbol = face->charsets.size() == 1 && face->charsets.front() == kSymbolCharset;
    return true;
}

std::string ConfigKey()
{
    const char* named = std::getenv("FONTCONFIG_FILE");
    return named ? named : "";
}

} // namespace

// Guarded by the file's lock.
struct LogicalFont::Advances {
    std::unordered_map<FT_UInt, int> byGlyph;
    std::unordered_map<FT_UInt, int> designByGlyph;
    // The design advances of characters below U+0100 (-1 until known): most text is measured
    // through these, without a character-map lookup.
    std::array<CodeAdvance, 256> designByCode{};
};

LogicalFont::LogicalFont(LogicalFontRequest request, std::string faceName, std::shared_ptr<FontFile> file, bool symbol)
    : request_(std::move(request)), faceName_(std::move(faceName)), file_(std::move(file)), symbol_(symbol),
      advances_(std::make_unique<Advances>())
{
    if (!file_) {
        static const auto kNone = std::make_shared<const std::vector<UnicodeRange>>();
        static const auto kSymbolOnly = std::make_shared<const std::vector<UnicodeRange>>(1, kSymbolRange);
        ranges_ = symbol_ ? kSymbolOnly : kNone;
        return;
    }
    ranges_ = symbol_ ? file_->symbolRanges : file_->ranges;
    const double cell = file_->winAscent + file_->winDescent;
    const double upem = file_->unitsPerEm;
    constexpr int kDefaultCell = 16;
    if (request_.height < 0)
        emPixels_ = -static_cast<long>(request_.height);
    else
        emPixels_ = std::max(1L, std::lround((request_.height > 0 ? request_.height : kDefaultCell) * upem / cell));
    const double scale = emPixels_ / upem;
    metrics_.ascent = static_cast<int>(std::lround(file_->winAscent * scale));
    metrics_.descent = static_cast<int>(std::lround(file_->winDescent * scale));
    metrics_.height = metrics_.ascent + metrics_.descent;
    metrics_.internalLeading = static_cast<int>(metrics_.height - emPixels_);
    // The line gap the face asks for beyond what the Windows ascent and descent already hold.
    const double leading = file_->hasWinMetrics ? file_->lineGap - (cell - file_->hheaHeight) : file_->lineGap;
    metrics_.externalLeading = static_cast<int>(std::lround(std::max(0.0, leading) * scale));
    metrics_.aveCharWidth = static_cast<int>(std::lround(file_->avgCharWidth * scale));
    metrics_.maxCharWidth = static_cast<int>(std::lround(file_->maxAdvance * scale));
    double xEm = static_cast<double>(emPixels_);
    if (request_.width > 0 && metrics_.aveCharWidth > 0) {
        xEm = static_cast<double>(emPixels_) * request_.width / metrics_.aveCharWidth;
        metrics_.maxCharWidth = static_cast<int>(std::lround(file_->maxAdvance * xEm / upem));
        metrics_.aveCharWidth = request_.width;
    }
    // FreeType takes sizes up to 0xFFFF pixels; larger ones measure at that size, scaled.
    const double shrink = std::min(1.0, static_cast<double>(kMaxPixels) / std::max<double>(emPixels_, xEm));
    extentScale_ = 1.0 / shrink;
    xEm_ = xEm;
    yPixels_ = static_cast<int>(std::clamp<long>(std::lround(emPixels_ * shrink), 1, kMaxPixels));
    xPixels_ = static_cast<int>(std::clamp<long>(std::lround(xEm * shrink), 1, kMaxPixels));
}

LogicalFont::~LogicalFont() = default;

const std::string& LogicalFont::FaceName() const { return faceName_; }

const LogicalTextMetrics& LogicalFont::Metrics() const { return metrics_; }

bool LogicalFont::TextExtent(std::u16string_view text, int& width) const
{
    width = 0;
    if (!file_) return false;
    if (!file_->HintedWidth(text, xPixels_, yPixels_, symbol_, advances_->byGlyph, width))
        return false;
    if (extentScale_ != 1.0)
        width = static_cast<int>(std::min(std::lround(width * extentScale_), 0x7FFFFFFFL));
    return true;
}

bool LogicalFont::LayoutExtent(std::u16string_view text, long long& width64) const
{
    width64 = 0;
    if (!file_ || file_->unitsPerEm <= 0) return false;
    long long design = 0;
    if (!file_->DesignWidth(text, symbol_, advances_->designByGlyph, advances_->designByCode, design)) return false;
    const double scaled = static_cast<double>(design) * xEm_ * 64 / file_->unitsPerEm;
    width64 = static_cast<long long>(std::llround(std::clamp(scaled, 0.0, 9.0e15)));
    return true;
}

bool LogicalFont::Covers(char32_t c) const
{
    auto it = std::upper_bound(ranges_->begin(), ranges_->end(), c, [](char32_t v, const UnicodeRange& r) { return v < r.first; });
    return it != ranges_->begin() && c <= std::prev(it)->last;
}

const std::vector<UnicodeRange>& LogicalFont::CoveredRanges() const { return *ranges_; }

bool LogicalFont::IsSymbol() const { return symbol_; }

bool LogicalFont::Outline(char32_t c, GlyphOutline& out) const
{
    out = GlyphOutline();
    if (!file_) return false;
    return file_->Outline(c, symbol_, xPixels_, yPixels_, extentScale_, out);
}

std::shared_ptr<const LogicalFont> CreateLogicalFont(const LogicalFontRequest& request)
{
    static std::mutex mutex;
    static std::map<std::string, ResolvedFace> resolved;
    static std::unordered_map<std::string, std::shared_ptr<const LogicalFont>> fonts;
    constexpr size_t kMaxEntries = 1024;

    LogicalFontRequest made = request;
    if (made.face.size() > 31) made.face.resize(31);
    const std::string config = ConfigKey();
    // Every field of the request, packed: text is measured phrase by phrase, and this lookup
    // runs for each of them.
    const int numbers[] = {made.height,  made.width,          made.escapement, made.weight,
                           made.charset, made.pitchAndFamily, made.italic,     made.underline,
                           made.strikeOut};
    std::string sizeKey;
    sizeKey.reserve(config.size() + made.face.size() + 2 + sizeof numbers);
    sizeKey.append(config).append(1, '\0').append(made.face).append(1, '\0');
    sizeKey.append(reinterpret_cast<const char*>(numbers), sizeof numbers);

    std::unique_lock<std::mutex> lock(mutex);
    if (auto it = fonts.find(sizeKey); it != fonts.end()) return it->second;
    const std::string faceKey = config + '\n' + Lower(made.face) + '\n' + std::to_string(made.weight >= 600) + ' ' +
                                std::to_string(made.italic) + ' ' + std::to_string(made.charset) + ' ' +
                                std::to_string(made.pitchAndFamily);
    auto face = resolved.find(faceKey);
    if (face == resolved.end()) {
        ResolvedFace found;
        lock.unlock();
        const bool ok = Resolve(made, found);
        lock.lock();
        if (!ok) return nullptr;
        if (resolved.size() >= kMaxEntries) resolved.clear();
        face = resolved.emplace(faceKey, std::move(found)).first;
    }
    const ResolvedFace chosen = face->second;
    lock.unlock();
    auto font = std::make_shared<const LogicalFont>(made, chosen.faceName, OpenCached(chosen.file, chosen.index), chosen.symbol);
    lock.lock();
    if (auto it = fonts.find(sizeKey); it != fonts.end()) return it->second;
    if (fonts.size() >= kMaxEntries) fonts.clear();
    fonts.emplace(sizeKey, font);
    return font;
}

MatchedFace::MatchedFace(std::string family, std::shared_ptr<FontFile> file) : family_(std::move(family)), file_(std::move(file)) {}

MatchedFace::~MatchedFace() = default;

int MatchedFace::UnitsPerEm() const { return file_->unitsPerEm; }

bool MatchedFace::UnscaledAdvance(char32_t code, int& advance) const { return file_->UnscaledAdvance(code, advance); }

std::shared_ptr<const MatchedFace> MatchFaceByName(const std::string& faceName)
{
    static std::mutex mutex;
    static std::string config;
    static std::unique_ptr<FontMatcher> matcher;
    static std::map<std::string, std::shared_ptr<const MatchedFace>> faces;
    constexpr size_t kMaxFaces = 1024;
    std::lock_guard<std::mutex> lock(mutex);
    const std::string now = ConfigKey();
    if (!matcher || now != config) {
        matcher = std::make_unique<FontMatcher>();
        faces.clear();
        config = now;
    }
    if (auto it = faces.find(faceName); it != faces.end()) return it->second;
    std::shared_ptr<const MatchedFace> face;
    MatchedFontFile found;
    if (matcher->Match(faceName, found) && !found.file.empty())
        if (std::shared_ptr<FontFile> file = OpenCached(found.file, found.index))
            face = std::make_shared<const MatchedFace>(found.family, std::move(file));
    if (faces.size() >= kMaxFaces) faces.clear();
    faces.emplace(faceName, face);
    return face;
}

} // namespace platform
