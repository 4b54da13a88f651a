#pragma once
// The count of files the user has converted, kept in profile.ini as
// "[Persistent]" / "ConvertedFileCount=<n>". A missing or damaged file counts 0; the file is
// replaced whole, through a temporary file and a rename. Throws nothing but allocation failure.
#include <filesystem>

namespace quillbox {

int ReadConvertedCount(const std::filesystem::path& file);
bool WriteConvertedCount(const std::filesystem::path& file, int count);

} // namespace quillbox
