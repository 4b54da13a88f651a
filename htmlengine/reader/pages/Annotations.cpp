/*
 * Reads an annotation array into numbered URI links and a tree of form fields. The constructor
 * does all the reading: ReadAnnotation sends each element to ReadLink or ReadField, and ReadField
 * calls itself for Kids, handing down kind, flags and value. The visited set and the group counter
 * are shared by the whole array, so the order of elements affects the result. A C_PDF_Exception
 * inside an element costs that element, but one from resolving the array itself leaves the
 * constructor. Strings pass through Text, which decrypts them before they are converted to UTF-8.
 */
#include "htmlengine/reader/pages/Annotations.h"

#include "htmlengine/reader/objects/PdfErrors.h"
#include "htmlengine/reader/objects/XrefContext.h"
#include "htmlengine/reader/pages/Document.h"
#include "htmlengine/reader/streams/StandardSecurityHandler.h"

namespace glean {

namespace {

// Compares the text alone and not the type; a missing value matches nothing.
bool TextIs(const CPdfObject* value, const char* text)
{
    return value && value->text == text;
}

// Anything other than a number node, null included, counts as 0.
int32_t IntValue(const CPdfObject* value)
{
    return value && value->type == kPdfNumber ? PdfAtoi(value->Text()) : 0;
}

// Picks one to four bytes by the size of the code point. 0x20AC takes the third branch and becomes
// E2 82 AC.
void AppendUtf8(std::string& out, uint32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | c >> 6);
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | c >> 12);
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | c >> 18);
        out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

} // namespace

std::string PdfTextToUtf8(const std::string& bytes)
{
    if (bytes.size() < 2 || static_cast<uint8_t>(bytes[0]) != 0xFE || static_cast<uint8_t>(bytes[1]) != 0xFF)
        return bytes;
    std::string out;
    // The condition needs a full pair of bytes, so an odd last byte is dropped.
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
        uint32_t unit = static_cast<uint8_t>(bytes[i]) << 8 | static_cast<uint8_t>(bytes[i + 1]);
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 3 < bytes.size()) {
            uint32_t low = static_cast<uint8_t>(bytes[i + 2]) << 8 | static_cast<uint8_t>(bytes[i + 3]);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                // A surrogate pair makes one character: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
                // 0x1F600. The extra step of 2 skips the low half, which would otherwise be
                // written again.
                AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                i += 2;
                continue;
            }
        }
        AppendUtf8(out, unit);
    }
    return out;
}

CPdfAnnotList::CPdfAnnotList(CDocumentBase* document, const CPdfObject* arrayValue, CXrefContext& context,
                             bool acroForm)
    : document_(document), context_(context)
{
    if (!arrayValue) return;
    auto array = context_.Resolve(arrayValue);
    if (array->type != kPdfArray) return;
    for (const CPdfObject* element = array->child; element; element = element->next) {
        try {
            ReadAnnotation(element, acroForm);
        } catch (const C_PDF_Exception&) {
            // A damaged annotation is lost alone; the others are still read.
        }
    }
}

void CPdfAnnotList::ReadAnnotation(const CPdfObject* element, bool acroForm)
{
    {
        auto dict = context_.Resolve(element);
        if (dict->type != kPdfDictionary) return;
        const CPdfObject* subtype = DictLookup(dict.get(), "Subtype");
        if (TextIs(subtype, "Link")) {
            // Links without a usable URI get no number, so the numbers run from 0 without gaps and
            // LinkCount is one above the last.
            if (auto link = ReadLink(element, dict.get()); link && !link->uri.empty()) {
                int32_t number = static_cast<int32_t>(links_.size());
                links_[number] = std::move(link);
            }
            return;
        }
        if (!acroForm && !TextIs(subtype, "Widget")) return;
        Inherited given;
        const CPdfObject* ft = DictLookup(dict.get(), "FT");
        // These values are the defaults for the top field. ReadField looks at the same dictionary
        // again and lets its own entries win, so the same path serves a field and its kids.
        given.kind = TextIs(ft, "Btn") ? 1 : TextIs(ft, "Tx") ? 2 : TextIs(ft, "Ch") ? 3 : TextIs(ft, "Sig") ? 4 : 0;
        given.ff = IntValue(DictLookup(dict.get(), "Ff"));
        given.f = IntValue(DictLookup(dict.get(), "F"));
        if (auto field = ReadField(element, given, 0)) fields_.push_back(std::move(field));
    }
}

