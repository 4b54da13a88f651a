/*
 * Turns parsed colour-space objects into packed colours. Parse builds a CColorSpace and Get keeps
 * it in an entry; single colours then go through ToColorRef, while image samples go through
 * ConvertPixel and PixelToBgr, which copies bytes where it can and otherwise falls back on
 * ToColorRef. An Indexed space hands its palette bytes to its base. A Separation or DeviceN space
 * runs its tint transform, during which EvaluateTint overwrites the space's family with the
 * alternate's until Tint puts it back. Converting therefore changes the object, and one such space
 * cannot serve two threads at once.
 */
#include "htmlengine/reader/graphics/ColorSpace.h"

#include "htmlengine/reader/objects/PdfErrors.h"
#include "htmlengine/reader/objects/PdfObjectWriter.h"
#include "htmlengine/reader/objects/XrefContext.h"
#include "htmlengine/reader/streams/StreamPipeline.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace glean {

namespace {

bool Is(const CPdfObject* node, const char* text) { return node && node->text == text; }

// Up to `count` numbers of the array stored under `key`; false when the key is absent.
bool ReadNumbers(CXrefContext& context, const CPdfObject* dict, const char* key, double* out, int count)
{
    // A missing key leaves `out` untouched. A short array fills only the front of it and still
    // answers true, so callers put their defaults there first.
    const CPdfObject* value = dict ? DictLookup(dict, key) : nullptr;
    if (!value) return false;
    std::unique_ptr<CPdfObject> array = context.Resolve(value);
    int i = 0;
    for (const CPdfObject* e = array->child; e && i < count; e = e->next, ++i) out[i] = ObjectNumberValue(e);
    return true;
}

// The family a name gives an alternate space; 0 for a name that gives none.
int32_t AlternateFamily(const std::string& name)
{
    // Zero can stand for "no match" because no ColorSpaceFamily value is 0.
    static const std::pair<const char*, int32_t> names[] = {
        {"CalRGB", kCalRgb},         {"CalGray", kCalGray},         {"Lab", kLab},
        {"CalCMYK", kCalCmyk},       {"DeviceRGB", kDeviceRgb},     {"DeviceCMYK", kDeviceCmyk},
        {"DeviceGray", kDeviceGray}, {"DefaultRGB", kDefaultRgb},   {"DefaultCMYK", kDefaultCmyk},
        {"DefaultGray", kDefaultGray},
    };
    for (const auto& [text, family] : names)
        if (name == text) return family;
    return 0;
}

void ReadLab(CXrefContext& context, const CPdfObject* parameters, CColorSpace& space)
{
    // `parameters` is null for an alternate given as a bare name; each lookup then fails, and the
    // black point and range keep what they had.
    std::unique_ptr<CPdfObject> dict = parameters ? context.Resolve(parameters) : nullptr;
    // Without a white point (a damaged file) the usual one keeps colours sensible.
    if (!ReadNumbers(context, dict.get(), "WhitePoint", space.whitePoint.data(), 3))
        space.whitePoint = {0.9642, 1.0, 0.8249};
    ReadNumbers(context, dict.get(), "BlackPoint", space.blackPoint.data(), 3);
    // Seeded with the present range so that a short array keeps the rest: [-50 50] gives -50, 50,
    // -100, 100 on a new space.
    double range[4];
    std::copy(space.labRange.begin(), space.labRange.end(), range);
    if (ReadNumbers(context, dict.get(), "Range", range, 4))
        for (int i = 0; i < 4; ++i) space.labRange[i] = static_cast<int32_t>(std::trunc(std::isnan(range[i]) ? 0 : std::clamp(range[i], -1e6, 1e6)));
}

struct IccProfile {
    bool readable = false;
    uint32_t signature = 0;
    int32_t n = -1; // -1: no "N"
    std::unique_ptr<CPdfObject> stream;
};

// The profile of [/ICCBased stream], read from memory.
IccProfile ReadIccProfile(CXrefContext& context, const CPdfObject* array)
{
    // The stream stays in the result even when the profile proves unreadable, because callers then
    // look in its dictionary for "Alternate". It is null only when the array has no second
    // element.
    IccProfile profile;
    const CPdfObject* element = array->child ? array->child->next : nullptr;
    if (!element) return profile;
    profile.stream = context.Resolve(element);
    if (const CPdfObject* n = DictLookup(profile.stream.get(), "N")) profile.n = PdfAtoi(n->Text());
    if (profile.stream->type != kPdfStream) return profile;
    std::vector<uint8_t> bytes;
    if (DecodeStream(bytes, profile.stream.get(), context, false) < 0) return profile;
    profile.signature = IccDataColorSpace(bytes.data(), bytes.size());
    profile.readable = profile.signature != 0;
    return profile;
}

// Used only when the stream has no "N"; RGB, Lab, XYZ and unlisted signatures count as three.
int32_t ComponentsOfSignature(uint32_t signature)
{
    switch (signature) {
    case kSignatureGray: return 1;
    case kSignatureCmyk: return 4;
    default: return 3;
    }
}

uint8_t ByteOf(COLORREF c, int shift) { return static_cast<uint8_t>((c >> shift) & 0xFF); }

} // namespace

