/*
 * Decodes binary decisions by splitting the interval A according to the context's probability
 * state and seeing which part the code register C falls in. Start fills the registers and must run
 * before DecodeBit, which calls ByteIn whenever CT has no shifts left. Bytes arrive through Fetch,
 * which hides the end of data or budget behind 0xFF, so callers get no error.
 */
#include "htmlengine/reader/mq/MqDecoder.h"

namespace {

struct QeEntry {
    uint32_t qe;  // shifted to the interval register's upper half
    uint8_t nmps;
    uint8_t nlps;
    uint8_t switchMps;
};

constexpr QeEntry Q(uint32_t qe, uint8_t nmps, uint8_t nlps, uint8_t sw) { return {qe << 16, nmps, nlps, sw}; }

constexpr QeEntry kStates[47] = {
    Q(0x5601, 1, 1, 1),   Q(0x3401, 2, 6, 0),   Q(0x1801, 3, 9, 0),   Q(0x0AC1, 4, 12, 0),
    Q(0x0521, 5, 29, 0),  Q(0x0221, 38, 33, 0), Q(0x5601, 7, 6, 1),   Q(0x5401, 8, 14, 0),
    Q(0x4801, 9, 14, 0),  Q(0x3801, 10, 14, 0), Q(0x3001, 11, 17, 0), Q(0x2401, 12, 18, 0),
    Q(0x1C01, 13, 20, 0), Q(0x1601, 29, 21, 0), Q(0x5601, 15, 14, 1), Q(0x5401, 16, 14, 0),
    Q(0x5101, 17, 15, 0), Q(0x4801, 18, 16, 0), Q(0x3801, 19, 17, 0), Q(0x3401, 20, 18, 0),
    Q(0x3001, 21, 19, 0), Q(0x2801, 22, 19, 0), Q(0x2401, 23, 20, 0), Q(0x2201, 24, 21, 0),
    Q(0x1C01, 25, 22, 0), Q(0x1801, 26, 23, 0), Q(0x1601, 27, 24, 0), Q(0x1401, 28, 25, 0),
    Q(0x1201, 29, 26, 0), Q(0x1101, 30, 27, 0), Q(0x0AC1, 31, 28, 0), Q(0x09C1, 32, 29, 0),
    Q(0x08A1, 33, 30, 0), Q(0x0521, 34, 31, 0), Q(0x0441, 35, 32, 0), Q(0x02A1, 36, 33, 0),
    Q(0x0221, 37, 34, 0), Q(0x0141, 38, 35, 0), Q(0x0111, 39, 36, 0), Q(0x0085, 40, 37, 0),
    Q(0x0049, 41, 38, 0), Q(0x0025, 42, 39, 0), Q(0x0015, 43, 40, 0), Q(0x0009, 44, 41, 0),
    Q(0x0005, 45, 42, 0), Q(0x0001, 45, 43, 0), Q(0x5601, 46, 46, 0),
};

} // namespace

uint32_t MqDecoder::Fetch()
{
    // A spent budget leaves the input's position alone, unlike a read past the end of data, which
    // still advances it.
    if (budget == 0)
        return 0xFF;
    if (budget > 0)
        --budget;
    int byte = input_.NextInputByte();
    return byte < 0 ? 0xFF : static_cast<uint32_t>(byte);
}

void MqDecoder::Start()
{
    B = Fetch();
    B1 = Fetch();
    C = (B ^ 0xFF) << 16;
    ByteIn();
    C <<= 7;
    CT -= 7;
    A = 0x80000000u;
}

void MqDecoder::ByteIn()
{
    if (B == 0xFF) {
        // A marker leaves B and B1 in place, so later calls end here too and fetch nothing.
        // Otherwise the byte after 0xFF adds only 7 bits, hence the shift by 9.
        if (B1 > 0x8F) {
            CT = 8;
            return;
        }
        B = B1;
        B1 = Fetch();
        C = C + 0xFE00 - (B << 9);
        CT = 7;
        return;
    }
    B = B1;
    B1 = Fetch();
    C = C + 0xFF00 - (B << 8);
    CT = 8;
}

int MqDecoder::DecodeBit(MqContexts& contexts, uint32_t cx)
{
    uint8_t& state = contexts.states[cx];
    // The remainder keeps any state byte inside the table.
    const QeEntry& entry = kStates[(state >> 1) % 47];
    int mps = state & 1;
    int decision;
    auto takeMps = [&] {
        decision = mps;
        state = static_cast<uint8_t>((entry.nmps << 1) | mps);
    };
    auto takeLps = [&] {
        decision = 1 - mps;
        int newMps = entry.switchMps ? 1 - mps : mps;
        state = static_cast<uint8_t>((entry.nlps << 1) | newMps);
    };
    A -= entry.qe;
    if (C >= A) {
        C -= A;
        // The larger part stands for the MPS. In state 0 with A at 0x80000000, A drops to
        // 0x29FF0000, below qe 0x56010000, so C >= A means MPS here.
        if (A < entry.qe)
            takeMps();
        else
            takeLps();
        A = entry.qe;
    } else {
        // A still has its top bit, so neither shifting nor a state change is due.
        if (A & 0x80000000u)
            return mps;
        if (A < entry.qe)
            takeLps();
        else
            takeMps();
    }
    do {
        if (CT == 0)
            ByteIn();
        A <<= 1;
        C <<= 1;
        --CT;
    } while (!(A & 0x80000000u));
    return decision;
}
