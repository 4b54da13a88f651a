#pragma once
// Opens PDF bytes held in memory (a file PdfBuilder wrote) as a document handle, with no
// password. The bytes must outlive the document. Throws what opening a document throws.
#include "engine/reader/CosDoc.h"
#include "engine/reader/CosHandles.h"

#include <string>

namespace testsupport {

inline CosDocRef OpenPdfBytes(const std::string& bytes)
{
    CosMemorySource source;
    source.data = bytes.data();
    source.size = static_cast<int>(bytes.size());
    return CosDocRef(new CosDocContext(new CosDoc(source, "\0")));
}

} // namespace testsupport
