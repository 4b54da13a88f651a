// Text as producers outside the usual ones write it: escaped names, ToUnicode destinations
// beyond the BMP or empty, symbolic subsets with their own encoding, text under a later
// picture. Each page is extracted whole and its text compared with what was written.
#include "engine/page/extract/ExtractPage.h"
#include "engine/page/extract/ExtractionContext.h"
#include "engine/page/model/CEDOCDocument.h"
#include "engine/page/model/CEDOCLetter.h"
#include "engine/page/model/CEDOCPage.h"
#include "engine/page/model/CEDOCPhrase.h"
#include "engine/page/tests/FontTestDoc.h"
#include "platform/text/TextCodec.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using font_test::TestDoc;
using testsupport::PdfBuilder;

// Catalog 1, page tree 2, page 3 with `resources` and contents 4, further objects from 5 on.
PdfBuilder TextPage(const std::string& resources, const std::string& content,
                    const std::vector<std::pair<int, std::string>>& objects)
{
    // Objects 1 to 4 are taken here, so a number in `objects` must be 5 or higher.
    PdfBuilder builder;
    builder.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    builder.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    // `resources` goes in without brackets of its own: a caller passes entries such as "/Font <<
    // /F1 5 0 R >>", and the dictionary around them is opened and closed here.
    builder.Object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /Resources << " +
                          resources + " >> >>");
    builder.Stream(4, "", content);
    // Bodies go in exactly as given, so a stream among them must bring its own dictionary, Length
    // and keywords. StreamBody makes such a body.
    for (const auto& [number, body] : objects)
        builder.Object(number, body);
    return builder;
}

