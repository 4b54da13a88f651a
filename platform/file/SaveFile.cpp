#include "platform/file/SaveFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>

namespace platform {

namespace {

// Writes all of `text`, LF as CR LF when asked; false on any failure.
bool WriteAll(int fd, std::string_view text, LineEnds ends)
{
    std::string converted;
    if (ends == LineEnds::kCrLf) {
        converted.reserve(text.size() + text.size() / 16);
        for (char c : text) {
            if (c == '\n')
                converted += '\r';
            converted += c;
        }
        text = converted;
    }
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// Creates `path` (which must not exist), writes and closes it; removes it on failure.
bool WriteFresh(const std::string& path, std::string_view text, LineEnds ends, int& openError)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        openError = errno;
        return false;
    }
    openError = 0;
    const bool written = WriteAll(fd, text, ends);
    // A full disk may only show at close on some file systems.
    const bool closed = ::close(fd) == 0;
    if (written && closed)
        return true;
    ::unlink(path.c_str());
    return false;
}

} // namespace

bool SaveFile(const std::string& path, std::string_view text, LineEnds ends)
{
    if (path.empty())
        return false;
    static std::atomic<unsigned> counter{0};
    const std::string temporary =
        path + ".tmp" + std::to_string(::getpid()) + "_" + std::to_string(counter.fetch_add(1));
    int openError = 0;
    if (!WriteFresh(temporary, text, ends, openError))
        return false;
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

NewFileResult WriteNewFile(const std::string& path, std::string_view text, LineEnds ends)
{
    int openError = 0;
    if (WriteFresh(path, text, ends, openError))
        return NewFileResult::kWritten;
    return openError == EEXIST ? NewFileResult::kExists : NewFileResult::kFailed;
}

} // namespace platform
