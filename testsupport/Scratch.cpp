/*
 * Gives tests a private folder and temporary environment values, both tied to object lifetime:
 * constructors make the change and destructors undo it. Setup failures are reported to GoogleTest
 * as non-fatal failures, so the test body still runs on.
 */
#include "testsupport/Scratch.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>

namespace tide_test {

ScratchDir::ScratchDir()
{
    // mkdtemp overwrites the six X's in place, so the pattern must be a writable string.
    std::string pattern = (std::filesystem::path(::testing::TempDir()) / "tide-scratch-XXXXXX").string();
    if (char* made = mkdtemp(pattern.data()))
        path_ = made;
    else
        ADD_FAILURE() << "cannot make a scratch folder under " << ::testing::TempDir();
}

ScratchDir::~ScratchDir()
{
    // The path stays empty when the constructor could not make a folder.
    if (path_.empty())
        return;
    // The overloads taking an error code report through it instead of throwing out of a
    // destructor.
    std::error_code ec;
    // Tests may leave read-only folders behind; open them up so that removal succeeds.
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        if (it->is_directory(ec) && !it->is_symlink(ec))
            std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ec);
    // The iteration covers only what lies inside the folder, so the folder itself needs its own
    // call.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
}

ScopedEnv::ScopedEnv(const std::string& name, std::optional<std::string> value) : name_(name)
{
    // Copied, because a later setenv may invalidate getenv's pointer. A variable that was unset
    // leaves `old_` without a value, which differs from one set to an empty string.
    if (const char* old = getenv(name.c_str()))
        old_ = old;
    if (value)
        setenv(name.c_str(), value->c_str(), 1);
    else
        unsetenv(name.c_str());
}

ScopedEnv::~ScopedEnv()
{
    if (old_)
        setenv(name_.c_str(), old_->c_str(), 1);
    else
        unsetenv(name_.c_str());
}

void WriteTextFile(const std::filesystem::path& path, const std::string& text)
{
    std::error_code ec;
    // The error is not looked at here: without the folder the stream fails to open, and the check
    // below reports it.
    std::filesystem::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary);
    out << text;
    if (!out)
        ADD_FAILURE() << "cannot write " << path;
}

} // namespace tide_test
