/*
 * Holds operands in a fixed array whose live part runs from top_ to the end, so top_ equal to
 * kSize means empty and 0 means full. Typed pops ask KindAt for the top's kind before moving top_,
 * and Copy, Index and Roll compare their arguments with Count() first, which keeps indexing inside
 * the live part.
 */
#include "engine/page/function/PostScriptStack.h"

#include <algorithm>

void PostScriptStack::Push(const Entry& entry)
{
    if (top_ == 0)
        return;
    entries_[--top_] = entry;
}

void PostScriptStack::PushBool(bool value)
{
    Entry entry;
    entry.kind = kBoolean;
    entry.boolean = value;
    Push(entry);
}

void PostScriptStack::PushInt(int value)
{
    Entry entry;
    entry.kind = kInteger;
    entry.integer = value;
    Push(entry);
}

void PostScriptStack::PushReal(double value)
{
    Entry entry;
    entry.kind = kReal;
    entry.real = value;
    Push(entry);
}

bool PostScriptStack::PopBool()
{
    if (KindAt(0) != kBoolean)
        return false;
    return entries_[top_++].boolean;
}

int PostScriptStack::PopInt()
{
    if (KindAt(0) != kInteger)
        return 0;
    return entries_[top_++].integer;
}

double PostScriptStack::PopNumber()
{
    int kind = KindAt(0);
    if (kind == kInteger)
        return entries_[top_++].integer;
    if (kind == kReal)
        return entries_[top_++].real;
    return 0.0;
}

void PostScriptStack::Pop()
{
    if (top_ < kSize)
        ++top_;
}

int PostScriptStack::KindAt(int depth) const
{
    if (depth < 0 || depth >= Count())
        return -1;
    return entries_[top_ + depth].kind;
}

bool PostScriptStack::TopTwoNumbers() const
{
    int a = KindAt(0), b = KindAt(1);
    return (a == kInteger || a == kReal) && (b == kInteger || b == kReal);
}

void PostScriptStack::Copy(int count)
{
    if (count <= 0 || count > Count())
        return;
    Entry copies[kSize];
    std::copy(entries_ + top_, entries_ + top_ + count, copies);
    // Pushing the deepest copy first keeps the order. If the stack fills up midway, the remaining
    // copies are dropped.
    for (int i = count - 1; i >= 0; --i)
        Push(copies[i]);
}

void PostScriptStack::Index(int depth)
{
    if (depth < 0 || depth >= Count())
        return;
    Entry copy = entries_[top_ + depth];
    Push(copy);
}

void PostScriptStack::Roll(int count, int shift)
{
    if (count <= 0 || count > Count())
        return;
    // Widened because negating the smallest int would overflow.
    int64_t steps = shift;
    if (steps >= 0) {
        steps %= count;
    } else {
        // A negative shift becomes the equivalent positive one: -1 on 3 entries gives steps = 2.
        int64_t remainder = (-steps) % count;
        steps = remainder == 0 ? 0 : count - remainder;
    }
    // Top-first order: moving the top entry below the others is a rotation by one.
    std::rotate(entries_ + top_, entries_ + top_ + steps, entries_ + top_ + count);
}
