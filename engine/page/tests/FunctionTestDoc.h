#pragma once
// Function objects for the function tests: a small PDF written by the test builder, opened
// from memory, with CreateFunction run on one of its objects.
#include "engine/page/function/Function.h"
#include "engine/reader/CosDoc.h"
#include "engine/reader/CosHandles.h"
#include "testsupport/MemoryPdf.h"
#include "testsupport/PdfBuilder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace function_test {

// Catalog 1 and an empty page tree 2; tests add the function objects from 10 on.
inline testsupport::PdfBuilder Document()
{
    testsupport::PdfBuilder builder;
    builder.MinimalDocument({});
    return builder;
}

class FunctionDoc {
public:
    explicit FunctionDoc(const testsupport::PdfBuilder& builder) : bytes_(builder.Build())
    {
        doc_ = testsupport::OpenPdfBytes(bytes_);
    }

    CosObjRef Object(int number) const
    {
        return CosObjRef(new CosObjectContainer(doc_.Context()->doc->GetObject(number).release(), doc_));
    }

    std::unique_ptr<Function> Create(int number) const { return std::unique_ptr<Function>(CreateFunction(Object(number))); }

private:
    std::string bytes_;  // the reader borrows them
    CosDocRef doc_;
};

// Object 10 as a dictionary, or as a stream when `data` is given.
inline FunctionDoc DictDoc(const std::string& dict) { return FunctionDoc(Document().Object(10, dict)); }
inline FunctionDoc StreamDoc(const std::string& entries, const std::string& data)
{
    return FunctionDoc(Document().Stream(10, entries, data));
}

// The message of the Function::InvalidFunction that building object 10 throws, or what
// happened instead.
inline std::string BuildError(const FunctionDoc& doc)
{
    try {
        std::unique_ptr<Function> function = doc.Create(10);
        return function ? "<built>" : "<null>";
    } catch (const Function::InvalidFunction& e) {
        return e.What();
    }
}

// Outputs of `function` for `inputs`, as many as `count`; the buffers are the full eight wide.
inline std::vector<double> Evaluate(const Function& function, std::vector<double> inputs, int count)
{
    inputs.resize(8, 0.0);
    std::vector<double> out(8, -12345.0);
    function.Transform(inputs.data(), out.data());
    out.resize(static_cast<size_t>(count));
    return out;
}

} // namespace function_test
