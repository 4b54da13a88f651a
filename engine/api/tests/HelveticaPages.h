#pragma once
// Small documents for the drivers' tests: pages of given sizes and contents, /F1 Helvetica on each.
#include "testsupport/PdfBuilder.h"

#include <cstdio>
#include <string>
#include <vector>

struct HelveticaPage {
    double width = 612;
    double height = 792;
    std::string contents;
};

inline std::string HelveticaPagesPdf(const std::vector<HelveticaPage>& pages)
{
    testsupport::PdfBuilder builder;
    std::string kids;
    for (size_t i = 0; i < pages.size(); ++i)
        kids += std::to_string(4 + 2 * i) + " 0 R ";
    builder.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    builder.Object(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages.size()) + " >>");
    builder.Object(3, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    for (size_t i = 0; i < pages.size(); ++i) {
        const int page = static_cast<int>(4 + 2 * i);
        char box[96];
        std::snprintf(box, sizeof box, "[0 0 %.0f %.0f]", pages[i].width, pages[i].height);
        builder.Object(page, "<< /Type /Page /Parent 2 0 R /MediaBox " + std::string(box) + " /Contents " +
                                 std::to_string(page + 1) + " 0 R /Resources << /Font << /F1 3 0 R >> >> >>");
        builder.Stream(page + 1, "", pages[i].contents);
    }
    return builder.Build();
}
