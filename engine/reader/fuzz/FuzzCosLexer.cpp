// Fuzzes the lexer and the object factory on raw object text (no document behind it).
#include "engine/reader/CosArray.h"
#include "engine/reader/CosDict.h"
#include "engine/reader/CosFactory.h"
#include "engine/reader/CosLexer.h"
#include "engine/reader/CosString.h"

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

// Runs three entry points over the same text, each in its own try block, so that a CosException
// from one does not keep the others from running. Any other exception type escapes and ends the
// run as a finding.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    int length = static_cast<int>(text.size());
    try {
        ScanObjectExtent(text.data(), length);
    } catch (const CosException&) {
    }
    try {
        ClassifyIndirectObject(text.data(), length);
    } catch (const CosException&) {
    }
    try {
        CosObjSource source;
        // The source points into `text`, which is declared outside the try block and so outlives
        // the object.
        source.text = text.data();
        source.length = length;
        source.offset = 0;
        CosObjOwner object = MakeCosObj(source, false, false);
        std::ostringstream out;
        object->Write(out, nullptr);
        // Writing covers every kind of object; the casts then pick the accessors that fit the type
        // actually parsed.
        if (auto* dict = CosAs<CosDict>(object)) {
            dict->Get("Length", false);
            dict->Enumerate([](CosObjOwner, CosObjOwner, void*) { return true; }, nullptr, false);
        } else if (auto* array = CosAs<CosArray>(object)) {
            array->GetCount();
            array->Get(1, false);
        } else if (auto* string = CosAs<CosString>(object)) {
            string->GetValue();
        }
    } catch (const CosException&) {
    }
    return 0;
}
