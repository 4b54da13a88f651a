#pragma once
// CPIRTFOPTIONS: the caller's option block of an RTF or zone conversion as it crosses the
// exported interface, 276 bytes laid out as a 32-bit caller packs it. Plain data; nothing
// here allocates or throws.
#include <cstdint>

#pragma pack(push, 1)
struct CPIRTFOPTIONS {
    int32_t cbSize;        // 276
    int32_t jpegQuality;   // 75 by default
    uint32_t flags;        // kRtfOption... bits
    char keywordFile[264]; // 8-bit path of the keyword XML file, empty for none
};
#pragma pack(pop)

static_assert(sizeof(CPIRTFOPTIONS) == 276, "CPIRTFOPTIONS is 276 bytes");

// The caller's option bits.
enum RtfOption : uint32_t {
    kRtfOptionBitmapResultPictures = 0x1,
    kRtfOptionKeepPicturesUnderText = 0x2,
    kRtfOptionKeepInvisibleText = 0x4,
    kRtfOptionPageBookmarks = 0x8,
    kRtfOptionOutlineBookmarks = 0x10,
    kRtfOptionWordDictionary = 0x20,
    kRtfOptionZoneVariant = 0x40,
    kRtfOptionMaskPrivateRegions = 0x80,
    kRtfOptionTempInOutputFolder = 0x100,
    kRtfOptionSameColourText = 0x200,
    kRtfOptionZoneSwitch1 = 0x400,
    kRtfOptionRunJoining = 0x800,
    kRtfOptionZoneSwitch2 = 0x1000,
    kRtfOptionStoredZones = 0x2000,
    kRtfOptionHeaderBand = 0x10000,
    kRtfOptionColumnAffixes = 0x20000,
    kRtfOptionLineFitting = 0x80000,
    kRtfOptionUniformTables = 0x400000,
    kRtfOptionNoAffixFlag = 0x1000000,
};
