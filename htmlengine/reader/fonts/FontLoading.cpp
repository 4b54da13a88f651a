/*
 * Builds a complete font record from a PDF font dictionary: a FreeType face, an encoding with
 * glyph names, widths and the face name for the output. LoadFont runs the steps in a fixed order,
 * because flags and program from the descriptor steer the choice of face, the encoding steers
 * widths and charmap, and a composite font first loads its descendant through the same method and
 * takes over its face. Finished records stay in the cache and are found again by object and
 * generation number. The FreeType library must close after the last face is released.
 */
#include "htmlengine/reader/fonts/FontFiles.h"
#include "htmlengine/reader/fonts/GlyphNameTable.h"
#include "htmlengine/reader/fonts/PdfFont.h"
#include "htmlengine/reader/objects/PdfErrors.h"
#include "htmlengine/reader/objects/XrefContext.h"
#include "htmlengine/reader/streams/StreamPipeline.h"
#include "platform/fonts/StandardGlyphWidths.h"
#include "platform/text/GlyphList.h"
#include "platform/text/GlyphNameText.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace glean {

namespace {

// ZAPFDING.TTF is read up to this size.
constexpr std::size_t kMaxSubstituteSize = 80000;
// Installed font files are read up to this size.
constexpr std::size_t kMaxInstalledFontSize = 64u << 20;
// Collections met while choosing an installed face before the loader takes what it has.
constexpr int kMaxCollectionRounds = 4;
// A descendant font that is itself composite is not followed further than this.
constexpr int kMaxFontDepth = 2;
// A CID has two bytes, so a table indexed by CID needs slots 0 to 65535.
constexpr uint32_t kCidCount = 65536;
// CID widths set by the range groups of one "W" array: beyond this the groups are damaged or
// hostile and set nothing more.
constexpr uint64_t kMaxRangeWidths = 1u << 22;

// Removes one leading slash, so that names compare with plain literals whether or not the stored
// text keeps it. `node` must not be null.
std::string NameText(const CPdfObject* node)
{
    std::string text = node->text;
    if (!text.empty() && text[0] == '/') text.erase(0, 1);
    return text;
}

// Null gives false, so the result of a lookup can be passed in unchecked; IsNumber works the same
// way.
bool IsName(const CPdfObject* node)
{
    return node && node->type == kPdfName;
}

bool IsNumber(const CPdfObject* node)
{
    return node && node->type == kPdfNumber;
}

// A resolved copy, or null when the object is missing or damaged.
std::unique_ptr<CPdfObject> TryResolve(CXrefContext& context, const CPdfObject* value)
{
    if (!value) return nullptr;
    try {
        return context.Resolve(value);
    } catch (const C_PDF_Exception&) {
        return nullptr;
    }
}

// FT_New_Memory_Face reads from the buffer without copying it, which is why the bytes are shared
// with the face. Index 0 opens the first face of a collection. An unopened library, empty bytes or
// a FreeType error gives null.
std::shared_ptr<FT_FaceRec_> MakeFace(CFreeTypeLibrary& library, std::shared_ptr<const std::vector<uint8_t>> bytes)
{
    if (!library.library || !bytes || bytes->empty()) return nullptr;
    FT_Face face = nullptr;
    library.lastError = FT_New_Memory_Face(library.library, bytes->data(), static_cast<FT_Long>(bytes->size()), 0, &face);
    if (library.lastError || !face) return nullptr;
    // The bytes stay with the face until the last record lets it go.
    return std::shared_ptr<FT_FaceRec_>(face, [bytes](FT_Face f) { FT_Done_Face(f); });
}

// `face` is a plain pointer into what `faceHolder` keeps alive. Both must change together, or
// `face` would dangle once the old holder lets go.
void SetFace(CPdfFont& font, std::shared_ptr<FT_FaceRec_> face)
{
    font.faceHolder = std::move(face);
    font.face = font.faceHolder.get();
}

// Null for encodings without a table here, such as kEncodingWingdings and kEncodingNone;
// ReadEncoding then fills no base names from a table.
const GlyphNameTable* EncodingTable(EncodingId encoding)
{
    switch (encoding) {
    case kEncodingStandard: return &StandardEncodingTable();
    case kEncodingMacRoman: return &MacRomanEncodingTable();
    case kEncodingWinAnsi: return &WinAnsiEncodingTable();
    case kEncodingMacExpert: return &MacExpertEncodingTable();
    case kEncodingZapfDingbats: return &ZapfDingbatsEncodingTable();
    case kEncodingSymbol: return &SymbolEncodingTable();
    default: return nullptr;
    }
}

// Any other name gives kEncodingNone, and ReadEncoding does not replace that with its default
// choice.
EncodingId NamedEncoding(const std::string& name)
{
    if (name == "MacRomanEncoding") return kEncodingMacRoman;
    if (name == "WinAnsiEncoding") return kEncodingWinAnsi;
    if (name == "MacExpertEncoding") return kEncodingMacExpert;
    return kEncodingNone;
}

// The first charmap with this encoding decides: if FreeType refuses it, the search ends with false
// and the caller goes on to its next choice.
bool TrySetCharmap(FT_Face face, FT_Encoding encoding)
{
    for (int i = 0; i < face->num_charmaps; ++i)
        if (face->charmaps[i]->encoding == encoding) return FT_Set_Charmap(face, face->charmaps[i]) == 0;
    return false;
}

// The ids are those of the TrueType cmap table: 3,1 is Windows Unicode, 3,0 Windows symbol and 1,0
// Macintosh Roman.
bool TrySetCharmap(FT_Face face, int platform, int encoding)
{
    for (int i = 0; i < face->num_charmaps; ++i) {
        FT_CharMap map = face->charmaps[i];
        if (map->platform_id == platform && map->encoding_id == encoding) return FT_Set_Charmap(face, map) == 0;
    }
    return false;
}

} // namespace

