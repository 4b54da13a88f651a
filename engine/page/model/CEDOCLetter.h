#pragma once
// CEDOCLetter: one glyph of a phrase (type code 7): its box, Unicode code unit, direction,
// colours, font (not owned), size, the glyph box's four corners in page space, the baseline
// from the bottom-left to the bottom-right corner, and the text state when it was shown.
// Throws only on allocation failure.
#include "engine/page/model/CEDOCConstruct.h"
#include "platform/memory/ObjectPool.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <iterator>

class CEDOCFont;

struct CEDOCPoint {
    float x = 0;
    float y = 0;
};

class CEDOCLetter : public CEDOCConstruct {
public:
    static constexpr int kType = 7;

    CEDOCLetter() : CEDOCConstruct(kType) {}
    // Inline: a page makes its letters by the thousand, and their makers mostly overwrite the
    // corners and text state at once.
    CEDOCLetter(float scale, float angle, uint32_t textColor, uint32_t backgroundColor, int charCode, CEDOCFont* font,
                float size, const CEDOCRect& rect, int id)
        : CEDOCConstruct(kType, rect, id), angle(angle), textColor(textColor), charCode(charCode), font(font),
          size(size), backgroundColor(backgroundColor), scale(scale)
    {
    }
    // A shown glyph's letter: its corners and text state are set as made, not cleared first.
    CEDOCLetter(float scale, float angle, uint32_t textColor, uint32_t backgroundColor, int charCode, CEDOCFont* font,
                float size, const CEDOCRect& rect, int id, const std::array<CEDOCPoint, 4>& glyphCorners,
                const uint32_t (&source)[8])
        : CEDOCConstruct(kType, rect, id), angle(angle), textColor(textColor), charCode(charCode), font(font),
          size(size), backgroundColor(backgroundColor), scale(scale),
          corners{glyphCorners[0], glyphCorners[1], glyphCorners[2], glyphCorners[3]},
          textState{source[0], source[1], source[2], source[3], source[4], source[5], source[6], source[7]},
          baselineStart(glyphCorners[2]), baselineEnd(glyphCorners[3])
    {
    }
    CEDOCLetter(const CEDOCLetter& other)
        : CEDOCConstruct(kType, other), angle(other.angle), textColor(other.textColor), charCode(other.charCode),
          font(other.font), size(other.size), backgroundColor(other.backgroundColor), scale(other.scale),
          flag(other.flag), baselineStart(other.baselineStart), baselineEnd(other.baselineEnd)
    {
        // The lists were made while this was no letter yet, unseen by MakeLists.
        if (HasNeighbourLists())
            NoteUnusualLetter();
        std::copy(std::begin(other.corners), std::end(other.corners), corners);
        std::copy(std::begin(other.textState), std::end(other.textState), textState);
    }
    CEDOCLetter& operator=(const CEDOCLetter& other) = default;

    // Pages make these by the thousand: they come from a pool, not one heap call each, taken
    // where the letter is made so that the loops making them call nothing.
    static void* operator new(std::size_t size)
    {
        // A class derived from this one has its own size and takes the ordinary heap.
        if (size == sizeof(CEDOCLetter))
            return ObjectPool<sizeof(CEDOCLetter)>::Allocate();
        NoteUnusualLetter();
        return ::operator new(size);
    }
    static void operator delete(void* memory, std::size_t size) noexcept;
    // Deletes every element of `letters` (letters or null), head first, and leaves the list as it
    // was. Freed by the thousand with their phrases: a letter of this class itself goes without a
    // virtual call.
    static void DeleteAll(const CEDOCObList& letters);
    // Said once a letter of a derived class is made or a letter gets neighbour lists: until then
    // DeleteAll hands letters back to their pool without reading them, as they lie long cold.
    static void NoteUnusualLetter() noexcept { unusualLetters_.store(true, std::memory_order_relaxed); }

    void Dump(std::ostream& out) const override;

    float angle = 0;
    uint32_t textColor = 0;
    int charCode = 0;
    CEDOCFont* font = nullptr;
    float size = 0;
    uint32_t backgroundColor = 0xFFFFFF;
    float scale = 0;
    uint8_t flag = 0;
    // (left, top), (right, top), (left, bottom), (right, bottom) of the glyph box.
    CEDOCPoint corners[4];
    uint32_t textState[8] = {};
    CEDOCPoint baselineStart;
    CEDOCPoint baselineEnd;

private:
    inline static std::atomic<bool> unusualLetters_{false};
};
