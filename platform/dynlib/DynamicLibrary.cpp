/*
 * Wraps dlopen, dlsym and dlclose in an object that owns one handle, and keeps a table of
 * libraries that stay open for the whole process. Open and System check the name first, then both
 * go through Load, which leaves either a handle or an error text; BesideExecutable builds a path
 * and hands it to Open. Resident stores what System returns in a slot of the table, and
 * RequiredExport turns a null from Resident or Export into an exception.
 */
#include "platform/dynlib/DynamicLibrary.h"

#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <new>
#include <stdexcept>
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
    // Without this both destructors would call dlclose on the same handle.
    other.handle_ = nullptr;
}

DynamicLibrary& DynamicLibrary::operator=(DynamicLibrary&& other) noexcept
{
    // Moving an object onto itself would otherwise close the very handle it is meant to keep.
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
    // Settled before the load, so a file that exists but cannot be loaded gives an error with
    // missing_ false. This overload does not throw; a path that cannot be examined counts as
    // missing.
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
    // There is no path to test here, so every failed load counts as missing, even one caused by a
    // dependency.
    lib.missing_ = !lib.handle_;
    return lib;
}

namespace {

// A handful of system libraries are ever kept, so a short table in static storage does; it is
// read without the lock once a slot is published.
struct ResidentSlot {
    char name[64];
    // Raw bytes, so no destructor runs for the object built here and the library is not closed at
    // exit.
    alignas(DynamicLibrary) unsigned char storage[sizeof(DynamicLibrary)];
    const DynamicLibrary* library;
};

constexpr int kResidentSlots = 16;
constinit ResidentSlot residentSlots[kResidentSlots]{};
constinit std::atomic<int> residentCount{0};
constinit std::mutex residentMutex;

const DynamicLibrary* Published(const char* fileName, int count)
{
    for (int i = 0; i < count; ++i) {
        if (std::strcmp(residentSlots[i].name, fileName) == 0)
            return residentSlots[i].library;
    }
    return nullptr;
}

const DynamicLibrary* Answer(const DynamicLibrary* library, std::string* error)
{
    if (library->IsLoaded())
        return library;
    if (error)
        *error = library->Error();
    return nullptr;
}

} // namespace

const DynamicLibrary* DynamicLibrary::Resident(const char* fileName, std::string* error)
{
    // The acquire load pairs with the release store below: the slots under this count are seen
    // complete, and the common case takes no lock.
    if (const auto* found = Published(fileName, residentCount.load(std::memory_order_acquire)))
        return Answer(found, error);
    std::lock_guard lock(residentMutex);
    const int count = residentCount.load(std::memory_order_relaxed);
    // Another thread may have added the name between the first look and the lock; without this
    // second look it would take two slots.
    if (const auto* found = Published(fileName, count))
        return Answer(found, error);
    const std::size_t length = std::strlen(fileName);
    // A name of 63 characters still fits with its terminator, one of 64 does not.
    if (count == kResidentSlots || length >= sizeof(residentSlots[0].name)) {
        if (error)
            *error = std::string(fileName) + ": no room to keep the library";
        return nullptr;
    }
    ResidentSlot& slot = residentSlots[count];
    std::memcpy(slot.name, fileName, length + 1);
    // System returns an object even when the load fails, so a failure uses up a slot just as a
    // success does.
    slot.library = new (slot.storage) DynamicLibrary(System(fileName));
    residentCount.store(count + 1, std::memory_order_release);
    return Answer(slot.library, error);
}

void* RequiredExport(const char* fileName, const char* name)
{
    std::string error;
    const DynamicLibrary* library = DynamicLibrary::Resident(fileName, &error);
    if (!library)
        throw std::runtime_error(std::string("cannot load ") + fileName + ": " + error);
    void* const symbol = library->Export(name);
    if (!symbol)
        throw std::runtime_error(std::string("no ") + name + " in " + fileName);
    return symbol;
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

void* DynamicLibrary::Export(const char* name) const
{
    return handle_ ? dlsym(handle_, name) : nullptr;
}

void* DynamicLibrary::Symbol(const char* name) const
{
    if (!handle_) {
        error_ = "no library loaded";
        return nullptr;
    }
    // An export may itself be null, so a null from dlsym does not prove a failure. With older text
    // cleared first, dlerror tells the two apart.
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
