#pragma once
// Shared by the function fuzz targets: wraps one function object into a minimal PDF in memory
// (catalog 1, empty page tree 2, the function as stream 3), builds it with CreateFunction and
// evaluates it and its clone at inputs that probe the edges of a domain.
#include "engine/page/function/Function.h"
#include "engine/page/fuzz/FuzzPageFailure.h"
#include "engine/reader/CosDoc.h"
#include "engine/reader/CosException.h"
#include "engine/reader/CosHandles.h"

#include <cmath>
#include <exception>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace function_fuzz {

inline std::string MakePdf(const std::string& dictEntries, const std::string& data)
{
    std::string pdf = "%PDF-1.7\n";
    std::vector<size_t> offsets;
    auto add = [&](const std::string& body) {
        offsets.push_back(pdf.size());
        pdf += std::to_string(offsets.size()) + " 0 obj\n" + body + "\nendobj\n";
    };
    add("<< /Type /Catalog /Pages 2 0 R >>");
    add("<< /Type /Pages /Kids [] /Count 0 >>");
    add("<< " + dictEntries + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream");
    size_t xref = pdf.size();
    pdf += "xref\n0 4\n0000000000 65535 f\r\n";
    for (size_t offset : offsets) {
        std::string number = std::to_string(offset);
        pdf += std::string(10 - number.size(), '0') + number + " 00000 n\r\n";
    }
    pdf += "trailer\n<< /Size 4 /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    return pdf;
}

inline void Evaluate(const Function& function)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const double points[] = {0, 1, 0.5, 0.25, -1, 2, 1e300, -inf, nan, 0.999999};
    for (double first : points) {
        for (double rest : {0.0, 0.75}) {
            double in[function_limits::kMaxArity];
            double out[function_limits::kMaxArity];
            for (double& value : in)
                value = rest;
            in[0] = first;
            function.Transform(in, out);
        }
    }
}

// Builds stream 3 of the document and evaluates what it gives; every failure a malformed file
// may cause is one of the documented exceptions.
inline void BuildAndEvaluate(const std::string& dictEntries, const std::string& data)
{
    const std::string pdf = MakePdf(dictEntries, data);
    CosMemorySource source;
    source.data = pdf.data();
    source.size = static_cast<int>(pdf.size());
    try {
        CosDocRef doc(new CosDocContext(new CosDoc(source, "\0")));
        CosObjRef object(new CosObjectContainer(doc.Context()->doc->GetObject(3).release(), doc));
        std::unique_ptr<Function> function(CreateFunction(object));
        if (!function)
            return;
        Evaluate(*function);
        std::unique_ptr<Function> copy(function->Clone());
        function.reset();
        Evaluate(*copy);
    } catch (...) {
        SwallowPageFailure();
    }
}

} // namespace function_fuzz