// The four bytes at 16 are packed with the first one highest, so "RGB " gives 0x52474220 and
// compares equal to kSignatureRgb.
uint32_t IccDataColorSpace(const uint8_t* bytes, std::size_t size)
{
    // A profile header is 128 bytes with the file signature "acsp" at 36.
    if (!bytes || size < 128 || std::memcmp(bytes + 36, "acsp", 4) != 0) return 0;
    return uint32_t(bytes[16]) << 24 | uint32_t(bytes[17]) << 16 | uint32_t(bytes[18]) << 8 | bytes[19];
}

// --- conversions ---

COLORREF RgbToColorRef(double r, double g, double b)
{
    // Fractions are cut, not rounded: 0.5 gives 127. Values above 1 are held at 1 so that no
    // channel spills into the next one's bits.
    auto byte = [](double v) {
        if (!(v > 0)) return 0u; // NaN too
        if (v > 1) v = 1;
        return static_cast<unsigned>(255 * v);
    };
    return byte(r) | byte(g) << 8 | byte(b) << 16;
}

// Black is added to each ink before inverting: c = 0.2 with k = 0.3 leaves red at 0.5, stored as
// 127. The cap at 1 keeps heavy ink at zero light.
COLORREF CmykToColorRef(double c, double m, double y, double k)
{
    return RgbToColorRef(1 - std::min(1.0, c + k), 1 - std::min(1.0, m + k), 1 - std::min(1.0, y + k));
}

COLORREF CalRgbToColorRef(const CColorSpace&, double a, double b, double c) { return RgbToColorRef(a, b, c); }

void XyzPreCurve(double* v)
{
    // The power is taken of the magnitude and the sign put back, because pow of a negative number
    // with a fractional exponent is NaN.
    static const double e[3] = {1.1111111111111112, 1.25, 0.9090909090909091};
    for (int i = 0; i < 3; ++i) v[i] = std::copysign(std::pow(std::fabs(v[i]), e[i]), v[i]);
}

void XyzToLinearRgb(double* v)
{
    // All three inputs are copied first, since `v` is overwritten row by row and the later rows
    // still need the old values.
    const double x = v[0], y = v[1], z = v[2];
    v[0] = 3.13360257102309 * x - 1.6168214013565443 * y - 0.490742404412824 * z;
    v[1] = -0.9786503158825 * x + 1.916061004125328 * y + 0.03351290204844009 * z;
    v[2] = 0.07207655781398956 * x - 0.2290655454722216 * y + 1.405359496754565 * z;
}

void RgbPostCurve(double* v)
{
    static const double e[3] = {0.625, 0.6666666666666666, 0.7142857142857143};
    for (int i = 0; i < 3; ++i) v[i] = std::copysign(std::pow(std::fabs(v[i]), e[i]), v[i]);
}

