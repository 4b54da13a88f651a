/*
 * Tells serif, sans serif and monospaced faces apart, by the font's name first and by its embedded
 * program when the name says nothing. The program's class is kept in a cache of the document under
 * the stream's object number, so fonts that share a program share one reading. The lowercase test
 * finds the stream the same way but reads it again at each call. Reader exceptions end as an
 * unknown class or as false.
 */
#include "engine/page/font/FontFaceClass.h"

#include "engine/page/font/OrelFont.h"
#include "engine/reader/CosException.h"
#include "engine/reader/CosInterface.h"

#include "platform/fonts/SmallCapitals.h"

#include <span>
#include <unordered_map>

namespace {

// Every page that uses a font builds its summary again: a program is read once per document,
// kept by its object number.
const char kCacheTag = 0;
using ClassCache = std::unordered_map<int, platform::FaceClass>;

platform::FaceClass ReadProgramClass(CosObjRef file)
{
    int length = 0;
    const char* data = CosGetStreamData(file, &length);
    if (!data || length <= 0)
        return platform::FaceClass::kUnknown;
    return platform::FaceClassOfProgram(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(data), static_cast<size_t>(length)));
}

// The stream of the font's embedded program (of its descendant for a Type 0 font): none when it
// has none.
bool FindProgram(const OrelFont& font, CosObjRef& file)
{
    // A Type 0 font has its descriptor on the descendant; without a descendant the font itself is
    // tried.
    const OrelFont& source = font.subtype == "Type0" && font.descendant ? *font.descendant : font;
    if (!source.HasFontDescriptor())
        return false;
    const CosObjRef& descriptor = source.FontDescriptor();
    for (const char* key : {"FontFile2", "FontFile3", "FontFile"}) {
        CosDictGet(file, descriptor, key);
        if (CosGetType(file) == kCosTypeStream)
            return true;
    }
    return false;
}

platform::FaceClass ProgramClass(const OrelFont& font)
{
    try {
        CosObjRef file;
        if (!FindProgram(font, file))
            return platform::FaceClass::kUnknown;
        CosDocRef doc;
        CosObjGetDoc(doc, file);
        CosDocContext* context = doc.Context();
        const int number = CosGetObjNum(file);
        // Without a document context or an object number there is no key, so the program is read
        // uncached.
        if (!context || number <= 0)
            return ReadProgramClass(file);
        auto& cache = context->LayerCache<ClassCache>(&kCacheTag);
        auto found = cache.find(number);
        // The class is computed before emplace runs, so a read that throws leaves no entry, while
        // an unknown class is kept like the others.
        if (found == cache.end())
            found = cache.emplace(number, ReadProgramClass(file)).first;
        return found->second;
    } catch (const CosException&) {
        // A program that does not decode tells nothing.
        return platform::FaceClass::kUnknown;
    }
}

} // namespace

platform::FaceClass FontFaceClass(const OrelFont& font, const char* name)
{
    const platform::FaceClass byName = platform::FaceClassOfName(name ? name : "");
    if (byName != platform::FaceClass::kUnknown)
        return byName;
    return ProgramClass(font);
}

bool FontProgramDrawsLowercase(const OrelFont& font)
{
    try {
        CosObjRef file;
        if (!FindProgram(font, file))
            return false;
        int length = 0;
        const char* data = CosGetStreamData(file, &length);
        if (!data || length <= 0)
            return false;
        const std::optional<bool> smallCapitals = platform::ProgramDrawsSmallCapitals(
            std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(data), static_cast<size_t>(length)));
        // An empty optional compares unequal to false, so a program that cannot tell gives false.
        return smallCapitals == false;
    } catch (const CosException&) {
        return false;
    }
}
