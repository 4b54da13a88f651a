#pragma once
// The one frame every exported function runs in: it takes the process-wide conversion lock
// (the keyword configuration and the installed-font table are shared by all calls) and turns
// every exception into a result code, so that nothing crosses the C boundary, not even an
// exception thrown by a host's monitor callback.
#include <mutex>
#include <type_traits>

namespace tideconv {

std::recursive_mutex& ConversionLock();

// The result code of the exception being handled: a wrong password 3, the page model's
// failures 10, the reader's 11, anything else (allocation failures included) 0. Call it only
// inside a catch block; it never throws.
int ResultOfCurrentFailure() noexcept;

// Runs `body` (returning a result code) under the lock; an exception becomes its result code.
template <class Body>
int Guarded(Body&& body) noexcept
{
    try {
        std::lock_guard<std::recursive_mutex> lock(ConversionLock());
        return body();
    } catch (...) {
        return ResultOfCurrentFailure();
    }
}

// The same for exports that hand out a value: `failed` when the body throws.
template <class Body, class Value = std::invoke_result_t<Body>>
Value GuardedValue(Body&& body, Value failed) noexcept
{
    try {
        std::lock_guard<std::recursive_mutex> lock(ConversionLock());
        return body();
    } catch (...) {
        return failed;
    }
}

// The same for exports without a result.
template <class Body>
void GuardedVoid(Body&& body) noexcept
{
    try {
        std::lock_guard<std::recursive_mutex> lock(ConversionLock());
        body();
    } catch (...) {
    }
}

} // namespace tideconv
