#pragma once
// The exit status of a command over a document: the reader's errors end it with 2 (a
// C_PDF_Exception) or 3 (a fatal internal error), their code printed on stderr.
#include "htmlengine/reader/objects/PdfErrors.h"

#include <cstdio>
#include <utility>

namespace glean {

template <typename Command>
int WithReaderErrors(Command&& command)
{
    try {
        return std::forward<Command>(command)();
    } catch (const C_PDF_Exception& e) {
        std::fprintf(stderr, "C_PDF_Exception %d\n", e.code);
        return 2;
    } catch (const FatalInternalError& e) {
        std::fprintf(stderr, "fatal internal error %d\n", e.number);
        return 3;
    }
}

} // namespace glean
