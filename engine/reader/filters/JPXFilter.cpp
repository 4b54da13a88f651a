/*
 * Decodes one in-memory JP2 image with OpenJPEG and repacks its planar integer samples as
 * interleaved bytes. DecodeJPX connects the library to a MemoryStream through the Read, Skip and
 * Seek callbacks, reads the header, and checks the stated sizes against the limit before it
 * decodes. ToByte then converts each sample, picked from its component's own grid. The library's
 * codec, stream and image sit in unique_ptrs, so a throw at any step still releases them.
 */
#include "engine/reader/filters/JPXFilter.h"

#include <openjpeg.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace cos_filters {
namespace {

// The user data behind the three callbacks. `position` stays between 0 and `size`, which keeps the
// subtraction in Read from wrapping around. The bytes belong to the caller.
struct MemoryStream {
    const char* data;
    OPJ_SIZE_T size;
    OPJ_SIZE_T position;
};

OPJ_SIZE_T Read(void* buffer, OPJ_SIZE_T count, void* user)
{
    auto* stream = static_cast<MemoryStream*>(user);
    OPJ_SIZE_T left = stream->size - stream->position;
    // OpenJPEG takes (OPJ_SIZE_T)-1, not 0, as the end of the stream.
    if (left == 0)
        return static_cast<OPJ_SIZE_T>(-1);
    count = std::min(count, left);
    std::memcpy(buffer, stream->data + stream->position, count);
    stream->position += count;
    return count;
}

OPJ_OFF_T Skip(OPJ_OFF_T count, void* user)
{
    auto* stream = static_cast<MemoryStream*>(user);
    OPJ_OFF_T position = static_cast<OPJ_OFF_T>(stream->position);
    // Clamped to the block, with the distance really moved as the result: at position 90 of 100, a
    // skip of 20 stops at 100 and returns 10.
    OPJ_OFF_T target = std::clamp<OPJ_OFF_T>(position + count, 0, static_cast<OPJ_OFF_T>(stream->size));
    stream->position = static_cast<OPJ_SIZE_T>(target);
    return target - position;
}

OPJ_BOOL Seek(OPJ_OFF_T position, void* user)
{
    auto* stream = static_cast<MemoryStream*>(user);
    // A seek to exactly `size` is accepted; the next Read then reports the end.
    if (position < 0 || static_cast<OPJ_SIZE_T>(position) > stream->size)
        return OPJ_FALSE;
    stream->position = static_cast<OPJ_SIZE_T>(position);
    return OPJ_TRUE;
}

struct CodecDeleter {
    void operator()(opj_codec_t* codec) const { opj_destroy_codec(codec); }
};
struct StreamDeleter {
    void operator()(opj_stream_t* stream) const { opj_stream_destroy(stream); }
};
struct ImageDeleter {
    void operator()(opj_image_t* image) const { opj_image_destroy(image); }
};

[[noreturn]] void Fail() { throw std::runtime_error("JPX decode failed"); }

// One sample scaled to a byte: signed samples are moved to start at 0, and more than 8 bits are
// rounded to the nearest of the top 8.
unsigned char ToByte(int sample, const opj_image_comp_t& component)
{
    int64_t value = sample;
    // For signed 8-bit samples this adds 128, so -128 becomes 0 and 127 becomes 255.
    if (component.sgnd)
        value += int64_t{1} << (component.prec - 1);
    int shift = component.prec > 8 ? static_cast<int>(component.prec) - 8 : 0;
    if (shift > 0)
        value = (value >> shift) + ((value >> (shift - 1)) & 1);
    // Rounding can step past a byte: the 12-bit sample 4095 gives 255 + 1 = 256, which is clamped
    // to 255. Samples of 8 bits or fewer arrive here unscaled.
    return static_cast<unsigned char>(std::clamp<int64_t>(value, 0, 255));
}

} // namespace