// `installed` is borrowed and may be null; LoadFontFace then has no fallback face to turn to.
std::unique_ptr<CFreeTypeLibrary> OpenFontLibrary(CInstalledFonts* installed)
{
    auto library = std::make_unique<CFreeTypeLibrary>();
    library->installed = installed;
    library->lastError = FT_Init_FreeType(&library->library);
    if (library->lastError) ReportFatalError(14);
    return library;
}

// Clearing the pointer makes a second call harmless and lets MakeFace return null instead of using
// a closed library.
void CloseFontLibrary(CFreeTypeLibrary& library)
{
    if (library.library) FT_Done_FreeType(library.library);
    library.library = nullptr;
}

// Works on a copy of the bytes, so the caller's buffer need not outlive the call. `ownsFace`
// becomes true only when these bytes open; on the serif fallback it keeps its value, and LoadFont
// uses that to decide whether ChooseFace must run.
void LoadFontFace(CFreeTypeLibrary& library, const uint8_t* bytes, std::size_t length, CPdfFont& font)
{
    auto copy = std::make_shared<const std::vector<uint8_t>>(bytes, bytes + length);
    if (auto face = MakeFace(library, copy)) {
        SetFace(font, std::move(face));
        font.ownsFace = true;
        // No map is active until SelectCharmap chooses one.
        font.face->charmap = nullptr;
        // The program's PostScript name stands in for a missing BaseFont, so that LoadFont has a
        // name to match against the installed faces.
        if (!font.hasBaseFontName) {
            if (const char* name = FT_Get_Postscript_Name(font.face)) {
                font.baseFontName = name;
                font.hasBaseFontName = true;
            }
        }
        return;
    }
    // The program is damaged: draw with the serif face instead.
    SetFace(font, nullptr);
    // If no serif file is installed or it cannot be read, the font is left with a null face.
    const CInstalledFontEntry* entry = library.installed ? library.installed->FindFile("Times New Roman") : nullptr;
    std::vector<uint8_t> fallback;
    if (!entry || !ReadWholeFile(entry->file, kMaxInstalledFontSize, fallback)) return;
    SetFace(font, MakeFace(library, std::make_shared<const std::vector<uint8_t>>(std::move(fallback))));
}

// Must run after ReadEncoding, since the choice depends on `font.encoding`. Kinds other than Type
// 1 and TrueType are left untouched.
void SelectCharmap(CPdfFont& font, CFreeTypeLibrary&)
{
    FT_Face face = font.face;
    if (!face || face->num_charmaps == 0) return;
    bool programPresent = font.descriptor && font.descriptor->programPresent;
    // Choices go from specific to general: the map suited to the encoding, Adobe standard for a
    // nonsymbolic font, Unicode, then whatever comes first. A nonsymbolic WinAnsi font, for
    // example, passes the switch without a choice and starts at Adobe standard.
    if (font.kind == kFontType1) {
        bool chosen = false;
        switch (font.encoding) {
        case kEncodingZapfDingbats:
            chosen = TrySetCharmap(face, programPresent ? FT_ENCODING_ADOBE_CUSTOM : FT_ENCODING_UNICODE);
            break;
        case kEncodingSymbol:
            chosen = TrySetCharmap(face, font.ownsFace ? FT_ENCODING_ADOBE_CUSTOM : FT_ENCODING_MS_SYMBOL);
            break;
        case kEncodingNone:
            if (font.symbolic && programPresent) chosen = TrySetCharmap(face, FT_ENCODING_ADOBE_CUSTOM);
            break;
        default: break;
        }
        if (!chosen && font.nonsymbolic) chosen = TrySetCharmap(face, FT_ENCODING_ADOBE_STANDARD);
        if (!chosen) chosen = TrySetCharmap(face, FT_ENCODING_UNICODE);
        if (!chosen) FT_Set_Charmap(face, face->charmaps[0]);
    } else if (font.kind == kFontTrueType) {
        bool hasEncoding = font.fontDict && DictLookup(font.fontDict.get(), "Encoding");
        bool chosen = false;
        // A symbolic font takes the second branch even when it has an Encoding entry. A
        // nonsymbolic font with WinAnsi tries 3,1 and then 1,0; with MacExpert it goes straight to
        // 1,0. If nothing fits, the first charmap is used.
        if (hasEncoding && !font.symbolic) {
            if (font.encoding == kEncodingWinAnsi || font.encoding == kEncodingMacRoman)
                chosen = TrySetCharmap(face, 3, 1);
            if (!chosen) chosen = TrySetCharmap(face, 1, 0);
        } else {
            chosen = TrySetCharmap(face, 3, 0) || TrySetCharmap(face, 1, 0);
        }
        if (!chosen) FT_Set_Charmap(face, face->charmaps[0]);
    }
}