std::string CPdfAnnotList::Text(const CPdfObject* value, const CPdfObject* owner)
{
    if (!value) return std::string();
    std::string bytes = value->text;
    // The owner is the reference under which the string was reached, because PDF string encryption
    // depends on object and generation number. Without such a reference the bytes stay as they
    // are. Decryption has to come first, as the UTF-16 mark can only be seen in the plain bytes.
    if (value->type == kPdfString && context_.securityHandler && owner && owner->type == kPdfReference && !bytes.empty())
        context_.securityHandler->DecryptString(bytes, owner->objNum, owner->genNum);
    return PdfTextToUtf8(bytes);
}

// Gives back a link even when there is no URI; the caller takes an empty uri as the sign to drop
// it.
std::unique_ptr<CPdfLinkAnnot> CPdfAnnotList::ReadLink(const CPdfObject* element, const CPdfObject* dict)
{
    auto link = std::make_unique<CPdfLinkAnnot>();
    const CPdfObject* actionValue = DictLookup(dict, "A");
    if (!actionValue) return link;
    // The action may be an object of its own; its strings are then encrypted under its number.
    std::unique_ptr<CPdfObject> action = context_.Resolve(actionValue);
    const CPdfObject* owner = actionValue->type == kPdfReference ? actionValue : element;
    const CPdfObject* uriEntry = action->type == kPdfDictionary ? DictLookup(action.get(), "URI") : nullptr;
    if (!uriEntry) return link;
    std::unique_ptr<CPdfObject> uriValue = context_.Resolve(uriEntry);
    // A URI string that is an object of its own is encrypted under its own number, not that of the
    // action.
    if (uriEntry->type == kPdfReference) owner = uriEntry;
    std::string text = Text(uriValue.get(), owner);
    text = text.substr(0, text.find('\0'));
    for (char c : text)
        if (static_cast<signed char>(c) >= 0x20 && c != '{' && c != '}') link->uri += c;
    if (const CPdfObject* rect = DictLookup(dict, "Rect"); rect && rect->type == kPdfArray) {
        int i = 0;
        // Stops after four numbers; a shorter array leaves the remaining corners at 0.
        for (const CPdfObject* e = rect->child; e && i < 4; e = e->next) link->rect[i++] = static_cast<float>(ObjectNumberValue(e));
    }
    return link;
}

