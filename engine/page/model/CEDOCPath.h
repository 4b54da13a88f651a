#pragma once
// CEDOCPath: a vector path (type code 5): a stroked, filled or clipping shape, or one part of
// a compound path. Owns its sub-paths, values, linked text, linked picture and the copy of
// the clip in force when it was painted; copies are deep. CDocRegion: a page area, a path
// plus a colour. Throws only on allocation failure.
#include "engine/page/model/CEDOCLine.h"

#include <cstdint>
#include <vector>

class CEDOCPhrase;
class CEDOCImage;

constexpr uint32_t kNoColor = 0x80000000u;

class CEDOCPath : public CEDOCLine {
public:
    enum Kind { kNone = 0, kStraightLine = 1, kRectangle = 2, kFilledBox = 4, kGeneralPath = 8 };
    enum PaintFlags {
        kFillNonZero = 0x100,
        kFillEvenOdd = 0x200,
        kStroke = 0x400,
        kClipNonZero = 0x800,
        kCarriesText = 0x1000,  // draws the phrase it carries (linkedText or linkedObject)
        kClipEvenOdd = 0x4000,
        kFillAdjoining = 0x8000,
    };
    enum SegmentStyle {
        kCurve = 0x10000,
        kLine = 0x20000,
        kRectangleSegment = 0x40000,
        kShadingBand = 0x400000,
        kCircle = 0x800000,
    };

    CEDOCPath() = default;
    CEDOCPath(const CEDOCPath& other);
    CEDOCPath& operator=(const CEDOCPath& other) = delete;
    ~CEDOCPath() override;

    int IsHorizontalLine() const;
    int IsVerticalLine() const;

    void Dump(std::ostream& out) const override;

    int kind = 0;
    int phraseIndex = -1;
    int paintFlags = 0;
    int segmentStyle = 0;
    // A curve's two control points (x, y, x, y), or a circle's centre x, centre y, radius, radius.
    float curveControl[4] = {0, 0, 0, 0};
    uint32_t fillColor = 0xFFFFFF;
    uint32_t strokeColor = 0xFFFFFF;
    CEDOCObList* subPaths = nullptr;
    std::vector<int32_t> values;
    CEDOCPhrase* linkedText = nullptr;
    CEDOCImage* linkedImage = nullptr;
    uint8_t flag1 = 0;
    uint8_t clipReset = 0;
    // Drawn by a form widget's appearance, or standing in the box of one: a field's look, not
    // a rule or fill of the page's tables.
    bool inFormWidget = false;
    uint32_t color = kNoColor;
    CEDOCPath* clipPath = nullptr;

private:
    void ReleaseOwned();
};

class CDocRegion : public CEDOCPath {
public:
    CDocRegion(const CEDOCPath& path, uint32_t color);
    // A region of an empty path, as made from CEDOCPath() without building one to copy.
    explicit CDocRegion(uint32_t color) : regionColor(color) {}
    CDocRegion(const CDocRegion& other) = default;

    uint32_t regionColor;
};
