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

// One page of the given contents with /F1 Helvetica and /F2 the given font dictionary (object 6);
// `fontStream`, when given, is object 7, a stream the font refers to (its ToUnicode map).
inline std::string HelveticaAndSecondFontPdf(const std::string& contents, const std::string& secondFont,
                                             const std::string& fontStream = {})
{
    testsupport::PdfBuilder builder;
    builder.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    builder.Object(2, "<< /Type /Pages /Kids [4 0 R] /Count 1 >>");
    builder.Object(3, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    builder.Object(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 5 0 R /Resources << /Font "
                      "<< /F1 3 0 R /F2 6 0 R >> >> >>");
    builder.Stream(5, "", contents);
    builder.Object(6, secondFont);
    if (!fontStream.empty())
        builder.Stream(7, "", fontStream);
    return builder.Build();
}

// One page showing "2468" in /F1, a Type 1 font not embedded, of the given /FirstChar, /LastChar
// and /Widths entries and descriptor /Flags.
inline std::string TypewriterFontPdf(const std::string& widthEntries, int flags)
{
    testsupport::PdfBuilder builder;
    builder.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    builder.Object(2, "<< /Type /Pages /Kids [4 0 R] /Count 1 >>");
    builder.Object(3, "<< /Type /Font /Subtype /Type1 /BaseFont /ABCDEF+Plain10 " + widthEntries +
                          " /FontDescriptor << /Type /FontDescriptor /FontName /ABCDEF+Plain10 /Flags " +
                          std::to_string(flags) +
                          " /FontBBox [0 -230 530 700] /ItalicAngle 0 /Ascent 611 /Descent -222 /CapHeight 611 "
                          "/StemV 69 >> >>");
    builder.Object(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 5 0 R /Resources << /Font "
                      "<< /F1 3 0 R >> >> >>");
    builder.Stream(5, "", "BT /F1 10 Tf 1 0 0 1 72 700 Tm (2468) Tj ET");
    return builder.Build();
}

// /FirstChar, /LastChar and /Widths entries: widthOf(code) for each code from first to last.
template <typename WidthOf>
std::string WidthEntries(int first, int last, WidthOf widthOf)
{
    std::string out = "/FirstChar " + std::to_string(first) + " /LastChar " + std::to_string(last) + " /Widths [";
    for (int code = first; code <= last; ++code)
        out += " " + std::to_string(widthOf(code));
    return out + " ]";
}
