#pragma once
// Fetching a short text by GET over http or https. Any other scheme is refused before anything
// is asked. Redirects are followed (to http or https only) up to a limit; connecting and the
// whole transfer have time limits and the body a size limit. Only status 200 gives the body;
// every failure gives "". `AbortFetches` ends every running transfer at once and makes later
// ones return "" at once: it is meant for program end. Thread-safe; throws nothing but
// allocation failure.
#include <cstddef>
#include <string>

namespace platform {

struct FetchLimits {
    long connectTimeoutMs = 5000;
    long totalTimeoutMs = 10000;
    std::size_t maxBodyBytes = std::size_t{1} << 20;
    long maxRedirects = 5;
};

std::string FetchUrlText(const std::string& url, const FetchLimits& limits = {});

void AbortFetches();
// Clears the abort (for tests that run fetches after an abort).
void ResetFetchAbort();

} // namespace platform