// `installed` must outlive the cache, because the library record keeps its address.
CFontCache::CFontCache(CXrefContext& context, CInstalledFonts& installed)
    : context_(context), installed_(installed), library_(OpenFontLibrary(&installed))
{
}

CFontCache::~CFontCache()
{
    Clear();
}

// The fonts go first: releasing them calls FT_Done_Face, which needs an open library. Pointers
// obtained from LoadFont dangle afterwards. A later LoadFont opens a new library, and the texts in
// `cidTexts_` are kept.
void CFontCache::Clear()
{
    fonts_.clear();
    if (library_) CloseFontLibrary(*library_);
    library_.reset();
}

// Takes the font from `fontValue`, or from the DescendantFonts value `directFont` when `fontValue`
// is null. The cache owns the result, which stays valid until Clear. Null comes back when no face
// could be chosen; such a font is not stored, so the next call tries again.
CPdfFont* CFontCache::LoadFont(const CPdfObject* fontValue, const CPdfObject* directFont)
{
    if (!library_) library_ = OpenFontLibrary(&installed_);
    // Only indirect fonts have an identity; direct dictionaries are loaded each time.
    if (fontValue && fontValue->type == kPdfReference) {
        for (const auto& font : fonts_)
            if (font->objNum == fontValue->objNum && font->genNum == fontValue->genNum) return font.get();
    }
    auto font = std::make_unique<CPdfFont>();
    if (fontValue) {
        if (fontValue->type == kPdfReference) {
            font->objNum = fontValue->objNum;
            font->genNum = fontValue->genNum;
        }
        font->fontDict = TryResolve(context_, fontValue);
    } else if (directFont) {
        // DescendantFonts may be an array or a reference to one, and its first element is the
        // font. Anything else leaves `fontDict` null and ends in the damaged-font branch below.
        if (directFont->type == kPdfArray) {
            font->fontDict = directFont->child ? TryResolve(context_, directFont->child) : nullptr;
        } else if (auto array = TryResolve(context_, directFont); array && array->type == kPdfArray && array->child) {
            font->fontDict = TryResolve(context_, array->child);
        }
    }
    if (!font->fontDict || font->fontDict->type != kPdfDictionary) {
        // A damaged font draws nothing; it is kept so that later lookups find it again.
        font->fontDict.reset();
        font->faceName = "Times New Roman";
        fonts_.push_back(std::move(font));
        return fonts_.back().get();
    }
    CPdfObject* dict = font->fontDict.get();
    if (CPdfObject* subtype = DictLookup(dict, "Subtype"); IsName(subtype)) {
        std::string name = NameText(subtype);
        // MMType1 is handled as Type 1 and an empty name as TrueType. Without a Subtype name the
        // kind keeps its initial value.
        font->kind = name == "Type0"                        ? kFontType0
                     : name == "Type1" || name == "MMType1" ? kFontType1
                     : name == "Type3"                      ? kFontType3
                     : name == "TrueType" || name.empty()   ? kFontTrueType
                                                            : kFontOther;
    }
    if (CPdfObject* base = DictLookup(dict, "BaseFont")) {
        if (IsName(base)) {
            font->baseFontName = NameText(base);
            font->hasBaseFontName = true;
        } else if (base->type == kPdfReference) {
            if (auto resolved = TryResolve(context_, base); resolved && IsName(resolved.get())) {
                font->baseFontName = NameText(resolved.get());
                font->hasBaseFontName = true;
            }
        }
    }
    // Comes before any choice of face: the flags feed ChooseFallbackFace, and a program that opens
    // makes ChooseFace unnecessary.
    if (CPdfObject* descriptor = DictLookup(dict, "FontDescriptor")) LoadDescriptor(*font, descriptor);
    // A descendant arrives without `fontValue` and so gets no ToUnicode map. A map that fails to
    // decode is dropped, which leaves `toUnicode` null.
    if (fontValue) {
        if (CPdfObject* toUnicode = DictLookup(dict, "ToUnicode")) {
            auto cmap = std::make_unique<CCMap>();
            if (ParseToUnicodeCMap(*cmap, toUnicode, context_)) font->toUnicode = std::move(cmap);
        }
    }
    if (font->kind == kFontType0) LoadType0(*font);
    if (font->kind == kFontType3) {
        // The font's glyph procedures become display lists once content can be interpreted;
        // until then only the matrix is read.
        if (auto matrix = TryResolve(context_, DictLookup(dict, "FontMatrix")); matrix && matrix->type == kPdfArray) {
            std::size_t i = 0;
            // At most six numbers are taken; a shorter array leaves the remaining elements at
            // their initial values.
            for (CPdfObject* e = matrix->child; e && i < 6; e = e->next, ++i) font->type3Matrix[i] = ObjectNumberValue(e);
        }
    }
    // `ownsFace` is true when LoadDescriptor opened the font's program or LoadType0 took over a
    // descendant's. Type 3 glyphs are procedures and need no face.
    if (font->kind != kFontType3 && !font->ownsFace && !ChooseFace(*font)) return nullptr;

    // A named font with a program passes ChooseFace, if it gets there at all, without a face name.
    // The name is therefore matched here, so that the output can name an installed face even when
    // drawing uses the embedded one.
    if (!font->hasBaseFontName) {
        font->faceName = "Times New Roman";
    } else {
        std::string chosen;
        font->faceMatched = installed_.MatchName(font->baseFontName, chosen);
        if (!font->faceMatched)
            chosen = installed_.ChooseFallbackFace(
                {font->symbolic, font->fixedPitch, font->script, font->serif, font->italic}, font->baseFontName);
        font->faceName = chosen;
        if (font->faceName == "GLW/ZapfDingbats") font->symbolic = true;
    }
    // The Encoding of a Type0 font is a CMap, which LoadType0 has already read.
    if (font->kind != kFontNotLoaded && font->kind != kFontType0) ReadEncoding(*font);
    // Needs the Differences names from ReadEncoding, because the widths of standard fonts are
    // looked up by glyph name.
    ReadWidths(*font);
    if (font->kind == kFontType1 || font->kind == kFontTrueType) SelectCharmap(*font, *library_);
    // This name is replaced last because ReadEncoding compares `faceName` with it to select the
    // Dingbats encoding.
    if (font->faceName == "GLW/ZapfDingbats")
        font->faceName = installed_.ArialUnicodeInstalled() ? "Arial Unicode MS" : "Arial";
    else if (font->faceName == "Symbol" && font->toUnicode)
        font->faceName = "Times New Roman";
    fonts_.push_back(std::move(font));
    return fonts_.back().get();
}

