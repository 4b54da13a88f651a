/*
 * Turns a leaf's zones into HTML, appended to one sink, so the order of calls is the order of the
 * markup. WriteLeafZones picks a writer by zone kind, and the paragraph, line list and simple list
 * writers here all hand their text to WritePhraseList. Simple lists are written by recursion over
 * a tree: blocks write the list tags, lines write the items, and both share two flags passed by
 * reference, which tell whether an item is still open and whether the next line continues a
 * written one.
 */
#include "engine/html/ZoneHtml.h"

#include "engine/html/HtmlLeaves.h"
#include "engine/html/PageHtml.h"

namespace html {

namespace {

// A margin line number the phrase took from the page's boxes, placed by its box's rule as the
// box would be; the blanks part it from its line's words when the text is read or copied, and
// it takes none of its paragraph's indent or alignment.
void WriteBox(const CPXParaBlock& box, HTML4ConversionSettings& settings, TextSink& sink)
{
    HtmlPrint(sink, "<SPAN id=\"tx%d\" style=\"text-indent:0px;text-align:left;white-space:nowrap;\"> ", box.boxNumber);
    WritePhraseList(box.phrases, settings, sink);
    sink += " </SPAN>";
}

void WriteBeside(const CPXPhraseBase& object, bool after, HTML4ConversionSettings& settings, TextSink& sink)
{
    // A number is written only while its box's claim points back at this very phrase, so a box
    // listed by two phrases appears once, at the one it names.
    for (const BesideNumber& number : object.beside)
        if (number.after == after && number.box && number.box->besideClaim == &object &&
            !number.box->needsInlineStyle)
            WriteBox(*number.box, settings, sink);
}

} // namespace

void WritePhraseList(const Owned<CPXPhraseBase>& phrases, HTML4ConversionSettings& settings, TextSink& sink)
{
    for (const auto& object : phrases) {
        WriteBeside(*object, false, settings, sink);
        // The opening and closing tags hang on separate bits, so a run may span phrases: the bit
        // before on the first and the bit after on the last put one NOBR pair around all between.
        // Nothing here checks that they balance.
        if (object->tags & CPXPhraseBase::kNoBreakBefore)
            sink += "<NOBR>";
        switch (object->kind) {
        case CPXPhraseBase::kText: WriteTextPhrase(sink, settings, static_cast<const CPXPhrase&>(*object)); break;
        case CPXPhraseBase::kInlinePicture: {
            const auto& picture = static_cast<const CPXInlineImage&>(*object);
            if (picture.source)
                WritePictureTag(*picture.source, picture.alternativeText, sink, picture, settings.jpegQuality,
                                settings, picture.pictureNumber, true, picture.needsInlineStyle);
            break;
        }
        case CPXPhraseBase::kFormField:
            WriteFormField(static_cast<const CPXFormField&>(*object), settings, sink);
            break;
        default: break;
        }
        if (object->tags & CPXPhraseBase::kNoBreakAfter)
            sink += "</NOBR>";
        // Comes before the line break, so that a number placed after the phrase stays on its line.
        WriteBeside(*object, true, settings, sink);
        if (object->tags & CPXPhraseBase::kLineBreakAfter)
            sink += "<BR>\n";
    }
}

void WriteLineList(const CPXListBlock& zone, HTML4ConversionSettings& settings, TextSink& sink)
{
    for (const auto& line : zone.lines) {
        // A null source means the line has no marker; with no phrases either, not even an empty
        // element is written.
        if (!line->marker.source && line->phrases.empty())
            continue;
        HtmlPrint(sink, "<%s", line->elementName);
        if (!settings.PlainMode())
            WriteElementStyle(sink, {line->inlinePara.get(), "p", line->paraClass},
                              {line->inlineFont.get(), "ft", line->fontClass});
        sink += ">";
        if (line->marker.source)
            WriteTextPhrase(sink, settings, line->marker);
        if (line->blankAfterMarker)
            sink += " ";
        WritePhraseList(line->phrases, settings, sink);
        HtmlPrint(sink, "</%s>\n", line->elementName);
    }
}

void WriteParagraphBlock(const CPXParaBlock& block, HTML4ConversionSettings& settings, TextSink& sink)
{
    // Only the opening tag is repeated, once per variant inside that variant's wrapper; the
    // phrases and the closing tag follow once for all of them.
    for (const RotatedVariant& variant : RotatedVariants(WholeDegrees(block.textAngle))) {
        sink += variant.open;
        HtmlPrint(sink, "<%s", block.elementName);
        if (!settings.PlainMode()) {
            BoxMargins margins = RotatedMargins(block.Width(), block.Height(), block.textAngle, variant.variant);
            // Each shift is added to one side and taken from the other, so the box moves but the
            // sum of its margins stays: top 10 and bottom 5 with a shift of 3 become 13 and 2.
            margins.top += block.verticalShift;
            margins.bottom -= block.verticalShift;
            margins.left += block.horizontalShift;
            margins.right -= block.horizontalShift;
            WriteElementStyle(sink, {block.inlinePara.get(), "p", block.paraClass},
                              {block.inlineFont.get(), "ft", block.fontClass}, margins);
        }
        sink += ">";
        sink += variant.close;
    }
    WritePhraseList(block.phrases, settings, sink);
    HtmlPrint(sink, "</%s>\n", block.elementName);
}

void WriteLeafZones(const CPXBlock& leaf, HTML4ConversionSettings& settings, TextSink& sink,
                    ScriptTables* scriptTables)
{
    for (const auto& child : leaf.children) {
        // The casts are unchecked: every child must be a zone, and its kind must match its real
        // class.
        auto& zone = static_cast<CPXZoneBlock&>(*child);
        switch (zone.zoneKind) {
        case CPXZoneBlock::kLineList: WriteLineList(static_cast<const CPXListBlock&>(zone), settings, sink); break;
        case CPXZoneBlock::kTable:
            WriteTable(static_cast<const CPXTableBlock&>(zone), settings, sink, scriptTables);
            break;
        case CPXZoneBlock::kParagraph: {
            const auto& block = static_cast<const CPXParaBlock&>(zone);
            if (!block.phrases.empty())
                WriteParagraphBlock(block, settings, sink);
            break;
        }
        case CPXZoneBlock::kSimpleList: {
            // Both flags start afresh for each top list, so no item or line carries over from the
            // zone before.
            bool itemOpen = false;
            bool lineWritten = false;
            static_cast<CPXSimpleListItem&>(zone).Write(sink, settings, itemOpen, lineWritten);
            break;
        }
        default: break;
        }
    }
}

void CPXSimpleListBlock::Write(TextSink& sink, HTML4ConversionSettings& settings, bool& itemOpen, bool& lineWritten)
{
    // An item left open by the preceding line is closed first, so a nested list follows that item.
    if (itemOpen) {
        sink += "</LI>\n";
        itemOpen = false;
    }
    // A block without a parent is the root: it writes its children but no list tag of its own.
    if (parent) {
        // The inherited style is stored in the block, and parents are written first, so it passes
        // down through several levels. The closing tag below tests the same value and so matches
        // the opening one.
        if (listStyle == -1)
            listStyle = parent->listStyle;
        if (listStyle >= 2) {
            sink += "<OL";
            // Letters and roman numbers are shown as the markers are; digits are the default.
            static const char* const kTypes[] = {"a", "A", "i", "I"};
            // Style 4 gives index 1, type "A"; style 2 and those above 6 get a plain OL.
            if (listStyle >= 3 && listStyle <= 6)
                HtmlPrint(sink, " type=\"%s\"", kTypes[listStyle - 3]);
            if (startNumber > 1)
                HtmlPrint(sink, " start=\"%d\"", startNumber);
            sink += ">\n";
        } else {
            sink += "<UL>\n";
        }
    }
    for (auto& child : children)
        child->Write(sink, settings, itemOpen, lineWritten);
    // Closes the last item. A nested list has already closed its own and cleared the flag, so no
    // end tag is doubled.
    if (itemOpen) {
        sink += "</LI>\n";
        itemOpen = false;
    }
    if (parent)
        sink += listStyle >= 2 ? "</OL>\n" : "</UL>\n";
    // Makes a plain line after this list open its own element instead of being joined on with a
    // break.
    lineWritten = false;
}

void CPXSimpleListLine::Write(TextSink& sink, HTML4ConversionSettings& settings, bool& itemOpen, bool& lineWritten)
{
    if (!line)
        return;
    // The item stays open on return, so that later lines can join it; the next item or the
    // enclosing block closes it.
    if (beginsItem) {
        if (itemOpen)
            sink += "</LI>\n";
        sink += "<LI>\n";
        itemOpen = true;
        WritePhraseList(line->phrases, settings, sink);
        lineWritten = true;
        return;
    }
    // After an item's line, plain lines continue it: an item and two plain lines give one LI with
    // two breaks. With no such line before, each is an element of its own, and the flag stays
    // false.
    if (lineWritten)
        sink += "<BR>\n";
    else
        HtmlPrint(sink, "<%s>", line->elementName);
    WritePhraseList(line->phrases, settings, sink);
    if (!lineWritten)
        HtmlPrint(sink, "</%s>\n", line->elementName);
}

} // namespace html
