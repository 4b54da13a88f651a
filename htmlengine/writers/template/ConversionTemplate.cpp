/*
 * Reads an XML conversion template and copies the values it accepts into the caller's options and
 * document. The path version loads the file and hands its bytes on; the byte version converts
 * UTF-16, parses and checks the root before it stores anything, so a failure leaves both targets
 * as they were. Child and FirstText can be chained without checks in between: a missing section
 * gives null, then empty text, and empty text leaves a single setting at its present value.
 * Numbers go through TemplateInteger and TemplateReal, which ignore the locale.
 */
#include "htmlengine/writers/template/ConversionTemplate.h"

#include "platform/text/TextCodec.h"

#include <tinyxml2.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>

namespace glean {

namespace {

// A fixed set of characters, so the answer does not change with the locale as that of std::isspace
// can.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool IsDigitChar(char c) { return c >= '0' && c <= '9'; }

// UTF-16 after its byte-order mark as UTF-8; a lone surrogate becomes U+FFFD and an odd last
// byte is dropped.
std::string Utf16ToUtf8(std::string_view bytes, bool bigEndian)
{
    std::u16string units;
    units.reserve(bytes.size() / 2);
    // Starts at 2 to skip the mark; the test on i + 1 keeps the second byte of each unit in range.
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
        const auto a = static_cast<uint8_t>(bytes[i]), b = static_cast<uint8_t>(bytes[i + 1]);
        units += static_cast<char16_t>(bigEndian ? a << 8 | b : b << 8 | a);
    }
    return platform::Utf16ToUtf8(units);
}

// Folds only the letters A to Z; other bytes must match exactly. The loop stops at the shorter
// name's end, so the last comparison is true only when both names end together: "KVLine" does not
// match "KVLines".
bool SameName(const char* a, const char* b)
{
    for (; *a && *b; ++a, ++b) {
        char x = *a, y = *b;
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return *a == *b;
}

// The first child element of that name in any letter case; null for none or a null parent.
const tinyxml2::XMLElement* Child(const tinyxml2::XMLElement* parent, const char* name)
{
    if (!parent) return nullptr;
    for (const tinyxml2::XMLElement* e = parent->FirstChildElement(); e; e = e->NextSiblingElement())
        if (SameName(e->Name(), name)) return e;
    return nullptr;
}

// The element's first text; empty for a missing element or one without text.
std::string FirstText(const tinyxml2::XMLElement* element)
{
    if (!element) return {};
    // Only direct children are looked at, and those that are not text are passed over: a comment
    // before the value does not hide it.
    for (const tinyxml2::XMLNode* n = element->FirstChild(); n; n = n->NextSibling())
        if (const tinyxml2::XMLText* text = n->ToText()) return text->Value() ? text->Value() : "";
    return {};
}

// The reason is optional: with a null pointer the text is dropped.
void Fail(std::string* reason, std::string text)
{
    if (reason) *reason = std::move(text);
}

} // namespace

// Accumulates in 64 bits and clamps at the end, so a long run of digits cannot overflow.
int32_t TemplateInteger(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    int64_t value = 0;
    for (; i < text.size() && IsDigitChar(text[i]); ++i) {
        value = value * 10 + (text[i] - '0');
        // Held at 2147483648, one above INT32_MAX, because that is the magnitude of INT32_MIN:
        // negated it fits exactly, while a positive value is clamped to 2147483647 below.
        if (value > static_cast<int64_t>(INT32_MAX) + 1) value = static_cast<int64_t>(INT32_MAX) + 1;
    }
    if (negative) value = -value;
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

double TemplateReal(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    // Only a number follows the sign here, so from_chars never reads a second sign.
    if (i >= text.size() || !(IsDigitChar(text[i]) || text[i] == '.')) return 0.0;
    double value = 0.0;
    // from_chars is used because it takes a point as the decimal sign in every locale; it stops by
    // itself at the first character that is not part of the number.
    const char* first = text.data() + i;
    const auto [end, error] = std::from_chars(first, text.data() + text.size(), value, std::chars_format::general);
    // Nothing was consumed, as for a lone ".", so there is no number.
    if (end == first) return 0.0;
    if (error == std::errc::result_out_of_range) {
        // Too small rounds to 0, too large to infinity.
        std::size_t e = static_cast<std::size_t>(std::find_if(first, end, [](char c) { return c == 'e' || c == 'E'; }) - first);
        // from_chars leaves value alone when out of range, so the exponent's sign decides: 1e-999
        // gives 0, 1e999 infinity. An exponent is only consumed together with its digits, so e + 1
        // is still inside the number.
        const bool tiny = e < static_cast<std::size_t>(end - first) && first[e + 1] == '-';
        value = tiny ? 0.0 : std::numeric_limits<double>::infinity();
    }
    return negative ? -value : value;
}

// On entry count is the room in values, on return the number stored. Each round cuts one value off
// the front of the text; the space added at the end closes the last value. "100  200 300" stores
// 100, then finds a space at the front and returns a count of 1. Empty text gives 0.
bool ParseIntList(std::string text, int32_t& count, int32_t* values)
{
    text += ' ';
    for (int32_t i = 0; i < count; ++i) {
        const std::size_t space = text.find(' ');
        if (space == std::string::npos || space == 0) {
            count = i;
            break;
        }
        values[i] = TemplateInteger(std::string_view(text).substr(0, space));
        text.erase(0, space + 1);
    }
    return true;
}

// Works like ParseIntList, but skips spaces after each type. Spaces before the first type are not
// skipped, so " A B C" gives a count of 0.
bool ParseTypeList(std::string text, int32_t& count, std::string* types)
{
    text += ' ';
    for (int32_t i = 0; i < count; ++i) {
        const std::size_t space = text.find(' ');
        if (space == std::string::npos || space == 0) {
            count = i;
            break;
        }
        types[i] = text.substr(0, space);
        text.erase(0, space + 1);
        // "A    B C" has become "   B C " here and goes on as "B C ". If only spaces are left the
        // text becomes empty, and the next search ends the list.
        text.erase(0, text.find_first_not_of(' ') == std::string::npos ? text.size() : text.find_first_not_of(' '));
    }
    return true;
}

bool ReadConversionTemplate(const std::string& path, CConversionOptions& options, CDocumentBase& document,
                            std::string* reason)
{
    // Binary mode keeps the bytes as they are; newline translation would damage UTF-16 text.
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        Fail(reason, "cannot read template " + path);
        return false;
    }
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad()) {
        Fail(reason, "cannot read template " + path);
        return false;
    }
    return ReadConversionTemplateBytes(bytes, options, document, reason);
}

