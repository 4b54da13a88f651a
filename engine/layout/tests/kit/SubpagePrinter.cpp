/*
 * Writes a subpage tree as nested parentheses so that a test can compare its cuts with a string.
 * Print goes depth first and appends to one shared string: a node with children writes its
 * direction and then the children, a leaf writes its phrase texts.
 */
#include "engine/layout/tests/kit/SubpagePrinter.h"

#include "engine/layout/subpages/BSubpage.h"
#include "engine/page/model/CEDOCPhrase.h"

#include <sstream>

namespace layout_test {

namespace {

void AppendUtf8(std::string& out, const CEDOCString& text)
{
    for (int i = 0; i < text.GetLength(); ++i) {
        const char16_t u = text[i];
        // Values below 0x80 take one byte and those below 0x800 two; 0x2013 takes three, E2 80 93.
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
}

void Print(const BSubpage& node, std::string& out)
{
    if (node.children.IsEmpty()) {
        CEDOCObList objects(10);
        node.CollectObjects(objects);
        out += "(leaf \"";
        bool first = true;
        for (ListPosition p = objects.GetHeadPosition(); p;) {
            const auto* object = static_cast<const CEDOCConstruct*>(objects.GetNextValue(p));
            // Other objects are skipped before the separator is written, so they leave no extra
            // space. A leaf without phrases prints (leaf "").
            if (object->GetType() != CEDOCPhrase::kType)
                continue;
            if (!first)
                out += ' ';
            first = false;
            AppendUtf8(out, static_cast<const CEDOCPhrase*>(object)->text);
        }
        out += "\")";
        return;
    }
    // Two stacked leaves print as (rows (leaf "A") (leaf "B C")). A direction other than 1 prints
    // as cols.
    out += node.GetCutDirection() == 1 ? "(rows" : "(cols";
    for (ListPosition p = node.children.GetHeadPosition(); p;) {
        out += ' ';
        Print(*static_cast<const BSubpage*>(node.children.GetNextValue(p)), out);
    }
    out += ')';
}

} // namespace

std::string PrintSubpages(const BSubpage& node)
{
    std::string out;
    Print(node, out);
    return out;
}

} // namespace layout_test
