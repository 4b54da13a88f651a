#include "engine/api/ExportGuard.h"

#include "engine/page/failure/PageFailure.h"
#include "tideconvlib.h"

namespace tideconv {

std::recursive_mutex& ConversionLock()
{
    // Recursive: a monitor callback that calls back into the library waits for nothing.
    static std::recursive_mutex lock;
    return lock;
}

int ResultOfCurrentFailure() noexcept
{
    try {
        switch (CurrentPageFailure().kind) {
        case PageFailureKind::kWrongPassword: return CPI_ERR_PASSWORD;
        case PageFailureKind::kPageModel: return CPI_ERR_CONTENT;
        // Both are the reader's own exception family.
        case PageFailureKind::kFileStructure:
        case PageFailureKind::kUnknownFilter: return CPI_ERR_PDF;
        case PageFailureKind::kStreamData:
        case PageFailureKind::kOutOfMemory:
        case PageFailureKind::kInternal: return CPI_ERR_UNKNOWN;
        }
    } catch (...) {
    }
    return CPI_ERR_UNKNOWN;
}

} // namespace tideconv
