#pragma once
// PdfAction: a read-only view of one action dictionary and its kind, numbered from its S
// name. Its readers answer with the null object for a missing entry and never throw but for
// the handle interface's own exceptions.
#include "engine/reader/CosHandles.h"

class PdfAction {
public:
    enum Kind { kGoTo = 0, kGoToR = 1, kLaunch = 2, kURI = 3, kNamed = 4, kSound = 5, kMovie = 6, kOther = 7 };

    explicit PdfAction(CosObjRef action);

    int GetKind() const { return kind_; }
    CosObjRef GetDestination() const;
    // F; a file dictionary (/Filespec) gives its own F.
    CosObjRef GetFileSpec() const;
    CosObjRef GetURI() const;

private:
    CosObjRef action_;
    int kind_;
};
