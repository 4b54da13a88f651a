/*
 * Builds small JP2 files in memory, so that decoder tests know the exact samples behind their
 * input. EncodeJp2 turns the component planes into an OpenJPEG image and runs the compressor,
 * whose output reaches a Sink through the write, skip and seek callbacks. The three callbacks
 * share the sink's position, which lets the library go back and overwrite bytes written earlier.
 */
#pragma once
// Lossless JP2 files for tests, made with OpenJPEG from given component samples.
#include <openjpeg.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace jpx_test {

struct Component {
    int precision;
    bool isSigned;
    int subsampling;  // 1 for full size, 2 for half width and height
    // One plane, row by row, with as many samples as the component's own reduced size calls for.
    std::vector<int> samples;
};

// A memory target with the seeking that the JP2 writer needs to fill in box lengths.
struct Sink {
    std::string bytes;
    size_t position = 0;
};

inline OPJ_SIZE_T Write(void* buffer, OPJ_SIZE_T count, void* user)
{
    auto* sink = static_cast<Sink*>(user);
    // Grows only when the write goes past the end. After a seek back, the bytes behind the
    // rewritten field must stay.
    if (sink->bytes.size() < sink->position + count)
        sink->bytes.resize(sink->position + count);
    std::memcpy(sink->bytes.data() + sink->position, buffer, count);
    sink->position += count;
    return count;
}

inline OPJ_OFF_T Skip(OPJ_OFF_T count, void* user)
{
    static_cast<Sink*>(user)->position += static_cast<size_t>(count);
    return count;
}

inline OPJ_BOOL Seek(OPJ_OFF_T position, void* user)
{
    static_cast<Sink*>(user)->position = static_cast<size_t>(position);
    return OPJ_TRUE;
}

// A lossless JP2 file of the components, made with the same library.
inline std::string EncodeJp2(int width, int height, const std::vector<Component>& components, OPJ_COLOR_SPACE space)
{
    std::vector<opj_image_cmptparm_t> parms(components.size());
    for (size_t c = 0; c < components.size(); ++c) {
        int s = components[c].subsampling;
        parms[c] = {};
        parms[c].dx = parms[c].dy = static_cast<OPJ_UINT32>(s);
        // Rounds up, so an odd edge keeps its last sample: width 5 at subsampling 2 gives 3.
        parms[c].w = static_cast<OPJ_UINT32>((width + s - 1) / s);
        parms[c].h = static_cast<OPJ_UINT32>((height + s - 1) / s);
        parms[c].prec = static_cast<OPJ_UINT32>(components[c].precision);
        parms[c].sgnd = components[c].isSigned;
    }
    opj_image_t* image = opj_image_create(static_cast<OPJ_UINT32>(parms.size()), parms.data(), space);
    // opj_image_create doesn't derive the image area from the components, so its far corner is set
    // by hand.
    image->x1 = static_cast<OPJ_UINT32>(width);
    image->y1 = static_cast<OPJ_UINT32>(height);
    for (size_t c = 0; c < components.size(); ++c)
        std::copy(components[c].samples.begin(), components[c].samples.end(), image->comps[c].data);

    opj_cparameters_t parameters;
    opj_set_default_encoder_parameters(&parameters);
    parameters.tcp_numlayers = 1;
    // A rate of 0 asks for no loss in this single layer.
    parameters.tcp_rates[0] = 0;
    parameters.cp_disto_alloc = 1;
    // One resolution means no wavelet split, which suits images as small as 2x2.
    parameters.numresolution = 1;
    opj_codec_t* codec = opj_create_compress(OPJ_CODEC_JP2);
    opj_setup_encoder(codec, &parameters, image);
    Sink sink;
    opj_stream_t* stream = opj_stream_default_create(OPJ_FALSE);
    // No free function is given, because the sink lives on this function's stack.
    opj_stream_set_user_data(stream, &sink, nullptr);
    opj_stream_set_write_function(stream, Write);
    opj_stream_set_skip_function(stream, Skip);
    opj_stream_set_seek_function(stream, Seek);
    bool ok = opj_start_compress(codec, image, stream) && opj_encode(codec, stream) && opj_end_compress(codec, stream);
    opj_stream_destroy(stream);
    opj_destroy_codec(codec);
    opj_image_destroy(image);
    // If any compress step fails, the result is an empty string and not a partial file.
    return ok ? sink.bytes : std::string();
}

} // namespace jpx_test
