// The FreeType and fontconfig functions the font layer calls, each found in its library when it
// is first called: text extraction, which reads no font program and matches no installed font,
// then never loads the two libraries nor the three more they bring, a large share of a short
// run's start-up. Where a library cannot be loaded, the calls that begin any work
// (FT_Init_FreeType, FcInitLoadConfigAndFonts, FcPatternCreate, FcObjectSetBuild) fail as the
// libraries document failure; every other call needs an object one of them gave. A loaded
// library without a listed function is reported by std::runtime_error at its first call. A
// function not listed here fails to link: add it beside the others.
#include "platform/dynlib/DynamicLibrary.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_ADVANCES_H
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <cstdarg>
#include <stdexcept>
#include <string>

namespace {

// Null when the library cannot be loaded.
const platform::DynamicLibrary* FreeType() { return platform::DynamicLibrary::Resident("libfreetype.so.6"); }
const platform::DynamicLibrary* Fontconfig() { return platform::DynamicLibrary::Resident("libfontconfig.so.1"); }

// Callers keep the result in a function-local static, so each name is looked up once, even with
// several threads calling. If this throws, the static stays unset and the next call tries again.
// The kept pointers hold good only while the library stays loaded.
template <class Function>
Function Entry(const platform::DynamicLibrary* library, const char* name)
{
    // A library that did not load and a name that it lacks end in the same throw; only the message
    // tells them apart.
    void* const symbol = library ? library->Export(name) : nullptr;
    if (!symbol)
        throw std::runtime_error(std::string("no ") + name + (library ? "" : ": its library cannot be loaded"));
    // Function must be the exact type of the named function, since nothing can check the cast. The
    // wrappers take it with decltype from the library's own header declaration.
    return reinterpret_cast<Function>(symbol);
}

} // namespace

