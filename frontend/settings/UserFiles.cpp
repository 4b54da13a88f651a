/*
 * Joins fixed file names to the folders that the platform functions return. Nothing is cached
 * here, so each call asks for the folder again.
 */
#include "frontend/settings/UserFiles.h"

#include "platform/dynlib/DynamicLibrary.h"
#include "platform/xdg/UserDirs.h"

namespace quillbox {

std::filesystem::path UserDir() { return platform::UserConfigDir("quillbox"); }
std::filesystem::path ConfigFile() { return UserDir() / "config.xml"; }
std::filesystem::path UpdateFile() { return UserDir() / "update.xml"; }
std::filesystem::path LogFileName() { return UserDir() / "Log.qlx"; }
std::filesystem::path ProfileFile() { return UserDir() / "profile.ini"; }
std::filesystem::path LanguageFile() { return platform::ExecutableDir() / "language.xml"; }
std::filesystem::path TempDir() { return platform::PrivateTempDir("QuillboxTMP"); }

} // namespace quillbox
