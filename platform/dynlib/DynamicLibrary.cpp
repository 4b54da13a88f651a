#include "platform/dynlib/DynamicLibrary.h"

#include <dlfcn.h>
#include <unistd.h>

#include <system_error>

namespace platform {

std::filesystem::path ExecutableDir()
{
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec)
        return {};
    return exe.parent_path();
}

DynamicLibrary::~DynamicLibrary() { Close(); }

DynamicLibrary::DynamicLibrary(DynamicLibrary&& other) noexcept
    : handle_(other.handle_), error_(std::move(other.error_)), missing_(other.missing_)
{
    other.handle_ = nullptr;
}

DynamicLibrary& DynamicLibrary::operator=(DynamicLibrary&& other) noexcept
{
    if (this != &other) {
        Close();
        handle_ = other.handle_;
        error_ = std::move(other.error_);
        missing_ = other.missing_;
        other.handle_ = nullptr;
    }
    return *this;
}

namespace {

void Load(void*& handle, std::string& error, const std::string& name)
{
    dlerror();
    handle = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* text = dlerror();
        error = text ? text : name + ": cannot be loaded";
    }
}

} // namespace

DynamicLibrary DynamicLibrary::Open(const std::filesystem::path& path)
{
    DynamicLibrary lib;
    if (!path.is_absolute()) {
        lib.error_ = path.string() + ": not an absolute path";
        lib.missing_ = true;
        return lib;
    }
    std::error_code ec;
    lib.missing_ = !std::filesystem::exists(path, ec);
    Load(lib.handle_, lib.error_, path.string());
    return lib;
}

DynamicLibrary DynamicLibrary::System(const std::string& fileName)
{
    DynamicLibrary lib;
    if (fileName.empty() || fileName.find('/') != std::string::npos) {
        lib.error_ = fileName + ": not a library file name";
        lib.missing_ = true;
        return lib;
    }
    Load(lib.handle_, lib.error_, fileName);
    lib.missing_ = !lib.handle_;
    return lib;
}

DynamicLibrary DynamicLibrary::BesideExecutable(const std::string& name)
{
    auto dir = ExecutableDir();
    if (dir.empty() || name.empty() || name.find('/') != std::string::npos) {
        DynamicLibrary lib;
        lib.error_ = name + ": no such library beside the program";
        lib.missing_ = true;
        return lib;
    }
    return Open(dir / name);
}

void* DynamicLibrary::Symbol(const char* name) const
{
    if (!handle_) {
        error_ = "no library loaded";
        return nullptr;
    }
    dlerror();
    void* found = dlsym(handle_, name);
    if (!found) {
        const char* text = dlerror();
        error_ = text ? text : std::string(name) + ": export is null";
    }
    return found;
}

void DynamicLibrary::Close()
{
    if (handle_)
        dlclose(handle_);
    handle_ = nullptr;
}

} // namespace platform