bool ReadConversionTemplateBytes(std::string_view bytes, CConversionOptions& options, CDocumentBase& document,
                                 std::string* reason)
{
    const auto byte = [&](std::size_t i) { return static_cast<uint8_t>(bytes[i]); };
    const bool little = bytes.size() >= 2 && byte(0) == 0xFF && byte(1) == 0xFE;
    const bool big = bytes.size() >= 2 && byte(0) == 0xFE && byte(1) == 0xFF;
    const std::string utf16 = little || big ? Utf16ToUtf8(bytes, big) : std::string();
    // Only a view: utf16 or the caller's bytes must stay alive until parsing is done. A UTF-8 mark
    // is left in place, since tinyxml2 skips it.
    const std::string_view text = little || big ? std::string_view(utf16) : bytes;
    tinyxml2::XMLDocument xml;
    if (xml.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS) {
        Fail(reason, std::string("template is not well-formed XML: ") + xml.ErrorStr());
        return false;
    }
    const tinyxml2::XMLElement* root = xml.RootElement();
    if (!root || !SameName(root->Name(), "Template")) {
        Fail(reason, std::string("template root is ") + (root ? root->Name() : "missing") + ", not Template");
        return false;
    }

    const tinyxml2::XMLElement* excel = Child(root, "ExcelParams");
    // Each of the two lines is stored on its own, so a template may set just one of them.
    for (int line = 0; line < 2; ++line) {
        const std::string value = FirstText(Child(excel, line == 0 ? "YHLine1" : "YHLine2"));
        if (!value.empty()) document.yhLine[line] = TemplateInteger(value);
    }
    const int32_t lines = TemplateInteger(FirstText(Child(excel, "KVLines")));
    // A missing, unreadable or out-of-range number of lines leaves the whole column template
    // untouched.
    if (lines >= 1 && lines <= 1000) {
        // The document holds no more columns; values beyond them are not read.
        document.columnCount = std::min(lines, CDocumentBase::kMaxColumns);
        // Both calls share columnCount: the first lowers it to the positions found, and the second
        // takes that as its limit. The result is the shorter list: positions "1 2 3" with the
        // single type "A" end as one column.
        ParseIntList(FirstText(Child(excel, "aVLines")), document.columnCount, document.columnPositions.data());
        ParseTypeList(FirstText(Child(excel, "aVLineTypes")), document.columnCount, document.columnTypes.data());
    }

    const tinyxml2::XMLElement* list = Child(root, "Options");
    // Stores only when the element has text. Text without digits still counts as 0, so a flag
    // written as "true" is turned off.
    auto integer = [&](const char* name, auto&& store) {
        const std::string value = FirstText(Child(list, name));
        if (!value.empty()) store(TemplateInteger(value));
    };
    auto flag = [&](const char* name, bool& option) { integer(name, [&](int32_t v) { option = v != 0; }); };
    integer("UseOCR", [&](int32_t v) {
        if (v >= 1 && v <= 3) options.useOcr = v;
    });
    const std::string margins = FirstText(Child(list, "Margins"));
    if (!margins.empty()) {
        const double inches = TemplateReal(margins);
        // The range test also turns away the infinity that TemplateReal gives for huge input.
        // Inches become points: 0.5 is stored as 36.
        if (inches >= 0.0 && inches <= 1.0) options.margin = inches * 72.0;
    }
    flag("VectorGraphicsToRTF", options.vectorGraphics);
    flag("bTrailMinusesExcel", options.text.trailingMinus);
    flag("SmartVectGr", options.smartVectors);
    flag("bImagesToBkgrnd", options.imagesToBackground);
    flag("bEuropNumbers", options.text.europeanNumbers);
    flag("bForceSpaces", options.text.forceSpaces);
    flag("bEliminateRepeatedChars", options.text.removeRepeatedChars);
    flag("bKeepSeparateUSD", options.keepSeparateUsd);
    integer("DEFAULT_CONVERSION_FACTOR_DX", [&](int32_t v) {
        if (v >= 30 && v <= 125) options.text.continuationPercent = v;
    });
    // Taken without a range test, so negative values are stored too.
    integer("Column_Paragraph_Min_Width", [&](int32_t v) { options.columnParagraphMinWidth = v; });
    flag("Excel_Fonts", options.excelFonts);
    flag("Excel_Spacing", options.excelSpacing);
    flag("Excel_Single_Worksheet", options.excelSingleWorksheet);
    return true;
}

} // namespace glean
