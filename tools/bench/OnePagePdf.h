// What the benchmark page writers share: their `OUT.pdf [COUNT]` arguments and the one-page file.
#pragma once

#include "testsupport/PdfBuilder.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace bench {

// The COUNT of `OUT.pdf [COUNT]`, `byDefault` without one; 0 after telling what is wrong.
inline int CountArgument(int argc, char** argv, const char* program, const char* countName, int byDefault)
{
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: %s OUT.pdf [%s]\n", program, countName);
        return 0;
    }
    const int count = argc == 3 ? std::atoi(argv[2]) : byDefault;
    if (count <= 0) std::fprintf(stderr, "%s must be a positive number\n", countName);
    return count > 0 ? count : 0;
}

// Writes one page of `content`, `font` (a font dictionary, or empty) as its /F1; the exit status.
inline int WriteOnePage(const char* path, int width, int height, const std::string& content,
                        const std::string& font)
{
    std::string page = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + std::to_string(width) + " " +
                       std::to_string(height) + "] /Contents 4 0 R";
    if (!font.empty()) page += " /Resources << /Font << /F1 5 0 R >> >>";
    page += " >>";
    testsupport::PdfBuilder pdf;
    pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R >>")
        .Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>")
        .Object(3, page)
        .Stream(4, "", content, {.compress = true});
    if (!font.empty()) pdf.Object(5, font);
    std::ofstream out(path, std::ios::binary);
    const std::string bytes = pdf.Build();
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", path);
        return 1;
    }
    return 0;
}

} // namespace bench
