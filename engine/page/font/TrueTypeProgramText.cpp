/*
 * Finds the FontFile2 stream of a font descriptor and asks the platform's TrueType reader for the
 * text behind each code. The result is kept in a per-document cache, so later calls for the same
 * program object get the same shared table instead of decoding again.
 */
#include "engine/page/font/TrueTypeProgramText.h"

#include "engine/reader/CosException.h"
#include "engine/reader/CosInterface.h"
#include "platform/text/GlyphList.h"

#include <string_view>
#include <unordered_map>

namespace {

const char kProgramTextsTag = 0;
using ProgramTextsCache = std::unordered_map<int, std::shared_ptr<const platform::CodeTexts>>;

std::shared_ptr<const platform::CodeTexts> ReadProgramTexts(CosObjRef file)
{
    try {
        int length = 0;
        const char* data = CosGetStreamData(file, &length);
        if (!data || length <= 0)
            return nullptr;
        auto texts = std::make_shared<platform::CodeTexts>(platform::TrueTypeCodeTexts(
            std::string_view(data, static_cast<std::size_t>(length)), &platform::TextGlyphListUnicode));
        // A table whose texts are all empty counts as no table, so callers need only test for
        // null.
        for (const std::u16string& text : *texts)
            if (!text.empty())
                return texts;
        return nullptr;
    } catch (...) {
        // A program that does not decode names nothing.
        return nullptr;
    }
}

} // namespace

std::shared_ptr<const platform::CodeTexts> ReadTrueTypeProgramTexts(CosObjRef fontDescriptor)
{
    CosObjRef file;
    try {
        CosDictGet(file, fontDescriptor, "FontFile2");
        if (CosGetType(file) != kCosTypeStream)
            return nullptr;
    } catch (const CosException&) {
        return nullptr;
    }
    CosDocRef doc;
    CosObjGetDoc(doc, file);
    CosDocContext* context = doc.Context();
    const int number = CosGetObjNum(file);
    // Without a document context or a positive object number there is no key to cache under.
    if (!context || number <= 0)
        return ReadProgramTexts(file);
    auto& cache = context->LayerCache<ProgramTextsCache>(&kProgramTextsTag);
    auto found = cache.find(number);
    // A null result is cached as well, so a program that gives nothing is decoded once.
    if (found == cache.end())
        found = cache.emplace(number, ReadProgramTexts(file)).first;
    return found->second;
}