// The order matters: the matrix expects values that went through the first curve, and the second
// curve works on the matrix's output. Negative results survive until RgbToColorRef turns them into
// 0.
COLORREF XyzToColorRef(double x, double y, double z)
{
    double v[3] = {x, y, z};
    XyzPreCurve(v);
    XyzToLinearRgb(v);
    RgbPostCurve(v);
    return RgbToColorRef(v[0], v[1], v[2]);
}

COLORREF LabToColorRef(const CColorSpace& space, int32_t L, int32_t a, int32_t b)
{
    // Components are held as signed bytes; values beyond saturate instead of wrapping.
    auto hold = [](int32_t v) { return std::clamp(v, -128, 127); };
    L = std::clamp(hold(L), 0, 100);
    a = hold(a);
    b = hold(b);
    // A reversed range is ignored, because std::clamp needs its lower bound not to exceed the
    // upper one.
    if (space.labRange[0] <= space.labRange[1]) a = std::clamp(a, space.labRange[0], space.labRange[1]);
    if (space.labRange[2] <= space.labRange[3]) b = std::clamp(b, space.labRange[2], space.labRange[3]);
    // This is (L + 16) / 116, so L = 100 gives 1 and L = 0 gives about 0.138. The factors below
    // are 1/500 for `a` and 1/200 for `b`.
    const double fy = (L + 16) * 0.008620689655172414;
    const double f[3] = {fy + a * 0.002, fy, fy - b * 0.005};
    double xyz[3];
    for (int i = 0; i < 3; ++i) {
        // The inverse of the Lab curve: a cube above 6/29 and a straight line below it. L = 100
        // with a = b = 0 yields the white point itself, and L = 0 lands on the line's zero, which
        // is black.
        const double v = f[i] >= 0.20689655172413793 ? f[i] * f[i] * f[i] : (f[i] - 0.13793103448275862) * 0.12841854934601665;
        xyz[i] = v * space.whitePoint[i];
    }
    return XyzToColorRef(xyz[0], xyz[1], xyz[2]);
}

namespace {

// Cuts toward zero, so -3.7 becomes -3. NaN and huge values are dealt with before the cast, which
// would be undefined for them.
int32_t ToInt(double v)
{
    if (std::isnan(v)) return 0;
    return static_cast<int32_t>(std::clamp(v, -1e6, 1e6));
}

} // namespace

// Components a family does not use are ignored, so callers may pass anything for them. The Indexed
// case calls itself on the base, and the tint case comes back here through Tint with the family
// switched.
COLORREF CColorSpace::ToColorRef(double c0, double c1, double c2, double c3)
{
    switch (family) {
    case kIccBased:
        switch (profileSignature) {
        case kSignatureRgb: return RgbToColorRef(c0, c1, c2);
        case kSignatureCmyk: return CmykToColorRef(c0, c1, c2, c3);
        case kSignatureLab: return LabToColorRef(*this, ToInt(c0), ToInt(c1), ToInt(c2));
        case kSignatureXyz: return XyzToColorRef(c0, c1, c2);
        default:
            // Other profiles (gray among them) by their number of components.
            if (componentCount == 1 || profileSignature == kSignatureGray) return RgbToColorRef(c0, c0, c0);
            if (componentCount == 4) return CmykToColorRef(c0, c1, c2, c3);
            return RgbToColorRef(c0, c1, c2);
        }
    case kDeviceGray:
    case kCalGray: return RgbToColorRef(c0, c0, c0);
    case kDeviceRgb: return RgbToColorRef(c0, c1, c2);
    case kCalRgb: return CalRgbToColorRef(*this, c0, c1, c2);
    case kDeviceCmyk:
    case kCalCmyk: return CmykToColorRef(c0, c1, c2, c3);
    case kLab: return LabToColorRef(*this, ToInt(c0), ToInt(c1), ToInt(c2));
    case kIndexed: {
        // The base is null when it was missing or nested too deep, and Release empties both
        // fields; such a space gives black.
        if (!base || palette.size() < 1024) return 0;
        // The index is held to the palette's 256 slots, not to `hival`; slots past `hival` were
        // left zero by Parse.
        const int32_t index = std::clamp(ToInt(c0), 0, 255);
        const uint8_t* p = &palette[4 * index];
        const double k = 0.00392156862745098;
        return base->ToColorRef(p[0] * k, p[1] * k, p[2] * k, p[3] * k);
    }
    case kSeparation:
    case kDeviceN: {
        COLORREF out = 0;
        Tint(c0, c1, c2, c3, &out);
        return out;
    }
    case kPattern: return 0xDCDCDC;
    default: return 0;
    }
}

