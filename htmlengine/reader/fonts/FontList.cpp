/*
 * Gives equal combinations of face name, size, colour and bold flag one shared id, found by a
 * linear search. Entries are not removed and sit behind unique_ptr, so the pointers handed out
 * stay valid while the list grows.
 */
#include "htmlengine/reader/fonts/FontList.h"

#include "htmlengine/reader/fonts/PdfFont.h"

namespace glean {

int CFontList::FindOrAdd(const CPdfFont& font, uint32_t colour, double size, char16_t firstChar)
{
    // Type 3 runs all count as size 8. A size below 1 takes that of the run before: 0.5 after a
    // run of 10 gives 10.
    if (font.kind == kFontType3)
        size = 8.0;
    else if (size < 1.0)
        size = lastSize_;
    lastSize_ = size;
    std::string face = font.faceMatched ? font.faceName : font.italic ? "Times New Roman Italic" : "Times New Roman";
    if (firstChar >= 0x2018 && firstChar <= 0x201B && face == "Arial Unicode MS") face = "Arial";
    for (const auto& entry : entries_)
        if (entry->size == size && entry->colour == colour && entry->style == font.bold && entry->faceName == face)
            return entry->id;
    auto entry = std::make_unique<CFontListEntry>();
    entry->id = ++counter_;
    entry->size = size;
    entry->colour = colour;
    entry->style = font.bold;
    entry->faceName = face.substr(0, 66);
    entries_.push_back(std::move(entry));
    return entries_.back()->id;
}

const CFontListEntry* CFontList::FindById(int id) const
{
    for (const auto& entry : entries_)
        if (entry->id == id) return entry.get();
    return nullptr;
}

const CFontListEntry* CFontList::FindByName(const CFontListEntry& wanted) const
{
    for (const auto& entry : entries_)
        if (entry->faceName == wanted.faceName) return entry.get();
    return nullptr;
}

} // namespace glean
