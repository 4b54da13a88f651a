/*
 * Parses a script call by recursive descent over a byte view. Call finds the name and hands over
 * to Arguments, which has Argument read one item at a time, first as a nested Call and then as a
 * Value. Each step works on its own copy of the position and moves the caller's cursor only on
 * success, which is what lets Argument try twice from the same place. The free functions each
 * create a new ScriptReader, so the work and depth counters cover one top-level read.
 */
#include "engine/page/forms/JSReader.h"

#include <memory>

namespace {

// Calls nested deeper than this do not parse; real scripts nest two deep.
constexpr int kMaxCallDepth = 64;
// Steps (bytes looked at) one read may take. A failed nested call makes the reader try the
// same text again as a value, and again from each later argument, so crafted text could
// otherwise take time exponential in its nesting.
constexpr long long kMaxWork = 1LL << 22;

class ScriptReader {
public:
    explicit ScriptReader(std::string_view text) : text_(text) {}

    JSValue* Value(std::size_t& cursor)
    {
        std::size_t at = cursor;
        while (at < text_.size() && IsJsSpace(text_[at]))
            ++at;
        if (at >= text_.size() || !Spend(static_cast<long long>(at - cursor) + 1))
            return nullptr;
        const std::size_t start = at;
        const char quote = text_[at];
        const bool quoted = quote == '"' || quote == '\'';
        if (quoted)
            ++at;
        while (at < text_.size()) {
            const char c = text_[at];
            if (c == '\\') {
                // An escape takes its next byte along, so \" does not close a quoted token. Both
                // bytes stay in the text, as nothing is unescaped.
                at += 2;
                continue;
            }
            if (quoted ? c == quote : c == ' ')
                break;
            ++at;
        }
        // A backslash as the last byte moves the position one past the end; the cursor handed back
        // must stay within the text.
        if (at > text_.size())
            at = text_.size();
        if (!Spend(static_cast<long long>(at - start)))
            return nullptr;
        if (quoted) {
            if (at >= text_.size())
                return nullptr;
            ++at;
        }
        auto* value = new JSValue(std::string(text_.substr(start, at - start)));
        cursor = at;
        return value;
    }

    JSSimpleFunction* Call(std::size_t& cursor)
    {
        // A quote or ")" before the "(" would end up in the name, which then fails.
        std::size_t open = cursor;
        while (open < text_.size() && text_[open] != '(' && text_[open] != ')' && text_[open] != '"' &&
               text_[open] != '\'')
            ++open;
        // The extra step charges even a scan that stops at once, so repeated attempts at one place
        // still use up the budget.
        if (!Spend(static_cast<long long>(open - cursor) + 1))
            return nullptr;
        if (open >= text_.size() || text_[open] != '(')
            return nullptr;
        std::size_t begin = cursor;
        std::size_t end = open;
        // Only the ends are trimmed. Spaces inside stay, so new Array ("a") gets the name "new
        // Array".
        while (begin < end && IsJsSpace(text_[begin]))
            ++begin;
        while (end > begin && IsJsSpace(text_[end - 1]))
            --end;
        if (begin == end || depth_ >= kMaxCallDepth)
            return nullptr;
        // The call is owned here until release, so a failed argument list frees it together with
        // the arguments already read.
        auto call = std::make_unique<JSSimpleFunction>(std::string(text_.substr(begin, end - begin)));
        std::size_t at = open + 1;
        ++depth_;
        const bool parsed = Arguments(*call, at);
        --depth_;
        if (!parsed)
            return nullptr;
        cursor = at;
        return call.release();
    }

    bool Arguments(JSSimpleFunction& call, std::size_t& cursor)
    {
        std::size_t at = cursor;
        while (at < text_.size() && IsJsSpace(text_[at]))
            ++at;
        if (!Spend(static_cast<long long>(at - cursor) + 1))
            return false;
        while (at < text_.size() && text_[at] != ')') {
            const std::size_t before = at;
            // From the second argument on, at least one comma must come first. A run of commas
            // counts as one: "a",,"b" gives two arguments.
            if (!call.arguments.empty() && !SkipSpacesAnd(text_, at, ','))
                return false;
            if (!Spend(static_cast<long long>(at - before) + 1))
                return false;
            if (!Argument(call, at))
                return false;
        }
        // The text ended before the closing parenthesis, so the call is incomplete.
        if (at >= text_.size())
            return false;
        cursor = at + 1;
        return true;
    }

    bool Argument(JSSimpleFunction& call, std::size_t& cursor)
    {
        // The call must be tried first: read as a value, new Array("a") would stop at the space
        // and yield just new.
        std::unique_ptr<JSObject> argument(Call(cursor));
        if (!argument)
            argument.reset(Value(cursor));
        if (!argument)
            return false;
        call.arguments.push_back(std::move(argument));
        return true;
    }

private:
    bool Spend(long long steps)
    {
        // The total never goes down, so once the limit is passed each later Spend fails too and
        // the nested reads unwind quickly.
        work_ += steps;
        return work_ <= kMaxWork;
    }

    std::string_view text_;
    long long work_ = 0;
    int depth_ = 0;
};

} // namespace

bool IsJsSpace(char c) { return c == 9 || c == 10 || c == 13 || c == 32; }

bool SkipSpacesAnd(std::string_view text, std::size_t& cursor, char c)
{
    bool passed = false;
    while (cursor < text.size() && (IsJsSpace(text[cursor]) || text[cursor] == c)) {
        passed = passed || text[cursor] == c;
        ++cursor;
    }
    return passed;
}

JSValue* ParseValue(std::string_view text, std::size_t& cursor) { return ScriptReader(text).Value(cursor); }

JSSimpleFunction* ParseCall(std::string_view text, std::size_t& cursor) { return ScriptReader(text).Call(cursor); }

bool ParseArguments(JSSimpleFunction& call, std::string_view text, std::size_t& cursor)
{
    return ScriptReader(text).Arguments(call, cursor);
}

bool ParseArgument(JSSimpleFunction& call, std::string_view text, std::size_t& cursor)
{
    return ScriptReader(text).Argument(call, cursor);
}