void CFontCache::LoadDescriptor(CPdfFont& font, const CPdfObject* value)
{
    auto descriptor = std::make_unique<CFontDescriptor>();
    descriptor->dict = TryResolve(context_, value);
    CPdfObject* dict = descriptor->dict && descriptor->dict->type == kPdfDictionary ? descriptor->dict.get() : nullptr;
    if (dict) {
        // Without Flags the font is taken for a plain text font.
        font.nonsymbolic = true;
        // For example, Flags 98 is 64 + 32 + 2 and gives an italic, nonsymbolic serif font.
        // `symbolic` is the absence of the 32 bit, not a bit of its own, so both 4 and 0 make the
        // font symbolic.
        if (auto flags = TryResolve(context_, DictLookup(dict, "Flags")); flags && IsNumber(flags.get())) {
            int32_t bits = PdfAtoi(flags->Text());
            font.fixedPitch = bits & 1;
            font.serif = bits & 2;
            font.script = bits & 8;
            font.nonsymbolic = bits & 32;
            font.italic = bits & 64;
            font.symbolic = !(bits & 32);
        }
        CPdfObject* file = nullptr;
        const char* fileKey = nullptr;
        // The first key present wins, in this order, even if its value later turns out to be
        // unreadable.
        for (const char* key : {"FontFile", "FontFile2", "FontFile3"})
            if ((file = DictLookup(dict, key))) {
                fileKey = key;
                break;
            }
        if (file) {
            // Set before decoding, so it means that a program was announced, not that it works.
            // For a named font ChooseFace then keeps the serif face that LoadFontFace puts in for
            // a damaged program.
            descriptor->programPresent = true;
            if (auto stream = TryResolve(context_, file); stream && stream->type == kPdfStream)
                DecodeStream(descriptor->program, stream.get(), context_, false);
            // A symbolic TrueType font may carry the text of its codes in its own program. The
            // table is kept only if at least one code has text, so a set `programTexts` is never
            // entirely empty.
            if (font.symbolic && std::strcmp(fileKey, "FontFile2") == 0 && !descriptor->program.empty()) {
                auto texts = std::make_shared<platform::CodeTexts>(platform::TrueTypeCodeTexts(
                    std::string_view(reinterpret_cast<const char*>(descriptor->program.data()),
                                     descriptor->program.size()),
                    &platform::TextGlyphListUnicode));
                if (std::any_of(texts->begin(), texts->end(), [](const std::u16string& t) { return !t.empty(); }))
                    font.programTexts = std::move(texts);
            }
            // Runs for an empty program too: no face opens from it, and the serif fallback takes
            // over.
            LoadFontFace(*library_, descriptor->program.data(), descriptor->program.size(), font);
        }
    }
    // Stored even when the dictionary could not be read. ReadEncoding treats a font with such an
    // empty record differently from one that has no descriptor at all.
    font.descriptor = std::move(descriptor);
}

