/*
 * Loads the translations from an XML file into a vector of languages, each with a map from BtnID
 * to text, and answers lookups from memory. Lookups go through At, which turns a position counted
 * from 1 into a vector index, so a position out of range yields null or an empty text.
 */
#include "frontend/settings/LanguageTable.h"

#include <tinyxml2.h>

#include "frontend/settings/Utf8Text.h"
#include "frontend/settings/XmlValues.h"

namespace quillbox {
namespace {

constexpr std::size_t kTextRoom = 512;

} // namespace

bool LanguageTable::Load(const std::filesystem::path& file)
{
    // Emptied before the file is read, so a failed load leaves no languages. This also ends the
    // life of entries that At handed out earlier.
    languages_.clear();
    tinyxml2::XMLDocument doc(true, tinyxml2::COLLAPSE_WHITESPACE);
    if (doc.LoadFile(file.c_str()) != tinyxml2::XML_SUCCESS)
        return false;
    const tinyxml2::XMLElement* root = doc.FirstChildElement();
    if (!root)
        return false;
    for (auto* lang = root->FirstChildElement(); lang; lang = lang->NextSiblingElement()) {
        LanguageEntry entry;
        entry.index = IntAttribute(lang, "Index", -1);
        entry.name = FitOrEmpty(TextAttribute(lang, "text"), kTextRoom);
        for (auto* item = lang->FirstChildElement(); item; item = item->NextSiblingElement()) {
            int id = IntAttribute(item, "BtnID", 0);
            // Only the first child counts, and only if it is text; otherwise the id gets no entry.
            // When an id occurs twice, the later text wins.
            const tinyxml2::XMLNode* first = item->FirstChild();
            if (first && first->ToText())
                entry.texts[id] = FitOrEmpty(first->Value(), kTextRoom);
        }
        languages_.push_back(std::move(entry));
    }
    return true;
}

const LanguageEntry* LanguageTable::At(int position) const
{
    if (position < 1 || position > Count())
        return nullptr;
    return &languages_[static_cast<std::size_t>(position - 1)];
}

bool LanguageTable::CanApply(int position) const
{
    const LanguageEntry* entry = At(position);
    return entry && !entry->texts.empty();
}

int LanguageTable::StartLanguage(int wanted) const
{
    if (CanApply(wanted))
        return wanted;
    return CanApply(1) ? 1 : 0;
}

std::string LanguageTable::Text(int position, int btnId) const
{
    const LanguageEntry* entry = At(position);
    if (!entry)
        return {};
    auto it = entry->texts.find(btnId);
    return it == entry->texts.end() ? std::string() : it->second;
}

const std::vector<int>& CaptionBtnIds()
{
    // Built once, on the first call: the ids 1 to 56 without 4 and 35, which makes 54.
    static const std::vector<int> ids = [] {
        std::vector<int> all;
        for (int id = 1; id <= 56; ++id)
            if (id != 4 && id != 35)
                all.push_back(id);
        return all;
    }();
    return ids;
}

} // namespace quillbox