bool CColorSpace::Tint(double c0, double c1, double c2, double c3, COLORREF* out)
{
    *out = 0;
    // With no transform the tint is read as ink on white: 0 gives white and 1 gives black.
    if (!HasTint()) {
        *out = RgbToColorRef(1 - c0, 1 - c0, 1 - c0);
        return true;
    }
    // EvaluateTint sets `family` to the alternate's, and each way out below must restore it.
    // Otherwise the next colour would skip the transform and be read directly in the alternate
    // space.
    const int32_t own = family;
    try {
        const int32_t count = tintFunctions->EvaluateTint(c0, c1, c2, c3, *this);
        if (count <= 0) {
            family = own;
            return false;
        }
        double o[4];
        // Slots without an output get -1, which RgbToColorRef turns into 0. One output of 0.4
        // becomes 0.4, -1, -1, -1, and a gray space reads just the first.
        for (int i = 0; i < 4; ++i) o[i] = i < count ? tintFunctions->results[i] : -1.0;
        if (family == kSeparation || family == kDeviceN) {
            // No alternate family was found: read the outputs as the device space of their
            // count rather than evaluating the tint transform again for ever.
            family = count == 1 ? kDeviceGray : count == 4 ? kDeviceCmyk : count == 3 ? kDeviceRgb : own;
            // Reached with an output count such as 2, which matches no device space. The family is
            // already `own`, and `out` still holds black.
            if (family == own) return false;
        }
        *out = ToColorRef(o[0], o[1], o[2], o[3]);
        family = own;
        return true;
    } catch (const C_PDF_Exception&) {
        family = own;
        *out = 0;
        return false;
    }
}

// Families whose bytes are already gray or red, green and blue are copied and return early. Those
// that `break` out of the switch need arithmetic and are converted below it.
void CColorSpace::PixelToBgr(uint8_t a, uint8_t b, uint8_t c, uint8_t d, uint8_t* blue, uint8_t* green, uint8_t* red)
{
    auto store = [&](COLORREF color) {
        *red = ByteOf(color, 0);
        *green = ByteOf(color, 8);
        *blue = ByteOf(color, 16);
    };
    const double k = 1.0 / 255;
    switch (family) {
    case kDeviceGray: *blue = *green = *red = a; return;
    case kIccBased:
        // These two signatures need real conversion, so they leave for the ToColorRef call at the
        // end instead of being copied.
        if (profileSignature == kSignatureCmyk || profileSignature == kSignatureXyz) break;
        if (profileSignature == kSignatureGray || (profileSignature != kSignatureRgb && componentCount == 1)) {
            *blue = *green = *red = a;
            return;
        }
        [[fallthrough]];
    case kDeviceRgb:
    case kLab:
        *red = a;
        *green = b;
        *blue = c;
        return;
    case kSeparation:
    case kDeviceN:
        // The samples play no part here: each pixel becomes the same gray, whereas ToColorRef on
        // such a space derives a gray from the first component.
        if (!HasTint()) {
            *blue = *green = *red = 205;
            return;
        }
        {
            COLORREF color = 0;
            Tint(a * k, b * k, c * k, d * k, &color);
            store(color); // black when the transform gave nothing
        }
        return;
    case kPattern: *blue = *green = *red = 220; return;
    case kCalGray:
    case kCalRgb:
    case kDeviceCmyk:
    case kCalCmyk:
    case kIndexed: break;
    // Reached by families with no pixel form, such as kDefaultRgb, which can occur as an
    // alternate's family.
    default: ReportFatalError(19);
    }
    if (family == kIndexed) {
        // Device bases take the palette bytes as they are: a round trip through fractions
        // would lose a step on some of them.
        if (base && palette.size() >= 1024 && (base->family == kDeviceRgb || base->family == kDeviceGray)) {
            // `a` is at most 255, so the highest byte read is 4 * 255 + 2 = 1022, inside the size
            // just checked. A gray base has only its first byte filled, hence p[0] for all three
            // channels.
            const uint8_t* p = &palette[4 * a];
            *red = p[0];
            *green = base->family == kDeviceRgb ? p[1] : p[0];
            *blue = base->family == kDeviceRgb ? p[2] : p[0];
            return;
        }
        // The index goes in whole. Scaling it by 1/255 as below would turn nearly every index into
        // 0.
        store(ToColorRef(a, 0, 0, 0));
        return;
    }
    store(ToColorRef(a * k, b * k, c * k, d * k));
}

