// Characters of the page that every export must carry the same way: accents set as glyphs of
// their own over a letter, characters past U+FFFF, the blanks between East Asian and Latin
// words, and right-to-left words in a left-to-right line.
#include "engine/api/HtmlDrivers.h"
#include "engine/api/PageDrivers.h"
#include "testsupport/PdfBuilder.h"
#include "testsupport/TextFiles.h"
#include "testsupport/TrueTypeProgram.h"
#include "platform/text/TextCodec.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

using namespace tideconv;

namespace {

namespace fs = std::filesystem;

// The texts of one PDF as each writer puts it: text, RTF, HTML and CSV.
struct Exports {
    std::string text, rtf, html, csv;
};

Exports ExportAll(const std::string& pdf, const std::string& name)
{
    const fs::path folder = fs::temp_directory_path() / ("tide-exported-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const fs::path in = folder / (name + ".pdf");
    std::ofstream(in, std::ios::binary) << pdf;
    const auto wide = [](const fs::path& path) {
        const std::string s = path.string();
        return std::u16string(s.begin(), s.end());
    };
    CPIPRODUCTINFO info{};
    info.cbSize = CPI_PRODUCTINFO_SIZE;
    CPIRTFOPTIONS rtf{};
    rtf.cbSize = CPI_RTFOPTIONS_SIZE;
    rtf.jpegQuality = 75;
    CPIHTML4OPTIONS html{};
    html.cbSize = CPI_HTML4OPTIONS_SIZE;
    html.flags = 0x1;
    html.jpegQuality = 75;
    html.resolution = 96;
    Exports out;
    EXPECT_EQ(ConvertToText(wide(in).c_str(), wide(folder / "out.txt").c_str(), nullptr, nullptr, -1, -1, nullptr,
                            rtf, info),
              CPI_OK);
    EXPECT_EQ(ConvertToRTF(wide(in).c_str(), wide(folder / "out.rtf").c_str(), nullptr, nullptr, -1, -1, nullptr, rtf,
                           info),
              CPI_OK);
    EXPECT_EQ(ConvertToHTML4File(wide(in).c_str(), wide(folder / "out.html").c_str(), nullptr, nullptr, -1, -1,
                                 nullptr, html, info),
              CPI_OK);
    ConvertTablesToCSV(wide(in).c_str(), wide(folder / "out.csv").c_str(), nullptr, nullptr, -1, -1, nullptr, info);
    out.text = tide_test::ReadWholeFile(folder / "out.txt");
    out.rtf = tide_test::ReadWholeFile(folder / "out.rtf");
    out.html = tide_test::ReadWholeFile(folder / "out.html");
    if (fs::exists(folder / "out.csv"))
        out.csv = tide_test::ReadWholeFile(folder / "out.csv");
    fs::remove_all(folder);
    return out;
}

// One page of `contents` with /F1 as `font` (and its further objects from 6 on).
std::string OneFontPdf(const std::string& contents, const std::string& font,
                       const std::map<int, std::string>& objects = {},
                       const std::map<int, std::pair<std::string, std::string>>& streams = {})
{
    testsupport::PdfBuilder builder;
    builder.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    builder.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    builder.Object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /Resources << /Font "
                      "<< /F1 5 0 R /F2 9 0 R >> >> >>");
    builder.Stream(4, "", contents);
    builder.Object(5, font);
    builder.Object(9, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    for (const auto& [number, body] : objects)
        builder.Object(number, body);
    for (const auto& [number, stream] : streams)
        builder.Stream(number, stream.first, stream.second);
    return builder.Build();
}

std::string ToUnicodeCMap(const std::string& codeSpace, const std::string& entries, int count)
{
    return "/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CMapName /T def /CMapType 2 def\n"
           "1 begincodespacerange " + codeSpace + " endcodespacerange\n" + std::to_string(count) +
           " beginbfchar\n" + entries + "endbfchar endcmap CMapName currentdict /CMap defineresource pop end end";
}

// A ToUnicode map of two-byte codes 1, 2, ... to the given UTF-16 units (hex).
std::string NumberedCodesCMap(const std::vector<const char*>& units)
{
    std::string entries;
    for (size_t i = 0; i < units.size(); ++i) {
        char line[32];
        std::snprintf(line, sizeof line, "<%04zX> <%s>\n", i + 1, units[i]);
        entries += line;
    }
    return ToUnicodeCMap("<0000> <FFFF>", entries, static_cast<int>(units.size()));
}

// The text of an HTML page with its tags taken out.
std::string HtmlWithoutTags(const std::string& written)
{
    std::string plain;
    bool inTag = false;
    for (const char c : written) {
        if (c == '<')
            inTag = true;
        else if (c == '>')
            inTag = false;
        else if (!inTag)
            plain += c;
    }
    return plain;
}

// The Type 1 program of a .pfb file: its clear and encrypted parts, and the lengths of each.
struct Type1Program {
    std::string data;
    std::size_t lengths[3] = {0, 0, 0};
};

Type1Program ReadPfb(const fs::path& path)
{
    const std::string pfb = tide_test::ReadWholeFile(path);
    Type1Program program;
    std::size_t at = 0;
    for (int part = 0; part < 3 && at + 6 <= pfb.size() && static_cast<unsigned char>(pfb[at]) == 0x80; ++part) {
        std::size_t length = 0;
        for (int i = 0; i < 4; ++i)
            length |= static_cast<std::size_t>(static_cast<unsigned char>(pfb[at + 2 + i])) << (8 * i);
        program.data += pfb.substr(at + 6, length);
        program.lengths[part] = length;
        at += 6 + length;
    }
    return program;
}

// Old TeX fonts have no accented letters: "é" is an e with a spacing acute glyph of the font
// moved back over it, "í" a dotless i under one. The Latin Modern program is embedded with the
// font's own glyph names at the codes of its 7-bit layout.
TEST(ExportedCharacters, AccentGlyphsSetOverTheirLetters)
{
    const fs::path pfb = "/usr/share/texmf/fonts/type1/public/lm/lmr10.pfb";
    ASSERT_TRUE(fs::exists(pfb)) << "scripts/install-deps.sh installs lmodern";
    const Type1Program program = ReadPfb(pfb);
    // Widths from the font's metrics, by code 16 (dotlessi) .. 122; 0 where unused.
    std::map<int, int> widths = {{16, 278}, {18, 500}, {19, 500}, {44, 278}, {46, 278}, {97, 500}, {99, 444}, {100, 556},
                                 {101, 444}, {102, 306}, {105, 278}, {108, 278}, {109, 833}, {111, 500},
                                 {112, 556}, {114, 392}, {115, 394}, {118, 528}};
    std::string widthArray;
    for (int code = 16; code <= 122; ++code)
        widthArray += std::to_string(widths.count(code) ? widths[code] : 0) + " ";
    const std::string font =
        "<< /Type /Font /Subtype /Type1 /BaseFont /LMRoman10-Regular /FirstChar 16 /LastChar 122 /Widths [" +
        widthArray +
        "] /Encoding << /Type /Encoding /Differences [16 /dotlessi 18 /grave /acute] >> /FontDescriptor 6 0 R >>";
    const std::string descriptor = "<< /Type /FontDescriptor /FontName /LMRoman10-Regular /Flags 4 /FontBBox "
                                   "[-430 -290 1417 1127] /ItalicAngle 0 /Ascent 1127 /Descent -290 /CapHeight 683 "
                                   "/StemV 69 /FontFile 7 0 R >>";
    // The accent first, moved back by the kern before it, its letter after it; then a grave
    // shown after its letter, moved back over it.
    const std::string contents =
        "BT /F1 10 Tf 72 700 Td [(despr) 28 (\\023) 472 (es,) -333 (fam) 28 (\\023) 472 (\\020lia,) -333 "
        "(posici) 28 (\\023) 472 (o,) -333 (va) 472 (\\022) 28 (.)] TJ ET";
    char lengths[96];
    std::snprintf(lengths, sizeof lengths, "/Length1 %zu /Length2 %zu /Length3 %zu", program.lengths[0],
                  program.lengths[1], program.lengths[2]);
    const Exports out = ExportAll(OneFontPdf(contents, font, {{6, descriptor}}, {{7, {lengths, program.data}}}),
                                  "accents");
    EXPECT_NE(out.text.find("despr\u00e9s, fam\u00edlia, posici\u00f3, v\u00e0."), std::string::npos) << out.text;
    EXPECT_NE(out.html.find("despr\u00e9s, fam\u00edlia, posici\u00f3, v\u00e0."), std::string::npos) << out.html;
    EXPECT_NE(out.rtf.find("despr\\'e9s, fam\\'edlia, posici\\'f3, v\\'e0."), std::string::npos) << out.rtf;
    for (const std::string* written : {&out.text, &out.html})
        EXPECT_EQ(written->find("\u00b4"), std::string::npos);
}

// A character past U+FFFF (a mathematical italic letter, an emoji whose only text is the span
// around its colour layers) is one character in every export: one UTF-8 sequence in text, HTML
// and CSV, its surrogate pair in RTF; never a half on its own.
TEST(ExportedCharacters, CharactersPastTheBasicPlane)
{
    // Code 3 is a colour layer of an emoji, whose text is only the span's around it.
    const std::string cmap =
        ToUnicodeCMap("<0000> <FFFF>", "<0001> <D835DC4E>\n<0002> <D835DC4F>\n<0003> <FFFD>\n", 3);
    const std::string font = "<< /Type /Font /Subtype /Type0 /BaseFont /ABCDEF+LatinModernMath-Regular /Encoding "
                             "/Identity-H /DescendantFonts [6 0 R] /ToUnicode 7 0 R >>";
    const std::string descendant =
        "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /ABCDEF+LatinModernMath-Regular /CIDSystemInfo << "
        "/Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /DW 520 /FontDescriptor 8 0 R >>";
    const std::string descriptor = "<< /Type /FontDescriptor /FontName /ABCDEF+LatinModernMath-Regular /Flags 4 "
                                   "/FontBBox [0 -250 1000 800] /ItalicAngle 0 /Ascent 800 /Descent -250 "
                                   "/CapHeight 700 /StemV 80 >>";
    // Each letter placed on its own, as a math formula sets them.
    const std::string contents = "BT /F2 12 Tf 72 700 Td (Let ) Tj /F1 12 Tf 20 0 Td <0001> Tj 8 0 Td <0002> Tj "
                                 "8 0 Td [<0001> -300 <0002>] TJ /F2 12 Tf 16 0 Td ( be given.) Tj ET\n"
                                 "/Span <</ActualText <FEFFD83DDE00>>> BDC BT /F1 12 Tf 72 650 Td [<0003> 520 <0003> 520 "
                                 "<0003>] TJ ET EMC BT /F2 12 Tf 90 650 Td (Smile) Tj ET";
    const Exports out = ExportAll(
        OneFontPdf(contents, font, {{6, descendant}, {8, descriptor}}, {{7, {"", cmap}}}), "astral");
    const std::string a = "\xF0\x9D\x91\x8E", b = "\xF0\x9D\x91\x8F", smile = "\xF0\x9F\x98\x80";
    EXPECT_NE(out.text.find(smile), std::string::npos) << out.text;
    EXPECT_NE(out.html.find(smile), std::string::npos) << out.html;
    EXPECT_NE(out.rtf.find("\\u-10179 ?\\u-8704 ?"), std::string::npos) << out.rtf;
    EXPECT_NE(out.text.find(a), std::string::npos) << out.text;
    EXPECT_NE(out.text.find(b), std::string::npos) << out.text;
    EXPECT_NE(out.html.find(a), std::string::npos) << out.html;
    EXPECT_NE(out.html.find(b), std::string::npos) << out.html;
    EXPECT_NE(out.rtf.find("\\u-10187 ?\\u-9138 ?"), std::string::npos) << out.rtf;
    EXPECT_NE(out.rtf.find("\\u-10187 ?\\u-9137 ?"), std::string::npos) << out.rtf;
    for (const std::string* written : {&out.text, &out.html, &out.csv}) {
        EXPECT_EQ(written->find("&#5"), std::string::npos) << *written;
        EXPECT_EQ(written->find("\xEF\xBF\xBD"), std::string::npos) << *written;
        // No surrogate written as UTF-8 on its own (ED A0..BF).
        for (std::size_t at = written->find('\xED'); at != std::string::npos; at = written->find('\xED', at + 1))
            EXPECT_FALSE(at + 1 < written->size() && static_cast<unsigned char>((*written)[at + 1]) >= 0xA0);
    }
}

// A TeX engine sets no blank between words: the gap between Korean syllables and Latin digits is
// one the text page reads as a space, and every writer keeps it.
TEST(ExportedCharacters, BlanksBetweenEastAsianAndLatinWords)
{
    // 데 비 안 은 년 월 에 and the digits 1 9 3 8, two-byte codes 1..11.
    const std::string cmap =
        NumberedCodesCMap({"B370", "BE44", "C548", "C740", "B144", "C6D4", "C5D0", "0031", "0039", "0033", "0038"});
    const std::string font = "<< /Type /Font /Subtype /Type0 /BaseFont /ABCDEF+UnBatang /Encoding /Identity-H "
                             "/DescendantFonts [6 0 R] /ToUnicode 7 0 R >>";
    const std::string descendant =
        "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /ABCDEF+UnBatang /CIDSystemInfo << /Registry (Adobe) "
        "/Ordering (Identity) /Supplement 0 >> /DW 1000 /W [8 [500 500 500 500]] /FontDescriptor 8 0 R >>";
    const std::string descriptor = "<< /Type /FontDescriptor /FontName /ABCDEF+UnBatang /Flags 4 /FontBBox "
                                   "[0 -150 1000 850] /ItalicAngle 0 /Ascent 850 /Descent -150 /CapHeight 700 "
                                   "/StemV 80 >>";
    // 데비안은 1993 년 8 월에, the blanks as gaps of a third of an em; once in one array, once as
    // separate strings each placed by its own move.
    const std::string contents =
        "BT /F1 10 Tf 72 700 Td [<0001000200030004> -333 <000800090009000A> -333 <0005> -333 <000B> -333 "
        "<00060007>] TJ ET\n"
        "BT /F1 10 Tf 72 680 Td <0001000200030004> Tj 43.33 0 Td <000800090009000A> Tj 23.33 0 Td <0005> Tj "
        "13.33 0 Td <000B> Tj 8.33 0 Td <00060007> Tj ET";
    const std::string pdf = OneFontPdf(contents, font, {{6, descendant}, {8, descriptor}}, {{7, {"", cmap}}});
    const Exports out = ExportAll(pdf, "hangul");
    const std::string line = "\xEB\x8D\xB0\xEB\xB9\x84\xEC\x95\x88\xEC\x9D\x80 1993 \xEB\x85\x84 8 "
                             "\xEC\x9B\x94\xEC\x97\x90";
    EXPECT_NE(out.text.find(line), std::string::npos) << out.text;
    // The writers may put a face change between the words, but never lose the blank.
    const std::string html = HtmlWithoutTags(out.html);
    EXPECT_NE(html.find("\xEC\x9D\x80 1993 \xEB\x85\x84 8 \xEC\x9B\x94"), std::string::npos) << out.html;
    // RTF: the text with its control words and groups taken out, each \uN as its unit.
    std::u16string rtf;
    for (std::size_t i = 0; i < out.rtf.size(); ++i) {
        const char c = out.rtf[i];
        if (c == '{' || c == '}' || c == '\r' || c == '\n')
            continue;
        if (c != '\\') {
            rtf += static_cast<char16_t>(static_cast<unsigned char>(c));
            continue;
        }
        std::size_t end = i + 1;
        while (end < out.rtf.size() && std::isalpha(static_cast<unsigned char>(out.rtf[end])))
            ++end;
        const std::string word = out.rtf.substr(i + 1, end - i - 1);
        std::size_t digits = end;
        while (digits < out.rtf.size() && (out.rtf[digits] == '-' || std::isdigit(static_cast<unsigned char>(out.rtf[digits]))))
            ++digits;
        if (word == "u" && digits > end) {
            rtf += static_cast<char16_t>(std::stoi(out.rtf.substr(end, digits - end)));
            digits += 2;  // the blank and the '?' standing in for it
        } else if (digits < out.rtf.size() && out.rtf[digits] == ' ') {
            ++digits;
        }
        i = (word.empty() ? end : digits) - 1;
    }
    EXPECT_NE(rtf.find(u"\uC740 1993 \uB144 8 \uC6D4"), std::u16string::npos) << out.rtf;
}

// Arabic words inside a Latin line are drawn from left to right, their last letter first; every
// writer gives them in reading order, as a browser or a word processor must get them to show
// them as drawn: the words from the right, each read from its right end, the number still
// forwards. A shaped word draws a vowel mark before the letter it sits on; read so, it follows it.
TEST(ExportedCharacters, ArabicWordsInALatinLine)
{
    // meem kaf yeh lam ain, the digits four and five, alef, seen and a fatha: codes 1..10.
    const std::string cmap =
        NumberedCodesCMap({"0645", "0643", "064A", "0644", "0639", "0664", "0665", "0627", "0633", "064E"});
    const std::string font = "<< /Type /Font /Subtype /Type0 /BaseFont /ABCDEF+Amiri /Encoding /Identity-H "
                             "/DescendantFonts [6 0 R] /ToUnicode 7 0 R >>";
    const std::string descendant =
        "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /ABCDEF+Amiri /CIDSystemInfo << /Registry (Adobe) "
        "/Ordering (Identity) /Supplement 0 >> /DW 500 /W [10 [0]] /FontDescriptor 8 0 R >>";
    const std::string descriptor = "<< /Type /FontDescriptor /FontName /ABCDEF+Amiri /Flags 4 /FontBBox "
                                   "[0 -300 1000 900] /ItalicAngle 0 /Ascent 900 /Descent -300 /CapHeight 700 "
                                   "/StemV 80 >>";
    // The line as drawn: "alaykum", 45, "salam" (its fatha before the seen it sits on).
    const std::string contents =
        "BT /F2 12 Tf 72 700 Td (The greeting ) Tj /F1 12 Tf [<00010002000300040005> -333 <00060007> -333 "
        "<000100080004000A0009>] TJ /F2 12 Tf ( is common.) Tj ET\n"
        "BT /F2 12 Tf 72 680 Td (A long line of Latin text keeps this page written from left to right.) Tj ET\n"
        "BT /F2 12 Tf 72 660 Td (And one more line of plain words in Latin letters, as most pages have.) Tj ET";
    const Exports out = ExportAll(OneFontPdf(contents, font, {{6, descendant}, {8, descriptor}}, {{7, {"", cmap}}}),
                                  "arabic");
    const std::u16string words = u"\u0633\u064E\u0644\u0627\u0645 \u0664\u0665 \u0639\u0644\u064A\u0643\u0645";
    const std::string line = platform::Utf16ToUtf8(u"The greeting " + words + u" is common.");
    EXPECT_NE(out.text.find(line), std::string::npos) << out.text;
    EXPECT_NE(HtmlWithoutTags(out.html).find(platform::Utf16ToUtf8(words)), std::string::npos) << out.html;
    // In RTF the letters are bytes of the Arabic code page, the digits Unicode.
    EXPECT_NE(out.rtf.find("\\'d3\\'f3\\'e1\\'c7\\'e3 \\u1636 ?\\u1637 ? \\'da\\'e1\\'ed\\'df\\'e3"), std::string::npos)
        << out.rtf;
}

// A symbolic TrueType subset whose ToUnicode map covers only some of its codes: the others
// read as its own program says (its Unicode map, else its glyph names), never as Latin letters.
TEST(ExportedCharacters, SymbolicTrueTypeCodesWithoutToUnicode)
{
    testsupport::TrueTypeProgramSpec spec;
    spec.symbolMap = {{0xF041, 1}, {0xF042, 2}, {0xF043, 3}};
    spec.unicodeMap = {{0x1000, 1}, {0x102C, 3}};
    spec.glyphNames = {".notdef", "ka", "uni1031", "aa"};
    const std::string program = testsupport::TrueTypeProgram(spec);
    const std::string cmap = ToUnicodeCMap("<00> <FF>", "<41> <1000>\n", 1);
    const std::string font = "<< /Type /Font /Subtype /TrueType /BaseFont /ABCDEF+Padauk /FirstChar 65 /LastChar 67 "
                             "/Widths [600 300 400] /FontDescriptor 6 0 R /ToUnicode 7 0 R >>";
    const std::string descriptor = "<< /Type /FontDescriptor /FontName /ABCDEF+Padauk /Flags 4 /FontBBox [0 -300 "
                                   "1000 900] /ItalicAngle 0 /Ascent 900 /Descent -300 /CapHeight 700 /StemV 80 "
                                   "/FontFile2 8 0 R >>";
    const Exports out = ExportAll(OneFontPdf("BT /F1 14 Tf 72 700 Td (BAC) Tj ET", font, {{6, descriptor}},
                                             {{7, {"", cmap}}, {8, {"", program}}}),
                                  "symbolic");
    const std::string myanmar = "\xE1\x80\xB1\xE1\x80\x80\xE1\x80\xAC";  // U+1031 U+1000 U+102C
    EXPECT_NE(out.text.find(myanmar), std::string::npos) << out.text;
    // The writers blank what their chosen face cannot show; they never write the Latin junk.
    for (const std::string* written : {&out.html, &out.rtf})
        EXPECT_EQ(written->find("BAC"), std::string::npos) << *written;
}

// Boxes whose sides are shaded the way poster classes draw them: a run of thick strokes, each a
// step above the last and overlapping it. The strokes are no bars of a chart, and the short
// paragraphs in the boxes, whose lines begin at a stroke, are text of every export.
TEST(ExportedCharacters, TextInBoxesWithShadedSides)
{
    const char* words[] = {"harbour", "meadow", "lantern", "copper", "village", "canal",
                           "ledger",  "survey", "orchard", "parcel", "timber",  "quay"};
    std::string contents;
    std::vector<std::string> marks;
    const float lefts[] = {20, 216, 412};
    char buffer[160];
    for (int box = 0; box < 3; ++box) {
        const float left = lefts[box], right = left + 180, length = 20.0f + 4.0f * static_cast<float>(box);
        for (const float x : {left + 2, right - 2})
            for (int step = 0; 100 + 2.0f * static_cast<float>(step) + length <= 700; ++step) {
                const float y = 100 + 2.0f * static_cast<float>(step);
                const float grey = 0.5f + 0.0125f * static_cast<float>(step % 40);
                std::snprintf(buffer, sizeof buffer, "%.4f %.4f 1 RG 4 w %.1f %.1f m %.1f %.1f l S\n", grey, grey, x, y,
                              x, y + length);
                contents += buffer;
            }
        // Paragraphs of two lines, each opening with a word of its own.
        contents += "0 g BT /F1 10 Tf\n";
        int line = 0;
        for (float y = 680; y > 120; y -= 30) {
            const std::string mark = "Box" + std::to_string(box) + "par" + std::to_string(line / 2);
            marks.push_back(mark);
            for (int half = 0; half < 2; ++half, ++line) {
                std::string text = half == 0 ? mark : std::string(words[line % 12]);
                for (int w = 1; w < 4; ++w)
                    text += std::string(" ") + words[(line * 5 + w * 7) % 12];
                std::snprintf(buffer, sizeof buffer, "1 0 0 1 %.0f %.0f Tm (%s) Tj\n", left + 12,
                              y - 12.0f * static_cast<float>(half), text.c_str());
                contents += buffer;
            }
        }
        contents += "ET\n";
    }
    const Exports out = ExportAll(OneFontPdf(contents, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"),
                                  "shaded-boxes");
    for (const std::string& mark : marks) {
        EXPECT_NE(out.text.find(mark), std::string::npos) << mark;
        EXPECT_NE(out.html.find(mark), std::string::npos) << mark;
        EXPECT_NE(out.rtf.find(mark), std::string::npos) << mark;
    }
}

// A table of figures on shaded rows between rules, set over two charts (a line chart and a bar
// chart) near enough for the charts' labels to reach it: every figure of the table is text of
// every export, and the charts keep their labels.
TEST(ExportedCharacters, TableOverTwoCharts)
{
    std::string contents;
    char buffer[200];
    const int rows = 11;
    const float top = 605, pitch = 37, lastRow = top - 18 - 12.5f * (rows - 1);
    for (int r = 0; r < rows; r += 2) {
        const float y = top - 21 - 12.5f * static_cast<float>(r);
        std::snprintf(buffer, sizeof buffer, "0.8 g 78 %.1f 203 12.5 re f 281 %.1f 236 12.5 re f\n", y, y);
        contents += buffer;
    }
    std::snprintf(buffer, sizeof buffer,
                  "0 G 0.8 w 78 611 m 518 611 l S 0.5 w 78 599 m 518 599 l S 78 %.1f m 518 %.1f l S\n", lastRow - 5,
                  lastRow - 5);
    contents += buffer;
    contents += "0 g BT /F1 9 Tf\n";
    // Set flush right at their column, about 5 points a character.
    const auto cell = [&](const std::string& text, int column, float bottom) {
        std::snprintf(buffer, sizeof buffer, "1 0 0 1 %.1f %.1f Tm (%s) Tj\n",
                      100 + pitch * static_cast<float>(column) - 5.0f * static_cast<float>(text.size()), bottom,
                      text.c_str());
        contents += buffer;
    };
    const char* heads[] = {"Date", "BS(1)", "BS(2)", "BS(3)", "I(1)", "I(2)",
                           "I(3)", "BP(s)", "BP(d)", "Weight", "CU", "Pulse"};
    for (int c = 0; c < 12; ++c)
        cell(heads[c], c, top);
    std::vector<std::string> marks;
    for (int r = 0; r < rows; ++r) {
        const float bottom = top - 18 - 12.5f * static_cast<float>(r);
        marks.push_back(std::to_string(18 + r) + ".02.2015");
        cell(marks.back(), 0, bottom);
        for (int c = 1; c < 12; ++c) {
            if (c == 9) {
                marks.push_back("10" + std::to_string(r % 4) + "." + std::to_string(r));
                cell(marks.back(), c, bottom);
            } else if (c >= 4 && c <= 6) {
                cell(std::to_string(4 + (5 * r + 3 * c) % 11), c, bottom);
            } else {
                cell(std::to_string(60 + (37 * r + 53 * c) % 170), c, bottom);
            }
        }
    }
    contents += "ET\n";
    const float chartTop = lastRow - 47, base = chartTop - 140;
    for (const int left : {100, 342}) {
        std::snprintf(buffer, sizeof buffer, "0 G 0.5 w %d %.1f m %d %.1f l S %d %.1f m %d %.1f l S\n", left, base,
                      left + 170, base, left, base, left, chartTop);
        contents += buffer;
        if (left == 100) {
            std::snprintf(buffer, sizeof buffer, "1 w 110 %.1f m 145 %.1f l 180 %.1f l 215 %.1f l 250 %.1f l S\n",
                          base + 20, base + 80, base + 40, base + 120, base + 30);
            contents += buffer;
        } else {
            const int heights[] = {60, 100, 130, 80, 40, 110};
            for (int b = 0; b < 6; ++b) {
                std::snprintf(buffer, sizeof buffer, "0.2 0.4 0.8 rg %d %.1f 10 %d re f\n", left + 10 + 27 * b, base,
                              heights[b]);
                contents += buffer;
            }
        }
        contents += "0 g BT /F1 7 Tf\n";
        for (int t = 0; t < 5; ++t) {
            std::snprintf(buffer, sizeof buffer, "1 0 0 1 %d %.1f Tm (%02d.02.) Tj 1 0 0 1 %d %.1f Tm (%d) Tj\n",
                          left + 5 + 38 * t, base - 12, 18 + 2 * t, left - 16, base - 2 + 30.0f * static_cast<float>(t),
                          100 + 25 * t);
            contents += buffer;
        }
        std::snprintf(buffer, sizeof buffer,
                      "/F1 9 Tf 1 0 0 1 %d %.1f Tm (morning) Tj 1 0 0 1 %d %.1f Tm (noon) Tj 1 0 0 1 %d %.1f Tm "
                      "(evening) Tj ET\n",
                      left + 15, base - 40, left + 70, base - 40, left + 110, base - 40);
        contents += buffer;
    }
    const Exports out = ExportAll(OneFontPdf(contents, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"),
                                  "table-over-charts");
    for (const std::string& mark : marks) {
        EXPECT_NE(out.text.find(mark), std::string::npos) << mark;
        EXPECT_NE(out.html.find(mark), std::string::npos) << mark;
        EXPECT_NE(out.rtf.find(mark), std::string::npos) << mark;
        EXPECT_NE(out.csv.find(mark), std::string::npos) << mark;
    }
    for (const char* head : heads)
        EXPECT_NE(out.text.find(head), std::string::npos) << head;
}

} // namespace
