// Fuzzes the form-script reader: a call and a value read from the input, the calculate and
// format recognisers on it, and the reader started at every byte of a short input.
#include "engine/page/forms/FormScripts.h"
#include "engine/page/forms/JSReader.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // An exact-size copy, so that a read past the end is caught.
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::size_t cursor = 0;
    std::unique_ptr<JSSimpleFunction> call(ParseCall(bytes, cursor));
    if (call && cursor > bytes.size())
        __builtin_trap();
    cursor = 0;
    std::unique_ptr<JSValue> value(ParseValue(bytes, cursor));
    ReadCalculateCall(bytes);

    std::u16string units;
    for (char c : bytes)
        units.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
    FormatKindOfScript(CEDOCString(units.data(), static_cast<int>(units.size())));

    if (size <= 256)
        for (std::size_t at = 0; at < size; ++at) {
            std::size_t from = at;
            std::unique_ptr<JSSimpleFunction> inner(ParseCall(bytes, from));
        }
    return 0;
}
