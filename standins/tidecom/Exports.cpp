// The exported functions: the object the front end creates, and the conversion it asks for,
// run over libtideconvlib.so with the data folder gleantext reads and the JBIG2 rasteriser
// beside this library.
#include "standins/tidecom/TideCom.h"
#include "standins/tidecom/WordServer.h"

#include "tideconvlib.h"
#include "platform/xdg/EngineDataFolder.h"

#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <new>
#include <string>
#include <sys/stat.h>

struct Pdf2WordServer {
    int mode = 0;
    int warning = 0;
};

namespace {

#define TIDECOM_EXPORT extern "C" __attribute__((visibility("default")))

std::string LibraryFolder() {
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&PDF2Word_ConvertFile), &info) || !info.dli_fname) return std::string();
    std::string path = info.dli_fname;
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

}  // namespace

TIDECOM_EXPORT int32_t DllRegisterServer(void) {
    // The engine's library is a dependency of this one: resolving its entry is the whole check.
    Dl_info info{};
    return dladdr(reinterpret_cast<void*>(&CPIConvert), &info) && info.dli_fname ? tidecom::kOk : tidecom::kFail;
}

TIDECOM_EXPORT Pdf2WordServer* PDF2Word_Create(const char* classId) {
    if (!classId || std::strcmp(classId, TIDECOM_CLASS_ID) != 0) return nullptr;
    return new (std::nothrow) Pdf2WordServer;
}

TIDECOM_EXPORT int32_t PDF2Word_SetMode(Pdf2WordServer* server, int mode) {
    if (server) server->mode = mode;
    return tidecom::kOk;
}

TIDECOM_EXPORT int32_t PDF2Word_ConvertFile(Pdf2WordServer* server, const char* input, const char* output,
                                            const char* password, int firstPage, int lastPage) {
    if (!server) return tidecom::kFail;
    server->warning = 0;
    try {
        return tidecom::ConvertToRtf(input, output, password, firstPage, lastPage, platform::EngineDataFolder(LibraryFolder()).c_str(),
                                     LibraryFolder().c_str(), &server->warning);
    } catch (...) {
        return tidecom::kFail;
    }
}

TIDECOM_EXPORT int32_t PDF2Word_GetWarning(Pdf2WordServer* server) { return server ? server->warning : 0; }

TIDECOM_EXPORT void PDF2Word_Release(Pdf2WordServer* server) { delete server; }