void CFontCache::LoadType0(CPdfFont& font)
{
    CPdfObject* dict = font.fontDict.get();
    std::string collection;
    // The depth limit ends the recursion when a font names itself as its descendant. With a limit
    // of 2, the outer font and one nested composite font load descendants; a third level gets
    // none.
    if (CPdfObject* descendants = DictLookup(dict, "DescendantFonts"); descendants && depth_ < kMaxFontDepth) {
        ++depth_;
        CPdfFont* descendant = nullptr;
        try {
            descendant = LoadFont(nullptr, descendants);
        } catch (...) {
            // The count must drop on this path as well, or later composite fonts in the same cache
            // would reach the limit early and lose their descendants.
            --depth_;
            throw;
        }
        --depth_;
        if (descendant) {
            // Both records share the face through the holder, so it lives until the last one goes.
            // The `ownsFace` mark moves to the composite font, which lets LoadFont skip ChooseFace
            // for an embedded descendant program.
            font.faceHolder = descendant->faceHolder;
            font.face = descendant->face;
            font.ownsFace = descendant->ownsFace;
            font.symbolic = descendant->symbolic;
            font.nonsymbolic = descendant->nonsymbolic;
            descendant->ownsFace = false;
            // A composite font usually has no descriptor, so an empty one is made to carry
            // `programPresent`. ChooseFace reads it when the descendant's program was damaged and
            // `ownsFace` is therefore false.
            if (!font.descriptor && descendant->descriptor) font.descriptor = std::make_unique<CFontDescriptor>();
            if (font.descriptor && descendant->descriptor)
                font.descriptor->programPresent = descendant->descriptor->programPresent;
            CPdfObject* descDict = descendant->fontDict.get();
            if (auto info = TryResolve(context_, DictLookup(descDict, "CIDSystemInfo")); info && info->type == kPdfDictionary)
                if (auto ordering = TryResolve(context_, DictLookup(info.get(), "Ordering"));
                    ordering && (ordering->type == kPdfString || ordering->type == kPdfName))
                    collection = ordering->text;
            // Only a stream has data to decode. A name such as Identity is kept in `cidToGidMap`
            // and leaves `cidToGidData` unfilled.
            if (CPdfObject* map = DictLookup(descDict, "CIDToGIDMap")) {
                font.cidToGidMap = TryResolve(context_, map);
                if (font.cidToGidMap && font.cidToGidMap->type == kPdfStream)
                    font.cidToGidLength = DecodeStream(font.cidToGidData, font.cidToGidMap.get(), context_, false);
            }
            // DW fills the whole table first, and W then overwrites single CIDs. With neither
            // entry the table stays empty.
            if (auto dw = TryResolve(context_, DictLookup(descDict, "DW")); dw && IsNumber(dw.get()))
                font.cidWidths.assign(kCidCount, ObjectNumberValue(dw.get()));
            if (auto w = TryResolve(context_, DictLookup(descDict, "W")); w && w->type == kPdfArray) {
                // Without DW, the CIDs that W does not mention keep -1, which tells them apart
                // from a real width of 0.
                if (font.cidWidths.empty()) font.cidWidths.assign(kCidCount, -1.0);
                uint64_t rangeWidths = 0;
                // Groups come in two forms, a first CID with an array or a first and last CID with
                // one width. From 10 [500 600] 20 22 250, CID 10 gets 500, 11 gets 600, and 20 to
                // 22 get 250. The loop relies on ReportFatalError not returning: after a malformed
                // group `e` is not moved on.
                for (CPdfObject* e = w->child; e;) {
                    if (!IsNumber(e) || !e->next) ReportFatalError(20);
                    double first = ObjectNumberValue(e);
                    CPdfObject* second = e->next;
                    if (second->type == kPdfArray) {
                        // CIDs past the last one are not stored.
                        double cid = first;
                        // `cid` is a double, so a huge or negative value is compared before it is
                        // cast to an index. An element that is not a number sets nothing but still
                        // uses up its CID.
                        for (CPdfObject* width = second->child; width; width = width->next, cid += 1)
                            if (cid >= 0 && cid < kCidCount && IsNumber(width))
                                font.cidWidths[static_cast<uint32_t>(cid)] = PdfAtoi(width->Text());
                        e = second->next;
                    } else if (IsNumber(second)) {
                        CPdfObject* width = second->next;
                        if (!IsNumber(width)) ReportFatalError(20);
                        double last = ObjectNumberValue(second);
                        double value = PdfAtoi(width->Text());
                        // `last` is included, and a negative `first` starts at 0. The budget is
                        // shared by all range groups of the array: 4194304 widths are 64 full
                        // ranges of 65536. Once it is spent, range groups are still stepped over
                        // and array groups still set their widths.
                        for (double cid = std::max(first, 0.0); cid <= last && cid < kCidCount; cid += 1) {
                            if (++rangeWidths > kMaxRangeWidths) break;
                            font.cidWidths[static_cast<uint32_t>(cid)] = value;
                        }
                        e = width->next;
                    } else {
                        ReportFatalError(20);
                    }
                }
            }
        }
    }
    // The entry may be a name, a stream, or a reference to either. If loading fails,
    // `encodingCMap` stays null.
    if (CPdfObject* encoding = DictLookup(dict, "Encoding")) {
        auto cmap = std::make_unique<CCMap>();
        bool loaded = false;
        if (IsName(encoding)) {
            loaded = LoadCidCMap(*cmap, NameText(encoding), cmapFolder_);
        } else if (auto stream = TryResolve(context_, encoding); stream && stream->type == kPdfStream) {
            loaded = ParseCidCMap(&context_, nullptr, *cmap, stream.get(), 0);
        } else if (stream && IsName(stream.get())) {
            loaded = LoadCidCMap(*cmap, NameText(stream.get()), cmapFolder_);
        }
        if (loaded) font.encodingCMap = std::move(cmap);
        // Predefined names such as UniGB-UCS2-H or UniJIS-UTF16-H mean that the codes themselves
        // are Unicode, so no CID-to-text table is needed below. Only a name given directly counts
        // here; one reached through a reference does not.
        const std::string name = IsName(encoding) ? NameText(encoding) : std::string();
        font.codesAreText = loaded && name.rfind("Uni", 0) == 0 &&
                            (name.find("UCS2") != std::string::npos || name.find("UTF16") != std::string::npos);
    }
    // Adobe's collections map their CIDs to Unicode in files named after the ordering.
    if (!font.codesAreText && !collection.empty() && collection != "Identity") {
        // The slot is made before the file is tried, so a collection whose file cannot be loaded
        // keeps a null entry and is not tried again for the next font. Ordering Japan1, for
        // example, leads to Adobe-Japan1-UCS2.
        auto [found, added] = cidTexts_.try_emplace(collection);
        if (added) {
            CCMap map;
            if (LoadUnicodeCMap(map, "Adobe-" + collection + "-UCS2", cmapFolder_))
                found->second = std::make_shared<const std::vector<std::u16string>>(TwoByteCodeTexts(map));
        }
        font.cidTexts = found->second;
    }
}

