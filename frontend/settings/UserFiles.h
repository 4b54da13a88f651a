#pragma once
// Where Quillbox keeps its files: the user's folder ($XDG_CONFIG_HOME/quillbox, else
// ~/.config/quillbox, made when first asked for) holds what it writes; language.xml, which it only
// reads, lies beside the program. Throws nothing but allocation failure.
#include <filesystem>

namespace quillbox {

std::filesystem::path UserDir();
std::filesystem::path ConfigFile();  // config.xml
std::filesystem::path UpdateFile();  // update.xml
std::filesystem::path LogFileName(); // Log.qlx
std::filesystem::path ProfileFile(); // profile.ini
std::filesystem::path LanguageFile(); // language.xml beside the program
// QuillboxTMP in the system's temporary folder, private to the user; empty when it cannot be had.
std::filesystem::path TempDir();

} // namespace quillbox
