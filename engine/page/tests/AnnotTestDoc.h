#pragma once
// A small document for the annotation, link and form-field tests: catalog 1 (with extra
// entries), page tree 2 (with extra entries) and one page from 3 on per entry string (US
// Letter, each with its extra entries); further objects from 10 on. The reader borrows the bytes the object keeps.
#include "engine/reader/CosDoc.h"
#include "engine/reader/CosHandles.h"
#include "engine/reader/CosInterface.h"
#include "testsupport/MemoryPdf.h"
#include "testsupport/PdfBuilder.h"

#include <map>
#include <string>
#include <vector>

namespace annottest {

class TestDoc {
public:
    TestDoc(const std::string& catalogEntries, const std::vector<std::string>& pageEntries,
            const std::map<int, std::string>& objects, const std::string& pagesEntries = "")
    {
        testsupport::PdfBuilder builder;
        builder.Object(1, "<< /Type /Catalog /Pages 2 0 R " + catalogEntries + " >>");
        std::string kids;
        for (std::size_t i = 0; i < pageEntries.size(); ++i)
            kids += std::to_string(3 + i) + " 0 R ";
        builder.Object(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pageEntries.size()) + " " +
                              pagesEntries + " >>");
        for (std::size_t i = 0; i < pageEntries.size(); ++i)
            builder.Object(static_cast<int>(3 + i),
                           "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] " + pageEntries[i] + " >>");
        for (const auto& [number, body] : objects) {
            // A body "stream:DICT|DATA" is a stream with those entries and data.
            if (body.rfind("stream:", 0) == 0) {
                const std::size_t bar = body.find('|');
                builder.Stream(number, body.substr(7, bar - 7), body.substr(bar + 1));
            } else {
                builder.Object(number, body);
            }
        }
        bytes_ = builder.Build();
        doc_ = testsupport::OpenPdfBytes(bytes_);
    }

    CosDocRef Doc() const { return doc_; }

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

    CosObjRef Catalog() const
    {
        CosObjRef root;
        CosDocGetRoot(root, doc_);
        return root;
    }

private:
    std::string bytes_;
    CosDocRef doc_;
};

} // namespace annottest