// False comes only from LoadSubstituteFace, when the folder of the substitute font is unknown.
// LoadFont then gives up on the font.
bool CFontCache::ChooseFace(CPdfFont& font)
{
    if (!font.hasBaseFontName) {
        std::string name = "Times New Roman";
        installed_.MatchName("Times New Roman", name);
        font.faceName = name;
        // Collections are accepted here, since the retry matches by BaseFont and this font has
        // none.
        LoadInstalledFace(font, false);
        return true;
    }
    // Also true for a damaged program, whose serif replacement is already in place.
    if (font.descriptor && font.descriptor->programPresent) return true;
    std::string chosen;
    font.faceMatched = installed_.MatchName(font.baseFontName, chosen);
    if (!font.faceMatched)
        chosen = installed_.ChooseFallbackFace({font.symbolic, font.fixedPitch, font.script, font.serif, font.italic},
                                               font.baseFontName);
    font.faceName = chosen;
    if (chosen == "GLW/ZapfDingbats") return LoadSubstituteFace(font);
    LoadInstalledFace(font, true);
    return true;
}

// Reads the file for `faceName` and may change that name on the way. With no entry even for the
// serif face, the font is left as it is.
void CFontCache::LoadInstalledFace(CPdfFont& font, bool retryCollections)
{
    for (int round = 0;; ++round) {
        const CInstalledFontEntry* entry = installed_.FindFile(font.faceName);
        // A name no face carries gets the serif face, as the system's font mapper would.
        if (!entry) entry = installed_.FindFile("Times New Roman");
        if (!entry) return;
        std::vector<uint8_t> bytes;
        if (!ReadWholeFile(entry->file, kMaxInstalledFontSize, bytes))
            ReportFatalErrorWithText(44, ("cannot read " + entry->file).c_str());
        bool collection = bytes.size() >= 4 && std::memcmp(bytes.data(), "ttcf", 4) == 0;
        // Rounds 0 to 3 exclude a collection's face name and match again. A collection met in
        // round 4 is accepted, and MakeFace opens its first face.
        if (collection && retryCollections && round < kMaxCollectionRounds) {
            installed_.Exclude(font.faceName);
            std::string chosen;
            if (!installed_.MatchName(font.baseFontName, chosen))
                chosen = installed_.ChooseFallbackFace(
                    {font.symbolic, font.fixedPitch, font.script, font.serif, font.italic}, font.baseFontName);
            font.faceName = chosen;
            continue;
        }
        font.programBytes = std::move(bytes);
        LoadBorrowedFace(font);
        return;
    }
}

