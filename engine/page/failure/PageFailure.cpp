/*
 * Sorts the exception being handled into a PageFailure by rethrowing it: an OrelException is a
 * page model failure, and anything else takes the reader's classification, mapped kind for kind.
 */
#include "engine/page/failure/PageFailure.h"

#include "engine/page/geometry/OrelException.h"

PageFailure CurrentPageFailure()
{
    try {
        // Outside a handler this rethrow would call std::terminate.
        throw;
    } catch (const OrelException& e) {
        return {PageFailureKind::kPageModel, e.What(), {}};
    } catch (...) {
        // The call sits inside the handler, so the same exception is still current for it.
        ReaderFailure reader = CurrentReaderFailure();
        PageFailureKind kind = PageFailureKind::kInternal;
        switch (reader.kind) {
        case ReaderFailureKind::kWrongPassword: kind = PageFailureKind::kWrongPassword; break;
        case ReaderFailureKind::kFileStructure: kind = PageFailureKind::kFileStructure; break;
        case ReaderFailureKind::kUnknownFilter: kind = PageFailureKind::kUnknownFilter; break;
        case ReaderFailureKind::kStreamData: kind = PageFailureKind::kStreamData; break;
        case ReaderFailureKind::kOutOfMemory: kind = PageFailureKind::kOutOfMemory; break;
        case ReaderFailureKind::kInternal: kind = PageFailureKind::kInternal; break;
        }
        return {kind, std::move(reader.message), std::move(reader.detail)};
    }
}
