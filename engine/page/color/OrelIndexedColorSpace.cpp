/*
 * Turns an index into a colour of the base space by fetching an entry from a byte table, scaling
 * it to the base's ranges and letting the base convert it. The constructor sizes the table from
 * hival and the base's component count, and SetLookupTable then fills it. For that reason the
 * reader builds the base first, then the space, and only then can judge whether the lookup data is
 * long enough. The three conversions share LookUp and differ only in the base method they call.
 */
#include "engine/page/color/OrelIndexedColorSpace.h"

#include "engine/page/color/ColorLimits.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

using color_limits::kMaxComponents;

OrelIndexedColorSpace::OrelIndexedColorSpace(OrelColorSpace* base, int hival)
    : base_(base), hival_(std::min(hival, color_limits::kMaxIndexedHival))
{
    // Every space keeps within kMaxComponents, so the table stays below 8 KB.
    int entries = hival_ < 0 ? 0 : hival_ + 1;
    // With hival 3 over an RGB base this is 4 * 3 = 12 bytes. A negative hival was turned into 0
    // entries above, as the cast to size_t would make a negative count enormous.
    table_.assign(static_cast<size_t>(entries) * static_cast<size_t>(base_->GetComponentCount()), 0);
}

// The base is cloned because each object deletes its own; the table copies itself.
OrelIndexedColorSpace::OrelIndexedColorSpace(const OrelIndexedColorSpace& other)
    : OrelColorSpace(other), base_(other.base_->Clone()), hival_(other.hival_), table_(other.table_)
{
}

OrelIndexedColorSpace::~OrelIndexedColorSpace() { delete base_; }

OrelColorSpace* OrelIndexedColorSpace::Clone() const { return new OrelIndexedColorSpace(*this); }

bool OrelIndexedColorSpace::SetLookupTable(const char* bytes, int length)
{
    if (length < 0 || static_cast<size_t>(length) != table_.size())
        return false;
    // An empty table accepts length 0 without touching `bytes`, since memcpy must not be given a
    // null pointer even for zero bytes.
    if (length > 0)
        std::memcpy(table_.data(), bytes, table_.size());
    return true;
}

void OrelIndexedColorSpace::LookUp(const double* in, double* out) const
{
    int n = base_->GetComponentCount();
    double minimum[kMaxComponents], extent[kMaxComponents];
    // An Indexed base takes hival_ as its extent, while an ICCBased one ignores it.
    base_->GetDefaultRanges(minimum, extent, hival_);

    // Truncation toward zero, done on a clamped double so that no value overflows an int.
    double position = in[0] + 0.5;
    // The added half rounds to the nearest index: 1.4 selects entry 1 and 1.5 selects entry 2.
    // With hival 3, an input of 7 stops at 3. Negative input, NaN and a hival of 0 or less all
    // leave the index at 0.
    int index = 0;
    if (hival_ > 0 && position > 0)
        index = position >= hival_ ? hival_ : static_cast<int>(position);
    for (int i = 0; i < n; ++i) {
        size_t at = static_cast<size_t>(index) * static_cast<size_t>(n) + static_cast<size_t>(i);
        // The test matters for an empty table, where every byte counts as 0 and each component
        // becomes its minimum.
        double byte = at < table_.size() ? table_[at] : 0;
        // Byte 51 is 0.2 of the extent: 0.2 for a range of 0..1, and -77 for -128..127.
        out[i] = byte / 255 * extent[i] + minimum[i];
    }
}

void OrelIndexedColorSpace::ToGray(const double* in, double* gray) const
{
    // LookUp writes only as many values as the base has components; the rest stay zero.
    double components[kMaxComponents] = {};
    LookUp(in, components);
    base_->ToGray(components, gray);
}

void OrelIndexedColorSpace::ToRGB(const double* in, double* rgb) const
{
    double components[kMaxComponents] = {};
    LookUp(in, components);
    base_->ToRGB(components, rgb);
}

void OrelIndexedColorSpace::ToCMYK(const double* in, double* cmyk) const
{
    double components[kMaxComponents] = {};
    LookUp(in, components);
    base_->ToCMYK(components, cmyk);
}

void OrelIndexedColorSpace::GetDefaultRanges(double* minimum, double* extent, int maxIndex) const
{
    // A value scaled to 0..1 by maxIndex maps back to its index: 5 / 15 * 15 is 5. The table's own
    // hival_ plays no part.
    minimum[0] = 0;
    extent[0] = maxIndex;
}

OrelColorSpace* ReadIndexedColorSpace(CosObjRef object, int depth)
{
    if (CosArrayGetCount(object) != 4)
        throw OrelColorSpace::InvalidColorSpace("Bad Indexed color space");

    CosObjRef element;
    CosArrayGet(element, object, 1);
    std::string name;
    CosGetName(name, element);
    std::unique_ptr<OrelColorSpace> base(CreateNestedColorSpace(name, element, depth + 1));
    // The check has to come before construction, because the constructor asks the base for its
    // component count.
    if (!base)
        throw OrelColorSpace::InvalidColorSpace("Bad Indexed color space (base color space)");

    CosObjRef hivalObject;
    CosArrayGet(hivalObject, object, 2);
    if (CosGetType(hivalObject) != kCosTypeInteger)
        throw OrelColorSpace::InvalidColorSpace("Bad Indexed color space (hival)");
    auto space = std::make_unique<OrelIndexedColorSpace>(base.release(), CosGetInt(hivalObject));
    // The size comes from the space, not from the file's hival, which may have been lowered: 300
    // is held to 255 and needs 256 entries.
    int size = space->TableSize();

    CosObjRef lookup;
    CosArrayGet(lookup, object, 3);
    switch (CosGetType(lookup)) {
    case kCosTypeStream: {
        int length = 0;
        const char* data = CosGetStreamData(lookup, &length);
        // Data longer than the table is accepted and its tail ignored. SetLookupTable is therefore
        // given `size`, as it would refuse the longer length.
        if (length < size)
            throw OrelColorSpace::InvalidColorSpace("Bad Indexed color space (lookup table stream too short)");
        space->SetLookupTable(data, size);
        break;
    }
    case kCosTypeString: {
        int length = 0;
        // The unique_ptr frees the string's bytes on the throw below as well as on success.
        std::unique_ptr<char[]> bytes(CosGetString(lookup, &length));
        if (length < size)
            throw OrelColorSpace::InvalidColorSpace("Bad Indexed color space (lookup table string too short)");
        space->SetLookupTable(bytes.get(), size);
        break;
    }
    default:
        throw OrelColorSpace::InvalidColorSpace("Bad Indexed color space (lookup table)");
    }
    return space.release();
}
