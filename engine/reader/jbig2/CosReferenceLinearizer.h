#pragma once
// Renumbering of the objects copied into a one-page PDF. ObjectNumberMap maps an old object
// number to its new one; CosReferenceLinearizer rewrites every reference through it while an
// object is written, and collects the references an object holds. Both throw
// std::runtime_error "Invalid PDF" for a reference outside the copied set and for direct
// objects nested deeper than the writer follows. When the document is encrypted, strings are
// written decrypted (as hexadecimal strings), since the written file carries no encryption.
#include "engine/reader/CosObj.h"

#include <map>
#include <set>

class ObjectNumberMap {
public:
    void Add(int oldNumber, int newNumber) { numbers_[oldNumber] = newNumber; }
    int Lookup(int oldNumber) const;
    const std::map<int, int>& Numbers() const { return numbers_; }

private:
    std::map<int, int> numbers_;
};

class CosReferenceLinearizer : public CosModifier {
public:
    CosReferenceLinearizer(const ObjectNumberMap& numbers, bool decryptStrings)
        : numbers_(numbers), decryptStrings_(decryptStrings) {}

    // Adds the number of every reference inside `object`, descending into direct dictionaries,
    // arrays and a stream's dictionary.
    static void CollectReferences(const CosObj& object, std::set<int>* numbers);

    CosObjOwner Modify(CosObjOwner object) override;

private:
    const ObjectNumberMap& numbers_;
    bool decryptStrings_;
};
