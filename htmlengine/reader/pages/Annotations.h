#pragma once
// A page's link annotations with URI actions, numbered in array order, and the form fields of
// a page's widgets or of the document's AcroForm, as a tree of records whose kind code comes
// from the field type and flags. Text strings that start with the UTF-16BE mark are decoded
// to UTF-8. A field tree that meets a field twice, or nests deeper than kMaxFieldDepth, stops
// there. Exceptions of the object fetch pass through.
#include "htmlengine/reader/objects/PdfObject.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace glean {

class CXrefContext;
class CDocumentBase;

enum FieldKind : int32_t {
    kFieldUnknown = 0,
    kFieldButton = 1,
    kFieldPushButton = 11,
    kFieldRadioButton = 12,
    kFieldCheckBox = 13,
    kFieldText = 2,
    kFieldMultiLineText = 21,
    kFieldSingleLineText = 22,
    kFieldReadOnlyText = 23,
    kFieldChoice = 3,
    kFieldEditableCombo = 31,
    kFieldCombo = 32,
    kFieldListBox = 33,
    kFieldSignature = 4,
    kFieldHidden = 5,
};

struct CPdfLinkAnnot {
    std::string uri;
    float rect[4] = {0, 0, 0, 0}; // x1, y1, x2, y2 as written
};

struct CPdfFormField {
    std::string name;  // the partial name (T)
    int32_t kind = kFieldUnknown;
    int32_t groupIndex = 0;
    bool hasBorder = false;
    std::string value;   // V as text (a name without its slash), inherited from the parent
    std::string caption; // CA of the appearance or of MK
    std::vector<std::unique_ptr<CPdfFormField>> kids;
};

class CPdfAnnotList {
public:
    static constexpr int kMaxFieldDepth = 64;

    // `acroForm`: every element is a field (the AcroForm's Fields); otherwise only widgets are.
    CPdfAnnotList(CDocumentBase* document, const CPdfObject* array, CXrefContext& context, bool acroForm);

    std::string GetLinkUri(int32_t number) const;
    void GetLinkRect(int32_t number, float* x1, float* y1, float* x2, float* y2) const;
    int32_t LinkCount() const { return static_cast<int32_t>(links_.size()); }
    const std::vector<std::unique_ptr<CPdfFormField>>& Fields() const { return fields_; }

private:
    struct Inherited {
        int32_t kind = 0, ff = 0, f = 0;
        std::string value;
    };
    // One element of the /Annots array: a link, or a widget or field when wanted.
    void ReadAnnotation(const CPdfObject* element, bool acroForm);
    std::unique_ptr<CPdfLinkAnnot> ReadLink(const CPdfObject* element, const CPdfObject* dict);
    std::unique_ptr<CPdfFormField> ReadField(const CPdfObject* element, const Inherited& given, int depth);
    std::string Text(const CPdfObject* value, const CPdfObject* owner);

    CDocumentBase* document_;
    CXrefContext& context_;
    int32_t groupCounter_ = 0;
    std::vector<std::unique_ptr<CPdfFormField>> fields_;
    std::map<int32_t, std::unique_ptr<CPdfLinkAnnot>> links_;
    std::set<std::pair<int32_t, int32_t>> visited_;
};

// UTF-16BE text (after its FE FF mark) as UTF-8; other bytes unchanged.
std::string PdfTextToUtf8(const std::string& bytes);

} // namespace glean
