#pragma once
// The translations of language.xml. The root's element children are the languages, in file
// order, addressed by position from 1; each language's element children map a BtnID to a text.
// Element names are not looked at. Whitespace runs in texts collapse to one blank, so a
// translation written over several lines reads as one line. Texts of 512 characters or more read
// as empty. Throws nothing but allocation failure.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace quillbox {

struct LanguageEntry {
    int index = -1;               // the file's "Index" value; kept, never used for lookup
    std::string name;             // display name
    std::map<int, std::string> texts; // BtnID -> text
};

class LanguageTable {
public:
    // Empties the table and reads `file`; true when the file has a root element.
    bool Load(const std::filesystem::path& file);

    const std::vector<LanguageEntry>& Languages() const { return languages_; }
    int Count() const { return static_cast<int>(languages_.size()); }
    // The language at `position` (from 1), or nullptr.
    const LanguageEntry* At(int position) const;
    // Whether the language at `position` can be applied: it exists and has translations.
    bool CanApply(int position) const;
    // The language to start with: `wanted` when it can be applied, else the first language when
    // that can, else 0 (none: the captions keep their built-in texts).
    int StartLanguage(int wanted) const;
    // The text of `btnId` in the language at `position`; "" when the language lacks it.
    std::string Text(int position, int btnId) const;

private:
    std::vector<LanguageEntry> languages_;
};

// Every BtnID that a caption, label, message or status text of the program takes its text from.
const std::vector<int>& CaptionBtnIds();

} // namespace quillbox
