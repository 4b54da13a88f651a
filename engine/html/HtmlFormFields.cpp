/*
 * Turns the form fields of a page into HTML controls in two passes. The style pass gives each
 * field a document-wide unique id, settles its pixel box and writes its CSS rule; the control pass
 * then writes the INPUT, TEXTAREA or SELECT tag using that id and box, so the styles of a page
 * must be written before its controls. The style sheet object carries the used ids and the blank
 * picture's state from page to page. Fields turned by 90 or 270 degrees get their opening tag in
 * three browser-specific variants, since the browsers need different margins around a rotated box.
 */
#include "engine/html/HtmlLeaves.h"

#include "engine/page/model/CEDOCFormField.h"
#include "engine/page/model/CEDOCPath.h"
#include "platform/file/SaveFile.h"
#include "platform/text/TextCodec.h"

#include <array>
#include <cstring>
#include <cstdint>

namespace html {

namespace {

// 5 x 5 pixels of colour 0, which is transparent: a field without a background shows the page.
// The image data restarts the code table before every pixel, so every code stays 3 bits.
constexpr unsigned char kBlankGif[] = {
    0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x05, 0x00, 0x05, 0x00, 0x80, 0x00, 0x00, 0x00, 0x00, 0x00,
    0xFF, 0xFF, 0xFF, 0x21, 0xF9, 0x04, 0x01, 0x00, 0x00, 0x00, 0x00, 0x2C, 0x00, 0x00, 0x00, 0x00,
    0x05, 0x00, 0x05, 0x00, 0x00, 0x02, 0x14, 0x04, 0x41, 0x10, 0x04, 0x41, 0x10, 0x04, 0x41, 0x10,
    0x04, 0x41, 0x10, 0x04, 0x41, 0x10, 0x04, 0x41, 0x10, 0x44, 0x01, 0x00, 0x3B,
};

// Each browser is meant to see one of the three: Internet Explorer obeys the conditions, while
// other browsers take the first two blocks as comments and skip just the markers of the last. The
// number selects the margins in WriteFormField.
constexpr std::array<RotatedVariant, 3> kTurnedVariants = {{
    {2, "<!--[if lte IE 7]>", "<![endif]-->"},
    {4, "<!--[if gte IE 8]>", "<![endif]-->"},
    {8, "<![if ! IE]>", "<![endif]>"},
}};
constexpr std::array<RotatedVariant, 1> kUprightVariant = {{{1, "", ""}}};

// A string without a buffer gives an empty view, so callers need no null test.
std::u16string_view View(const CEDOCString& text)
{
    return text.GetBuffer() ? std::u16string_view(text.GetBuffer(), static_cast<size_t>(text.GetLength()))
                            : std::u16string_view();
}

std::string FieldText(const CEDOCString& text) { return platform::Utf16ToUtf8(View(text)); }

std::string Attribute(const CEDOCString& text) { return EscapeHtmlText(View(text)); }

// Escaping works on UTF-16, so UTF-8 text such as a style id is converted back first.
std::string Attribute(const std::string& utf8) { return EscapeHtmlText(platform::Utf8ToUtf16(utf8)); }

bool Turned(int rotation) { return rotation == 90 || rotation == 270; }

void WriteBorderText(TextSink& sink, const CEDOCBorder& border)
{
    // A border needs both a positive width and a colour; lacking either it is written as "none".
    // The width is converted from points at 96 pixels per inch, so colour 0, width 3 and style 1
    // give "#000000 4px dashed".
    if (border.width <= 0 || border.color == kNoColor) {
        sink += "none";
        return;
    }
    static const char* const kStyles[] = {"solid", "dashed", "beveled", "inset"};
    WriteColour(sink, "#%02x%02x%02x", border.color);
    HtmlPrint(sink, " %dpx %s", border.width * 96 / 72,
              border.style >= 0 && border.style < 4 ? kStyles[border.style] : "solid");
}

// Finds the border shared by most sides, writes it as the shorthand and then only the sides that
// differ. With left and right alike and top and bottom alike, both pairs count 2; the first wins,
// so "border" takes the left one and top and bottom follow. The shorthand must come first, because
// it would reset side rules written before it. Four different borders are written side by side
// without a shorthand.
void WriteBorders(TextSink& sink, const CEDOCFormField& field)
{
    static const char* const kSides[] = {"border-left: ", "border-top: ", "border-right: ", "border-bottom: "};
    const CEDOCBorder* borders = field.borders;
    int common = 0, highest = 0;
    for (int side = 0; side < 4; ++side) {
        int count = 0;
        for (int other = side; other < 4; ++other)
            count += borders[other] == borders[side] ? 1 : 0;
        if (count > highest)
            highest = count, common = side;
    }
    if (highest > 1) {
        sink += "border: ";
        WriteBorderText(sink, borders[common]);
        sink += ";";
    }
    for (int side = 0; side < 4; ++side) {
        if (highest > 1 && borders[side] == borders[common])
            continue;
        sink += kSides[side];
        WriteBorderText(sink, borders[side]);
        sink += ";";
    }
}

// The field's name as its id and group name start: blanks and "." (and for an id "#" and "/")
// as "_", and "id" as "id_id".
std::string NameBase(const CEDOCFormField& field, bool forId)
{
    std::string name = FieldText(field.name);
    if (forId && name.empty())
        name = "a";
    if (name == "id")
        name += "_id";
    for (char& c : name)
        if (c == ' ' || c == '.' || (forId && (c == '#' || c == '/')))
            c = '_';
    return name;
}

// The id as a CSS selector: a first character that cannot start a name, and any ASCII
// character that cannot stand in one, as a hex escape with the blank that ends it. Hex keeps
// a field name from closing the style block or adding rules of its own.
std::string SelectorOf(const std::string& id)
{
    std::string out;
    const std::u16string wide = platform::Utf8ToUtf16(id);
    for (size_t i = 0; i < wide.size();) {
        const size_t at = i;
        bool invalid = false;
        const char32_t c = platform::NextCodePoint(wide, i, invalid);
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c >= 0x80;
        const bool digit = (c >= '0' && c <= '9') || c == '-';
        if (letter || (digit && at > 0))
            platform::AppendUtf8(out, c);
        else
            HtmlPrint(out, "\\%x ", static_cast<unsigned>(c));
    }
    return out;
}

// A face name as it may stand in quotes in a rule.
std::string CssFace(const std::string& face)
{
    std::string out;
    // strchr also finds the terminator of its list, so a zero character in the name is dropped
    // too.
    for (const char c : face)
        if (!std::strchr("'\"<>{};\\", c))
            out += c;
    return out;
}

// Writes the rule of one field and stores the final box and id in the field for WriteFormField to
// use.
void WriteFieldRule(CPXFormField& field, HTML4ConversionSettings& settings, HtmlStyleSheet& sheet, TextSink& sink)
{
    const CEDOCFormField& source = *field.source;
    int width = field.Width(), height = field.Height();
    // The rule describes the text field before its rotation, with the width along the text: a
    // field 20 wide and 100 high on the page is written 100 wide and 20 high, and the transform
    // turns it back.
    if (source.fieldKind == CEDOCFormField::kTextField && Turned(source.rotation))
        std::swap(width, height);
    // The borders of a radio button are taken out of its size, left and right from the width, top
    // and bottom from the height. A 20 pixel wide button with 3 point borders on both sides keeps
    // 20 - 4 - 4 = 12 pixels.
    if (source.fieldKind == CEDOCFormField::kRadioButton) {
        const CEDOCBorder* b = source.borders;
        for (int side : {0, 2})
            if (b[side].width > 0)
                width -= b[side].width * 96 / 72;
        for (int side : {1, 3})
            if (b[side].width > 0)
                height -= b[side].width * 96 / 72;
    }
    // Vertical positions grow upwards here, so the bottom is the top less the height.
    field.right = field.left + width;
    field.bottom = field.top - height;

    const std::string base = NameBase(source, true);
    std::string id = base;
    // Fields may share a name, within a page or across pages, but an id must be unique in the
    // document. Three fields named "x" get x, x_1 and x_2.
    for (int m = 1; sheet.usedFieldIds.count(id); ++m)
        id = base + "_" + std::to_string(m);
    sheet.usedFieldIds.insert(id);
    field.styleId = id;

    HtmlPrint(sink, "#page_%d%s #%s {width:%dpx;height:%dpx;vertical-align:bottom;", settings.currentPage + 1, "",
              SelectorOf(id), width, height);
    sink += "margin:0px;";
    sink += "padding:0px;";
    if (source.fieldKind == CEDOCFormField::kCheckBox)
        sink += "border: none;";
    else
        WriteBorders(sink, source);
    // Black is left to the browser's default, like a missing colour.
    if (source.textColor != kNoColor && source.textColor != 0)
        WriteColour(sink, "color: #%02x%02x%02x;", source.textColor);
    const std::string face = CssFace(FieldText(source.fontName));
    // The CSS font shorthand is valid only with both a size and a family, in the order style,
    // weight, size, family. If either is missing the parts are written as separate properties, as
    // the browser would discard an incomplete shorthand.
    if (!face.empty() && field.fontSize > 0) {
        sink += "font:";
        if (source.flags & 0x1000)
            sink += " italic";
        if (source.flags & 0x800)
            sink += " bold";
        HtmlPrint(sink, " %dpx", field.fontSize);
        HtmlPrint(sink, " '%s'", face);
        sink += ";";
    } else {
        if (source.flags & 0x1000)
            sink += "font-style: italic;";
        if (source.flags & 0x800)
            sink += "font-weight: bold;";
        if (field.fontSize > 0)
            HtmlPrint(sink, "font-size: %dpx;", field.fontSize);
        if (!face.empty())
            HtmlPrint(sink, "font-family: '%s';", face);
    }
    sink += source.quadding == 2 ? "text-align: center;" : source.quadding == 3 ? "text-align: right;" : "text-align: left;";
    // The field turns against the page, so a quarter turn to the left is written as three to
    // the right.
    if (const char* transform = RotationTransform(source.rotation == 90 || source.rotation == 270
                                                      ? 360 - source.rotation
                                                      : source.rotation))
        sink += transform;
    if (source.backgroundColor == kNoColor) {
        HtmlPrint(sink, "background-image: url(%lSblank.gif); background-color:transparent;", settings.pictureLinkPrefix);
        // The picture is produced once per sheet, however many fields link to it. The flag is set
        // before the write, so a failed write is not tried again for the next field.
        if (!sheet.blankPictureWritten) {
            sheet.blankPictureWritten = true;
            std::vector<unsigned char> bytes(std::begin(kBlankGif), std::end(kBlankGif));
            // Without a picture folder the bytes are kept in memory for the caller. Otherwise they
            // go to disk with line ends left as given, since converting them would damage binary
            // data. A failure only sets the flag, which WriteHTML4Document turns into its output
            // error after the page.
            if (settings.pictureFolder.empty()) {
                settings.memoryPictures.push_back({u"blank.gif", std::move(bytes)});
            } else if (!platform::SaveFile(platform::Utf16ToUtf8(settings.pictureFolder + u"blank.gif"),
                                           std::string_view(reinterpret_cast<const char*>(kBlankGif), sizeof kBlankGif),
                                           platform::LineEnds::kAsGiven)) {
                settings.pictureWriteFailed = true;
            }
        }
    } else if ((source.backgroundColor & 0xFFFFFF) != 0xFFFFFF) {
        WriteColour(sink, "background: #%02x%02x%02x;", source.backgroundColor);
    }
    const bool multiLine = (source.flags & CEDOCFormField::kMultiLine) != 0;
    // A line as high as the field centres its single line of text vertically. The height is the
    // one after the swap above, so this holds for turned text fields too.
    if ((source.fieldKind == CEDOCFormField::kTextField || source.fieldKind == CEDOCFormField::kChoice) && !multiLine)
        HtmlPrint(sink, "line-height: %dpx;", height);
    if (source.fieldKind == CEDOCFormField::kTextField && multiLine)
        sink += source.flags & CEDOCFormField::kDoNotScroll ? "overflow: hidden;" : "overflow: auto;";
    sink += "}\n";
}

// Points to pixels at 96 per inch, rounded to the nearest for sizes from zero up: 10 gives 13 and
// 11 gives 15.
int PdfPixels(float points) { return static_cast<int>(points * 96 / 72 + 0.5f); }

} // namespace

// The returned span points into constant tables, so it stays valid. Angles other than 90 and 270,
// including 180, use the single upright entry without markers.
std::span<const RotatedVariant> RotatedVariants(int degrees)
{
    if (degrees == 90 || degrees == 270)
        return kTurnedVariants;
    return kUprightVariant;
}

// Must run before WriteFormField for the same page, as it sets the style id and the box used
// there. Registered objects that are not form fields, or that have no source, are passed over.
void WriteFormFieldStyles(CPXPage& page, HTML4ConversionSettings& settings, HtmlStyleSheet& sheet, TextSink& sink)
{
    for (auto& registered : page.formFields) {
        auto* field = dynamic_cast<CPXFormField*>(registered->object);
        if (field && field->source)
            WriteFieldRule(*field, settings, sheet, sink);
    }
    sink += "\n";
}

void WriteFormField(const CPXFormField& field, HTML4ConversionSettings&, TextSink& sink)
{
    if (!field.source)
        return;
    const CEDOCFormField& source = *field.source;
    std::string value = Attribute(source.value);
    const std::string name = Attribute(source.name);
    const std::string group = Attribute(NameBase(source, false));
    const int kind = source.fieldKind;
    const bool multiLine = (source.flags & CEDOCFormField::kMultiLine) != 0;
    // A push button is written in one variant and without margins, whatever its rotation.
    const bool turned = kind != CEDOCFormField::kPushButton && Turned(source.rotation);
    bool closingTag = false;
    // Strips trailing blanks. For a value of blanks alone the search returns npos, and npos + 1
    // wraps to 0, so the whole value is erased.
    if (kind == CEDOCFormField::kTextField && !multiLine)
        value.erase(value.find_last_not_of(' ') + 1);

    // Only the opening tag is repeated per variant. Text, options and closing tag follow once
    // after the loop and serve whichever variant the browser took.
    for (const RotatedVariant& variant : RotatedVariants(turned ? source.rotation : 0)) {
        sink += variant.open;
        switch (kind) {
        case CEDOCFormField::kTextField: sink += multiLine ? "<TEXTAREA" : "<INPUT type=\"text\""; break;
        case CEDOCFormField::kCheckBox: sink += "<INPUT type=\"checkbox\""; break;
        case CEDOCFormField::kPushButton: sink += "<INPUT type=\"button\""; break;
        case CEDOCFormField::kChoice: sink += "<SELECT"; break;
        default: sink += "<INPUT type=\"radio\""; break;
        }
        HtmlPrint(sink, " name=\"%s\" id=\"%s\"", name, Attribute(field.styleId));
        if (!source.tooltip.IsEmpty())
            HtmlPrint(sink, " title=\"%s\"", Attribute(source.tooltip));
        if (source.flags & 0x400)
            HtmlPrint(sink, " fieldgroup=\"%s\"", group);
        if (source.flags & CEDOCFormField::kHasDefault)
            HtmlPrint(sink, " default=\"%s\"", Attribute(source.defaultValue));
        if (source.flags & CEDOCFormField::kRichText)
            sink += " rich_text=\"true\"";
        if (source.flags & CEDOCFormField::kSpellCheck)
            sink += " spellcheck=\"true\"";
        if (!(source.flags & CEDOCFormField::kPrintable))
            sink += " printable=\"false\"";
        static const char* const kFormats[] = {"number", "percentage", "date",   "time", "zip code",
                                               "zip code +4", "phone", "ssn", "other"};
        // Format kinds count from 1, so 3 selects "date"; 0 and values above 9 write no attribute.
        if (source.formatKind >= 1 && source.formatKind <= 9)
            HtmlPrint(sink, " format=\"%s\"", kFormats[source.formatKind - 1]);
        switch (kind) {
        case CEDOCFormField::kTextField:
            if (source.flags & CEDOCFormField::kReadOnly)
                sink += " readonly";
            if (source.flags & CEDOCFormField::kHasMaxLength)
                HtmlPrint(sink, " maxlength=%d", source.maxLength);
            // Without it a browser shows the field empty: the PDF's text is the field's value.
            if (!multiLine && !value.empty())
                HtmlPrint(sink, " value=\"%s\"", value);
            closingTag = multiLine;
            break;
        case CEDOCFormField::kPushButton: HtmlPrint(sink, " value=\"%s\"", value); break;
        case CEDOCFormField::kChoice:
            if (source.flags & CEDOCFormField::kEditableChoice)
                sink += " allow_edit=\"true\"";
            closingTag = true;
            break;
        default:
            // The on-state name is what a checked box or button sends.
            if (!source.text2.IsEmpty())
                HtmlPrint(sink, " value=\"%s\"", Attribute(source.text2));
            if (source.flags & CEDOCFormField::kOn)
                sink += " checked";
            break;
        }
        HtmlPrint(sink, " tabindex=%d", source.id);
        HtmlPrint(sink, " PDFFieldName=\"%s\"", name);
        // The PDF attributes keep the size from the source field, so neither the swap for turned
        // text nor the border deduction for radio buttons shows in them.
        HtmlPrint(sink, " PDFFieldWidth=\"%d\"", PdfPixels(source.width));
        HtmlPrint(sink, " PDFFieldHeight=\"%d\"", PdfPixels(source.height));
        HtmlPrint(sink, " PDFFontName=\"%s\"", Attribute(source.fontName));
        if (source.fontSize > 0)
            HtmlPrint(sink, " PDFFontSize=\"%d\"", PdfPixels(source.fontSize));
        else
            sink += " PDFFontSize=\"auto\"";
        if (kind == CEDOCFormField::kTextField && !multiLine && !value.empty())
            HtmlPrint(sink, " PDFFieldText=\"%s\"", value);
        // A transform does not change the space a box takes in the layout, so the margins correct
        // it. With w 100 and h 20, variant 8 gets left and right -40, top and bottom 40, which
        // leaves a space 20 wide and 100 high around the same centre. Taking right and bottom as
        // remainders keeps the sums exact for odd differences: h - w = -81 gives -40 and -41.
        // Variant 4 corrects one side and the bottom by the full difference, and variant 2 keeps
        // zero margins.
        if (turned) {
            const int h = field.Height(), w = field.Width();
            int left = 0, top = 0, right = 0, bottom = 0;
            if (variant.variant == 1 || variant.variant == 8) {
                left = (h - w) / 2;
                top = -left;
                right = (h - w) - left;
                bottom = (w - h) + left;
            } else if (variant.variant == 4) {
                bottom = w - h;
                (source.rotation == 90 ? left : right) = h - w;
            }
            HtmlPrint(sink, " style=\"margin-left:%dpx;margin-top:%dpx;margin-right:%dpx;margin-bottom:%dpx;\"", left, top,
                      right, bottom);
        }
        // TEXTAREA and SELECT stay open for their content; the INPUT kinds end here.
        HtmlPrint(sink, "%s>", closingTag ? "" : " /");
        sink += variant.close;
    }

    if (kind == CEDOCFormField::kTextField && multiLine) {
        sink += value;
        sink += "</TEXTAREA>";
    } else if (kind == CEDOCFormField::kChoice) {
        bool selected = false;
        // GetNextValue moves the position on before the type test, so skipping an entry cannot
        // stall the loop.
        for (ListPosition p = source.options.GetHeadPosition(); p;) {
            const auto* option = dynamic_cast<const CEDOCFormField::COption*>(source.options.GetNextValue(p));
            if (!option)
                continue;
            const std::string text = Attribute(option->first);
            sink += "<OPTION";
            if (!option->second.IsEmpty())
                HtmlPrint(sink, " value=\"%s\"", Attribute(option->second));
            // Both sides are already escaped, so they compare like the plain texts. The field's
            // value is matched with the option's shown text, not with its export value.
            if (text == value) {
                sink += " selected=\"selected\"";
                selected = true;
            }
            HtmlPrint(sink, ">%s</OPTION>\n", text);
        }
        // A value missing from the list, such as text typed into an editable choice, is added as
        // an extra selected option; otherwise the browser would show one of the listed entries
        // instead.
        if (!selected && !value.empty())
            HtmlPrint(sink, "<OPTION selected=\"selected\">%s</OPTION>", value);
        HtmlPrint(sink, "<!--%s_options-->", group);
        sink += "</SELECT>";
    }
}

} // namespace html