JPXImage DecodeJPX(std::span<const char> data, int64_t limit)
{
    std::unique_ptr<opj_codec_t, CodecDeleter> codec(opj_create_decompress(OPJ_CODEC_JP2));
    if (!codec)
        Fail();
    opj_dparameters_t parameters;
    opj_set_default_decoder_parameters(&parameters);
    if (!opj_setup_decoder(codec.get(), &parameters))
        Fail();

    // Declared before the stream that points to it, so it is destroyed after that stream.
    MemoryStream source{data.data(), data.size(), 0};
    std::unique_ptr<opj_stream_t, StreamDeleter> stream(opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_TRUE));
    if (!stream)
        Fail();
    opj_stream_set_user_data(stream.get(), &source, nullptr);
    opj_stream_set_user_data_length(stream.get(), data.size());
    opj_stream_set_read_function(stream.get(), Read);
    opj_stream_set_skip_function(stream.get(), Skip);
    opj_stream_set_seek_function(stream.get(), Seek);

    opj_image_t* rawImage = nullptr;
    bool headerRead = opj_read_header(stream.get(), codec.get(), &rawImage);
    // Takes ownership before the result is tested, so that an image left by a failed header read
    // is freed too.
    std::unique_ptr<opj_image_t, ImageDeleter> image(rawImage);
    if (!headerRead || !image || image->numcomps == 0 || !image->comps)
        Fail();

    // The header's sizes bound what the library is about to allocate; check them first.
    const OPJ_UINT32 componentCount = image->numcomps;
    int64_t samples = 0;
    for (OPJ_UINT32 c = 0; c < componentCount; ++c) {
        const opj_image_comp_t& component = image->comps[c];
        // ToByte shifts by prec - 1, so a precision of 0 must not reach it.
        if (component.prec < 1 || component.prec > 31)
            Fail();
        int64_t size = CheckedProduct(component.w, component.h);
        CheckDecodedSize(size, limit);
        samples += size;
        CheckDecodedSize(samples, limit);
    }
    const int64_t width = image->comps[0].w;
    const int64_t height = image->comps[0].h;
    // Differs from `samples` when components are subsampled: 100x100 with two further components
    // of 50x50 holds 15000 samples but fills 30000 output bytes, since each component is written
    // at the first one's size.
    int64_t outputSize = CheckedProduct(CheckedProduct(width, height), componentCount);
    CheckDecodedSize(outputSize, limit);
    // The result keeps its width and height as int, and the sampling below divides by both.
    if (width == 0 || height == 0 || width > INT32_MAX || height > INT32_MAX)
        Fail();

    if (!opj_decode(codec.get(), stream.get(), image.get()) || !opj_end_decompress(codec.get(), stream.get()))
        Fail();
    for (OPJ_UINT32 c = 0; c < componentCount; ++c) {
        const opj_image_comp_t& component = image->comps[c];
        if (!component.data || component.w == 0 || component.h == 0)
            Fail();
    }
    // The library may have changed the component sizes while decoding (reduced resolution).
    if (image->comps[0].w != width || image->comps[0].h != height)
        Fail();

    JPXImage result;
    result.width = static_cast<int>(width);
    result.height = static_cast<int>(height);
    result.data.resize(static_cast<size_t>(outputSize));
    char* out = result.data.data();
    // Writes exactly width * height * componentCount bytes, the size `out` was given, with the
    // components of a pixel next to each other.
    for (int64_t y = 0; y < height; ++y) {
        for (int64_t x = 0; x < width; ++x) {
            for (OPJ_UINT32 c = 0; c < componentCount; ++c) {
                const opj_image_comp_t& component = image->comps[c];
                // Subsampled components are smaller than the first one; never read past their end.
                int64_t cx = component.w == width ? x : std::min<int64_t>(x * component.w / width, component.w - 1);
                // With height 5 and component.h 3, rows 0 to 4 read component rows 0, 0, 1, 1, 2.
                // The products are 64-bit, so large dimensions do not overflow.
                int64_t cy = component.h == height ? y : std::min<int64_t>(y * component.h / height, component.h - 1);
                *out++ = static_cast<char>(ToByte(component.data[cy * component.w + cx], component));
            }
        }
    }
    if (image->color_space == OPJ_CLRSPC_SRGB)
        result.colorText = "RGB";
    else if (image->color_space == OPJ_CLRSPC_GRAY)
        result.colorText = "G";
    return result;
}

} // namespace cos_filters
