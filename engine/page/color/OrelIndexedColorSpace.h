#pragma once
// OrelIndexedColorSpace: one component, an index into a table of colours of a base space. It
// owns the base and the table. The table holds (hival + 1) entries of n bytes, n being the
// base's component count; hival is held to 0..255 (an index past it has no entry), and an
// index outside the table takes the nearest entry.
// The reader throws OrelColorSpace::InvalidColorSpace for a malformed space.
#include "engine/page/color/OrelColorSpace.h"

#include <vector>

class OrelIndexedColorSpace : public OrelColorSpace {
public:
    // Takes ownership of `base`; the table is all zeros until filled. A hival above 255 is taken
    // as 255; one below 0 leaves the table empty.
    OrelIndexedColorSpace(OrelColorSpace* base, int hival);
    ~OrelIndexedColorSpace() override;

    OrelColorSpace* Clone() const override;
    int GetMode() const override { return kIndexed; }
    void ToGray(const double* in, double* gray) const override;
    void ToRGB(const double* in, double* rgb) const override;
    void ToCMYK(const double* in, double* cmyk) const override;
    int GetComponentCount() const override { return 1; }
    // One component from 0 over maxIndex.
    void GetDefaultRanges(double* minimum, double* extent, int maxIndex) const override;

    // False, and nothing copied, unless `length` is exactly the table's size.
    bool SetLookupTable(const char* bytes, int length);
    // The base's components of the entry that in[0] selects; `out` holds the base's
    // GetComponentCount() values.
    void LookUp(const double* in, double* out) const;

    int Hival() const { return hival_; }
    int TableSize() const { return static_cast<int>(table_.size()); }
    const OrelColorSpace& Base() const { return *base_; }

private:
    OrelIndexedColorSpace(const OrelIndexedColorSpace& other);

    OrelColorSpace* base_;
    int hival_;
    std::vector<unsigned char> table_;
};

// [/Indexed base hival lookup]; `depth` counts the spaces around this one.
OrelColorSpace* ReadIndexedColorSpace(CosObjRef object, int depth);
