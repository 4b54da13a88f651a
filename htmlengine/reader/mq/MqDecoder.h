#pragma once
// The MQ arithmetic decoder shared by the bi-level and the wavelet image decoders. Bytes come
// from the context's ImageDecodeInput; past the end of data (or of a byte budget) the decoder
// is fed 0xFF bytes, which it treats like a marker, so it never fails and never reads on.
#include "htmlengine/reader/mq/ImageDecodeInput.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Context states, one byte each: (state index << 1) | MPS.
struct MqContexts {
    std::vector<uint8_t> states;

    MqContexts() = default;
    explicit MqContexts(size_t count) : states(count, 0) {}
    size_t Count() const { return states.size(); }
};

class MqDecoder {
public:
    // budget < 0 reads without limit (JBIG2); otherwise at most that many bytes are taken
    // from the input and the rest of the decode sees 0xFF.
    explicit MqDecoder(ImageDecodeInput& input, int32_t budget = -1) : budget(budget), input_(input) {}

    void Start();
    int DecodeBit(MqContexts& contexts, uint32_t cx);
    void ByteIn();

    uint32_t B = 0;
    uint32_t B1 = 0;
    uint32_t C = 0;
    uint32_t A = 0;
    uint32_t CT = 0;
    uint32_t prev = 0;  // integer decoding's PREV (JBIG2)
    int32_t budget;     // bytes left to read (JPEG 2000 code-blocks); negative: no limit

private:
    uint32_t Fetch();

    ImageDecodeInput& input_;
};
