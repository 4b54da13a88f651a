#pragma once
// A shared library loaded at run time. A library of ours is opened only by an absolute path, so
// the library search order (current folder, LD_LIBRARY_PATH) never picks a planted file; callers
// name files beside the running executable with `BesideExecutable`. A library of the system is
// opened by its file name with `System`, found where the program's own dependencies are. Exports
// are looked up anew at each `Symbol` call. Failures keep the loader's own text in `Error`.
// Throws nothing, save `RequiredExport`.
#include <filesystem>
#include <string>

namespace platform {

// The folder of the running executable (empty when it cannot be read).
std::filesystem::path ExecutableDir();

class DynamicLibrary {
public:
    DynamicLibrary() = default;
    ~DynamicLibrary();
    DynamicLibrary(DynamicLibrary&& other) noexcept;
    DynamicLibrary& operator=(DynamicLibrary&& other) noexcept;
    DynamicLibrary(const DynamicLibrary&) = delete;
    DynamicLibrary& operator=(const DynamicLibrary&) = delete;

    // Opens `path`; a relative path is refused without asking the loader.
    static DynamicLibrary Open(const std::filesystem::path& path);
    // Opens the file `name` in `ExecutableDir()`.
    static DynamicLibrary BesideExecutable(const std::string& name);
    // Opens the system's library `fileName` ("libcairo.so.2") as a load-time dependency would
    // be found; a name with a folder in it is refused.
    static DynamicLibrary System(const std::string& fileName);
    // The system's library `fileName`, opened by `System` at the first call in the process and
    // kept open, outside the heap, until the process ends: objects it made may be released while
    // the process exits, and a library that loaded us may unload us first. Every call with the
    // same name gives the same object, whichever thread asks. Null when it cannot be loaded, with
    // the loader's text in `error` when given; a failed load is not tried again.
    static const DynamicLibrary* Resident(const char* fileName, std::string* error = nullptr);

    bool IsLoaded() const { return handle_ != nullptr; }
    // The export `name`, or nullptr (with `Error` set) when it is missing or nothing is loaded.
    void* Symbol(const char* name) const;
    // As `Symbol`, but records nothing: a resident library is asked by several threads at once.
    void* Export(const char* name) const;
    // The loader's text for the last failed open or lookup.
    const std::string& Error() const { return error_; }
    // True when the last open failed because no file stood at the path.
    bool FileWasMissing() const { return missing_; }
    void Close();

private:
    void* handle_ = nullptr;
    mutable std::string error_;
    bool missing_ = false;
};

// The export `name` of `Resident(fileName)`; throws std::runtime_error when the library cannot
// be loaded or lacks it.
void* RequiredExport(const char* fileName, const char* name);

template <class Function>
Function RequiredExport(const char* fileName, const char* name)
{
    return reinterpret_cast<Function>(RequiredExport(fileName, name));
}

} // namespace platform
