/*
 * Saves text through POSIX file descriptors and cleans up after a failed save. SavedFileWriter
 * fills a temporary file beside the target and Commit renames it into place; Discard, also run by
 * the destructor, removes it otherwise. WriteNewFile creates the target itself and deletes it on
 * failure. Both convert line ends in WriteAll, while ScratchFile goes straight to WriteRaw.
 */
#include "platform/file/SaveFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace platform {

namespace {

// Bytes that WriteRaw may still write, counted over all files; -1 means no limit.
std::atomic<int64_t> writeBudget{-1};

bool WriteRaw(int fd, std::string_view text)
{
    size_t done = 0;
    while (done < text.size()) {
        size_t chunk = text.size() - done;
        const int64_t budget = writeBudget.load();
        if (budget >= 0) {
            // With a budget of 10 and a text of 25 bytes, the first pass can write 10 at most;
            // once the budget is spent the call fails here like a disk error halfway.
            if (budget == 0) {
                errno = EIO;
                return false;
            }
            chunk = std::min<size_t>(chunk, static_cast<size_t>(budget));
        }
        const ssize_t n = ::write(fd, text.data() + done, chunk);
        // A signal came before any byte was written, so the same chunk is tried again.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        if (budget >= 0)
            writeBudget.fetch_sub(n);
        done += static_cast<size_t>(n);
    }
    return true;
}

// Writes all of `text`, LF as CR LF when asked; false on any failure.
bool WriteAll(int fd, std::string_view text, LineEnds ends)
{
    if (ends == LineEnds::kAsGiven)
        return WriteRaw(fd, text);
    // Converted a block at a time: a large text is not held twice.
    constexpr size_t kBlock = 64 * 1024;
    std::string converted;
    // Room for the worst case, a block of nothing but LF, which doubles in size.
    converted.reserve(2 * kBlock);
    for (size_t start = 0; start < text.size(); start += kBlock) {
        converted.clear();
        for (const char c : text.substr(start, kBlock)) {
            // Every LF gets a CR, so the text must come with bare LF: CR LF would turn into CR CR
            // LF.
            if (c == '\n')
                converted += '\r';
            converted += c;
        }
        if (!WriteRaw(fd, converted))
            return false;
    }
    return true;
}

// Creates `path` (which must not exist), writes and closes it; removes it on failure.
bool WriteFresh(const std::string& path, std::string_view text, LineEnds ends, int& openError)
{
    // O_EXCL makes the check for an existing file and the creation one step.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        openError = errno;
        return false;
    }
    // Zero from here on, so WriteNewFile does not take a later write failure for an existing file.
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

SavedFileWriter::~SavedFileWriter()
{
    Discard();
}

void SavedFileWriter::Discard()
{
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!temporary_.empty()) {
        ::unlink(temporary_.c_str());
        temporary_.clear();
    }
}

bool SavedFileWriter::Open(const std::string& path, LineEnds ends)
{
    Discard();
    // Stays set on the early returns, so Write and Commit refuse until an open succeeds.
    failed_ = true;
    if (path.empty())
        return false;
    static std::atomic<unsigned> counter{0};
    // The process id and the counter keep writers apart, and staying in the target's folder lets
    // the rename work within one file system.
    const std::string temporary =
        path + ".tmp" + std::to_string(::getpid()) + "_" + std::to_string(counter.fetch_add(1));
    fd_ = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ < 0)
        return false;
    // Recorded only after the open worked, because Discard unlinks this name and must not remove a
    // file that was already there.
    temporary_ = temporary;
    path_ = path;
    ends_ = ends;
    failed_ = false;
    return true;
}

bool SavedFileWriter::Write(std::string_view text)
{
    // One failure sticks: later writes are refused and Commit discards the file, so a text with a
    // gap never reaches the target.
    if (failed_ || fd_ < 0 || !WriteAll(fd_, text, ends_))
        failed_ = true;
    return !failed_;
}

bool SavedFileWriter::Commit()
{
    if (failed_ || fd_ < 0) {
        Discard();
        return false;
    }
    const bool closed = ::close(fd_) == 0;
    // Cleared whatever close returned, or Discard would close a number that may be in use again.
    fd_ = -1;
    if (!closed || ::rename(temporary_.c_str(), path_.c_str()) != 0) {
        Discard();
        return false;
    }
    // The temporary name went away with the rename, so Discard must find nothing to unlink.
    temporary_.clear();
    return true;
}

bool SaveFile(const std::string& path, std::string_view text, LineEnds ends)
{
    SavedFileWriter writer;
    return writer.Open(path, ends) && writer.Write(text) && writer.Commit();
}

ScratchFile::~ScratchFile()
{
    if (fd_ >= 0)
        ::close(fd_);
    if (!path_.empty())
        ::unlink(path_.c_str());
}

bool ScratchFile::Create(const std::string& folder, const std::string& prefix)
{
    // One object holds one file; a second Create is refused and the first file stays.
    if (fd_ >= 0 || folder.empty())
        return false;
    std::string pattern = folder;
    if (pattern.back() != '/')
        pattern += '/';
    pattern += prefix + "XXXXXX";
    // mkostemp writes the final name over the six X characters, so it needs a writable, terminated
    // buffer; path_ is taken from it afterwards.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    fd_ = fd;
    path_ = name.data();
    return true;
}

bool ScratchFile::Write(std::string_view text)
{
    return fd_ >= 0 && WriteRaw(fd_, text);
}

bool ScratchFile::Rewind()
{
    return fd_ >= 0 && ::lseek(fd_, 0, SEEK_SET) == 0;
}

// Returns the bytes read, which may be fewer than size, 0 at the end of the file and -1 on an
// error.
long ScratchFile::ReadBlock(char* block, size_t size)
{
    for (;;) {
        const ssize_t n = ::read(fd_, block, size);
        if (n < 0 && errno == EINTR)
            continue;
        return static_cast<long>(n);
    }
}

std::string SystemTempFolder()
{
    const char* folder = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset.
    return folder && *folder ? std::string(folder) : std::string("/tmp");
}

void FailWritesAfterForTesting(int64_t bytes)
{
    writeBudget.store(bytes < 0 ? -1 : bytes);
}

NewFileResult WriteNewFile(const std::string& path, std::string_view text, LineEnds ends)
{
    int openError = 0;
    if (WriteFresh(path, text, ends, openError))
        return NewFileResult::kWritten;
    return openError == EEXIST ? NewFileResult::kExists : NewFileResult::kFailed;
}

} // namespace platform