std::unique_ptr<CPdfFormField> CPdfAnnotList::ReadField(const CPdfObject* element, const Inherited& given, int depth)
{
    if (depth > kMaxFieldDepth) return nullptr;
    // Insert reports false for a reference already met, which ends cycles and keeps a field
    // reached by two paths only once. The check comes before Resolve, so a repeated field is not
    // fetched again. Direct dictionaries have no number to remember, and for them the depth limit
    // is the bound.
    if (element->type == kPdfReference && !visited_.insert({element->objNum, element->genNum}).second) return nullptr;
    auto dict = context_.Resolve(element);
    if (dict->type != kPdfDictionary) return nullptr;
    auto field = std::make_unique<CPdfFormField>();
    field->kind = given.kind;
    field->value = given.value;
    field->name = Text(DictLookup(dict.get(), "T"), element);
    const CPdfObject* kids = DictLookup(dict.get(), "Kids");
    const CPdfObject* bs = DictLookup(dict.get(), "BS");
    const CPdfObject* mk = DictLookup(dict.get(), "MK");
    if (bs && bs->type == kPdfDictionary) {
        // A BS dictionary without W also turns the border on, since a missing width is not "0".
        field->hasBorder = !TextIs(DictLookup(bs, "W"), "0");
        if (TextIs(DictLookup(bs, "S"), "U")) field->hasBorder = false;
    }
    if (mk && mk->type == kPdfDictionary) {
        const CPdfObject* bc = DictLookup(mk, "BC");
        // Comes after BS on purpose of order: a border colour with at least one component turns
        // the border on even if the style had turned it off.
        if (bc && bc->type == kPdfArray && bc->child) field->hasBorder = true;
        field->caption = Text(DictLookup(mk, "CA"), element);
    }
    const CPdfObject* ft = DictLookup(dict.get(), "FT");
    if (TextIs(ft, "Btn")) field->kind = 1;
    else if (TextIs(ft, "Tx")) field->kind = 2;
    else if (TextIs(ft, "Ch")) field->kind = 3;
    else if (TextIs(ft, "Sig")) field->kind = 4;
    if (const CPdfObject* v = DictLookup(dict.get(), "V")) {
        auto value = context_.Resolve(v);
        field->value = Text(value.get(), element);
    }
    const CPdfObject* fValue = DictLookup(dict.get(), "F");
    // The field's own flags replace the inherited ones; the two are not combined.
    int32_t f = fValue ? IntValue(fValue) : given.f;
    const CPdfObject* ffValue = DictLookup(dict.get(), "Ff");
    int32_t ff = ffValue ? IntValue(ffValue) : given.ff;
    // These are the PDF annotation flags Invisible, Hidden and NoView. One of them is enough, and
    // the field type no longer matters.
    if (f & (1 | 2 | 32)) {
        field->kind = kFieldHidden;
    } else {
        switch (field->kind) {
        // The order of tests decides when several flags are set: push button wins over radio
        // button, and below, read-only wins over multi-line. A choice field is an editable combo
        // only with both bits, 0x60000; 0x40000 alone is a list box.
        case 1: field->kind = ff & 0x10000 ? kFieldPushButton : ff & 0x8000 ? kFieldRadioButton : kFieldCheckBox; break;
        case 2: field->kind = ff & 1 ? kFieldReadOnlyText : ff & 0x1000 ? kFieldMultiLineText : kFieldSingleLineText; break;
        case 3: field->kind = ff & 0x20000 ? (ff & 0x40000 ? kFieldEditableCombo : kFieldCombo) : kFieldListBox; break;
        default: break;
        }
        // Only a visible, writable text field without Kids marks the document.
        if (!kids && (field->kind == kFieldMultiLineText || field->kind == kFieldSingleLineText) && document_)
            document_->hasTextFields = true;
    }
    if (kids) {
        // Raised before the kids are read, so all direct button kids of a group pick up the same
        // number below: two kids of the first radio field both get 1.
        if (field->kind == kFieldRadioButton || field->kind == kFieldCheckBox) ++groupCounter_;
        // Owns the resolved array while kids points into it, so it has to live until the loop is
        // done.
        std::unique_ptr<CPdfObject> resolvedKids;
        if (kids->type == kPdfReference) {
            resolvedKids = context_.Resolve(kids);
            kids = resolvedKids.get();
        }
        // The kind passed on is the finished code, such as 12 for a radio button. A kid without FT
        // keeps it, because the switch has no case for it; a kid with its own FT is classified
        // afresh.
        Inherited passed{field->kind, ff, f, field->value};
        if (kids->type == kPdfArray)
            for (const CPdfObject* kid = kids->child; kid; kid = kid->next)
                if (auto child = ReadField(kid, passed, depth + 1)) field->kids.push_back(std::move(child));
    } else if (field->kind == kFieldRadioButton || field->kind == kFieldCheckBox) {
        field->groupIndex = groupCounter_;
    }
    return field;
}

std::string CPdfAnnotList::GetLinkUri(int32_t number) const
{
    auto it = links_.find(number);
    return it == links_.end() ? std::string() : it->second->uri;
}

void CPdfAnnotList::GetLinkRect(int32_t number, float* x1, float* y1, float* x2, float* y2) const
{
    auto it = links_.find(number);
    const float zero[4] = {0, 0, 0, 0};
    // An unknown number gives a rectangle of zeros, just as GetLinkUri gives an empty string.
    const float* r = it == links_.end() ? zero : it->second->rect;
    *x1 = r[0];
    *y1 = r[1];
    *x2 = r[2];
    *y2 = r[3];
}

} // namespace glean
