#pragma once
// CEDOCPhrase: a run of text in one font, size, colour and direction (type code 3). Owns its
// letters (deleted with the phrase; copies get new copies) and its side buffer. The font and
// the related-object list's elements are not owned. The side buffer, table and related list
// are made on their first non-const access. Throws only on allocation failure.
#include "engine/page/model/CEDOCConstruct.h"
#include "engine/page/model/CEDOCString.h"
#include "engine/page/model/PresetByteTable.h"
#include "platform/memory/ObjectPool.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class CEDOCFont;

class CEDOCPhrase : public CEDOCConstruct {
public:
    static constexpr int kType = 3;
    enum Kind { TYPE_TEXT = 1, TYPE_SPACE = 2, TYPE_DOT = 3, TYPE_DASH = 4, TYPE_UNDERSCORE = 5 };
    // The raised and lowered script flags are set by the layout analyser.
    enum Flags { kRaisedScript = 0x2, kLoweredScript = 0x4, kVerticalWriting = 0x20, kEastAsian = 0x40 };

    CEDOCPhrase();
    CEDOCPhrase(float scale, float angle, uint32_t textColor, uint32_t backgroundColor, const char16_t* text,
                int kind, int flags, CEDOCFont* font, float size, const CEDOCRect& rect, int id);
    CEDOCPhrase(const CEDOCPhrase& other);
    CEDOCPhrase& operator=(const CEDOCPhrase& other) = delete;
    ~CEDOCPhrase() override;

    // Copies every field and replaces this phrase's letters by copies of the other's (or, without
    // `withLetters`, drops them).
    void CopyFrom(const CEDOCPhrase& other, bool withLetters = true);
    // A new phrase of the other's fields and no letters, for writers that read no letters.
    static CEDOCPhrase* CopyWithoutLetters(const CEDOCPhrase& other);
    void DeleteLetters();

    // Pages make these by the thousand: they come from a pool, not one heap call each, taken
    // where the phrase is made.
    static void* operator new(std::size_t size);
    static void operator delete(void* memory, std::size_t size) noexcept;

    void Dump(std::ostream& out) const override;

    // The fields the analysis reads of every phrase sit together after the base's: the kind,
    // flags, font, size and the text's pointer, length and first units share the cache line
    // after the base's, and the letter list lies in the next, so that a walk over a page's
    // phrases touches few lines. The fields read by few passes come after.
    float angle = 0;
    int kind = 0;
    int flags = 0;
    CEDOCFont* font = nullptr;
    float size = 0;
    uint32_t textColor = 0;
    CEDOCString text;
    // Compared with the other fields by the run merging of page extraction.
    uint32_t backgroundColor = 0xFFFFFF;
    float scale = 0;
    CEDOCObList letters{&firstLetterNode};
    // The phrase's baseline minus its line's base, written by the layout analyser.
    float scriptOffset = 0;
    int extra = 0;
    uint8_t orientation = 0;
    uint8_t flag = 0;
    int writerMarker = 0;
    // Lent to the letter list, so that the many phrases of one letter (the spaces) take no block.
    CEDOCObList::Node firstLetterNode;

    // The const forms of a phrase that has none made read as empty.
    std::vector<uint8_t>& SideBuffer() { return Rare().sideBuffer; }
    const std::vector<uint8_t>& SideBuffer() const { return rare_ ? rare_->sideBuffer : NoRare().sideBuffer; }
    PresetByteTable& Table() { return Rare().table; }
    const PresetByteTable& Table() const { return rare_ ? rare_->table : NoRare().table; }
    CEDOCObList& Related() { return Rare().related; }
    const CEDOCObList& Related() const { return rare_ ? rare_->related : NoRare().related; }

private:
    // Almost no phrase fills these: kept apart, so that a phrase spans four cache lines and its
    // destructor tests one pointer for them instead of reading two more lines.
    struct RareFields {
        std::vector<uint8_t> sideBuffer;
        PresetByteTable table;
        CEDOCObList related{10};
    };
    RareFields& Rare();
    static const RareFields& NoRare();
    std::unique_ptr<RareFields> rare_;
};

// A phrase's pool block is an odd number of cache lines: each phrase starts a line, and the
// first lines of a page's phrases, which walks read, spread over every cache set, where a
// stride of four lines would crowd them into a quarter. Its pool is its own, so that one of
// the same size shared with longer-lived objects cannot keep it from going idle between pages.
using CEDOCPhrasePool = ObjectPool<((sizeof(CEDOCPhrase) + 63) / 64 | 1) * 64, CEDOCPhrase>;

inline void* CEDOCPhrase::operator new(std::size_t size)
{
    // A class derived from this one has its own size and takes the ordinary heap.
    return size == sizeof(CEDOCPhrase) ? CEDOCPhrasePool::Allocate() : ::operator new(size);
}

// The distance along the baseline from the end of `before`'s last drawn glyph to the start of
// `after`'s first: the word gap of turned text, whose upright rectangles overlap. False when
// either phrase has no drawn glyph (a glyph without a baseline, such as an inserted space,
// is passed over).
bool GapAlongBaseline(const CEDOCPhrase& before, const CEDOCPhrase& after, float& gap);
