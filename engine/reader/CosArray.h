#pragma once
// An array kept as its raw text from "[" to the matching "]"; only its element count is cached.
#include "engine/reader/CosObj.h"

class CosArray : public CosObj {
public:
    explicit CosArray(const CosObjSource& source);
    void Write(std::ostream& out, CosModifier* modifier) const override;

    using Callback = bool (*)(int index, CosObjOwner element, void* user);
    bool Enumerate(Callback callback, void* user, bool resolve) const;

    // 0 means "not counted yet", so an empty array is scanned at every call.
    int GetCount() const;
    CosObjOwner Get(int index, bool resolve) const;

private:
    mutable int count_ = 0;
};
