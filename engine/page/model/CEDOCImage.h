#pragma once
// CEDOCImage: a picture painted on the page (type code 4): its resource name, geometry,
// colour model, placement matrix, pixel data and palette, the copy of the clip path in force
// when it was painted and its mask image. Owns the clip path, mask image, pixels and palette;
// copies are deep. SetData reports allocation failure by its result; nothing else throws
// except on allocation failure.
#include "engine/page/model/CEDOCConstruct.h"
#include "engine/page/model/CEDOCString.h"

#include <cstdint>
#include <vector>

class CEDOCPath;

class CEDOCImage : public CEDOCConstruct {
public:
    static constexpr int kType = 4;

    CEDOCImage();
    CEDOCImage(const CEDOCImage& other);
    CEDOCImage& operator=(const CEDOCImage& other) = delete;
    ~CEDOCImage() override;

    int GetType() const override { return kType; }
    void Dump(std::ostream& out) const override;

    // Bytes of pixel data the geometry calls for; 0 when it cannot be represented.
    int GetDataSize() const;
    int SetData(const uint8_t* data, int size);
    // The same for pixels the caller hands over, without copying them.
    void TakeData(std::vector<uint8_t>&& data);
    const uint8_t* GetData(int* size = nullptr) const;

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

    std::vector<uint8_t> data_;
};
