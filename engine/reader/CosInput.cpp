/*
 * Gives the reader one contiguous block of bytes, however the input arrives. OpenFile tries a
 * private read-only mapping first and falls back to copying through read(); Borrow just records
 * the caller's pointer. mapping_ is set for a mapped file alone, so it tells the destructor and
 * LetGo whether there are pages to unmap or drop.
 */
#include "engine/reader/CosInput.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

CosInput::~CosInput()
{
    if (mapping_)
        munmap(mapping_, static_cast<size_t>(size_));
}

bool CosInput::OpenFile(const std::string& path)
{
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info {};
    if (fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
        close(fd);
        return false;
    }
    if (S_ISREG(info.st_mode) && info.st_size > 0) {
        void* mapped = mmap(nullptr, static_cast<size_t>(info.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
        if (mapped != MAP_FAILED) {
            // The mapping outlives the descriptor, so this can be closed at once.
            close(fd);
            mapping_ = mapped;
            data_ = static_cast<const char*>(mapped);
            size_ = info.st_size;
            return true;
        }
    }
    // Pipes and files that cannot be mapped are read whole.
    char buffer[65536];
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) > 0)
        copy_.append(buffer, static_cast<size_t>(n));
    close(fd);
    if (n < 0)
        return false;
    data_ = copy_.data();
    size_ = static_cast<int64_t>(copy_.size());
    return true;
}

void CosInput::LetGo(const char* data, size_t size) const
{
    // Only our own mapping: a borrowed block is the caller's.
    if (!mapping_ || data < data_ || size > static_cast<size_t>(data_ + size_ - data))
        return;
    const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    // The start rounds up and the end rounds down, so pages shared with neighbouring bytes stay.
    // With 4096-byte pages, address 0x1100 and size 0x3000 give 0x2000 to 0x4000.
    const uintptr_t first = (reinterpret_cast<uintptr_t>(data) + page - 1) & ~(page - 1);
    const uintptr_t last = (reinterpret_cast<uintptr_t>(data) + size) & ~(page - 1);
    if (first < last)
        madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED);
}

void CosInput::Borrow(const char* data, int64_t size)
{
    data_ = data;
    size_ = size;
}
