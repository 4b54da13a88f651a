#pragma once
// update.xml, the cache of the daily news and version check: the time of the last check and the
// news text it fetched. A check is due when the cache is missing, damaged or without a time, or
// when its time falls on another local date than now. Throws nothing but allocation failure.
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <string>

namespace quillbox {

struct UpdateCache {
    bool due = false;
    std::int64_t checkTime = 0; // seconds since 1970
    std::string news;           // headline "||" link, as fetched
};

// Reads `file` into `cache`; false when it does not load or holds no time (then a check is due).
bool LoadUpdateCache(const std::filesystem::path& file, UpdateCache& cache, std::time_t now);
// Writes the time `now` (whole) and `news`.
bool SaveUpdateCache(const std::filesystem::path& file, const std::string& news, std::time_t now);

// Whether the news and version check must ask the site, from LoadUpdateCache's answer.
inline bool CheckIsDue(bool loaded, const UpdateCache& cache) { return !loaded || cache.due; }

} // namespace quillbox
