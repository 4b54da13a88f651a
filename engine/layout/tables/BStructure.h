#pragma once
// BStructure: what a table and a list share, so that a structured segment can ask either for
// its status, its row count and the coordinates of its first and last rows. The structure
// kind (5 table, 4 list) sits in the construct's link state. `final` decides whether the
// subclass destructor deletes page objects; `ownContent` whether it deletes its own parts.
// Nothing here throws.
#include "engine/page/model/CEDOCConstruct.h"

#include <cstdint>

class BStructure : public CEDOCConstruct {
public:
    static constexpr int kKindList = 4;
    static constexpr int kKindTable = 5;

    BStructure() = default;
    BStructure(const BStructure&) = delete;
    BStructure& operator=(const BStructure&) = delete;
    ~BStructure() override = default;

    virtual void RefreshLineProperties() = 0;
    // -1 unless a subclass knows better.
    virtual int GetStatus() const { return -1; }
    virtual float GetLastRowCoordinate() const = 0;
    virtual float GetFirstRowCoordinate() const = 0;
    virtual int GetRowCount() const = 0;

    int GetKind() const { return state; }

    // Set once the structure is final: from then on it deletes the page objects it holds.
    uint8_t final = 0;
    uint8_t ownContent = 0;
};
