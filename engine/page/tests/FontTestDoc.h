#pragma once
// Small documents for the font and resource tests: objects written by the test builder, the
// file opened from memory, objects and pages read through the handle interface.
#include "engine/page/extract/ExtractPage.h"
#include "engine/page/model/CEDOCDocument.h"
#include "engine/page/model/CEDOCPage.h"
#include "engine/reader/CosDoc.h"
#include "engine/reader/CosHandles.h"
#include "engine/reader/CosInterface.h"
#include "testsupport/MemoryPdf.h"
#include "testsupport/PdfBuilder.h"

#include <cstdio>
#include <map>
#include <memory>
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

// The hex string showing `text` in a simple font: ASCII as its own code, any other character a
// code from 128 on, named /uniXXXX in `differences` where it is first met.
inline std::string HexShowing(const std::u16string& text, std::map<char16_t, int>& codes, std::string& differences)
{
    std::string shown;
    char hex[8];
    for (char16_t u : text) {
        int code = u;
        if (u >= 0x80) {
            auto [it, added] = codes.emplace(u, 128 + static_cast<int>(codes.size()));
            if (added) {
                std::snprintf(hex, sizeof hex, "%04X", static_cast<unsigned>(u));
                differences += std::string(" /uni") + hex;
            }
            code = it->second;
        }
        std::snprintf(hex, sizeof hex, "%02X", code);
        shown += hex;
    }
    return shown;
}

// One page with a line of text per font, each font the non-embedded simple `baseFont` with
// its own /Differences (HexShowing).
inline TestDoc TextLinesPage(const std::string& baseFont, const std::vector<std::u16string>& lines)
{
    testsupport::PdfBuilder builder;
    std::string fonts, contents;
    for (size_t i = 0; i < lines.size(); ++i) {
        std::map<char16_t, int> codes;
        std::string differences = "128";
        const std::string shown = HexShowing(lines[i], codes, differences);
        const int object = 10 + static_cast<int>(i);
        fonts += "/F" + std::to_string(i) + " " + std::to_string(object) + " 0 R ";
        contents += "BT /F" + std::to_string(i) + " 12 Tf 72 " + std::to_string(700 - 20 * i) + " Td <" + shown + "> Tj ET\n";
        builder.Object(object, "<< /Type /Font /Subtype /Type1 /BaseFont /" + baseFont +
                                   " /Encoding << /Type /Encoding /BaseEncoding /WinAnsiEncoding /Differences [" +
                                   differences + "] >> >>");
    }
    builder.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    builder.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    builder.Object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R "
                      "/Resources << /Font << " + fonts + ">> >> >>");
    builder.Stream(4, "", contents);
    return TestDoc(builder);
}

// The first page extracted with `options` into a document of its own; null when it fails.
struct ExtractedPage {
    CEDOCDocument document;
    CEDOCPage* page = nullptr;
};

inline std::unique_ptr<ExtractedPage> ExtractFirstPage(const TestDoc& doc, int options)
{
    auto loaded = std::make_unique<ExtractedPage>();
    if (ExtractPage(doc.Page(0), doc.Object(1), &loaded->document, options, "", 50000, nullptr, nullptr) != 0 ||
        loaded->document.pages.GetCount() != 1)
        return nullptr;
    loaded->page = static_cast<CEDOCPage*>(loaded->document.pages.GetHead());
    return loaded;
}

} // namespace font_test
