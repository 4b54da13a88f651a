/*
 * Works out the percentage of memory in use from the text of /proc/meminfo. The default monitor
 * reads that file anew at each Refresh; if it cannot be opened, the text is empty and the load is
 * 0.
 */
#include "htmlengine/reader/pages/SystemMonitor.h"

#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace glean {

uint32_t MemoryLoadFromMeminfo(const std::string& text)
{
    unsigned long long total = 0, available = 0;
    bool haveTotal = false, haveAvailable = false;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        unsigned long long value = 0;
        if (std::sscanf(line.c_str(), "MemTotal: %llu", &value) == 1) {
            total = value;
            haveTotal = true;
        } else if (std::sscanf(line.c_str(), "MemAvailable: %llu", &value) == 1) {
            available = value;
            haveAvailable = true;
        }
    }
    if (!haveTotal || !haveAvailable || total == 0) return 0;
    // Keeps the unsigned subtraction below from wrapping round.
    if (available > total) available = total;
    // The division rounds down: 185 available of 1000 gives 81, not 82.
    return static_cast<uint32_t>((total - available) * 100 / total);
}

CSystemMonitor::CSystemMonitor()
    : source_([] {
          std::ifstream file("/proc/meminfo");
          std::stringstream text;
          text << file.rdbuf();
          return MemoryLoadFromMeminfo(text.str());
      })
{
}

} // namespace glean
