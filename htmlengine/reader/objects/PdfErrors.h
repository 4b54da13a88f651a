#pragma once
// The reader's two ways of giving up. C_PDF_Exception: damaged PDF input, with the code of
// the step that noticed it. FatalInternalError: an inconsistency the engine does not expect
// (a dictionary key that is not a name, ...); it unwinds to the conversion driver, which
// reports the conversion as failed. Neither ends the process.
#include <string>

namespace glean {

class C_PDF_Exception {
public:
    explicit C_PDF_Exception(int code) : code(code) {}
    int code;
};

class FatalInternalError {
public:
    FatalInternalError(int number, std::string text) : number(number), text(std::move(text)) {}
    int number;
    std::string text; // "Fatal Internal Error #n", with the caller's text before it when given
};

[[noreturn]] void ReportFatalError(int number);
[[noreturn]] void ReportFatalErrorWithText(int number, const char* text);

} // namespace glean
