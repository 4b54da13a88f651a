#pragma once
// Quillbox's running record, Log.qlx. Each entry is "#" and 19 dashes, the local time as
// "YYYY-MM-DD HH:MM:SS", 19 dashes and "#", the message (at most 315 bytes, cut on a character
// boundary, ending at a NUL) and CR LF, written and flushed whole. One lock holds each entry,
// so entries of several threads never interleave. A file that cannot be opened drops the
// entry silently; the next entry tries again. Throws nothing but allocation failure.
#include <ctime>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

namespace quillbox {

class LogFile {
public:
    static constexpr std::size_t kMaxMessageBytes = 315;
    using Clock = std::function<std::time_t()>;

    // `clock` defaults to the system's time.
    explicit LogFile(std::filesystem::path file, Clock clock = {});
    ~LogFile();
    LogFile(const LogFile&) = delete;
    LogFile& operator=(const LogFile&) = delete;

    // The program's log, Log.qlx in the user's folder; made on first use and never destroyed,
    // so threads still running at exit can log.
    static LogFile& Instance();

    // Closes the file held and writes later entries to `file`.
    void SetFileName(const std::filesystem::path& file);
    void Write(std::string_view text);
    void WriteText(const std::string& text) { Write(text); }

private:
    std::mutex mutex_;
    std::filesystem::path file_;
    Clock clock_;
    int fd_ = -1;
};

} // namespace quillbox
