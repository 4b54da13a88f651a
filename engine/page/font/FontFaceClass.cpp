#include "engine/page/font/FontFaceClass.h"

#include "engine/page/font/OrelFont.h"
#include "engine/reader/CosException.h"
#include "engine/reader/CosInterface.h"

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

platform::FaceClass ProgramClass(const OrelFont& font)
{
    const OrelFont& source = font.subtype == "Type0" && font.descendant ? *font.descendant : font;
    if (!source.HasFontDescriptor())
        return platform::FaceClass::kUnknown;
    try {
        const CosObjRef& descriptor = source.FontDescriptor();
        CosObjRef file;
        for (const char* key : {"FontFile2", "FontFile3", "FontFile"}) {
            CosDictGet(file, descriptor, key);
            if (CosGetType(file) == kCosTypeStream)
                break;
        }
        if (CosGetType(file) != kCosTypeStream)
            return platform::FaceClass::kUnknown;
        CosDocRef doc;
        CosObjGetDoc(doc, file);
        CosDocContext* context = doc.Context();
        const int number = CosGetObjNum(file);
        if (!context || number <= 0)
            return ReadProgramClass(file);
        auto& cache = context->LayerCache<ClassCache>(&kCacheTag);
        auto found = cache.find(number);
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
