#pragma once
// OrelText: the decoded operand of one text-showing operator, built for one call of text
// showing (or reread for the next, keeping its buffers). It owns the decoded byte strings and one adjustment per
// string (thousandths of text space already divided out: a TJ number 250 gives -0.25; numbers
// after an array's last string come as an empty string of their own); the
// text and graphics states are borrowed from the interpreter. Construction throws
// OrelText::InvalidTextObject for an operand that is neither a string nor an array, and
// StringIterator::EndOfString for an empty or truncated one.
#include "engine/page/content/StringIterator.h"

#include <cstddef>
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
    // Empty, for Reread.
    OrelText() = default;
    ~OrelText() = default;

    // Becomes what the constructor makes of `source` (not an ActualText value), the string
    // buffers kept: an interpreter shows many operands one after the other.
    void Reread(const std::string& source, TextState* textState, GraphicsState* graphicsState);

    // Cursor at '(' (else InvalidTextObject): the literal string with its escapes decoded.
    static void ReadLiteral(StringIterator& it, std::string& out);
    // Cursor at '<': the hexadecimal string; a byte 0xFF before '>' is InvalidTextObject.
    static void ReadHex(StringIterator& it, std::string& out);

    TextState* textState = nullptr;
    GraphicsState* graphicsState = nullptr;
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
    void Read(const std::string& source);
    void ReadArray(StringIterator& it);
    // The operand's next string, appended empty, or made empty when an earlier operand left
    // one there.
    std::string& NextString();

    std::size_t used_ = 0;  // strings of the operand being read
    std::vector<std::string> spare_;
};
