/*
 * Declares six value classes with one pattern: construct from a source, read through a getter
 * where there is a value, and write back as PDF syntax. Code holding a CosObjOwner picks the class
 * with CosAs.
 */
#pragma once
// The scalar COS objects: decoded once at construction, no raw text kept.
#include "engine/reader/CosObj.h"

#include <cstdint>

class CosName : public CosObj {
public:
    explicit CosName(const CosObjSource& source);
    void Write(std::ostream& out, CosModifier* modifier) const override;
    // The decoded name without "/", at most 127 bytes.
    const char* GetName() const { return name_; }

    static constexpr int kMaxNameLength = 127;

private:
    // Held inside the object to spare a second allocation. Its size puts names in the larger pool
    // block of CosObj.cpp, so a higher limit may push them out of the pools.
    char name_[kMaxNameLength + 1];
};

class CosInteger : public CosObj {
public:
    explicit CosInteger(const CosObjSource& source);
    void Write(std::ostream& out, CosModifier* modifier) const override;
    int GetValue() const { return value_; }

private:
    int32_t value_;
};

class CosFixed : public CosObj {
public:
    explicit CosFixed(const CosObjSource& source);
    void Write(std::ostream& out, CosModifier* modifier) const override;
    double GetValue() const { return value_; }

private:
    double value_;
};

class CosBoolean : public CosObj {
public:
    explicit CosBoolean(const CosObjSource& source);
    void Write(std::ostream& out, CosModifier* modifier) const override;
    bool GetValue() const { return value_; }

private:
    bool value_;
};

// A null read from a file is an object of its own, so callers have to test for it besides an empty
// owner.
class CosNull : public CosObj {
public:
    explicit CosNull(const CosObjSource& source);
    void Write(std::ostream& out, CosModifier* modifier) const override;
};

// These numbers name the target; GetObjectNumber and GetGeneration tell which indirect object the
// reference stands in.
class CosRef : public CosObj {
public:
    explicit CosRef(const CosObjSource& source);
    void Write(std::ostream& out, CosModifier* modifier) const override;
    int GetRefNumber() const { return number_; }
    int GetRefGeneration() const { return refGeneration_; }

private:
    int number_;
    int refGeneration_;
};
