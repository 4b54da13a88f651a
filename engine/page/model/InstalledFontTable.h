#pragma once
// InstalledFontTable: the installed faces for one conversion: PostScript key to face name,
// and for each face the GDI charsets it is offered under. Built anew by every conversion, over
// the installed faces at its first question: a run that never asks reads no font. Questions
// may come from several threads. No error is reported: a face whose 'name' table cannot be
// read is entered under its face name without spaces, and a failed enumeration leaves the
// table empty. Throws only on allocation failure.
#include "platform/fonts/InstalledFaces.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <span>
#include <string>
#include <vector>

class InstalledFontTable {
public:
    InstalledFontTable();
    // A table over given faces instead of the installed ones.
    explicit InstalledFontTable(const std::vector<platform::InstalledFace>& faces);

    // The face stored for exactly this key, or the empty string.
    std::string Lookup(const std::string& postScriptKey) const;
    // The face's charsets, or null when the face was not enumerated.
    const std::set<int>* FindCharsets(const std::string& faceName) const;

    // The PostScript name from a raw 'name' table: the first acceptable record decides.
    static std::string ReadPostScriptName(std::span<const uint8_t> nameTable);

    const std::map<std::string, std::string>& PostScriptMap() const { return Built().postScriptMap_; }
    const std::map<std::string, std::set<int>>& CharsetMap() const { return Built().charsetMap_; }

private:
    // Fills the maps; called once, under built_.
    void Build(const std::vector<platform::InstalledFace>& faces) const;
    // The table, built over the installed faces when it was made without faces of its own.
    const InstalledFontTable& Built() const;

    mutable std::once_flag built_;
    mutable std::map<std::string, std::string> postScriptMap_;
    mutable std::map<std::string, std::set<int>> charsetMap_;
};
