#pragma once
// PostScriptStack: the operand stack of one PostScript calculator evaluation, 100 typed entries
// growing downward. Nothing here throws or reads outside the stack: a push onto a full stack
// is dropped, a pop of the wrong kind or from an empty stack yields false, 0 or 0.0 and leaves
// the stack as it was, and copy/index/roll with counts the stack cannot serve do nothing.
#include <cstdint>

class PostScriptStack {
public:
    enum Kind { kBoolean = 0, kInteger = 1, kReal = 2 };
    static constexpr int kSize = 100;

    void PushBool(bool value);
    void PushInt(int value);
    void PushReal(double value);

    bool PopBool();
    int PopInt();
    // An integer or a real, as a double.
    double PopNumber();
    // Removes the top entry whatever its kind.
    void Pop();

    int Count() const { return kSize - top_; }
    // Kind of the entry `depth` places below the top (0 = the top); -1 when there is none.
    int KindAt(int depth) const;
    bool TopIsInt() const { return KindAt(0) == kInteger; }
    bool TopTwoInts() const { return KindAt(0) == kInteger && KindAt(1) == kInteger; }
    bool TopTwoNumbers() const;

    // Pushes copies of the top `count` entries, deepest first.
    void Copy(int count);
    // Pushes a copy of the entry `depth` places below the top.
    void Index(int depth);
    // Rolls the top `count` entries by `shift`: each step moves the top entry below the others.
    void Roll(int count, int shift);

private:
    struct Entry {
        int kind = kInteger;
        bool boolean = false;
        int integer = 0;
        double real = 0;
    };
    void Push(const Entry& entry);

    Entry entries_[kSize];
    int top_ = kSize;
};
