#pragma once
// CEDOCImage: a picture painted on the page (type code 4): its resource name, geometry,
// colour model, placement matrix, pixel data and palette, the copy of the clip path in force
// when it was painted and its mask image. Owns the clip path, mask image, pixels and palette;
// copies are deep (pixels not made yet are made once for the image and its copies). SetData
// reports allocation failure by its result; nothing else throws except on allocation failure.
#include "engine/page/model/CEDOCConstruct.h"
#include "engine/page/model/CEDOCString.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class CEDOCPath;

// Pixels made only when someone reads them: text extraction never does.
class CEDOCPixelSource {
public:
    virtual ~CEDOCPixelSource() = default;
    // The pixels; may throw, and the image then has none.
    virtual std::vector<uint8_t> MakePixels() const = 0;
    // Rows [firstRow, firstRow + rowCount) of what MakePixels gives, `rowBytes` a row, made
    // without the rest; false (nothing written) when the source cannot make them so. May throw.
    virtual bool MakeRows(int firstRow, int rowCount, int64_t rowBytes, uint8_t* out) const
    {
        (void)firstRow, (void)rowCount, (void)rowBytes, (void)out;
        return false;
    }
    // The same rows as opaque 0xAARRGGBB words, `width` a row, for an RGB source; false
    // (nothing written) when the source cannot make them so. May throw.
    virtual bool MakeWordRows(int firstRow, int rowCount, int width, uint32_t* out) const
    {
        (void)firstRow, (void)rowCount, (void)width, (void)out;
        return false;
    }
    // Whether every byte MakePixels gives is the same (fewer than 3 bytes count as one colour
    // of value 0), and that byte.
    virtual bool IsOneColour(uint8_t* value) const = 0;
};

class CEDOCImage : public CEDOCConstruct {
public:
    static constexpr int kType = 4;

    CEDOCImage();
    CEDOCImage(const CEDOCImage& other);
    CEDOCImage& operator=(const CEDOCImage& other) = delete;
    ~CEDOCImage() override;

    void Dump(std::ostream& out) const override;

    // Bytes of pixel data the geometry calls for; 0 when it cannot be represented.
    int GetDataSize() const;
    int SetData(const uint8_t* data, int size);
    // The same for pixels the caller hands over, without copying them.
    void TakeData(std::vector<uint8_t>&& data);
    // Makes the pixels of a source first when they are not made yet.
    const uint8_t* GetData(int* size = nullptr) const;
    // The pixels stand for the source's until first read.
    void SetPixelSource(std::shared_ptr<const CEDOCPixelSource> source);
    // Rows of the pixels straight from a source whose pixels are not made yet, which keeps
    // the image from holding them all; false when the pixels are at hand or the source cannot.
    // Throws what the source throws.
    bool MakeRows(int firstRow, int rowCount, uint8_t* out) const;
    // The same rows of an RGB image as opaque 0xAARRGGBB words.
    bool MakeWordRows(int firstRow, int rowCount, uint32_t* out) const;
    // The source whose pixels are not made yet; null when the pixels are at hand.
    std::shared_ptr<const CEDOCPixelSource> PendingPixels() const;

    CEDOCString name;
    int width = 1;
    int height = 1;
    int bitsPerComponent = 1;
    int colorModel = 0;
    int paletteFlag = 0;
    int rowAlignment = 8;
    double matrix[6] = {0, 0, 0, 0, 0, 0};
    int maskFlag = 0;
    uint32_t maskBackground = 0x80000000u;
    CEDOCPath* clipPath = nullptr;
    CEDOCImage* maskImage = nullptr;
    std::vector<uint32_t> palette;

private:
    int Components() const;
    void ReleaseOwned();

    struct LazyPixels {
        std::shared_ptr<const CEDOCPixelSource> source;
        std::once_flag made;
        bool ready = false;
        std::vector<uint8_t> bytes;
    };

    std::vector<uint8_t> data_;
    std::shared_ptr<LazyPixels> lazy_;  // shared with copies; null when data_ holds the pixels
};
