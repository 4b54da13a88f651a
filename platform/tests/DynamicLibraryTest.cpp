/*
 * Real shared libraries are opened in the ways DynamicLibrary offers: beside the executable, by
 * absolute path, by a system file name, and as one resident copy per process. The tests check
 * which ways of naming a file are refused, and that a refusal leaves an unloaded object with an
 * error text. An opened library is a movable object that keeps its last error, while the resident
 * one is a shared const pointer whose failed look-ups leave no trace. The probe library must lie
 * in the executable's folder.
 */
#include "platform/dynlib/DynamicLibrary.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <thread>
#include <vector>

#include "testsupport/Scratch.h"

namespace fs = std::filesystem;
using platform::DynamicLibrary;

namespace {

// Must export probe_answer, a function without arguments that returns 42.
constexpr const char* kProbe = "libtide_probe_library.so";

// The current folder belongs to the whole process, so the old one is put back in the destructor,
// which also runs when an ASSERT leaves the test early.
class WorkingDir {
public:
    explicit WorkingDir(const fs::path& dir) : old_(fs::current_path()) { fs::current_path(dir); }
    ~WorkingDir() { fs::current_path(old_); }

private:
    fs::path old_;
};

} // namespace

TEST(DynamicLibraryTest, OpensBesideTheExecutableAndLooksExportsUp)
{
    auto lib = DynamicLibrary::BesideExecutable(kProbe);
    ASSERT_TRUE(lib.IsLoaded()) << lib.Error();
    // The look-up gives a bare address; nothing compares the signature named here with the
    // library's.
    auto answer = reinterpret_cast<int (*)()>(lib.Symbol("probe_answer"));
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer(), 42);
    EXPECT_EQ(lib.Symbol("no_such_export"), nullptr);
    EXPECT_NE(lib.Error().find("no_such_export"), std::string::npos) << lib.Error();

    // The move hands the loaded library over: the source reports itself unloaded, and after Close
    // a look-up gives null instead of a stale address.
    DynamicLibrary moved = std::move(lib);
    EXPECT_FALSE(lib.IsLoaded());
    EXPECT_NE(moved.Symbol("probe_answer"), nullptr);
    moved.Close();
    EXPECT_EQ(moved.Symbol("probe_answer"), nullptr);
}

TEST(DynamicLibraryTest, RefusesWhatIsNotAnAbsoluteFileBesideTheProgram)
{
    tide_test::ScratchDir dir;
    // The planted file is a working library, so its refusals below can only come from how it is
    // named.
    fs::copy_file(platform::ExecutableDir() / kProbe, dir / "planted.so");
    tide_test::WriteTextFile(dir / "notalib.so", "text");
    // Declared after dir and so destroyed before it: the process steps out of the scratch folder
    // first.
    WorkingDir cwd(dir.path());

    // The lambdas run inside the loop, when the current folder is already the scratch one. A
    // refused way of naming counts as a missing file even though planted.so exists; only the text
    // file is found and then rejected for its content.
    struct Case {
        const char* what;
        DynamicLibrary (*open)();
        bool missing;
    } cases[] = {
        {"only in the current folder", [] { return DynamicLibrary::BesideExecutable("planted.so"); }, true},
        {"relative path", [] { return DynamicLibrary::Open("planted.so"); }, true},
        {"dot path", [] { return DynamicLibrary::Open("./planted.so"); }, true},
        {"a name with a folder", [] { return DynamicLibrary::BesideExecutable("../planted.so"); }, true},
        {"not a library", [] { return DynamicLibrary::Open(fs::current_path() / "notalib.so"); }, false},
        {"no file", [] { return DynamicLibrary::Open(fs::current_path() / "none.so"); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DynamicLibrary lib = c.open();
        EXPECT_FALSE(lib.IsLoaded());
        EXPECT_FALSE(lib.Error().empty());
        EXPECT_EQ(lib.FileWasMissing(), c.missing);
    }
    // An absolute path to the same file loads: only the way of naming it was refused.
    EXPECT_TRUE(DynamicLibrary::Open(fs::current_path() / "planted.so").IsLoaded());
}

TEST(DynamicLibraryTest, OpensASystemLibraryByItsFileNameOnly)
{
    auto libc = DynamicLibrary::System("libc.so.6");
    ASSERT_TRUE(libc.IsLoaded()) << libc.Error();
    EXPECT_NE(libc.Symbol("malloc"), nullptr);

    // A name with a slash is refused as missing whether or not the path exists, so System cannot
    // be used to load from a chosen folder.
    for (const char* name : {"", "lib/libc.so.6", "/lib/x86_64-linux-gnu/libc.so.6", "libtide-no-such-library.so.9"}) {
        SCOPED_TRACE(name);
        DynamicLibrary lib = DynamicLibrary::System(name);
        EXPECT_FALSE(lib.IsLoaded());
        EXPECT_FALSE(lib.Error().empty());
        EXPECT_TRUE(lib.FileWasMissing());
    }
}

TEST(DynamicLibraryTest, KeepsOneResidentCopyOfASystemLibraryPerProcess)
{
    // Sized before the threads start, so the references they hold stay valid and each thread
    // writes only its own slot.
    std::vector<const DynamicLibrary*> seen(8);
    std::vector<std::thread> threads;
    for (auto& slot : seen)
        threads.emplace_back([&slot] { slot = DynamicLibrary::Resident("libm.so.6"); });
    for (auto& thread : threads)
        thread.join();
    ASSERT_NE(seen[0], nullptr);
    for (const DynamicLibrary* library : seen)
        EXPECT_EQ(library, seen[0]);
    // The same name at another address: the resident copy has to be found by the characters of the
    // name, not by the pointer.
    const std::string again = "libm.so.6";
    EXPECT_EQ(DynamicLibrary::Resident(again.c_str()), seen[0]);
    EXPECT_NE(seen[0]->Export("cos"), nullptr);
    // Shared between threads, so a failed look-up leaves the library as it was.
    EXPECT_EQ(seen[0]->Export("no_such_export"), nullptr);
    EXPECT_TRUE(seen[0]->Error().empty());
    EXPECT_EQ(platform::RequiredExport<double (*)(double)>("libm.so.6", "cos")(0.0), 1.0);

    // A missing library answers null with the loader's text, on every call, and a throwing
    // lookup names the file.
    for (int call = 0; call < 2; ++call) {
        std::string error;
        EXPECT_EQ(DynamicLibrary::Resident("libtide-no-such-library.so.9", &error), nullptr);
        EXPECT_NE(error.find("libtide-no-such-library.so.9"), std::string::npos) << error;
    }
    // The two throws have different causes: first the library is absent, then the library loads
    // but lacks the export.
    EXPECT_THROW(platform::RequiredExport("libtide-no-such-library.so.9", "f"), std::runtime_error);
    EXPECT_THROW(platform::RequiredExport("libm.so.6", "no_such_export"), std::runtime_error);
    EXPECT_EQ(DynamicLibrary::Resident("lib/libm.so.6"), nullptr);
}