// Family and numbers stay, so the object can still be called: an Indexed space then gives black,
// and a Separation one takes the path without a transform.
void CColorSpace::Release()
{
    palette.clear();
    base.reset();
    tintFunctions.reset();
}

int32_t ColorSpaceComponentCount(const CColorSpace& space)
{
    switch (space.family) {
    case kCalGray: case kDeviceGray: case kDefaultGray: case kSeparation: case kDeviceN: case kIndexed: case kPattern:
        return 1;
    case kCalRgb: case kLab: case kDeviceRgb: case kDefaultRgb: return 3;
    case kDeviceCmyk: case kDefaultCmyk: return 4;
    case kIccBased: return space.componentCount;
    default: ReportFatalError(21);
    }
}

// --- entries ---

COLORREF CColorSpaceEntry::DefaultColor()
{
    // The -1 arguments fill components the family does not read. Zero is black for gray and RGB,
    // CMYK needs k = 1 for black, and a tint starts at full strength, 1. An ICC space gets black
    // without consulting its profile.
    if (!colorSpace) return 0;
    switch (colorSpace->family) {
    case kDeviceGray: case kCalGray: return ToColorRef(0, -1, -1, -1);
    case kDeviceRgb: case kCalRgb: return ToColorRef(0, 0, 0, -1);
    case kDeviceCmyk: return ToColorRef(0, 0, 0, 1);
    case kLab: return ToColorRef(0, 0, 0, -1);
    case kIndexed: return ToColorRef(0, -1, -1, -1);
    case kSeparation: case kDeviceN: return ToColorRef(1, -1, -1, -1);
    case kPattern: return 0xDCDCDC;
    case kIccBased: return 0;
    default: ReportFatalError(18);
    }
}

void CColorSpaceEntry::ConvertPixel(uint8_t a, uint8_t b, uint8_t c, uint8_t d, int32_t bits, uint8_t* blue,
                                    uint8_t* green, uint8_t* red)
{
    // Neighbouring pixels are often equal, so the last result is reused when the four samples and
    // the bit depth all match. The memo does not notice a changed `colorSpace`.
    const std::array<uint8_t, 4> input{a, b, c, d};
    if (bits == lastBits && input == lastInput) {
        *blue = lastOutput[0];
        *green = lastOutput[1];
        *red = lastOutput[2];
        return;
    }
    lastInput = input;
    lastBits = bits;
    std::array<uint8_t, 3> out{0, 0, 0};
    if (colorSpace) {
        if (colorSpace->family == kIndexed) {
            // An index must not be stretched to 0..255 like a sample: 4-bit index 3 would become
            // 51 and pick another entry.
            colorSpace->PixelToBgr(a, 255, 255, 255, &out[0], &out[1], &out[2]);
        } else {
            // Stretches a sample to the full byte range: 85 is 255 / 3 and 17 is 255 / 15, so
            // 2-bit 2 and 4-bit 10 both give 170. Values too large for the depth pass unchanged.
            auto scale = [bits](uint8_t v) -> uint8_t {
                switch (bits) {
                case 1: return v == 1 ? 255 : v;
                case 2: return v <= 3 ? static_cast<uint8_t>(v * 85) : v;
                case 4: return v <= 15 ? static_cast<uint8_t>(v * 17) : v;
                default: return v;
                }
            };
            colorSpace->PixelToBgr(scale(a), scale(b), scale(c), scale(d), &out[0], &out[1], &out[2]);
        }
    }
    lastOutput = out;
    *blue = out[0];
    *green = out[1];
    *red = out[2];
}

