#pragma once
// The Word server's decisions, apart from its exports: which 0-based pages the engine converts,
// and what HRESULT an engine result becomes.

#include <cstdint>

namespace tidecom {

inline constexpr int32_t kOk = 0;
inline constexpr int32_t kAccessDenied = static_cast<int32_t>(0x80070005u);
inline constexpr int32_t kFail = static_cast<int32_t>(0x80004005u);
inline constexpr uint32_t kEngineErrorBase = 0x80040200u;

struct EngineRange {
    int first0;
    int last0;
    bool operator==(const EngineRange&) const = default;
};

// The engine's 0-based range for 1-based pages first to last (last <= 0: to the end) of a
// document of `count` pages. The engine reads a negative page as "the whole document", so that
// form stands only for page 1 to the end; a first page after the last stays so and is refused
// by the engine.
EngineRange MapPageRange(int first, int last, int count);

// The HRESULT for an engine result code.
int32_t MapEngineResult(int code);

// Converts as PDF2Word_ConvertFile documents; the folders are where the word list and CMaps
// (data) and the JBIG2 rasteriser (raster) lie. `warning`, when given, receives the engine's code
// for a success that left content out (36), else 0.
int32_t ConvertToRtf(const char* input, const char* output, const char* password, int first, int last,
                     const char* dataFolder, const char* rasterFolder, int* warning = nullptr);

}  // namespace tidecom
