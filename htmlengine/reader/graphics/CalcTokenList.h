#pragma once
// The tokens of a calculator function's code, in order, as one owned chain. Each token keeps
// its text, the lexer's type, its brace depth and the link to the node before the brace that
// opened its block. A block itself is a token too (type kCalcBlock, text "{", standing at the
// depth outside it, its contents one deeper), so that adjacent and empty blocks stay apart
// for the "if" and "ifelse" that take them; `block` points at its first inner token.
#include <cstdint>
#include <string>

namespace glean {

constexpr int32_t kCalcBlock = 1000; // outside the lexer's types

struct CalcToken {
    std::string text;
    int32_t length = 0;
    int32_t type = 0;
    int32_t depth = 0;
    CalcToken* next = nullptr;
    CalcToken* parent = nullptr;
    CalcToken* block = nullptr; // a block token: its first inner token, null when empty
};

class CalcTokenList {
public:
    CalcTokenList() = default;
    ~CalcTokenList() { Free(); }
    CalcTokenList(const CalcTokenList&) = delete;
    CalcTokenList& operator=(const CalcTokenList&) = delete;

    void Init() { Free(); }
    // Appends a token and answers it; its parent follows from the token appended before.
    CalcToken* Append(int32_t type, const char* text, int32_t length, int32_t depth);
    // Hands out the token at `current` and moves on; false at the end.
    bool Next(std::string& text, int32_t* type, int32_t* depth);
    void Rewind() { current = first; }
    void Free();

    CalcToken* first = nullptr;
    CalcToken* current = nullptr;
};

} // namespace glean
