/*
 * Both functions end by throwing FatalInternalError, so neither returns to its caller; a null text
 * is treated as an empty one.
 */
#include "htmlengine/reader/objects/PdfErrors.h"

namespace glean {

void ReportFatalError(int number)
{
    throw FatalInternalError(number, "Fatal Internal Error #" + std::to_string(number));
}

void ReportFatalErrorWithText(int number, const char* text)
{
    std::string message = text ? text : "";
    message += "  Fatal Internal Error #" + std::to_string(number);
    throw FatalInternalError(number, std::move(message));
}

} // namespace glean
