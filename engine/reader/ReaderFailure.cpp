/*
 * Translates the exception in flight into a kind, a message and a detail. It rethrows the
 * exception inside its own try block and lets the catch clauses sort it by type, so callers need
 * only a catch-all.
 */
#include "engine/reader/ReaderFailure.h"

#include "engine/reader/CosException.h"
#include "engine/reader/CosStream.h"
#include "engine/reader/filters/CCITTFaxDecode.h"
#include "engine/reader/filters/LZWDecode.h"
#include "engine/reader/security/Decryptor.h"

#include <exception>
#include <new>
#include <stdexcept>

ReaderFailure CurrentReaderFailure()
{
    using Kind = ReaderFailureKind;
    // Clauses are tried from top to bottom, so a base class must come after its derived ones:
    // std::exception placed before std::bad_alloc or std::runtime_error would turn both into
    // kInternal.
    try {
        // With no exception being handled, this would end the process through std::terminate.
        throw;
    } catch (const Decryptor::WrongPassword& e) {
        return {Kind::kWrongPassword, e.what(), {}};
    } catch (const CosStream::UnknownFilter& e) {
        return {Kind::kUnknownFilter, e.what(), e.Name()};
    } catch (const CosException& e) {
        return {Kind::kFileStructure, e.what(), {}};
    } catch (const LZWDecode::BadStream&) {
        return {Kind::kStreamData, "Damaged LZW data", {}};
    } catch (const CCITTFaxDecode::BadStream&) {
        return {Kind::kStreamData, "Damaged CCITT fax data", {}};
    } catch (const std::bad_alloc&) {
        return {Kind::kOutOfMemory, "Out of memory", {}};
    } catch (const std::runtime_error& e) {
        // The decoders' and the JBIG2 road's failures.
        return {Kind::kStreamData, e.what(), {}};
    } catch (const std::exception& e) {
        return {Kind::kInternal, e.what(), {}};
    } catch (...) {
        return {Kind::kInternal, "unknown failure", {}};
    }
}
