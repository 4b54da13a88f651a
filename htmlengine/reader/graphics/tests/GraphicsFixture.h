#pragma once
// A small document holding the objects a test names (numbers from 10 on), opened from memory,
// with references and resolved copies of its objects.
#include "htmlengine/reader/objects/PdfLexer.h"
#include "htmlengine/reader/streams/PdfDocument.h"

#include "testsupport/PdfBuilder.h"

#include <memory>
#include <string>

namespace glean::testing {

struct GraphicsDocument {
    std::string bytes;
    CConversionContext conversion;
    std::unique_ptr<CPdfDocument> document;

    explicit GraphicsDocument(testsupport::PdfBuilder builder)
    {
        builder.MinimalDocument({""});
        bytes = builder.Build();
        document = CPdfDocument::OpenMemory(bytes.data(), bytes.size(), conversion);
    }
    CXrefContext& Context() { return document->Context(); }

    static std::unique_ptr<CPdfObject> Ref(int number)
    {
        auto ref = std::make_unique<CPdfObject>();
        ref->type = kPdfReference;
        ref->objNum = number;
        ref->genNum = 0;
        const std::string text = std::to_string(number);
        ref->SetText(text.data(), text.size());
        return ref;
    }
    std::unique_ptr<CPdfObject> Resolve(int number) { return Context().Resolve(Ref(number).get()); }
};

// The object that PDF text spells, parsed without a document.
inline std::unique_ptr<CPdfObject> ParseText(const std::string& text)
{
    CMemoryByteSource source(text.data(), static_cast<int32_t>(text.size()));
    CPdfLexer lexer(&source);
    auto node = std::make_unique<CPdfObject>();
    lexer.ParseObject(node.get(), true, false);
    return node;
}

} // namespace glean::testing
