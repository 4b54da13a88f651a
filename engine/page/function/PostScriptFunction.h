#pragma once
// PostScriptFunction: FunctionType 4, a PostScript calculator program compiled once from the
// function stream into code entries and run on a fresh PostScriptStack for every Transform.
// Owns its code. The constructor throws Function::InvalidFunction for a malformed dictionary or
// program (blocks nested too deeply or code too long included) and StringIterator::EndOfString
// when the stream holds no token at all; it passes on the reader's exceptions for undecodable
// data. Evaluation never throws: stack misuse is absorbed by the stack's rules.
#include "engine/page/function/Function.h"

#include <string>
#include <vector>

class PostScriptStack;
class StringIterator;

struct PostScriptCodeEntry {
    enum Kind { kInteger = 1, kReal = 2, kOperator = 3, kBlock = 4 };
    int kind = kBlock;
    int integer = 0;  // integer value, operator number or code index of a block
    double real = 0;
};

class PostScriptFunction : public Function {
public:
    // Operator numbers after the 40 named ones.
    enum { kOpIf = 40, kOpIfElse = 41, kOpReturn = 42 };

    PostScriptFunction(CosObjRef functionObject, CosObjRef dict);
    Function* Clone() const override;
    void Transform(const double* in, double* out) const override;
    bool IsOk() const override { return ok_; }

    const std::vector<PostScriptCodeEntry>& Code() const { return code_; }

private:
    // Skips white space; false at the end of the data.
    static bool SkipSpace(StringIterator& cursor);
    static std::string ReadToken(StringIterator& cursor);
    // Compiles one block, whose "{" has been read, at `position`, up to and including its "}".
    void ParseCode(StringIterator& cursor, int& position, int depth);
    // The next token inside a block whose "}" is still to come.
    static std::string ReadBlockToken(StringIterator& cursor);
    void Put(int index, int kind, int integer, double real = 0);
    void Execute(PostScriptStack& stack, int index) const;

    std::vector<PostScriptCodeEntry> code_;
    bool ok_ = false;
};
