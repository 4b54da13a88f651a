#pragma once
// The form-script reader: reads one call, its name and its arguments (quoted or bare value
// tokens, or nested calls) from 8-bit script text. Everything else of the language is out of
// reach on purpose: a script that is more than a call does not parse, and nothing is run.
// A cursor is a byte index into the text; a failed read leaves it where it was. The caller
// owns what the readers return. Nesting and backtracking are bounded, so that any text ends
// quickly; beyond the bounds a read fails. Throws only on allocation failure.
#include "engine/page/forms/JSObject.h"

#include <cstddef>
#include <string_view>

// Bytes 9, 10, 13 and 32.
bool IsJsSpace(char c);

// Moves the cursor over white space and every `c`; true when at least one `c` was passed.
bool SkipSpacesAnd(std::string_view text, std::size_t& cursor, char c);

// One value token; null at the end of the text or for a quote that is never closed.
JSValue* ParseValue(std::string_view text, std::size_t& cursor);

// A call: its name runs from the cursor to the first "(", its arguments to the matching ")".
// Null when there is no "(", the name is empty or holds a quote or a parenthesis, or the
// arguments do not parse.
JSSimpleFunction* ParseCall(std::string_view text, std::size_t& cursor);

// The arguments of `call` from just after its "(" up to and past its ")". On failure the
// call keeps the arguments read before it.
bool ParseArguments(JSSimpleFunction& call, std::string_view text, std::size_t& cursor);

// One argument, a call or else a value, appended to `call`.
bool ParseArgument(JSSimpleFunction& call, std::string_view text, std::size_t& cursor);
