/*
 * Appends time-stamped entries to a log file that is opened on the first write and then held open.
 * The mutex guards the path and the descriptor, so SetFileName may be called while other threads
 * write; it only closes the old file, and the next Write opens the new one.
 */
#include "frontend/settings/LogFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "frontend/settings/UserFiles.h"
#include "frontend/settings/Utf8Text.h"

namespace quillbox {

LogFile::LogFile(std::filesystem::path file, Clock clock) : file_(std::move(file)), clock_(std::move(clock))
{
    if (!clock_)
        clock_ = [] { return std::time(nullptr); };
}

LogFile::~LogFile()
{
    if (fd_ >= 0)
        close(fd_);
}

LogFile& LogFile::Instance()
{
    static LogFile* instance = new LogFile(LogFileName());
    return *instance;
}

void LogFile::SetFileName(const std::filesystem::path& file)
{
    std::lock_guard lock(mutex_);
    if (fd_ >= 0)
        close(fd_);
    fd_ = -1;
    file_ = file;
}

void LogFile::Write(std::string_view text)
{
    // The NUL is looked for first, so the byte limit applies only to the part that is kept.
    if (std::size_t nul = text.find('\0'); nul != std::string_view::npos)
        text = text.substr(0, nul);
    std::string_view message = CutToBytes(text, kMaxMessageBytes);

    std::lock_guard lock(mutex_);
    if (fd_ < 0)
        fd_ = open(file_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd_ < 0)
        return;
    // The clock runs under the lock, so it must not write to this log itself: the mutex is not
    // recursive.
    std::time_t now = clock_();
    std::tm local{};
    char stamp[32] = {};
    if (localtime_r(&now, &local))
        std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
    std::string entry;
    // The frame around the message takes 61 bytes: 20 before the stamp, 19 for it, 20 after it and
    // 2 for the line end.
    entry.reserve(64 + message.size());
    entry += "#-------------------";
    entry += stamp;
    entry += "-------------------#";
    entry += message;
    entry += "\r\n";
    // One write per entry: with O_APPEND even another process's entries stay whole.
    std::size_t done = 0;
    // Carries on after a short write or a signal; on another error the rest of the entry is
    // dropped.
    while (done < entry.size()) {
        ssize_t n = ::write(fd_, entry.data() + done, entry.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        done += static_cast<std::size_t>(n);
    }
}

} // namespace quillbox
