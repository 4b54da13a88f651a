/*
 * Assembles a one-page PDF: the placed words and the extra drawing become a single content stream,
 * and the objects around it supply the page, its font, the widths and the character map. The
 * caller's strings are spliced in as they are, so they must already be valid PDF syntax.
 */
#include "testsupport/RightToLeftPdf.h"

#include "testsupport/PdfBuilder.h"

namespace testsupport {

std::string RightToLeftPdf(const std::vector<PlacedWord>& words, const std::string& pageEntries,
                           const std::vector<std::pair<int, std::string>>& objects, const std::string& drawing)
{
    std::string content = "BT /F1 10 Tf ";
    // Tm sets the text matrix outright, so no word's position depends on the one before. The codes
    // land unescaped in a literal string, where a backslash or a lone parenthesis has its own
    // meaning.
    for (const PlacedWord& word : words)
        content += "1 0 0 1 " + std::to_string(word.x) + " " + std::to_string(word.y) + " Tm (" + word.codes + ") Tj ";
    content += "ET " + drawing;
    std::string widths = "[";
    // One width for each of the 91 codes from /FirstChar to /LastChar; change the three together.
    for (int code = 32; code <= 122; ++code)
        widths += "500 ";
    widths += "]";
    // The ranges leave out 37, 38 and 61 to 65, which the single mappings below send to Arabic.
    const std::string cmap = "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
                             "1 begincodespacerange <00> <FF> endcodespacerange\n"
                             "3 beginbfrange <20> <36> <0020> <39> <60> <0039> <66> <7A> <0066> endbfrange\n"
                             "7 beginbfchar <61> <0628> <62> <062D> <63> <0631> <64> <0645> <65> <0637> "
                             "<37> <0667> <38> <0668> endbfchar\n"
                             "endcmap end end";
    PdfBuilder builder;
    builder.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    builder.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    builder.Object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R "
                      "/Resources << /Font << /F1 5 0 R >> >> " +
                          pageEntries + " >>");
    builder.Stream(4, "", content);
    builder.Object(5, "<< /Type /Font /Subtype /TrueType /BaseFont /Arial /FirstChar 32 /LastChar 122 /Widths " +
                          widths + " /ToUnicode 99 0 R >>");
    // Number 99 keeps 6 and up free for `objects`, which must not use 99 themselves.
    builder.Stream(99, "", cmap);
    for (const auto& [number, body] : objects)
        builder.Object(number, body);
    return builder.Build();
}

} // namespace testsupport
