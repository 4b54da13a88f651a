/*
 * Appends one node to `out` as PDF text, recursing through WriteValue() and WriteDictionary() for
 * nested values. The escapes are chosen so that CPdfLexer reads the same bytes back. Nothing
 * clears `out`, so several objects can be written one after another.
 */
#include "htmlengine/reader/objects/PdfObjectWriter.h"

#include "platform/lex/PdfChars.h"

namespace glean {

namespace {

const char kHex[] = "0123456789ABCDEF";

void WriteString(const CPdfObject& object, std::string& out)
{
    bool printable = true;
    // A single byte outside printable ASCII, other than LF, CR or tab, sends the whole string to
    // hex: the bytes 00 41 become <0041>. The unsigned type keeps c >> 4 within the sixteen
    // digits.
    for (unsigned char c : object.text)
        if ((c < 0x20 && c != '\n' && c != '\r' && c != '\t') || c > 0x7E) printable = false;
    if (!printable) {
        out += '<';
        for (unsigned char c : object.text) {
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
        out += '>';
        return;
    }
    out += '(';
    for (char c : object.text) {
        switch (c) {
        case '(': out += "\\("; break;
        case ')': out += "\\)"; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        // Needs its escape because the lexer turns a raw CR inside a string into LF.
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default: out += c;
        }
    }
    out += ')';
}

void WriteName(const CPdfObject& object, std::string& out)
{
    out += '/';
    for (unsigned char c : object.text) {
        // '#' must be escaped itself, or the lexer would take it for the start of an escape: "A#B"
        // is written as /A#23B.
        if (c < 0x21 || c > 0x7E || c == '#' || !tide::lex::IsPdfRegular(c)) {
            out += '#';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
}

void WriteValue(const CPdfObject& object, std::string& out, int depth);

void WriteDictionary(const CPdfObject& object, std::string& out, int depth)
{
    out += "<<";
    for (const CPdfDictEntry* entry = object.entries; entry; entry = entry->next) {
        out += ' ';
        if (entry->key) WriteValue(*entry->key, out, depth + 1);
        out += ' ';
        if (entry->value) WriteValue(*entry->value, out, depth + 1);
    }
    out += " >>";
}

void WriteValue(const CPdfObject& object, std::string& out, int depth)
{
    switch (object.type) {
    case kPdfString: WriteString(object, out); break;
    case kPdfName: WriteName(object, out); break;
    case kPdfArray:
        out += '[';
        for (const CPdfObject* e = object.child; e; e = e->next) {
            out += ' ';
            WriteValue(*e, out, depth + 1);
        }
        out += " ]";
        break;
    case kPdfDictionary: WriteDictionary(object, out, depth); break;
    // The dictionary goes out as stored, so any length entry in it must already fit the bytes in
    // text.
    case kPdfStream:
        WriteDictionary(object, out, depth);
        out += "\nstream\n";
        out += object.text;
        out += "\nendstream";
        break;
    case kPdfReference: out += std::to_string(object.objNum) + ' ' + std::to_string(object.genNum) + " R"; break;
    case kPdfDictionaryEnd: out += ">>"; break;
    case kPdfArrayEnd: out += ']'; break;
    // An empty node still needs a word in its place; left out of a dictionary, it would let the
    // next key be read as this key's value.
    case kPdfNothing: out += "null"; break;
    // Numbers, booleans, null and keywords repeat their token text, so a number keeps its exact
    // spelling.
    default: out += object.text; break;
    }
}

} // namespace

// Siblings reached through the node's own `next` are not written.
void WritePdfObject(const CPdfObject& object, std::string& out) { WriteValue(object, out, 0); }

} // namespace glean