// Gives a whole stream object as text, to be passed where a plain object body is expected. Length
// counts the bytes of `data` alone; the line break before endstream stays outside it. Zero bytes
// in `data` survive, since a std::string carries its size.
std::string StreamBody(const std::string& entries, const std::string& data)
{
    return "<< " + entries + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

// Wraps mapping entries in a small CMap. The codespace range decides how many bytes make up one
// code: with <00> <FF> the string <010203> holds three codes, with <0000> <FFFF> codes are read
// two bytes at a time. It must therefore agree with the width of the codes in `entries`.
std::string ToUnicode(const std::string& codespace, const std::string& entries)
{
    return StreamBody("", "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n1 begincodespacerange " +
                              codespace + " endcodespacerange\n" + entries + "\nendcmap end end");
}

std::string Widths(int count, int width)
{
    std::string out = "[";
    // Widths(3, 500) gives "[500 500 500 ]"; white space before the closing bracket means nothing
    // in a PDF array.
    for (int i = 0; i < count; ++i)
        out += std::to_string(width) + " ";
    return out + "]";
}

// A TrueType font over codes 1 to 3 with a ToUnicode stream at object `toUnicode`.
std::string CodeFont(const std::string& baseFont, int flags, const std::string& widths, int toUnicode)
{
    // The font states no Encoding, which leaves ToUnicode as its only stated way from codes to
    // text. `widths` must hold three numbers, one for each code from FirstChar 1 to LastChar 3.
    return "<< /Type /Font /Subtype /TrueType /BaseFont /" + baseFont + " /FirstChar 1 /LastChar 3 /Widths " +
           widths + " /ToUnicode " + std::to_string(toUnicode) +
           " 0 R /FontDescriptor << /Type /FontDescriptor /FontName /" + baseFont + " /Flags " +
           std::to_string(flags) + " /FontBBox [0 -200 1000 800] /Ascent 800 /Descent -200 /ItalicAngle 0 >> >>";
}

// Gathers the phrases of the only page in list order. The pointers are borrowed from the document,
// which has to outlive the vector. A document with no page or with several gives an empty vector,
// so the text comparison in the test fails instead of reading a wrong page.
std::vector<const CEDOCPhrase*> Phrases(CEDOCDocument& document)
{
    std::vector<const CEDOCPhrase*> out;
    if (document.pages.GetCount() != 1)
        return out;
    auto* page = static_cast<CEDOCPage*>(document.pages.GetHead());
    // GetNext returns the element at `at` and moves `at` on, so the loop needs no step of its own
    // and ends once the position is null.
    for (ListPosition at = page->phrases.GetHeadPosition(); at;)
        out.push_back(static_cast<const CEDOCPhrase*>(page->phrases.GetNext(at)));
    return out;
}

// Each phrase leaves the engine on its own, as the writers take it.
std::string Text(const std::vector<const CEDOCPhrase*>& phrases)
{
    // Nothing is put between phrases, so a space in the result has to come from the text of a
    // phrase. Since each is converted by itself, a surrogate pair split over two phrases would not
    // come out as one character.
    std::string text;
    for (const CEDOCPhrase* phrase : phrases)
        text += platform::Utf16ToUtf8({phrase->text.GetBuffer(), static_cast<size_t>(phrase->text.GetLength())});
    return text;
}

TEST(ProducerText, PageTextIsWhatWasWritten)
{
    const std::string helvetica = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>";
    // One row of two grey samples, 0 and 255. The explicit length 2 is needed because the first
    // byte is zero and would otherwise end the string at once.
    const std::string picture = StreamBody("/Type /XObject /Subtype /Image /Width 2 /Height 1 /BitsPerComponent 8 "
                                           "/ColorSpace /DeviceGray",
                                           std::string("\x00\xff", 2));
    struct Case {
        const char* name;
        std::string resources;
        std::string content;
        std::vector<std::pair<int, std::string>> objects;
        std::u16string text;
    };
    // In the first case #31 is the digit 1, so /F#31 has to find the resource F1, and #2b is the
    // plus sign after the subset tag. In the second, D835 DC00 is one character: 0x10000 + (0x35
    // << 10) + 0 = 0x1D400. In the last, the matrix spreads the picture over x 60 to 260 and y 650
    // to 750, which covers the text at (72, 700) but not the text at y 500.
    const Case cases[] = {
        {"escaped subset name and font name", "/Font << /F1 5 0 R >>",
         "BT /F#31 12 Tf 72 700 Td (Hello) Tj ET",
         {{5, "<< /Type /Font /Subtype /TrueType /BaseFont /ABCDEF#2bLiberationSans /FirstChar 32 /LastChar 126 "
              "/Widths " + Widths(95, 500) + " /Encoding /WinAnsiEncoding /FontDescriptor << /Type /FontDescriptor "
              "/FontName /ABCDEF#2bLiberationSans /Flags 32 /FontBBox [0 -200 1000 800] /Ascent 800 /Descent -200 "
              "/ItalicAngle 0 >> >>"}},
         u"Hello"},
        {"destination of two units beyond the BMP", "/Font << /F1 5 0 R >>",
         "BT /F1 12 Tf 72 700 Td <000100020001> Tj ET",
         {{5, "<< /Type /Font /Subtype /Type0 /BaseFont /Math /Encoding /Identity-H /ToUnicode 6 0 R "
              "/DescendantFonts [<< /Type /Font /Subtype /CIDFontType2 /BaseFont /Math /CIDSystemInfo << "
              "/Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /FontDescriptor << /Type /FontDescriptor "
              "/FontName /Math /Flags 4 /FontBBox [0 -200 1000 800] /Ascent 800 /Descent -200 >> /DW 600 >>] >>"},
          {6, ToUnicode("<0000> <FFFF>", "2 beginbfchar <0001> <D835DC00> <0002> <0041> endbfchar")}},
         u"\U0001D400A\U0001D400"},
        {"symbolic subset with its own encoding", "/Font << /F1 5 0 R >>",
         "BT /F1 12 Tf 72 700 Td <010203> Tj ET",
         {{5, CodeFont("ABCDEF+Custom", 4, Widths(3, 500), 6)},
          {6, ToUnicode("<00> <FF>", "3 beginbfchar <01> <0048> <02> <0069> <03> <0021> endbfchar")}},
         u"Hi!"},
        {"text under a later picture goes", "/Font << /F1 5 0 R >> /XObject << /Im1 6 0 R >>",
         "BT /F1 12 Tf 72 700 Td (Hidden) Tj ET q 200 0 0 100 60 650 cm /Im1 Do Q "
         "BT /F1 12 Tf 72 500 Td (Shown) Tj ET",
         {{5, helvetica}, {6, picture}},
         u"Shown"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestDoc doc(TextPage(c.resources, c.content, c.objects));
        CEDOCDocument document;
        // Fatal on any result but 0, so that the phrases of a page that was not extracted are
        // never compared.
        ASSERT_EQ(ExtractPage(doc.Page(0), doc.Object(1), &document, kOptionPaintPaths, "", 50000, nullptr,
                              nullptr),
                  0);
        const auto phrases = Phrases(document);
        EXPECT_EQ(Text(phrases), platform::Utf16ToUtf8(c.text));
    }
}

// A code that maps to no text leaves no glyph behind it: the letters after it keep their widths.
TEST(ProducerText, EmptyDestinationKeepsLaterWidths)
{
    struct Case {
        const char* name;
        std::string content;
        std::string font;
        std::string toUnicode;
    };
    // Code 2 maps to the empty destination <>. The three widths all differ, so a letter B that
    // took the entry of the code before it would measure 7 units instead of 5.
    const Case cases[] = {
        {"simple font", "<010203>", CodeFont("Plain", 32, "[300 700 500]", 6),
         ToUnicode("<00> <FF>", "3 beginbfchar <01> <0041> <02> <> <03> <0042> endbfchar")},
        {"composite font", "<000100020003>",
         "<< /Type /Font /Subtype /Type0 /BaseFont /Plain /Encoding /Identity-H /ToUnicode 6 0 R "
         "/DescendantFonts [<< /Type /Font /Subtype /CIDFontType2 /BaseFont /Plain /CIDSystemInfo << "
         "/Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /FontDescriptor << /Type /FontDescriptor "
         "/FontName /Plain /Flags 32 /FontBBox [0 -200 1000 800] /Ascent 800 /Descent -200 >> "
         "/W [1 [300 700 500]] >>] >>",
         ToUnicode("<0000> <FFFF>", "3 beginbfchar <0001> <0041> <0002> <> <0003> <0042> endbfchar")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestDoc doc(TextPage("/Font << /F1 5 0 R >>", "BT /F1 10 Tf 72 700 Td " + c.content + " Tj ET",
                             {{5, c.font}, {6, c.toUnicode}}));
        CEDOCDocument document;
        ExtractPage(doc.Page(0), doc.Object(1), &document, kOptionPaintPaths, "", 50000, nullptr, nullptr);
        const auto phrases = Phrases(document);
        EXPECT_EQ(Text(phrases), "AB");
        std::vector<float> widths;
        for (const CEDOCPhrase* phrase : phrases)
            for (ListPosition at = phrase->letters.GetHeadPosition(); at;) {
                const auto* letter = static_cast<const CEDOCLetter*>(phrase->letters.GetNext(at));
                // Corners 2 and 3 are the left and right ends of one horizontal edge, so the
                // difference of their x is the width of the letter on the page.
                widths.push_back(letter->corners[3].x - letter->corners[2].x);
            }
        // Two letters and not three, as the code without text must add none. Fatal, because the
        // next lines index the vector.
        ASSERT_EQ(widths.size(), 2u);
        // Font widths are thousandths of the font size: at size 10, 300 gives 3 for A and 500
        // gives 5 for B.
        EXPECT_NEAR(widths[0], 3, 0.01);
        EXPECT_NEAR(widths[1], 5, 0.01);
    }
}

// A subset of a few glyphs, named in W next to one far CID, without a DW (1000) and without
// space glyphs: TeX's word gaps, a sixth to a quarter em on a justified line, are all that
// parts its words.
TEST(ProducerText, WordGapsOfASparseCompositeSubset)
{
    // W gives 500 to CID 1, 520 to CID 2 and so on up to 490 for CID 6, then 600 to CID 900.
    const std::string font =
        "<< /Type /Font /Subtype /Type0 /BaseFont /ABCDEF+Serif /Encoding /Identity-H /ToUnicode 6 0 R "
        "/DescendantFonts [<< /Type /Font /Subtype /CIDFontType0 /BaseFont /ABCDEF+Serif /CIDSystemInfo << "
        "/Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /FontDescriptor << /Type /FontDescriptor "
        "/FontName /ABCDEF+Serif /Flags 4 /FontBBox [0 -200 1000 800] /Ascent 800 /Descent -200 /ItalicAngle 0 "
        "/CIDSet 7 0 R >> /W [1 [500 520 480 510 530 490] 900 [600]] >>] >>";
    // One range maps six codes in step: <0001> to a, <0002> to b, up to <0006> to f. No code maps
    // to a space.
    const std::string toUnicode = ToUnicode("<0000> <FFFF>", "1 beginbfrange <0001> <0006> <0061> endbfrange");
    // CIDs 0 to 6 and 900.
    const std::string held = StreamBody("/Filter /ASCIIHexDecode", "FE" + std::string(222, '0') + "08>");
    // A negative number in TJ widens the gap by thousandths of the font size: at size 10, -160
    // adds 1.6 units and -240 adds 2.4. In object 7, FE sets the first seven bits; the 222 zero
    // digits are 111 bytes, so 08 is byte 112, which starts at CID 896, and its fifth bit from the
    // top is CID 900.
    TestDoc doc(TextPage("/Font << /F1 5 0 R >>",
                         "BT /F1 10 Tf 72 700 Td [<00010002> -160 <00030004> -240 <00050006>] TJ ET",
                         {{5, font}, {6, toUnicode}, {7, held}}));
    CEDOCDocument document;
    ASSERT_EQ(ExtractPage(doc.Page(0), doc.Object(1), &document, kOptionPaintPaths, "", 50000, nullptr, nullptr),
              0);
    EXPECT_EQ(Text(Phrases(document)), "ab cd ef");
}

} // namespace
