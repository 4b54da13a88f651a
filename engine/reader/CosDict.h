#pragma once
// A dictionary kept as its raw text from "<<" to the matching ">>". Every lookup scans the
// text again and builds new objects for what it passes; the first pair with a key wins.
#include "engine/reader/CosObj.h"

class CosArray;
class CosInteger;
class CosName;

class CosDict : public CosObj {
public:
    explicit CosDict(const CosObjSource& source);
    void Write(std::ostream& out, CosModifier* modifier) const override;

    // The callback owns both objects; it returns true to go on. True when ">>" was reached.
    using Callback = bool (*)(CosObjOwner key, CosObjOwner value, void* user);
    bool Enumerate(Callback callback, void* user, bool resolve) const;

    // `key` without "/"; compared with the decoded key byte for byte.
    CosObjOwner Get(const char* key, bool resolve) const;
    bool Contains(const char* key) const;
};

// Typed getters; all resolve references. The required ones throw CosDoc::InvalidPDFFile.
bool DictHasEntry(const CosDict& dict, const char* key);
CosObjOwner GetRequiredEntry(const CosDict& dict, const char* key);
std::unique_ptr<CosName> GetRequiredName(const CosDict& dict, const char* key);
std::unique_ptr<CosInteger> GetRequiredInteger(const CosDict& dict, const char* key);
std::unique_ptr<CosArray> GetRequiredArray(const CosDict& dict, const char* key);