// C linkage, so that a definition whose form differs from the library's header fails to build.
extern "C" {

// Inside decltype the function's own name gives only its type, so the wrapper does not call
// itself; the call goes to the address found in the library.
FT_Error FT_Init_FreeType(FT_Library* alibrary)
{
    // Must stand before the static, whose initialiser would throw where callers expect an error
    // code. FaceClassOfProgram, for one, turns a nonzero result into kUnknown.
    if (!FreeType())
        return FT_Err_Cannot_Open_Resource;
    static const auto entry = Entry<decltype(&FT_Init_FreeType)>(FreeType(), "FT_Init_FreeType");
    return entry(alibrary);
}

FcConfig* FcInitLoadConfigAndFonts()
{
    // Null is how fontconfig itself reports a configuration that could not be loaded, so callers
    // need no second kind of check.
    if (!Fontconfig())
        return nullptr;
    static const auto entry = Entry<decltype(&FcInitLoadConfigAndFonts)>(Fontconfig(), "FcInitLoadConfigAndFonts");
    return entry();
}

FcPattern* FcPatternCreate()
{
    // Needs no earlier object and so may be the first fontconfig call of a run, hence the guard.
    if (!Fontconfig())
        return nullptr;
    static const auto entry = Entry<decltype(&FcPatternCreate)>(Fontconfig(), "FcPatternCreate");
    return entry();
}

// A variable argument list cannot be handed on to another variadic function, so the set is built
// here name by name. The caller must end the list with a null pointer; a null first name gives an
// empty set.
FcObjectSet* FcObjectSetBuild(const char* first, ...)
{
    if (!Fontconfig())
        return nullptr;
    // All three functions are found before the set exists, so a missing one throws with nothing
    // yet to release.
    static const auto create = Entry<decltype(&FcObjectSetCreate)>(Fontconfig(), "FcObjectSetCreate");
    static const auto add = Entry<decltype(&FcObjectSetAdd)>(Fontconfig(), "FcObjectSetAdd");
    static const auto destroy = Entry<decltype(&FcObjectSetDestroy)>(Fontconfig(), "FcObjectSetDestroy");
    FcObjectSet* set = create();
    if (!set)
        return nullptr;
    va_list names;
    va_start(names, first);
    bool added = true;
    // After a failed add the step still reads one more argument. That is within the list, because
    // a name that is not null is followed by another name or the closing null.
    for (const char* name = first; name && added; name = va_arg(names, const char*))
        added = add(set, name);
    // Must run on both outcomes, which is why a failed add ends the loop by the flag and not by a
    // return.
    va_end(names);
    // The caller gets a full set or null, never one that lacks some of the names.
    if (!added) {
        destroy(set);
        return nullptr;
    }
    return set;
}

FT_Error FT_Done_Face(FT_Face face)
{
    static const auto entry = Entry<decltype(&FT_Done_Face)>(FreeType(), "FT_Done_Face");
    return entry(face);
}

// Ends one FreeType instance with any faces still open in it. The looked-up addresses stay, so a
// later FT_Init_FreeType can start another.
FT_Error FT_Done_FreeType(FT_Library library)
{
    static const auto entry = Entry<decltype(&FT_Done_FreeType)>(FreeType(), "FT_Done_FreeType");
    return entry(library);
}

FT_Error FT_Get_Advance(FT_Face face, FT_UInt gindex, FT_Int32 load_flags, FT_Fixed* padvance)
{
    static const auto entry = Entry<decltype(&FT_Get_Advance)>(FreeType(), "FT_Get_Advance");
    return entry(face, gindex, load_flags, padvance);
}

// Returns 0, the missing glyph, for a character the selected charmap lacks; this is no error code.
FT_UInt FT_Get_Char_Index(FT_Face face, FT_ULong charcode)
{
    static const auto entry = Entry<decltype(&FT_Get_Char_Index)>(FreeType(), "FT_Get_Char_Index");
    return entry(face, charcode);
}

// Starts a walk that FT_Get_Next_Char continues. The end is told by a glyph index of 0, not by the
// returned code.
FT_ULong FT_Get_First_Char(FT_Face face, FT_UInt* agindex)
{
    static const auto entry = Entry<decltype(&FT_Get_First_Char)>(FreeType(), "FT_Get_First_Char");
    return entry(face, agindex);
}

FT_Error FT_Get_Kerning(FT_Face face, FT_UInt left_glyph, FT_UInt right_glyph, FT_UInt kern_mode, FT_Vector* akerning)
{
    static const auto entry = Entry<decltype(&FT_Get_Kerning)>(FreeType(), "FT_Get_Kerning");
    return entry(face, left_glyph, right_glyph, kern_mode, akerning);
}

FT_ULong FT_Get_Next_Char(FT_Face face, FT_ULong char_code, FT_UInt* agindex)
{
    static const auto entry = Entry<decltype(&FT_Get_Next_Char)>(FreeType(), "FT_Get_Next_Char");
    return entry(face, char_code, agindex);
}

// May be null. The string belongs to the face, so it must be copied if it is needed after
// FT_Done_Face.
const char* FT_Get_Postscript_Name(FT_Face face)
{
    static const auto entry = Entry<decltype(&FT_Get_Postscript_Name)>(FreeType(), "FT_Get_Postscript_Name");
    return entry(face);
}

// The table belongs to the face and is not freed by the caller. It is null when the font has none,
// which FaceClassOfProgram tests before it reads the OS/2 fields.
void* FT_Get_Sfnt_Table(FT_Face face, FT_Sfnt_Tag tag)
{
    static const auto entry = Entry<decltype(&FT_Get_Sfnt_Table)>(FreeType(), "FT_Get_Sfnt_Table");
    return entry(face, tag);
}

// Each load overwrites the face's one glyph slot, so what is needed of the previous glyph must be
// taken out first.
FT_Error FT_Load_Glyph(FT_Face face, FT_UInt glyph_index, FT_Int32 load_flags)
{
    static const auto entry = Entry<decltype(&FT_Load_Glyph)>(FreeType(), "FT_Load_Glyph");
    return entry(face, glyph_index, load_flags);
}

// With a null buffer and a length of 0 it only reports the table's size, so a caller can ask first
// and then read.
FT_Error FT_Load_Sfnt_Table(FT_Face face, FT_ULong tag, FT_Long offset, FT_Byte* buffer, FT_ULong* length)
{
    static const auto entry = Entry<decltype(&FT_Load_Sfnt_Table)>(FreeType(), "FT_Load_Sfnt_Table");
    return entry(face, tag, offset, buffer, length);
}

FT_Error FT_New_Face(FT_Library library, const char* filepathname, FT_Long face_index, FT_Face* aface)
{
    static const auto entry = Entry<decltype(&FT_New_Face)>(FreeType(), "FT_New_Face");
    return entry(library, filepathname, face_index, aface);
}

FT_Error FT_Open_Face(FT_Library library, const FT_Open_Args* args, FT_Long face_index, FT_Face* aface)
{
    static const auto entry = Entry<decltype(&FT_Open_Face)>(FreeType(), "FT_Open_Face");
    return entry(library, args, face_index, aface);
}

// A callback that returns nonzero stops the walk, and that value comes back as the result.
FT_Error FT_Outline_Decompose(FT_Outline* outline, const FT_Outline_Funcs* func_interface, void* user)
{
    static const auto entry = Entry<decltype(&FT_Outline_Decompose)>(FreeType(), "FT_Outline_Decompose");
    return entry(outline, func_interface, user);
}

// Changes the face for every later character lookup, those through FT_Load_Char included.
FT_Error FT_Set_Charmap(FT_Face face, FT_CharMap charmap)
{
    static const auto entry = Entry<decltype(&FT_Set_Charmap)>(FreeType(), "FT_Set_Charmap");
    return entry(face, charmap);
}

FT_Error FT_Set_Pixel_Sizes(FT_Face face, FT_UInt pixel_width, FT_UInt pixel_height)
{
    static const auto entry = Entry<decltype(&FT_Set_Pixel_Sizes)>(FreeType(), "FT_Set_Pixel_Sizes");
    return entry(face, pixel_width, pixel_height);
}

// Returns 0 for an unknown name, the same value as for the missing glyph.
FT_UInt FT_Get_Name_Index(FT_Face face, const FT_String* glyph_name)
{
    static const auto entry = Entry<decltype(&FT_Get_Name_Index)>(FreeType(), "FT_Get_Name_Index");
    return entry(face, glyph_name);
}

// Sizes are in 1/64 point: 768 is 12 points, which at 72 dpi makes 12 pixels.
FT_Error FT_Set_Char_Size(FT_Face face, FT_F26Dot6 char_width, FT_F26Dot6 char_height, FT_UInt horz_resolution, FT_UInt vert_resolution)
{
    static const auto entry = Entry<decltype(&FT_Set_Char_Size)>(FreeType(), "FT_Set_Char_Size");
    return entry(face, char_width, char_height, horz_resolution, vert_resolution);
}

// The bytes are used in place, so the caller's buffer must outlive the face.
FT_Error FT_New_Memory_Face(FT_Library library, const FT_Byte* file_base, FT_Long file_size, FT_Long face_index, FT_Face* aface)
{
    static const auto entry = Entry<decltype(&FT_New_Memory_Face)>(FreeType(), "FT_New_Memory_Face");
    return entry(library, file_base, file_size, face_index, aface);
}

FT_Error FT_Load_Char(FT_Face face, FT_ULong char_code, FT_Int32 load_flags)
{
    static const auto entry = Entry<decltype(&FT_Load_Char)>(FreeType(), "FT_Load_Char");
    return entry(face, char_code, load_flags);
}

// The size counts the closing null, and a longer name is cut to fit.
FT_Error FT_Get_Glyph_Name(FT_Face face, FT_UInt glyph_index, FT_Pointer buffer, FT_UInt buffer_max)
{
    static const auto entry = Entry<decltype(&FT_Get_Glyph_Name)>(FreeType(), "FT_Get_Glyph_Name");
    return entry(face, glyph_index, buffer, buffer_max);
}

void FcConfigDestroy(FcConfig* config)
{
    static const auto entry = Entry<decltype(&FcConfigDestroy)>(Fontconfig(), "FcConfigDestroy");
    entry(config);
}

// The returned list is read with FcStrListNext and must be released with FcStrListDone, as are
// those of the two functions below.
FcStrList* FcConfigGetConfigDirs(FcConfig* config)
{
    static const auto entry = Entry<decltype(&FcConfigGetConfigDirs)>(Fontconfig(), "FcConfigGetConfigDirs");
    return entry(config);
}

FcStrList* FcConfigGetConfigFiles(FcConfig* config)
{
    static const auto entry = Entry<decltype(&FcConfigGetConfigFiles)>(Fontconfig(), "FcConfigGetConfigFiles");
    return entry(config);
}

FcStrList* FcConfigGetFontDirs(FcConfig* config)
{
    static const auto entry = Entry<decltype(&FcConfigGetFontDirs)>(Fontconfig(), "FcConfigGetFontDirs");
    return entry(config);
}

// Comes before FcDefaultSubstitute and FcFontMatch, so that the configuration's rules see the
// pattern before defaults fill it.
FcBool FcConfigSubstitute(FcConfig* config, FcPattern* p, FcMatchKind kind)
{
    static const auto entry = Entry<decltype(&FcConfigSubstitute)>(Fontconfig(), "FcConfigSubstitute");
    return entry(config, p, kind);
}

void FcDefaultSubstitute(FcPattern* pattern)
{
    static const auto entry = Entry<decltype(&FcDefaultSubstitute)>(Fontconfig(), "FcDefaultSubstitute");
    entry(pattern);
}

FcFontSet* FcFontList(FcConfig* config, FcPattern* p, FcObjectSet* os)
{
    static const auto entry = Entry<decltype(&FcFontList)>(Fontconfig(), "FcFontList");
    return entry(config, p, os);
}

// The pattern returned is a new one that the caller destroys, apart from the pattern asked with.
FcPattern* FcFontMatch(FcConfig* config, FcPattern* p, FcResult* result)
{
    static const auto entry = Entry<decltype(&FcFontMatch)>(Fontconfig(), "FcFontMatch");
    return entry(config, p, result);
}

// Destroys the patterns in the set too, and with them the strings read from them.
void FcFontSetDestroy(FcFontSet* s)
{
    static const auto entry = Entry<decltype(&FcFontSetDestroy)>(Fontconfig(), "FcFontSetDestroy");
    entry(s);
}

void FcObjectSetDestroy(FcObjectSet* os)
{
    static const auto entry = Entry<decltype(&FcObjectSetDestroy)>(Fontconfig(), "FcObjectSetDestroy");
    entry(os);
}

FcBool FcPatternAddInteger(FcPattern* p, const char* object, int i)
{
    static const auto entry = Entry<decltype(&FcPatternAddInteger)>(Fontconfig(), "FcPatternAddInteger");
    return entry(p, object, i);
}

// The string is copied into the pattern, so the caller's own may go at once.
FcBool FcPatternAddString(FcPattern* p, const char* object, const FcChar8* s)
{
    static const auto entry = Entry<decltype(&FcPatternAddString)>(Fontconfig(), "FcPatternAddString");
    return entry(p, object, s);
}

void FcPatternDestroy(FcPattern* p)
{
    static const auto entry = Entry<decltype(&FcPatternDestroy)>(Fontconfig(), "FcPatternDestroy");
    entry(p);
}

FcResult FcPatternGetBool(const FcPattern* p, const char* object, int n, FcBool* b)
{
    static const auto entry = Entry<decltype(&FcPatternGetBool)>(Fontconfig(), "FcPatternGetBool");
    return entry(p, object, n, b);
}

FcResult FcPatternGetInteger(const FcPattern* p, const char* object, int n, int* i)
{
    static const auto entry = Entry<decltype(&FcPatternGetInteger)>(Fontconfig(), "FcPatternGetInteger");
    return entry(p, object, n, i);
}

// Hands out a pointer into the pattern: it is not to be freed, and it ends with the pattern.
FcResult FcPatternGetString(const FcPattern* p, const char* object, int n, FcChar8** s)
{
    static const auto entry = Entry<decltype(&FcPatternGetString)>(Fontconfig(), "FcPatternGetString");
    return entry(p, object, n, s);
}

void FcStrListDone(FcStrList* list)
{
    static const auto entry = Entry<decltype(&FcStrListDone)>(Fontconfig(), "FcStrListDone");
    entry(list);
}

// Null marks the end of the list.
FcChar8* FcStrListNext(FcStrList* list)
{
    static const auto entry = Entry<decltype(&FcStrListNext)>(Fontconfig(), "FcStrListNext");
    return entry(list);
}

FcCharSet* FcCharSetCreate()
{
    // Like FcPatternCreate, this needs no object made before, so it may be the first call and
    // answers null when the library is not there.
    if (!Fontconfig())
        return nullptr;
    static const auto entry = Entry<decltype(&FcCharSetCreate)>(Fontconfig(), "FcCharSetCreate");
    return entry();
}

FcBool FcCharSetAddChar(FcCharSet* fcs, FcChar32 ucs4)
{
    static const auto entry = Entry<decltype(&FcCharSetAddChar)>(Fontconfig(), "FcCharSetAddChar");
    return entry(fcs, ucs4);
}

void FcCharSetDestroy(FcCharSet* fcs)
{
    static const auto entry = Entry<decltype(&FcCharSetDestroy)>(Fontconfig(), "FcCharSetDestroy");
    entry(fcs);
}

// The pattern keeps a hold of its own on the set, so the caller still calls FcCharSetDestroy for
// the one it made.
FcBool FcPatternAddCharSet(FcPattern* p, const char* object, const FcCharSet* c)
{
    static const auto entry = Entry<decltype(&FcPatternAddCharSet)>(Fontconfig(), "FcPatternAddCharSet");
    return entry(p, object, c);
}

} // extern "C"
