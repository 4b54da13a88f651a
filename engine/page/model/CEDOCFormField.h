#pragma once
// CEDOCFormField: an interactive form field on the page (type code 9) with its name, kind,
// default appearance, values, options, scripts, formatting and four borders. Owns its
// options, calculation sources and actions; the copy builds new ones and leaves the first
// further text and the calculation kind unset. CEDOCBorder, CEDOCFormField::COption and CEDOCAction are its parts. Throws only on
// allocation failure.
#include "engine/page/model/CEDOCConstruct.h"
#include "engine/page/model/CEDOCString.h"

#include <cstdint>

struct CEDOCBorder {
    uint32_t color = 0x80000000u;
    int32_t width = 0;
    int style = 0;

    bool operator==(const CEDOCBorder& o) const { return color == o.color && width == o.width && style == o.style; }
    bool operator!=(const CEDOCBorder& o) const { return !(*this == o); }
};

class CEDOCAction : public CEDOCObject {
public:
    CEDOCAction() = default;
    CEDOCAction(const CEDOCString& text1, int kind, const CEDOCString& text2) : text1(text1), kind(kind), text2(text2)
    {
    }
    CEDOCAction(const CEDOCAction& other) = default;

    CEDOCString text1;
    int kind = 0;
    CEDOCString text2;
};

class CEDOCFormField : public CEDOCConstruct {
public:
    static constexpr int kType = 9;
    enum FieldKind { kTextField = 1, kCheckBox = 2, kPushButton = 3, kChoice = 4, kRadioButton = 5 };
    enum Flags {
        kOn = 0x001,
        kMultiLine = 0x002,
        kEditableChoice = 0x004,
        kHasDefault = 0x008,
        kRichText = 0x010,
        kDoNotScroll = 0x020,
        kHasMaxLength = 0x040,
        kSpellCheck = 0x080,
        kPrintable = 0x100,
        kReadOnly = 0x200,
    };

    class COption : public CEDOCObject {
    public:
        COption(const CEDOCString& first, const CEDOCString& second) : first(first), second(second) {}
        COption(const COption& other) = default;

        CEDOCString first;
        CEDOCString second;
    };

    explicit CEDOCFormField(int fieldKind);
    CEDOCFormField(const CEDOCFormField& other);
    CEDOCFormField& operator=(const CEDOCFormField& other) = delete;
    ~CEDOCFormField() override;

    void Dump(std::ostream& out) const override;

    int flags = 0;
    CEDOCString name;
    int fieldKind;
    float fontSize = 0;
    CEDOCString fontName;
    uint32_t textColor = 0x80000000u;
    CEDOCString value;
    CEDOCString tooltip;
    CEDOCString defaultValue;
    CEDOCString text1;
    CEDOCString text2;
    CEDOCObList actions{10};
    CEDOCObList options{10};
    int formatKind = 9;
    int quadding = 0;
    int maxLength = 0;
    int rotation = 0;
    uint32_t backgroundColor = 0x80000000u;
    int calculationKind = 0;
    CEDOCObList calculationSources{10};
    float width = 0;
    float height = 0;
    // Left, top, right, bottom.
    CEDOCBorder borders[4];

private:
    void ReleaseOwned();
};
