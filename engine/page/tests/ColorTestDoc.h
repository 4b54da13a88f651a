#pragma once
// Colour spaces, patterns and shadings for the tests: the objects go into a small PDF written by
// the test builder (catalog 1, page tree 2, test objects from 10 on) and are read back through
// the handle interface.
#include "engine/page/color/OrelColorSpace.h"
#include "engine/page/tests/FunctionTestDoc.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace color_test {

using Doc = function_test::FunctionDoc;

// Object 10 holds `body`; `streams` are (number, dictionary entries, data).
struct StreamObject {
    int number;
    std::string entries;
    std::string data;
};

inline Doc MakeDoc(const std::string& body, const std::vector<StreamObject>& streams = {},
                   const std::vector<std::pair<int, std::string>>& objects = {})
{
    testsupport::PdfBuilder builder = function_test::Document();
    builder.Object(10, body);
    for (const StreamObject& stream : streams)
        builder.Stream(stream.number, stream.entries, stream.data);
    for (const auto& [number, text] : objects)
        builder.Object(number, text);
    return Doc(builder);
}

// CreateColorSpace as the readers call it: the name of the object, and the object.
inline std::unique_ptr<OrelColorSpace> Space(const Doc& doc, int number = 10)
{
    CosObjRef object = doc.Object(number);
    std::string name;
    CosGetName(name, object);
    return std::unique_ptr<OrelColorSpace>(CreateColorSpace(name, object));
}

inline std::unique_ptr<OrelColorSpace> Space(const std::string& body) { return Space(MakeDoc(body)); }

} // namespace color_test
