#pragma once
// Shared by the list and run tests: a scratch folder, fake documents and a manager over the
// stand-in converters.

#include "frontend/converters/PdfConvMgr.h"

#include <dlfcn.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace quillbox::testing {

namespace fs = std::filesystem;

inline const fs::path kFakeLibraries = fs::path(QUILLBOX_FAKE_DIR) / "full";

class ScratchFolder {
public:
    ScratchFolder() {
        char pattern[] = "/tmp/qbrunXXXXXX";
        path_ = mkdtemp(pattern);
    }
    ~ScratchFolder() {
        std::error_code error;
        fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, error);
        fs::remove_all(path_, error);
    }
    const fs::path& path() const { return path_; }
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }

private:
    fs::path path_;
};

// A document the stand-in page renderer opens: "pages=N", "password=WORD" or "damaged".
inline std::string WriteDocument(const fs::path& path, const std::string& properties) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "%PDF " << properties << "\n";
    return path.string();
}

inline std::string ReadText(const fs::path& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

struct LogLines {
    std::vector<std::string> lines;
    PdfConvMgr::LogFunction Function() {
        return [this](const std::string& text) { lines.push_back(text); };
    }
    bool Has(const std::string& text) const {
        for (const std::string& line : lines)
            if (line == text) return true;
        return false;
    }
};

// Documents the stand-in page renderer holds open now.
inline int OpenHandles() {
    void* library = dlopen((kFakeLibraries / "libpagerender.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!library) return 0;
    auto count = reinterpret_cast<int (*)()>(dlsym(library, "FakeOpenHandles"));
    int open = count ? count() : -1;
    dlclose(library);
    return open;
}

}  // namespace quillbox::testing
