#pragma once
// OrelText: the decoded operand of one text-showing operator, built for one call of text
// showing and destroyed after it. It owns the decoded byte strings and one adjustment per
// string (thousandths of text space already divided out: a TJ number 250 gives -0.25; numbers
// after an array's last string come as an empty string of their own); the
// text and graphics states are borrowed from the interpreter. Construction throws
// OrelText::InvalidTextObject for an operand that is neither a string nor an array, and
// StringIterator::EndOfString for an empty or truncated one.
#include "engine/page/content/StringIterator.h"

#include <string>
#include <vector>

class TextState;
class GraphicsState;

class OrelText {
public:
    class Exception : public OrelException {};
    class InvalidTextObject : public Exception {
    public:
        const char* What() const override { return "Invalid text object"; }
    };

    // `source`: the operand's raw text. `preDecoded`: an ActualText value, taken as it stands
    // unless it starts with the hexadecimal digits FEFF.
    OrelText(const std::string& source, TextState* textState, GraphicsState* graphicsState,
             bool preDecoded);
    ~OrelText() = default;

    // Cursor at '(' (else InvalidTextObject): the literal string with its escapes decoded.
    static void ReadLiteral(StringIterator& it, std::string& out);
    // Cursor at '<': the hexadecimal string; a byte 0xFF before '>' is InvalidTextObject.
    static void ReadHex(StringIterator& it, std::string& out);

    TextState* textState;
    GraphicsState* graphicsState;
    std::vector<double> adjustments;
    std::vector<std::string> strings;
    unsigned char fromHex = 0;
    unsigned char preDecoded = 0;
    // Where the operand came from; the interpreter fills these before text showing runs.
    int ownerObjectNumber = 0;
    int stringPosition = 0;
    int operatorPosition = 0;
    int fillColorSource[4] = {0, 0, 0, 0};

private:
    void ReadArray(StringIterator& it);
};
