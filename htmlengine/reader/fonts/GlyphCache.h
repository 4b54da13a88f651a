#pragma once
// Rendered glyphs of one font at one size, resolution and colour: 512 slots filled from the
// first, keyed by the code's first byte (or the CID of a Type 0 font). Each bitmap holds the
// glyph's coverage as the alpha of the glyph colour, stored upside down for y-up glyph space,
// with a transparent border of one pixel.
#include "platform/gp/Bitmap.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace glean {

struct GlyphCacheSlot {
    int32_t code = 0;
    std::unique_ptr<gp::Bitmap> bitmap; // null: this slot and the ones after it are unused
    int32_t left = 0;                   // offsets of the rendered glyph from the pen, pixels
    int32_t top = 0;
    int32_t width = 0;
    int32_t rows = 0;
};

struct CGlyphCache {
    static constexpr std::size_t kSlots = 512;
    std::array<GlyphCacheSlot, kSlots> slots;
    double cachedSize = 0;
    uint32_t glyphColor = 0xFF000000;
    int32_t cachedResolution = 0;
    // Keys whose glyph was found and measured in a drawing without pixels, which renders none;
    // kept across sizes, since neither depends on the size.
    std::vector<bool> measuredKeys;

    bool WasMeasured(int32_t key) const
    {
        return key >= 0 && static_cast<std::size_t>(key) < measuredKeys.size() && measuredKeys[static_cast<std::size_t>(key)];
    }
    void MarkMeasured(int32_t key)
    {
        if (key < 0 || key > 0xFFFF)
            return;
        if (measuredKeys.size() <= static_cast<std::size_t>(key))
            measuredKeys.resize(key < 256 ? 256 : 0x10000);
        measuredKeys[static_cast<std::size_t>(key)] = true;
    }

    // The slot holding `code`, or null.
    const GlyphCacheSlot* Find(int32_t code) const
    {
        for (const GlyphCacheSlot& slot : slots) {
            if (!slot.bitmap)
                return nullptr;
            if (slot.code == code)
                return &slot;
        }
        return nullptr;
    }
    // The first unused slot, or null when all are used.
    GlyphCacheSlot* FreeSlot()
    {
        for (GlyphCacheSlot& slot : slots)
            if (!slot.bitmap)
                return &slot;
        return nullptr;
    }
    void Clear()
    {
        for (GlyphCacheSlot& slot : slots) {
            if (!slot.bitmap)
                break;
            slot = GlyphCacheSlot{};
        }
    }
};

} // namespace glean
