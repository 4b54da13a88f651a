#pragma once
// Writing a finished output file whole or not at all. The text is written to a file beside the
// target and renamed over it only once it is complete and closed, so a reader of the target
// never sees a half-written file and a failure leaves nothing under the target's name (a file
// that stood there before stays as it was). Paths are UTF-8. Throws nothing but allocation
// failure.
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

enum class LineEnds {
    kAsGiven,
    kCrLf, // each LF written as CR LF
};

// Writes `text` to `path`; false on any failure, with no file left under `path` or beside it.
bool SaveFile(const std::string& path, std::string_view text, LineEnds ends);

// The same for a file written in pieces: Open makes the file beside `path`, Write appends,
// Commit closes it and puts it under `path`. Whatever fails (or a writer dropped before
// Commit) leaves nothing under `path` and removes the file beside it.
class SavedFileWriter {
public:
    SavedFileWriter() = default;
    SavedFileWriter(const SavedFileWriter&) = delete;
    SavedFileWriter& operator=(const SavedFileWriter&) = delete;
    ~SavedFileWriter();

    bool Open(const std::string& path, LineEnds ends);
    bool Write(std::string_view text);
    bool Commit();

private:
    void Discard();

    std::string path_;
    std::string temporary_;
    int fd_ = -1;
    LineEnds ends_ = LineEnds::kAsGiven;
    bool failed_ = false;
};

// A scratch file of a conversion, made new (never one that was there) in `folder` with a name
// starting with `prefix`, and removed when the object goes. Written, then read back from the
// start.
class ScratchFile {
public:
    ScratchFile() = default;
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;
    ~ScratchFile();

    bool Create(const std::string& folder, const std::string& prefix);
    bool Write(std::string_view text);
    // Hands the whole content to `sink` in blocks; false when reading or the sink fails.
    template <typename Sink>
    bool ReadAll(Sink&& sink)
    {
        if (!Rewind())
            return false;
        char block[4096];
        for (;;) {
            const long n = ReadBlock(block, sizeof block);
            if (n < 0)
                return false;
            if (n == 0)
                return true;
            if (!sink(std::string_view(block, static_cast<size_t>(n))))
                return false;
        }
    }
    const std::string& Path() const { return path_; }

private:
    bool Rewind();
    long ReadBlock(char* block, size_t size);

    std::string path_;
    int fd_ = -1;
};

// The system's folder for scratch files: TMPDIR when set, else /tmp.
std::string SystemTempFolder();

// For tests: every file written through this module fails once `bytes` more bytes have gone
// out (a negative count: never).
void FailWritesAfterForTesting(int64_t bytes);

enum class NewFileResult {
    kWritten,
    kExists, // a file of that name was there already; nothing was written
    kFailed, // nothing is left under the name
};

// Writes `text` to `path` only when no file of that name exists yet.
NewFileResult WriteNewFile(const std::string& path, std::string_view text, LineEnds ends);

} // namespace platform
