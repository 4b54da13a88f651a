#pragma once
// Writing a finished output file whole or not at all. The text is written to a file beside the
// target and renamed over it only once it is complete and closed, so a reader of the target
// never sees a half-written file and a failure leaves nothing under the target's name (a file
// that stood there before stays as it was). Paths are UTF-8. Throws nothing but allocation
// failure.
#include <string>
#include <string_view>

namespace platform {

enum class LineEnds {
    kAsGiven,
    kCrLf, // each LF written as CR LF
};

// Writes `text` to `path`; false on any failure, with no file left under `path` or beside it.
bool SaveFile(const std::string& path, std::string_view text, LineEnds ends);

enum class NewFileResult {
    kWritten,
    kExists, // a file of that name was there already; nothing was written
    kFailed, // nothing is left under the name
};

// Writes `text` to `path` only when no file of that name exists yet.
NewFileResult WriteNewFile(const std::string& path, std::string_view text, LineEnds ends);

} // namespace platform
