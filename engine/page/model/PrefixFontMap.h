#pragma once
// PrefixFontMap: PostScript keys to face names where a key stands for every name it is a
// prefix of, and every name that is a prefix of it. Keys stay in insertion order and the
// first inserted wins, both when inserting and when looking up. Empty keys are never stored
// and an empty name finds nothing. Throws only on allocation failure.
#include <string>
#include <utility>
#include <vector>

class PrefixFontMap {
public:
    // False (and nothing stored) when an existing key already matches `key`.
    bool Insert(const std::string& key, const std::string& face);
    // The face of the first key that matches `name`, or null.
    const std::string* Find(const std::string& name) const;

    size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    const std::vector<std::pair<std::string, std::string>>& Entries() const { return entries_; }
    bool operator==(const PrefixFontMap& other) const { return entries_ == other.entries_; }

private:
    std::vector<std::pair<std::string, std::string>> entries_;
};