void CFontCache::LoadBorrowedFace(CPdfFont& font)
{
    // A face that is not the font's own neither names the font nor belongs to it.
    bool hadName = font.hasBaseFontName;
    LoadFontFace(*library_, font.programBytes.data(), font.programBytes.size(), font);
    // LoadFontFace marks whatever it opens as the font's own and may take its PostScript name.
    // Both are undone here: SelectCharmap and LoadFont read `ownsFace`, and a borrowed name would
    // pass for the font's BaseFont.
    font.ownsFace = false;
    if (!hadName) {
        font.baseFontName.clear();
        font.hasBaseFontName = false;
    }
}

// An unknown folder gives false, while a missing file is a fatal error. A file above the size
// limit is cut to 80000 bytes rather than refused as ReadWholeFile would do.
bool CFontCache::LoadSubstituteFace(CPdfFont& font)
{
    std::string folder = substituteFolder_.empty() ? ExecutableFolder() : substituteFolder_;
    if (folder.empty()) return false;
    if (folder.back() != '/') folder += '/';
    std::vector<uint8_t> bytes;
    std::ifstream probe(folder + "ZAPFDING.TTF", std::ios::binary);
    if (!probe) ReportFatalErrorWithText(45, "ZAPFDING.TTF is missing");
    bytes.assign(std::istreambuf_iterator<char>(probe), std::istreambuf_iterator<char>());
    if (bytes.size() > kMaxSubstituteSize) bytes.resize(kMaxSubstituteSize);
    font.programBytes = std::move(bytes);
    LoadBorrowedFace(font);
    return true;
}

