// A non-embedded standard font shows only the glyphs it has: a glyph its Differences name and
// the font lacks takes no room, and printed twice in one place it reads once.
#include "engine/page/extract/ExtractPage.h"
#include "engine/page/model/CEDOCDocument.h"
#include "engine/page/model/CEDOCPage.h"
#include "engine/page/model/CEDOCPhrase.h"
#include "engine/page/tests/FontTestDoc.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using font_test::TestDoc;

std::u16string PageText(const std::string& font, const std::string& shown)
{
    testsupport::PdfBuilder builder;
    builder.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    builder.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    builder.Object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R "
                      "/Resources << /Font << /F1 5 0 R >> >> >>");
    builder.Stream(4, "", "BT /F1 24 Tf 72 700 Td (" + shown + ") Tj ET");
    builder.Object(5, "<< /Type /Font /Subtype /Type1 " + font + " >>");
    TestDoc doc(builder);
    CEDOCDocument document;
    if (ExtractPage(doc.Page(0), doc.Object(1), &document, 0xC01 | 0x2, "", 50000, nullptr, nullptr) != 0 ||
        document.pages.GetCount() != 1)
        return u"(failed)";
    std::u16string text;
    const auto* page = static_cast<CEDOCPage*>(document.pages.GetHead());
    for (ListPosition p = page->phrases.GetHeadPosition(); p;) {
        const auto* phrase = static_cast<const CEDOCPhrase*>(page->phrases.GetNextValue(p));
        text.append(phrase->text.GetBuffer(), static_cast<size_t>(phrase->text.GetLength()));
    }
    return text;
}

TEST(StandardGlyphs, GlyphsTheFontLacksTakeNoRoom)
{
    const std::string kNames = "/Encoding << /BaseEncoding /WinAnsiEncoding /Differences "
                               "[65 /uni0411 /afii10018 /u1F600 /Eacute /g123] >>";
    struct Case {
        const char* name;
        std::string font;
        std::string shown;
        std::u16string text;
    };
    const Case cases[] = {
        {"Cyrillic twice in one place reads once", "/BaseFont /Helvetica " + kNames, "ABCDE",
         u"\u0411\U0001F600\u00C9E"},
        {"the font's own glyphs keep their widths", "/BaseFont /Times-Roman " + kNames, "DDD", u"\u00C9\u00C9\u00C9"},
        // Widths the document gives hold: each glyph has its room.
        {"given widths", "/BaseFont /Helvetica /FirstChar 65 /LastChar 69 /Widths [600 600 600 600 600] " + kNames,
         "AB", u"\u0411\u0411"},
        // Arial stands for Helvetica; another font's glyphs are not known.
        {"Arial", "/BaseFont /Arial " + kNames, "AB", u"\u0411"},
        {"not a standard font", "/BaseFont /Verdana " + kNames, "AB", u"\u0411\u0411"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PageText(c.font, c.shown), c.text);
    }
}

} // namespace
