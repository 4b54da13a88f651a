#pragma once
// What probe load and probe layout share: one conversion's settings made from the command
// line as a driver makes them from the caller's option block (--options HEX the option flags,
// --keywords FILE the keyword file, --html the HTML writer's form fields), and the pages loaded
// through the conversion's page loader. LoadProbePage throws what the loader throws.
#include "engine/page/model/CEDOCDocument.h"
#include "engine/reader/CosHandles.h"
#include "engine/rtf/loader/ConversionSettings.h"
#include "engine/rtf/loader/PdfConverter.h"

#include <memory>
#include <string>

class InstalledFontTable;
struct ProbeArgs;

struct ProbeConversion {
    ConversionSettings settings;
    PdfConverter converter;
    std::string dataFolder;
    std::u16string rasteriserFolder;
    std::unique_ptr<InstalledFontTable> installed;

    ProbeConversion();
    ~ProbeConversion();
};

// False, with a message on stderr, when --options is no hexadecimal number or the keyword file
// cannot be read.
bool ReadProbeConversion(const ProbeArgs& args, ProbeConversion& conversion);

// Page `index` (from 0) as the conversion loads it; null when the loader gives none. The
// page's status notes and the loader's messages go to stderr, one "page N: ..." line each.
std::unique_ptr<CEDOCDocument> LoadProbePage(ProbeConversion& conversion, CosDocRef doc, int index);
