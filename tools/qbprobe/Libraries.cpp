/*
 * Loads shared libraries from one folder on demand, keeps their handles by name and looks up
 * exports in them. Find goes through Load, so a caller needs no separate loading step.
 */
#include "tools/qbprobe/Libraries.h"

#include <cstdio>
#include <dlfcn.h>
#include <filesystem>

namespace qbprobe {

Libraries::Libraries(std::string folder) : folder_(std::move(folder)) {}

Libraries::~Libraries()
{
    for (auto& [name, handle] : loaded_)
        if (handle) dlclose(handle);
}

bool Libraries::Load(const char* library)
{
    auto found = loaded_.find(library);
    if (found == loaded_.end()) {
        const std::string path = (std::filesystem::path(folder_) / library).string();
        // RTLD_NODELETE keeps the library mapped even after the destructor's dlclose. A null
        // handle is stored too, so a failed load is reported once and not tried again.
        void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
        if (!handle) std::fprintf(stderr, "qbprobe: cannot load %s: %s\n", path.c_str(), dlerror());
        found = loaded_.emplace(library, handle).first;
    }
    return found->second != nullptr;
}

void* Libraries::Find(const char* library, const char* name)
{
    if (!Load(library)) return nullptr;
    void* symbol = dlsym(loaded_[library], name);
    if (!symbol) std::fprintf(stderr, "qbprobe: %s has no %s\n", library, name);
    return symbol;
}

std::string ProgramFolder()
{
    std::error_code ec;
    // Relies on Linux's /proc; if the link cannot be read, the current directory is used.
    auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string(".") : path.parent_path().string();
}

} // namespace qbprobe
