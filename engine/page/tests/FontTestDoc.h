#pragma once
// Small documents for the font and resource tests: objects written by the test builder, the
// file opened from memory, objects and pages read through the handle interface.
#include "engine/reader/CosDoc.h"
#include "engine/reader/CosHandles.h"
#include "engine/reader/CosInterface.h"
#include "testsupport/MemoryPdf.h"
#include "testsupport/PdfBuilder.h"

#include <string>
#include <utility>
#include <vector>

namespace font_test {

class TestDoc {
public:
    explicit TestDoc(const testsupport::PdfBuilder& builder) : bytes_(builder.Build())
    {
        doc_ = testsupport::OpenPdfBytes(bytes_);
    }

    CosObjRef Object(int number) const
    {
        return CosObjRef(new CosObjectContainer(doc_.Context()->doc->GetObject(number).release(), doc_));
    }

    CosObjRef Page(int index) const
    {
        CosObjRef page;
        CosDocGetPage(page, doc_, index);
        return page;
    }

    CosDocRef Doc() const { return doc_; }

private:
    std::string bytes_;  // the reader borrows them
    CosDocRef doc_;
};

// Catalog 1 and an empty page tree 2, with the objects given (number, body) from 10 on.
inline testsupport::PdfBuilder Objects(const std::vector<std::pair<int, std::string>>& objects)
{
    testsupport::PdfBuilder builder;
    builder.MinimalDocument({});
    for (const auto& [number, body] : objects)
        builder.Object(number, body);
    return builder;
}

// A document whose object 10 is `fontDict`, with further objects.
inline TestDoc FontDoc(const std::string& fontDict, const std::vector<std::pair<int, std::string>>& more = {})
{
    auto objects = more;
    objects.insert(objects.begin(), {10, fontDict});
    return TestDoc(Objects(objects));
}

} // namespace font_test
