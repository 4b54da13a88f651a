/*
 * Prints a list item by item for comparison with an expected string: depth, marker, then the
 * line's objects, each after a space. Every item ends with a newline, the last one included. The
 * lines are cast without a check, so the list must hold only BHybridLine objects.
 */
#include "engine/layout/tests/kit/ListPrinter.h"

#include "engine/layout/lists/BList.h"
#include "engine/page/model/CEDOCPhrase.h"

#include <sstream>

namespace layout_test {

namespace {

std::string Utf8(const CEDOCString& text)
{
    std::string out;
    for (int i = 0; i < text.GetLength(); ++i) {
        // The ranges follow UTF-8: 0xE9 becomes the two bytes C3 A9, and 0x2022 becomes the three
        // bytes E2 80 A2.
        const char16_t u = text[i];
        if (u < 0x80) {
            out += static_cast<char>(u);
        } else if (u < 0x800) {
            out += static_cast<char>(0xC0 | (u >> 6));
            out += static_cast<char>(0x80 | (u & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (u >> 12));
            out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (u & 0x3F));
        }
    }
    return out;
}

} // namespace

std::string PrintList(const BList& list)
{
    std::ostringstream out;
    for (ListPosition p = list.lines.GetHeadPosition(); p;) {
        const auto* line = static_cast<const BHybridLine*>(list.lines.GetNextValue(p));
        out << line->listDepth << ' ' << (line->markerPhrase ? Utf8(line->markerPhrase->text) : std::string("-"));
        for (ListPosition q = line->objects.GetHeadPosition(); q;) {
            const CEDOCObject* object = line->objects.GetNextValue(q);
            // A null object fails the cast and prints nothing; an object that is not a phrase
            // prints as #.
            if (const auto* phrase = dynamic_cast<const CEDOCPhrase*>(object))
                out << ' ' << Utf8(phrase->text);
            else if (object)
                out << " #";
        }
        out << '\n';
    }
    return out.str();
}

} // namespace layout_test
