#pragma once
// PdfAnnotation: a read-only view of one annotation dictionary (a link, a widget, a note...)
// held through a handle. Its readers never throw for a missing or wrongly typed entry: they
// answer with a null object, 16 for an unknown subtype, or an empty text. Only the handle
// interface's own exceptions (reading a referenced object of a damaged file) pass through.
// Parent chains are walked with a visited set, so a chain that loops ends where it meets a
// dictionary a second time, and for at most PageLimits::maxParentDepth ancestors.
#include "engine/reader/CosHandles.h"

#include <string>
#include <vector>

class PdfAnnotation {
public:
    enum Subtype {
        kText = 0,
        kLink = 1,
        kMovie = 2,
        kSound = 3,
        kFreeText = 4,
        kStamp = 5,
        kLine = 6,
        kSquare = 7,
        kCircle = 8,
        kStrikeOut = 9,
        kHighlight = 10,
        kUnderline = 11,
        kInk = 12,
        kFileAttachment = 13,
        kPopup = 14,
        kTrapNet = 15,
        kOther = 16,
        kWidget = 17,
    };

    explicit PdfAnnotation(CosObjRef annotation) : annotation_(annotation) {}

    bool IsDictionary() const;
    int GetSubtype() const;
    CosObjRef GetRect() const;
    CosObjRef GetAction() const;
    CosObjRef GetDest() const;
    CosObjRef GetAppearance() const;
    bool HasNoDest() const;
    CosObjRef GetMovie() const;
    // The entry of the annotation (a field dictionary); with `inherit`, when it is absent, the
    // same key of the nearest ancestor through Parent. The null object when none has it.
    CosObjRef GetFieldAttribute(const std::string& key, bool inherit) const;
    // The fully qualified field name: the T bytes of the field and its ancestors, the
    // outermost first, joined by ".". Nodes without a non-empty T add nothing.
    std::string GetFullName() const;
    // The whole T strings behind the full name, the outermost first, for callers that decode
    // them as text strings.
    std::vector<std::string> GetFullNameParts() const;

    CosObjRef GetObject() const { return annotation_; }

private:
    CosObjRef annotation_;
};