// --- the alternate space of a tint transform ---

int32_t CFunctionCache::EvaluateTint(double c0, double c1, double c2, double c3, CColorSpace& target)
{
    // Leaves the outputs in `results` and answers their count, while `target` is switched to the
    // alternate space in which Tint will read them. If no alternate is recognised, the family
    // stays as it was and Tint goes by the count.
    const double inputs[4] = {c0, c1, c2, c3};
    const int32_t count = Evaluate(-1, -1, inputs, 4);
    const CPdfObject* alternate = preceding.get();
    if (!alternate || !context) return count;
    if (alternate->type == kPdfName) {
        if (int32_t family = AlternateFamily(alternate->text)) {
            target.family = family;
            if (family == kLab) ReadLab(*context, nullptr, target);
        }
        return count;
    }
    if (alternate->type != kPdfArray || !alternate->child) return count;
    const CPdfObject* first = alternate->child;
    // Tint restores the family after each colour, so a remembered alternate has to be applied
    // again here. The key is the address of the array's first element, and a hit saves decoding
    // the profile for each colour.
    if (memo.first == first) {
        target.family = memo.family;
        target.componentCount = memo.componentCount;
        if (memo.icc) target.profileSignature = memo.signature;
        return count;
    }
    if (Is(first, "ICCBased")) {
        memo = AlternateMemo{};
        memo.first = first;
        IccProfile profile = ReadIccProfile(*context, alternate);
        if (profile.readable) {
            target.family = kIccBased;
            // The stream's own "N" wins over the number implied by the signature; -1 marks its
            // absence.
            target.componentCount = profile.n >= 0 ? profile.n : ComponentsOfSignature(profile.signature);
            target.profileSignature = profile.signature;
            memo.icc = true;
            memo.signature = profile.signature;
            memo.componentCount = target.componentCount;
        } else if (const CPdfObject* fallback = DictLookup(profile.stream.get(), "Alternate")) {
            if (int32_t family = AlternateFamily(fallback->text)) target.family = family;
        }
        // Stored also when neither the profile nor "Alternate" helped. The family is then still
        // the tint space's own, and later colours go straight to Tint's choice by count.
        memo.family = target.family;
        return count;
    }
    if (int32_t family = AlternateFamily(first->text)) {
        target.family = family;
        // In an array such as [/Lab dictionary] the parameters are the second element.
        if (family == kLab) ReadLab(*context, first->next, target);
    }
    return count;
}

// --- parsing and the cache ---

