/*
 * Checks that Guarded turns whatever its callable throws into a CPI result code and passes a
 * normal return value through unchanged. Tables pair a lambda with the code it must yield.
 * AskMonitor runs inside Guarded, so a host callback's answer and its exception both come back as
 * a result.
 */
#include "engine/api/ConversionArguments.h"
#include "engine/api/ExportGuard.h"
#include "engine/page/pattern/OrelPattern.h"
#include "engine/reader/CosDoc.h"
#include "engine/reader/security/Decryptor.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>

using namespace tideconv;

TEST(ExportGuardTest, EveryExceptionBecomesItsResultCode)
{
    struct Case {
        const char* what;
        std::function<void()> raise;
        int result;
    };
    // The thrown int has no exception base class, so only a catch-all handler can map it.
    const Case cases[] = {
        {"wrong password before the reader's base", [] { throw Decryptor::WrongPassword(); }, CPI_ERR_PASSWORD},
        {"page model", [] { throw OrelPattern::InvalidPattern("bad"); }, CPI_ERR_CONTENT},
        {"file structure", [] { throw CosDoc::InvalidPDFFile(); }, CPI_ERR_PDF},
        {"encryption", [] { throw Decryptor::InvalidEncryption(); }, CPI_ERR_PDF},
        {"allocation", [] { throw std::bad_alloc(); }, CPI_ERR_UNKNOWN},
        {"standard", [] { throw std::logic_error("x"); }, CPI_ERR_UNKNOWN},
        {"anything", [] { throw 42; }, CPI_ERR_UNKNOWN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Guarded([&] {
                      // No row expects CPI_OK, so a raise that returned normally would fail the
                      // comparison.
                      c.raise();
                      return CPI_OK;
                  }),
                  c.result);
    }
    EXPECT_EQ(Guarded([] { return CPI_NOT_AVAILABLE; }), CPI_NOT_AVAILABLE);
}

TEST(ExportGuardTest, MonitorAnswersAndThrowingHostCallbackStayInside)
{
    struct Case {
        CPIMONITORPROC callback;
        int result;
    };
    // Only 0 and 2 interrupt; -7 continues just as 1 does. The throwing lambda spells out int
    // because its return type would otherwise deduce to void.
    const Case cases[] = {
        {[](int, int, void*) { return 0; }, CPI_CANCELLED},
        {[](int, int, void*) { return 2; }, CPI_STOPPED},
        {[](int, int, void*) { return 1; }, CPI_OK},
        {[](int, int, void*) { return -7; }, CPI_OK},
        {nullptr, CPI_OK},
        {[](int, int, void*) -> int { throw std::runtime_error("host"); }, CPI_ERR_UNKNOWN},
    };
    for (const Case& c : cases) {
        CPIMONITOR monitor{CPI_MONITOR_SIZE, c.callback, 0};
        EXPECT_EQ(Guarded([&] { return AskMonitor(&monitor, nullptr, 1, 3); }), c.result);
    }
    EXPECT_EQ(AskMonitor(nullptr, nullptr, 1, 3), CPI_OK);
}

TEST(ExportGuardTest, CallbackMayCallBackIntoTheLibrary)
{
    // The inner call runs while the outer is still active, and its result becomes the outer's.
    EXPECT_EQ(Guarded([] { return Guarded([] { return CPI_OK; }); }), CPI_OK);
}
