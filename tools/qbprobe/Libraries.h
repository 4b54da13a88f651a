#pragma once
// The outside converters as the desktop program loads them: by file name from the program's
// folder (or the folder given with --libs), each export looked up when a command needs it.
#include <map>
#include <string>

namespace qbprobe {

class Libraries {
public:
    explicit Libraries(std::string folder);
    ~Libraries();
    Libraries(const Libraries&) = delete;
    Libraries& operator=(const Libraries&) = delete;

    // The export `name` of `library` (e.g. "libpagerender.so"), loaded on first use; null with a
    // message on standard error when either is missing.
    void* Find(const char* library, const char* name);
    // Loads `library` (for good) without looking anything up; false when it does not load.
    bool Load(const char* library);
    const std::string& Folder() const { return folder_; }

private:
    std::string folder_;
    std::map<std::string, void*> loaded_; // null for a library that did not load
};

// The folder of the running program.
std::string ProgramFolder();

// The page-renderer's exports.
using OpenFn = int (*)(const char*, const char*);
using HandleFn = int (*)(int);
using ExportFn = int (*)(int, const char*, const char*, int, int, int, int, int, int);
using TextFn = int (*)(const char*, const char*);

inline constexpr const char* kPageRenderer = "libpagerender.so";
inline constexpr const char* kTextConverter = "libgleantext.so";

} // namespace qbprobe
