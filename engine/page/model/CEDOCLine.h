#pragma once
// CEDOCLine: a straight line (type code 5): end points, width, drawing colour and style
// bits. The base of CEDOCPath. Throws only on allocation failure.
#include "engine/page/model/CEDOCConstruct.h"

#include <cstdint>

class CEDOCLine : public CEDOCConstruct {
public:
    static constexpr int kType = 5;
    enum Style {
        kDashed = 1,
        kCapButt = 4,
        kCapRound = 8,
        kCapProjecting = 16,
        kJoinMiter = 32,
        kJoinRound = 64,
        kJoinBevel = 128,
    };

    CEDOCLine() : CEDOCConstruct(kType) {}
    CEDOCLine(const CEDOCLine& other)
        : CEDOCConstruct(kType, other), x1(other.x1), y1(other.y1), x2(other.x2), y2(other.y2),
          lineWidth(other.lineWidth), lineColor(other.lineColor), lineStyle(other.lineStyle)
    {
    }
    CEDOCLine& operator=(const CEDOCLine& other) = default;

    void Dump(std::ostream& out) const override;

    float x1 = -1.0f;
    float y1 = -1.0f;
    float x2 = -1.0f;
    float y2 = -1.0f;
    float lineWidth = -1.0f;
    uint32_t lineColor = 0;
    int lineStyle = 0;
};
