#pragma once
// The share of physical memory in use, as the resource caches' purge rule reads it: the part
// of MemTotal that is not MemAvailable, in whole percent. Tests replace the source.
#include <cstdint>
#include <functional>
#include <string>

namespace glean {

// The load that /proc/meminfo's text gives; 0 when it lacks either figure.
uint32_t MemoryLoadFromMeminfo(const std::string& text);

class CSystemMonitor {
public:
    CSystemMonitor();
    explicit CSystemMonitor(std::function<uint32_t()> source) : source_(std::move(source)) {}
    virtual ~CSystemMonitor() = default;

    void Refresh() { memoryLoad = source_ ? source_() : 0; }

    uint32_t memoryLoad = 0;

private:
    std::function<uint32_t()> source_;
};

} // namespace glean
