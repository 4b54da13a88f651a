#pragma once
// CEDOCHyperlink: a link area (type code 6) with its kind, target text and target page.
// CEDOCHyperlink2: a link made from a page annotation, owning copies of its child links.
// Throws only on allocation failure.
#include "engine/page/model/CEDOCConstruct.h"
#include "engine/page/model/CEDOCString.h"

class CEDOCHyperlink : public CEDOCConstruct {
public:
    static constexpr int kType = 6;
    enum Kind { HL_NONE = 0, HL_FILE = 1, HL_URL = 2, HL_PDF = 3 };

    CEDOCHyperlink() : CEDOCConstruct(kType) {}
    CEDOCHyperlink(int kind, const char16_t* target, int page, const CEDOCRect& rect, int id);
    CEDOCHyperlink(const CEDOCHyperlink& other)
        : CEDOCConstruct(kType, other), kind(other.kind), target(other.target), page(other.page)
    {
    }
    CEDOCHyperlink& operator=(const CEDOCHyperlink& other) = default;

    void Dump(std::ostream& out) const override;

    int kind = HL_NONE;
    CEDOCString target;
    // 0-based page index for HL_PDF, -1 otherwise.
    int page = -1;
};

class CEDOCHyperlink2 : public CEDOCHyperlink {
public:
    CEDOCHyperlink2() = default;
    CEDOCHyperlink2(int kind, const char16_t* target, int page, const CEDOCRect& rect, int id)
        : CEDOCHyperlink(kind, target, page, rect, id)
    {
    }
    CEDOCHyperlink2(const CEDOCHyperlink2& other);
    CEDOCHyperlink2& operator=(const CEDOCHyperlink2& other) = delete;
    ~CEDOCHyperlink2() override;

    // Appends a new child copied from `object`; a plain hyperlink copies without children.
    void AddChild(const CEDOCHyperlink& object);

    CEDOCObList* children = nullptr;

private:
    void ReleaseChildren();
};