std::unique_ptr<CColorSpace> CColorSpaceCache::Parse(const CPdfObject* object, int depth)
{
    if (!object || object->type == kPdfNothing) return nullptr;
    // Each Indexed base and each ICC "Alternate" goes one level deeper, so a space that refers to
    // itself ends here. The null leaves an Indexed space without a base and makes ParseIccBased
    // throw.
    if (depth > context_.conversion.limits.maxColorSpaceNesting) return nullptr;
    if (object->type != kPdfArray) {
        const std::string& t = object->text;
        if (t == "DeviceGray" || t == "G" || t == "null") return std::make_unique<CColorSpace>(kDeviceGray);
        if (t == "DeviceRGB" || t == "RGB") return std::make_unique<CColorSpace>(kDeviceRgb);
        if (t == "DeviceCMYK" || t == "CMYK") return std::make_unique<CColorSpace>(kDeviceCmyk);
        if (t == "Pattern") return std::make_unique<CColorSpace>(kPattern);
        ReportFatalError(11);
    }
    const CPdfObject* head = object->child;
    const std::string f = head ? head->text : std::string();
    const CPdfObject* second = head ? head->next : nullptr;
    if (f == "Pattern") return std::make_unique<CColorSpace>(kPattern);
    if (f == "Lab") {
        auto space = std::make_unique<CColorSpace>(kLab);
        ReadLab(context_, second, *space);
        return space;
    }
    if (f == "Indexed" || f == "I") {
        auto space = std::make_unique<CColorSpace>(kIndexed);
        if (second) {
            std::unique_ptr<CPdfObject> baseObject = context_.Resolve(second);
            space->base = Parse(baseObject.get(), depth + 1);
        }
        const CPdfObject* third = second ? second->next : nullptr;
        if (third) space->hival = PdfAtoi(context_.Resolve(third)->Text());
        // Sized before the early returns below, so an Indexed space with a missing or odd lookup
        // still has all its slots, filled with zeros.
        space->palette.assign(1024, 0);
        const CPdfObject* fourth = third ? third->next : nullptr;
        if (!fourth || !space->base) return space;
        const int32_t n = ColorSpaceComponentCount(*space->base);
        std::unique_ptr<CPdfObject> lookup = context_.Resolve(fourth);
        std::vector<uint8_t> bytes;
        if (lookup->type == kPdfStream) {
            if (DecodeStream(bytes, lookup.get(), context_, false) < 0) bytes.clear();
        } else {
            bytes.assign(lookup->text.begin(), lookup->text.end());
        }
        // A slot has four bytes, so a larger count, possible with an ICC base, would make the copy
        // below overrun it.
        if (n != 1 && n != 3 && n != 4) return space;
        // Entries beyond 255, or beyond the bytes the lookup holds, stay zero.
        const int32_t last = std::min(space->hival, 255);
        // Source entries are packed `n` bytes apart but slots always lie 4 apart. With n = 3,
        // entry 2 goes from bytes 6..8 to slot bytes 8..10, and byte 11 stays 0. A negative
        // `hival` copies nothing.
        for (int32_t i = 0; i <= last; ++i) {
            const std::size_t k = std::size_t(i) * n;
            // Only whole entries are copied: 8 bytes with n = 3 fill entries 0 and 1, and entry 2
            // would need 9.
            if (k + n > bytes.size()) break;
            std::memcpy(&space->palette[4 * i], &bytes[k], n);
        }
        return space;
    }
    if (f == "CalGray" || f == "CalRGB") {
        // Keys that are absent leave the member defaults. Gamma is one number for CalGray, spread
        // over all three slots, and an array for CalRGB.
        auto space = std::make_unique<CColorSpace>(f == "CalGray" ? kCalGray : kCalRgb);
        std::unique_ptr<CPdfObject> dict = second ? context_.Resolve(second) : nullptr;
        ReadNumbers(context_, dict.get(), "WhitePoint", space->whitePoint.data(), 3);
        ReadNumbers(context_, dict.get(), "BlackPoint", space->blackPoint.data(), 3);
        if (space->family == kCalGray) {
            if (const CPdfObject* g = dict ? DictLookup(dict.get(), "Gamma") : nullptr)
                space->gamma.fill(ObjectNumberValue(g));
        } else {
            ReadNumbers(context_, dict.get(), "Gamma", space->gamma.data(), 3);
            ReadNumbers(context_, dict.get(), "Matrix", space->matrix.data(), 9);
        }
        return space;
    }
    if (f == "ICCBased") return ParseIccBased(object, depth);
    if (f == "Separation" || f == "DeviceN") {
        auto space = std::make_unique<CColorSpace>(f == "Separation" ? kSeparation : kDeviceN);
        space->tintFunctions = std::make_unique<CFunctionCache>();
        // EvaluateTint needs the context to resolve an ICC alternate; without it, it would return
        // the outputs and leave the family alone.
        space->tintFunctions->context = &context_;
        // LoadFunction is given the element before the first reference or dictionary, not that
        // element itself. In [/Separation /Spot /DeviceCMYK 12 0 R] the loop stops at the
        // reference with `before` on /DeviceCMYK, the alternate. If nothing matches, no transform
        // is loaded.
        const CPdfObject* before = head;
        for (const CPdfObject* e = head->next; e; before = e, e = e->next) {
            if (e->type == kPdfReference || e->type == kPdfDictionary) {
                space->tintFunctions->LoadFunction(before, context_);
                break;
            }
        }
        return space;
    }
    if (f == "DeviceGray" || f == "G") return std::make_unique<CColorSpace>(kDeviceGray);
    if (f == "DeviceRGB" || f == "RGB") return std::make_unique<CColorSpace>(kDeviceRgb);
    // CalCMYK is stored as kDeviceCmyk because ColorSpaceComponentCount stops on kCalCmyk, which
    // would hit an Indexed space built on it.
    if (f == "DeviceCMYK" || f == "CMYK" || f == "CalCMYK") return std::make_unique<CColorSpace>(kDeviceCmyk);
    ReportFatalError(12);
}

