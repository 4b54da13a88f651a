/*
 * Holds an image's pixels either as bytes in data_ or as a source behind lazy_, which the first
 * GetData turns into bytes. GetData prefers lazy_ whenever it is set, so the setters drop the one
 * form when they store the other. Copies of an image share one LazyPixels, so the work is done
 * once for them all. MakeRows and MakeWordRows read from the source while it is pending and return
 * false once the pixels are made.
 */
#include "engine/page/model/CEDOCImage.h"

#include "engine/page/model/CEDOCPath.h"

#include <cstring>
#include <mutex>
#include <limits>
#include <new>
#include <utility>

namespace {

// Guards the moment a source's pixels are made against PendingPixels on another thread.
std::mutex& PendingLock()
{
    // Never deleted, so the lock stays usable while static objects are being destroyed.
    static std::mutex* lock = new std::mutex;
    return *lock;
}

} // namespace

// Starts with one zero byte, so GetData on a new image returns a pointer and size 1, not null.
CEDOCImage::CEDOCImage() : CEDOCConstruct(kType), data_(1, 0) {}

CEDOCImage::CEDOCImage(const CEDOCImage& other)
    : CEDOCConstruct(kType, other), name(other.name), width(other.width), height(other.height),
      bitsPerComponent(other.bitsPerComponent), colorModel(other.colorModel), paletteFlag(other.paletteFlag),
      rowAlignment(other.rowAlignment), maskFlag(other.maskFlag), maskBackground(other.maskBackground),
      palette(other.palette), data_(other.data_), lazy_(other.lazy_)
{
    for (int i = 0; i < 6; ++i)
        matrix[i] = other.matrix[i];
    // If cloning the mask fails, the clip path already made must be freed here, as the destructor
    // will not run.
    try {
        if (other.clipPath)
            clipPath = new CEDOCPath(*other.clipPath);
        if (other.maskImage)
            maskImage = new CEDOCImage(*other.maskImage);
    } catch (...) {
        ReleaseOwned();
        throw;
    }
}

CEDOCImage::~CEDOCImage()
{
    ReleaseOwned();
}

void CEDOCImage::ReleaseOwned()
{
    delete clipPath;
    clipPath = nullptr;
    delete maskImage;
    maskImage = nullptr;
}

int CEDOCImage::Components() const
{
    return colorModel == 1 ? 3 : colorModel == 2 ? 4 : 1;
}

int CEDOCImage::GetDataSize() const
{
    // Widths and heights come from files: compute wide and refuse what an int cannot hold.
    if (width < 0 || height < 0 || bitsPerComponent < 0 || rowAlignment <= 0)
        return 0;
    long long bitsPerRow = static_cast<long long>(width) * bitsPerComponent * Components();
    // Rounds a row up to a multiple of rowAlignment, counted in bits: 10 pixels of 1 bit aligned
    // to 32 take 32 bits, or 4 bytes, so 5 rows take 20.
    long long alignedBits = (bitsPerRow + rowAlignment - 1) / rowAlignment * rowAlignment;
    long long size = alignedBits / 8 * height;
    return size > std::numeric_limits<int>::max() ? 0 : static_cast<int>(size);
}

// Returns 0 only when memory runs out; null or empty input leaves the image empty and counts as
// success.
int CEDOCImage::SetData(const uint8_t* data, int size)
{
    lazy_.reset();
    data_.clear();
    if (!data || size <= 0)
        return 1;
    try {
        data_.assign(data, data + size);
    } catch (const std::bad_alloc&) {
        data_.clear();
        return 0;
    }
    return 1;
}

void CEDOCImage::TakeData(std::vector<uint8_t>&& data)
{
    lazy_.reset();
    data_ = std::move(data);
    data.clear();
}

void CEDOCImage::SetPixelSource(std::shared_ptr<const CEDOCPixelSource> source)
{
    data_.clear();
    lazy_ = std::make_shared<LazyPixels>();
    lazy_->source = std::move(source);
}

std::shared_ptr<const CEDOCPixelSource> CEDOCImage::PendingPixels() const
{
    if (!lazy_)
        return nullptr;
    // The shared pointer is copied under the lock, so the caller's source stays alive even if
    // GetData drops its own reference right after.
    std::lock_guard<std::mutex> hold(PendingLock());
    return lazy_->ready ? nullptr : lazy_->source;
}

bool CEDOCImage::MakeRows(int firstRow, int rowCount, uint8_t* out) const
{
    const auto source = PendingPixels();
    if (!source || bitsPerComponent != 8 || width < 0)
        return false;
    // The row length passed on is in bytes: at 8 bits, each component takes one.
    return source->MakeRows(firstRow, rowCount, int64_t(width) * Components(), out);
}

bool CEDOCImage::MakeWordRows(int firstRow, int rowCount, uint32_t* out) const
{
    const auto source = PendingPixels();
    if (!source || bitsPerComponent != 8 || colorModel != 1 || width < 0)
        return false;
    return source->MakeWordRows(firstRow, rowCount, width, out);
}

const uint8_t* CEDOCImage::GetData(int* size) const
{
    if (lazy_) {
        LazyPixels& lazy = *lazy_;
        std::call_once(lazy.made, [&lazy] {
            // An exception leaving call_once would let the next call try again. Caught here, a
            // failure is final: every later GetData returns null and size 0.
            try {
                if (lazy.source)
                    lazy.bytes = lazy.source->MakePixels();
            } catch (...) {
                lazy.bytes.clear();
            }
            // Taken only after MakePixels has finished, so PendingPixels never waits for the
            // pixels to be made.
            std::lock_guard<std::mutex> hold(PendingLock());
            lazy.ready = true;
            lazy.source.reset();
        });
        if (size)
            *size = static_cast<int>(lazy.bytes.size());
        return lazy.bytes.empty() ? nullptr : lazy.bytes.data();
    }
    if (size)
        *size = static_cast<int>(data_.size());
    return data_.empty() ? nullptr : data_.data();
}

void CEDOCImage::Dump(std::ostream& out) const
{
    out << "image " << id << ' ' << name.GetNarrow() << ' ' << width << 'x' << height << " bpc "
        << bitsPerComponent << '\n';
}