// Keeps two layers of names: `differenceNames` from the Differences array and `baseNames` from the
// encoding's table. The gap filling at the end looks at both, so it must come after both are read.
void CFontCache::ReadEncoding(CPdfFont& font)
{
    CPdfObject* raw = DictLookup(font.fontDict.get(), "Encoding");
    auto encoding = TryResolve(context_, raw);
    // The default is for a missing or unresolvable Encoding and for a dictionary without a
    // BaseEncoding name. An unfamiliar encoding name does not lead to it.
    bool useDefault = !encoding;
    std::unique_ptr<CPdfObject> differences;
    if (encoding && IsName(encoding.get())) {
        font.encoding = NamedEncoding(NameText(encoding.get()));
    } else if (encoding && encoding->type == kPdfDictionary) {
        if (CPdfObject* base = DictLookup(encoding.get(), "BaseEncoding"); IsName(base))
            font.encoding = NamedEncoding(NameText(base));
        else
            useDefault = true;
        differences = TryResolve(context_, DictLookup(encoding.get(), "Differences"));
    }
    if (useDefault) {
        bool programPresent = font.descriptor && font.descriptor->programPresent;
        const std::string& base = font.baseFontName;
        // Skips a subset prefix of six characters and a plus sign: ABCDEF+Symbol is compared from
        // position 7, plain Symbol from 0. The length test makes sure that something follows the
        // prefix.
        const std::size_t plus = base.size() > 7 && base[6] == '+' ? 7 : 0;
        // The first match wins, so the order matters. A font with a descriptor that is symbolic or
        // has a program, and whose face is not Wingdings, can pass through all of them and keep
        // `encoding` as it was.
        if (font.faceName == "GLW/ZapfDingbats")
            font.encoding = kEncodingZapfDingbats;
        // A Symbol font without a program of its own has the standard Symbol font's encoding.
        else if (!programPresent && font.kind == kFontType1 && base.compare(plus, std::string::npos, "Symbol") == 0)
            font.encoding = kEncodingSymbol;
        else if (!font.descriptor || (!programPresent && font.nonsymbolic))
            font.encoding = kEncodingStandard;
        else if (font.faceName.find("Wingdings") != std::string::npos)
            font.encoding = kEncodingWingdings;
    }
    if (differences && differences->type == kPdfArray) {
        // A number sets the code, and each other element takes the current code and moves on by
        // one. From [39 /quotesingle 96 /grave /a], code 39 gets quotesingle, 96 grave and 97 a.
        int64_t code = 0;
        for (CPdfObject* e = differences->child; e; e = e->next) {
            if (IsNumber(e)) {
                code = PdfAtoi(e->Text());
                continue;
            }
            // Codes outside a byte name nothing.
            if (code >= 0 && code < 256 && IsName(e)) {
                font.differenceNames[static_cast<std::size_t>(code)] = NameText(e);
                if (font.kind == kFontType3) font.type3Names[static_cast<std::size_t>(code)] = NameText(e);
            }
            ++code;
        }
        std::vector<std::string> names;
        for (const std::string& name : font.differenceNames)
            if (!name.empty()) names.push_back(name);
        // Decided from all the Differences names together, not name by name; the glyph list it
        // uses depends on whether the font reads dingbat names.
        font.namesByNumber = platform::ReadsGlyphNamesByNumber(
            names, font.ReadsDingbatNames() ? &platform::GlyphListUnicode : &platform::TextGlyphListUnicode,
            &IsNumberedGlyphName);
    }
    if (const GlyphNameTable* table = EncodingTable(font.encoding)) {
        for (int c = 0; c < 256; ++c) font.baseNames[static_cast<std::size_t>(c)] = table->CodeToName(static_cast<uint16_t>(c));
    }
    // By PDF convention, codes that WinAnsi leaves unused show a bullet. This must come before the
    // TrueType step below, which would otherwise give those codes names from the standard
    // encoding.
    if (font.encoding == kEncodingWinAnsi) {
        for (int c = 32; c < 256; ++c)
            if (!font.baseNames[static_cast<std::size_t>(c)] && font.differenceNames[static_cast<std::size_t>(c)].empty())
                font.baseNames[static_cast<std::size_t>(c)] = "bullet";
    }
    // Remaining gaps of a TrueType font take their standard names, but only if the dictionary has
    // an Encoding entry. Codes named by Differences keep a null base name.
    if (font.kind == kFontTrueType && raw) {
        for (int c = 0; c < 256; ++c)
            if (!font.baseNames[static_cast<std::size_t>(c)] && font.differenceNames[static_cast<std::size_t>(c)].empty())
                font.baseNames[static_cast<std::size_t>(c)] = StandardEncodingTable().CodeToName(static_cast<uint16_t>(c));
    }
}

void CFontCache::ReadStandardGlyphWidths(CPdfFont& font)
{
    // A standard font shown from an installed stand-in has the standard font's own glyphs, not
    // the stand-in's: a glyph the Differences name and the standard font lacks takes no room.
    if ((font.kind != kFontType1 && font.kind != kFontTrueType) || !font.hasBaseFontName ||
        (font.descriptor && font.descriptor->programPresent) || !platform::HasStandardGlyphWidths(font.baseFontName))
        return;
    // Only codes named by Differences are touched; the others keep the widths they have.
    for (std::size_t c = 0; c < 256; ++c) {
        if (font.differenceNames[c].empty())
            continue;
        // A missing glyph gets width 0 and its bit in `lackedGlyphs`, which tells it apart from a
        // glyph that really is 0 wide.
        const std::optional<int> width = platform::StandardGlyphWidth(font.baseFontName, font.differenceNames[c]);
        font.widths[c] = width.value_or(0);
        font.lackedGlyphs.set(c, !width);
    }
}

// The first element of Widths belongs to FirstChar: with 32 and [250 333], code 32 gets 250 and 33
// gets 333. If either entry is missing or of the wrong type, the widths of the standard fonts are
// tried instead.
void CFontCache::ReadWidths(CPdfFont& font)
{
    CPdfObject* dict = font.fontDict.get();
    auto first = TryResolve(context_, DictLookup(dict, "FirstChar"));
    auto widths = TryResolve(context_, DictLookup(dict, "Widths"));
    if (!first || !IsNumber(first.get()) || !widths || widths->type != kPdfArray) {
        ReadStandardGlyphWidths(font);
        return;
    }
    int64_t code = PdfAtoi(first->Text());
    // Elements past code 255 are ignored. One that is not a number leaves its slot alone but still
    // uses up a code.
    for (CPdfObject* e = widths->child; e && code < 256; e = e->next, ++code) {
        // Codes below 0 have no slot.
        if (code < 0) continue;
        std::unique_ptr<CPdfObject> resolved;
        const CPdfObject* value = e;
        // `resolved` is declared outside the condition because `value` may point into it until the
        // width is stored.
        if (e->type == kPdfReference && (resolved = TryResolve(context_, e))) value = resolved.get();
        if (IsNumber(value)) font.widths[static_cast<std::size_t>(code)] = ObjectNumberValue(value);
    }
}

} // namespace glean