std::unique_ptr<CColorSpace> CColorSpaceCache::ParseIccBased(const CPdfObject* array, int depth)
{
    IccProfile profile = ReadIccProfile(context_, array);
    if (profile.readable) {
        auto space = std::make_unique<CColorSpace>(kIccBased);
        space->profileSignature = profile.signature;
        space->componentCount = profile.n >= 0 ? profile.n : ComponentsOfSignature(profile.signature);
        return space;
    }
    // An unreadable profile is replaced altogether by its "Alternate", so the space returned may
    // be of another family than kIccBased.
    const CPdfObject* fallback = profile.stream ? DictLookup(profile.stream.get(), "Alternate") : nullptr;
    if (!fallback) throw C_PDF_Exception(-1);
    std::unique_ptr<CPdfObject> resolved = context_.Resolve(fallback);
    std::unique_ptr<CColorSpace> space = Parse(resolved.get(), depth + 1);
    if (!space) throw C_PDF_Exception(-1);
    return space;
}

CColorSpaceEntry* CColorSpaceCache::Find(int32_t objectNumber, int32_t generation) const
{
    // Entries for direct values keep -1, -1, so without this test the first of them would answer
    // for all.
    if (objectNumber == -1 && generation == -1) return nullptr;
    for (const auto& entry : entries_)
        if (entry->objectNumber == objectNumber && entry->generation == generation) return entry.get();
    return nullptr;
}

CColorSpaceEntry* CColorSpaceCache::Get(const CPdfObject* entryValue, const CPdfObject* object)
{
    // The cache owns the entry it returns. The vector holds pointers, so later additions do not
    // move entries, and a result stays valid until Clear or the cache's end.
    if (!entryValue && !object) return nullptr;
    auto entry = std::make_unique<CColorSpaceEntry>();
    std::string directText;
    if (entryValue) {
        if (entryValue->type == kPdfReference) {
            if (CColorSpaceEntry* known = Find(entryValue->objNum, entryValue->genNum)) return known;
            entry->objectNumber = entryValue->objNum;
            entry->generation = entryValue->genNum;
        } else {
            // A direct space in the resources is met at every "cs" that names it (an ICC
            // profile inflated each time): the same text is the same space.
            WritePdfObject(*entryValue, directText);
            if (auto known = direct_.find(directText); known != direct_.end()) return known->second;
        }
        entry->resolved = context_.Resolve(entryValue);
    } else {
        entry->resolved = context_.Resolve(object);
    }
    // Parsing comes before the entry is stored, so a throw leaves nothing half-made in the cache
    // and the next call tries again. A null space is stored too, and its entry converts to black.
    entry->colorSpace = Parse(entry->resolved.get(), 0);
    entries_.push_back(std::move(entry));
    // The text is set only for a direct `entryValue`; references are found by number, and spaces
    // given through `object` are not looked up again.
    if (!directText.empty()) direct_.emplace(std::move(directText), entries_.back().get());
    return entries_.back().get();
}

} // namespace glean
