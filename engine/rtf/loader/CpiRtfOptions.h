#pragma once
// The caller's option block of an RTF or zone conversion is the exported record itself.
#include <cstdint>

#include "tideconvlib.h"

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
