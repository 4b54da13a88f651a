/*
 * Serves bytes by absolute offset from the caller's memory or from a file. The file reader keeps
 * one aligned stretch in a buffer; ReadByte goes through Window, which calls LoadWindow when the
 * offset lies outside that stretch. Each load overwrites the same buffer, so pointers handed out
 * earlier then show other bytes, and windowLoads tells their holders.
 */
#include "htmlengine/reader/objects/ByteSource.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace glean {

CMemoryByteSource::CMemoryByteSource(const void* block, int32_t length) : block_(static_cast<const uint8_t*>(block))
{
    size = length < 0 ? 0 : length;
}

bool CMemoryByteSource::ReadByte(char* out, int32_t offset)
{
    if (offset < 0 || offset >= size) return false;
    *out = static_cast<char>(block_[offset]);
    return true;
}

const uint8_t* CMemoryByteSource::Window(int32_t offset, int32_t* start, int32_t* end)
{
    if (offset < 0 || offset >= size) return nullptr;
    *start = 0;
    *end = size;
    return block_;
}

CPdfFileReader::CPdfFileReader(const std::string& path) : window_(new uint8_t[kWindowSize]), path_(path)
{
    // With -1 every offset fails the range check in Window, so a reader that did not open answers
    // like an empty one.
    size = -1;
    fileHandle = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fileHandle < 0) return;
    struct stat info {};
    if (::fstat(fileHandle, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > INT32_MAX) {
        ::close(fileHandle);
        fileHandle = -1;
        return;
    }
    size = static_cast<int32_t>(info.st_size);
    LoadWindow(0);
}

CPdfFileReader::~CPdfFileReader()
{
    if (fileHandle >= 0) ::close(fileHandle);
    delete[] window_;
}

void CPdfFileReader::LoadWindow(int32_t k)
{
    ++windowLoads;
    windowStart_ = k * kWindowSize;
    windowEnd_ = windowStart_;
    if (fileHandle < 0) return;
    int32_t got = 0;
    // pread may return less than asked, so it repeats until the buffer is full, the file ends or
    // an error comes; the bytes read so far are kept.
    while (got < kWindowSize) {
        ssize_t n = ::pread(fileHandle, window_ + got, size_t(kWindowSize - got), off_t(windowStart_) + got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<int32_t>(n);
    }
    windowEnd_ = windowStart_ + got;
}

const uint8_t* CPdfFileReader::Window(int32_t offset, int32_t* start, int32_t* end)
{
    if (offset < 0 || offset >= size) return nullptr;
    if (offset < windowStart_ || offset >= windowEnd_) {
        // Offset 0x400005 gives k = 1, the window starting at 0x400000.
        LoadWindow(offset / kWindowSize);
        if (offset >= windowEnd_) return nullptr; // the file shrank under us
    }
    *start = windowStart_;
    *end = windowEnd_;
    return window_;
}

bool CPdfFileReader::ReadByte(char* out, int32_t offset)
{
    int32_t start = 0, end = 0;
    const uint8_t* data = Window(offset, &start, &end);
    if (!data) return false;
    *out = static_cast<char>(data[offset - start]);
    return true;
}

} // namespace glean
