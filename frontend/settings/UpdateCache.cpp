/*
 * Keeps the time of the last check and its news text in a small XML file. Loading finds both by
 * position, the time in the root's first child and the news in the next one, so saving has to
 * write them in that order.
 */
#include "frontend/settings/UpdateCache.h"

#include <tinyxml2.h>

#include "frontend/settings/XmlValues.h"
#include "platform/file/SaveFile.h"

namespace quillbox {
namespace {

// A time that cannot be converted counts as another day, which makes a check due.
bool SameLocalDate(std::time_t a, std::time_t b)
{
    std::tm ta{}, tb{};
    if (!localtime_r(&a, &ta) || !localtime_r(&b, &tb))
        return false;
    return ta.tm_year == tb.tm_year && ta.tm_mon == tb.tm_mon && ta.tm_mday == tb.tm_mday;
}

} // namespace

bool LoadUpdateCache(const std::filesystem::path& file, UpdateCache& cache, std::time_t now)
{
    tinyxml2::XMLDocument doc;
    if (doc.LoadFile(file.c_str()) != tinyxml2::XML_SUCCESS)
        return false;
    const tinyxml2::XMLElement* root = doc.FirstChildElement();
    const tinyxml2::XMLElement* current = root ? root->FirstChildElement() : nullptr;
    std::string stamp = TextAttribute(current, "Dat");
    if (stamp.empty())
        return false;
    std::int64_t stored = ScanInt64(stamp.c_str(), 0);
    cache.checkTime = stored;
    // Compares calendar days, not hours: 23:59 and 00:01 are two minutes apart, yet a check is
    // due. The flag is only raised here and never cleared, so pass in a fresh cache.
    if (!SameLocalDate(static_cast<std::time_t>(stored), now)) {
        cache.due = true;
        cache.checkTime = now;
    }
    cache.news = TextAttribute(current->NextSiblingElement(), "Txt");
    return true;
}

bool SaveUpdateCache(const std::filesystem::path& file, const std::string& news, std::time_t now)
{
    tinyxml2::XMLDocument doc;
    auto* root = doc.NewElement("config");
    doc.InsertEndChild(root);
    root->InsertNewChildElement("current")->SetAttribute("Dat", static_cast<int64_t>(now));
    root->InsertNewChildElement("Dat")->SetAttribute("Txt", news.c_str());
    tinyxml2::XMLPrinter printer;
    doc.Print(&printer);
    // CStrSize counts the closing NUL, which must not reach the file.
    return platform::SaveFile(file.string(), std::string_view(printer.CStr(), printer.CStrSize() - 1),
                              platform::LineEnds::kAsGiven);
}

} // namespace quillbox
