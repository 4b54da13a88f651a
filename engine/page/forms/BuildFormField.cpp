/*
 * Turns a widget annotation into a CEDOCFormField on the current page. BuildFormField first
 * settles from flags, options and field type whether a field is made, then lets one reader per
 * kind fill the value and the flags of that kind, and last adds what all kinds share, such as
 * name, rectangle, font, borders and actions. The action list is filled before ReadFormatKind and
 * ReadCalculateScript get the field. ReadActionChain and ColorFromArray stand outside the unnamed
 * namespace and so can be called from other files.
 */
#include "engine/page/forms/BuildFormField.h"

#include "engine/page/annot/PdfAnnotation.h"
#include "engine/page/annot/VisitedDicts.h"
#include "engine/page/color/OrelColorSpace.h"
#include "engine/page/content/ContentInterpreter.h"
#include "engine/page/extract/ExtractionContext.h"
#include "engine/page/forms/FormScripts.h"
#include "engine/page/geometry/OrelRect.h"
#include "engine/page/model/CEDOCFormField.h"
#include "engine/page/model/CEDOCObList.h"
#include "engine/page/outline/OutlineTitle.h"
#include "engine/page/resources/OrelResources.h"
#include "engine/page/text/EffectiveFontSize.h"
#include "engine/reader/CosInterface.h"

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Annotation flags.
constexpr int kAnnotHidden = 2;
constexpr int kAnnotPrint = 4;
constexpr int kAnnotNoView = 32;
constexpr int kAnnotReadOnly = 0x40;
// Field flags.
constexpr int kFieldReadOnly = 1;
// Some of the bits below mean something else for another field type, so each is tested only in
// code that already knows the type.
constexpr int kFieldMultiline = 0x1000;
constexpr int kFieldRadio = 0x8000;
constexpr int kFieldPushbutton = 0x10000;
constexpr int kFieldEdit = 0x40000;
constexpr int kFieldSort = 0x80000;
constexpr int kFieldDoNotSpellCheck = 0x400000;
constexpr int kFieldDoNotScroll = 0x800000;
constexpr int kFieldRichText = 0x2000000;

constexpr uint32_t kNoColor = 0x80000000u;

// Actions one chain may give. Real chains hold a few; many widgets sharing one long chain
// would otherwise each copy all of it.
constexpr int kMaxActionChain = 256;

int IntegerOr0(CosObjRef value)
{
    // A missing entry or one of another type, even a real number, reads as 0, which for flags
    // means none set.
    return CosGetType(value) == kCosTypeInteger ? CosGetInt(value) : 0;
}

std::string NameOf(CosObjRef value)
{
    std::string name;
    CosGetName(name, value);
    return name;
}

// Bytes up to the first zero, each one code unit: names are bytes, not text strings.
CEDOCString Units(const std::string& bytes)
{
    std::u16string units;
    for (std::size_t i = 0; i < bytes.size() && bytes[i] != 0; ++i)
        units.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i])));
    return CEDOCString(units.data(), static_cast<int>(units.size()));
}

CEDOCString TextOf(const char* bytes, int length)
{
    if (!bytes || length <= 0)
        return {};
    return PdfTextString(std::string_view(bytes, static_cast<std::size_t>(length)));
}

CEDOCString StringUnits(CosObjRef string)
{
    int length = 0;
    std::unique_ptr<char[]> bytes(CosGetString(string, &length));
    return TextOf(bytes.get(), length);
}

// The partial names decoded one by one and joined by ".".
CEDOCString FullNameText(const PdfAnnotation& widget)
{
    std::u16string name;
    for (const std::string& part : widget.GetFullNameParts()) {
        const CEDOCString text = PdfTextString(part);
        // Empty parts are dropped together with their dot: form, an empty part and city give
        // form.city.
        if (text.GetLength() == 0)
            continue;
        if (!name.empty())
            name.push_back(u'.');
        name.append(text.GetBuffer(), static_cast<std::size_t>(text.GetLength()));
    }
    return CEDOCString(name.data(), static_cast<int>(name.size()));
}

bool IsString(CosObjRef value)
{
    return CosGetType(value) == kCosTypeString;
}

void ReadTextField(CEDOCFormField& field, const PdfAnnotation& widget, int ff, int pageRotation)
{
    CosObjRef v = widget.GetFieldAttribute("V", true);
    if (IsString(v))
        field.value = StringUnits(v);
    if (ff & kFieldMultiline)
        field.flags |= CEDOCFormField::kMultiLine;
    if (ff & kFieldRichText)
        field.flags |= CEDOCFormField::kRichText;
    if (ff & kFieldDoNotScroll)
        field.flags |= CEDOCFormField::kDoNotScroll;
    // The PDF flag forbids and the field's flag allows, so spell checking is on unless the bit is
    // set.
    if (!(ff & kFieldDoNotSpellCheck))
        field.flags |= CEDOCFormField::kSpellCheck;
    CosObjRef q = widget.GetFieldAttribute("Q", true);
    if (CosGetType(q) == kCosTypeInteger) {
        const int quadding = CosGetInt(q);
        // Stored one higher than in the file, so Q 2 becomes 3 and 0 is left to mean a value out
        // of range.
        field.quadding = quadding >= 0 && quadding <= 2 ? quadding + 1 : 0;
    }
    CosObjRef maxLen = widget.GetFieldAttribute("MaxLen", true);
    if (CosGetType(maxLen) == kCosTypeInteger) {
        field.maxLength = CosGetInt(maxLen);
        // The flag tells a given MaxLen, 0 included, from an absent one.
        field.flags |= CEDOCFormField::kHasMaxLength;
    }
    CosObjRef r = CosDictValue(widget.GetFieldAttribute("MK", false), "R");
    if (CosGetType(r) == kCosTypeInteger)
        field.rotation = CosGetInt(r);
    // The rotation is kept relative to the page and not brought back into 0 to 359: R 90 on a page
    // turned by 90 gives 0, R 0 on the same page gives -90.
    field.rotation -= pageRotation;
}

// The first appearance state of the normal appearances that is not Off.
CEDOCString OnStateName(const PdfAnnotation& widget)
{
    CosObjRef normal = CosDictValue(widget.GetFieldAttribute("AP", false), "N");
    if (CosGetType(normal) != kCosTypeDict)
        return {};
    std::string on;
    // The callback answers true to go on past Off and false to stop at the first other key; with
    // no such key the name stays empty.
    CosEnumerate(
        normal,
        [](CosObjRef key, CosObjRef, void* out, void*) {
            std::string name;
            CosGetName(name, key);
            if (name == "Off")
                return true;
            *static_cast<std::string*>(out) = name;
            return false;
        },
        &on, nullptr);
    return Units(on);
}

void ReadButton(CEDOCFormField& field, const PdfAnnotation& widget, int ff)
{
    if (field.fieldKind == CEDOCFormField::kRadioButton) {
        // A radio widget is compared with its field by name: V /Red sets the flag on the widget
        // whose AS is /Red, not on one whose AS is /Off. A check box looks at V alone.
        CosObjRef v = widget.GetFieldAttribute("V", true);
        CosObjRef as = widget.GetFieldAttribute("AS", false);
        if (CosGetType(v) == kCosTypeName && CosGetType(as) == kCosTypeName && NameOf(v) == NameOf(as))
            field.flags |= CEDOCFormField::kOn;
    } else if (field.fieldKind == CEDOCFormField::kCheckBox) {
        CosObjRef v = widget.GetFieldAttribute("V", true);
        if (CosGetType(v) == kCosTypeName && NameOf(v) != "Off")
            field.flags |= CEDOCFormField::kOn;
    }
    if (!(ff & kFieldPushbutton))
        field.text2 = OnStateName(widget);
    // For buttons value carries the caption, not V; the state V names is reduced to kOn.
    CosObjRef caption = CosDictValue(widget.GetFieldAttribute("MK", false), "CA");
    if (IsString(caption))
        field.value = StringUnits(caption);
}

void ReadChoice(CEDOCFormField& field, const PdfAnnotation& widget, int ff)
{
    CosObjRef v = widget.GetFieldAttribute("V", false);
    if (IsString(v))
        field.value = StringUnits(v);
    CosObjRef opt = widget.GetFieldAttribute("Opt", false);
    std::vector<CEDOCFormField::COption*> options;
    const int count = CosGetType(opt) == kCosTypeArray ? CosArrayGetCount(opt) : 0;
    for (int i = 0; i < count; ++i) {
        CosObjRef element;
        CosArrayGet(element, opt, i);
        CosObjRef display = element;
        CosObjRef exported;
        // An option is a display string or a pair of export value and display text: [(us) (United
        // States)] shows United States and exports us. The element of a one-entry array serves as
        // display text with no export value.
        if (CosGetType(element) == kCosTypeArray) {
            const int parts = CosArrayGetCount(element);
            if (parts >= 2) {
                CosArrayGet(exported, element, 0);
                CosArrayGet(display, element, 1);
            } else {
                CosArrayGet(display, element, 0);
            }
        }
        if (!IsString(display))
            continue;
        options.push_back(new CEDOCFormField::COption(StringUnits(display),
                                                      IsString(exported) ? StringUnits(exported) : CEDOCString()));
        field.options.AddTail(options.back());
    }
    if (!(ff & kFieldDoNotSpellCheck))
        field.flags |= CEDOCFormField::kSpellCheck;
    if (ff & kFieldEdit)
        field.flags |= CEDOCFormField::kEditableChoice;
    if (ff & kFieldSort) {
        // The stable sort keeps options with equal texts in file order. The list is emptied and
        // refilled with the same objects, so RemoveAll must drop the pointers without deleting
        // what they point to.
        std::stable_sort(options.begin(), options.end(), [](const auto* a, const auto* b) {
            return a->first.Compare(b->first.GetBuffer()) < 0;
        });
        field.options.RemoveAll();
        for (auto* option : options)
            field.options.AddTail(option);
    }
}

// The field kind for FT and the field flags; 0 for a type that makes no field.
int FieldKindOf(const std::string& type, int ff)
{
    if (type == "Tx")
        return CEDOCFormField::kTextField;
    if (type == "Ch")
        return CEDOCFormField::kChoice;
    if (type != "Btn")
        return 0;
    // The push button bit wins over the radio bit; with neither the button is a check box.
    if (ff & kFieldPushbutton)
        return CEDOCFormField::kPushButton;
    return (ff & kFieldRadio) ? CEDOCFormField::kRadioButton : CEDOCFormField::kCheckBox;
}

void ReadRectangle(CEDOCFormField& field, const PdfAnnotation& widget, const ExtractionContext& context)
{
    OrelRect rect;
    rect.SetFromArray(widget.GetRect());
    // The page rotation is applied first, since a turn can swap the corners that Normalize then
    // puts in order.
    if (context.rotationMatrix)
        rect.Transform(*context.rotationMatrix, rect);
    rect.Normalize();
    field.Set(static_cast<float>(rect.left), static_cast<float>(rect.top), static_cast<float>(rect.right),
              static_cast<float>(rect.bottom));
    // Size is taken before the clip to the page: a field 200 wide with 50 beyond the page edge
    // keeps width 200 while its rectangle shrinks to 150. Code that needs the full size must read
    // width and height, not the rectangle.
    field.width = field.Width();
    field.height = field.Height();
    field.Normalize();
    field.IntersectWith(context.Page()->pageRect);
}

// Runs the default appearance for its font and colour. The run has no painters: text that a
// DA might show reaches no page list, grid or counter of the extraction.
void ReadDefaultAppearance(CEDOCFormField& field, CosObjRef da, FormContext& form, int objectNumber)
{
    int length = 0;
    std::unique_ptr<char[]> text(CosGetString(da, &length));
    if (!text || length <= 0)
        return;
    ContentInterpreter interpreter;
    interpreter.SetContext(&form.context);
    interpreter.Execute(text.get(), length, &form.resources, objectNumber);
    field.fontSize = static_cast<float>(
        EffectiveFontSize(interpreter.GetTextState(), interpreter.GetGraphicsState().ctm, nullptr));
    field.fontName = Units(interpreter.GetCurrentFontName());
    field.textColor = interpreter.GetTextColor();
}

void ReadBorders(CEDOCFormField& field, const PdfAnnotation& widget)
{
    CosObjRef mk = widget.GetFieldAttribute("MK", false);
    uint32_t borderColor = kNoColor;
    if (CosGetType(mk) == kCosTypeDict) {
        uint32_t color = kNoColor;
        // The field's colour is set only on success, so a missing or unusable BG leaves
        // backgroundColor as it was.
        if (ColorFromArray(CosDictValue(mk, "BG"), color))
            field.backgroundColor = color;
        if (!ColorFromArray(CosDictValue(mk, "BC"), borderColor))
            borderColor = kNoColor;
    }
    // Without BS the border is 1 wide and solid; a width that is not an integer, such as 2.5, also
    // counts as 1.
    int width = 1;
    int style = 0;
    bool underline = false;
    CosObjRef bs = widget.GetFieldAttribute("BS", false);
    if (CosGetType(bs) == kCosTypeDict) {
        CosObjRef w = CosDictValue(bs, "W");
        width = CosGetType(w) == kCosTypeInteger ? CosGetInt(w) : 1;
        const std::string s = NameOf(CosDictValue(bs, "S"));
        if (s == "D")
            style = 1;
        else if (s == "B")
            style = 2;
        else if (s == "I")
            style = 3;
        underline = s == "U";
    }
    if (width < 1 || borderColor == kNoColor)
        return;
    const CEDOCBorder border{borderColor, width, underline ? 0 : style};
    // An underline fills slot 3 alone; the other slots stay as they were.
    if (underline) {
        field.borders[3] = border;
        return;
    }
    for (CEDOCBorder& each : field.borders)
        each = border;
}

void ReadActions(CEDOCFormField& field, const PdfAnnotation& widget)
{
    CosObjRef aa = widget.GetFieldAttribute("AA", true);
    // The triggers' chains are appended in this fixed order and the one of A comes last; every
    // action carries its trigger's name, so one list serves them all.
    if (CosGetType(aa) == kCosTypeDict)
        for (const char* trigger : {"F", "K", "C", "Bl"})
            ReadActionChain(CosDictValue(aa, trigger), trigger, field.actions);
    ReadActionChain(widget.GetFieldAttribute("A", false), "A", field.actions);
}

} // namespace

// The answer tells whether the widget is dealt with, not whether a field exists: a hidden widget
// or an unwanted push button gives true and adds nothing, while false means no field was made and
// the widget is left to the caller.
bool BuildFormField(FormContext& form, PdfAnnotation& widget, int pageRotation, int objectNumber)
{
    const int f = IntegerOr0(widget.GetFieldAttribute("F", false));
    // Tested before the option, so hidden widgets answer true even when fields are not built.
    if (f & (kAnnotHidden | kAnnotNoView))
        return true;
    ExtractionContext& context = form.context;
    if (!(context.options & kOptionBuildFormFields))
        return false;
    const int ff = IntegerOr0(widget.GetFieldAttribute("Ff", true));
    CosObjRef ft = widget.GetFieldAttribute("FT", true);
    if (CosGetType(ft) != kCosTypeName)
        return false;
    const int kind = FieldKindOf(NameOf(ft), ff);
    if (kind == 0)
        return false;
    if (kind == CEDOCFormField::kPushButton && (context.options & kOptionNoPushButtons))
        return true;

    auto owned = std::make_unique<CEDOCFormField>(kind);
    CEDOCFormField& field = *owned;
    if (kind == CEDOCFormField::kTextField)
        ReadTextField(field, widget, ff, pageRotation);
    else if (kind == CEDOCFormField::kChoice)
        ReadChoice(field, widget, ff);
    else
        ReadButton(field, widget, ff);

    // Counted only here, past all early returns, so a skipped widget uses up no id.
    field.id = ++form.fieldCounter;
    field.name = FullNameText(widget);
    ReadRectangle(field, widget, context);
    // The page's list takes the field over before it is complete; the steps below go on filling it
    // through the reference.
    context.Page()->formFields.AddTail(owned.release());

    if ((f & kAnnotReadOnly) || (ff & kFieldReadOnly))
        field.flags |= CEDOCFormField::kReadOnly;
    if (f & kAnnotPrint)
        field.flags |= CEDOCFormField::kPrintable;
    CosObjRef da = widget.GetFieldAttribute("DA", false);
    if (IsString(da))
        ReadDefaultAppearance(field, da, form, objectNumber);
    CosObjRef tu = widget.GetFieldAttribute("TU", true);
    if (IsString(tu))
        field.tooltip = StringUnits(tu);
    CosObjRef dv = widget.GetFieldAttribute("DV", true);
    if (IsString(dv)) {
        field.defaultValue = StringUnits(dv);
        field.flags |= CEDOCFormField::kHasDefault;
    }
    ReadBorders(field, widget);
    ReadActions(field, widget);
    ReadFormatKind(field);
    ReadCalculateScript(field);
    return true;
}

void ReadActionChain(CosObjRef action, const char* trigger, CEDOCObList& actions)
{
    // Two things end a chain besides a Next that is no dictionary: a dictionary seen before, so A
    // to B to A gives two actions, and the cap of kMaxActionChain. Both start anew with each call,
    // so each trigger has its own allowance.
    VisitedDicts visited;
    for (int count = 0; count < kMaxActionChain && CosGetType(action) == kCosTypeDict && visited.Insert(action);
         ++count) {
        CosObjRef s = CosDictValue(action, "S");
        // Actions of other types are listed too, with kind 0, so a script action keeps its place
        // in the chain.
        const int kind = CosGetType(s) == kCosTypeName && NameOf(s) == "JavaScript" ? 1 : 0;
        CEDOCString script;
        CosObjRef js = CosDictValue(action, "JS");
        if (IsString(js)) {
            script = StringUnits(js);
        } else if (CosGetType(js) == kCosTypeStream) {
            int length = 0;
            const char* data = CosGetStreamData(js, &length);
            script = TextOf(data, length);
        }
        actions.AddTail(new CEDOCAction(CEDOCString(trigger), kind, script));
        action = CosDictValue(action, "Next");
    }
}

bool ColorFromArray(CosObjRef array, uint32_t& color)
{
    if (CosGetType(array) != kCosTypeArray)
        return false;
    const int count = CosArrayGetCount(array);
    // The number of components picks the colour space: [1 0 0] is DeviceRGB. An empty array or one
    // of two entries gives false, and color stays untouched.
    const char* family = count == 1 ? "DeviceGray" : count == 3 ? "DeviceRGB" : count == 4 ? "DeviceCMYK" : nullptr;
    if (!family)
        return false;
    double values[4] = {0, 0, 0, 0};
    for (int i = 0; i < count; ++i) {
        CosObjRef element;
        CosArrayGet(element, array, i);
        const int type = CosGetType(element);
        if (type == kCosTypeInteger)
            values[i] = CosGetInt(element);
        else if (type == kCosTypeReal)
            values[i] = static_cast<float>(CosGetNumber(element));
        else
            return false;
    }
    std::unique_ptr<OrelColorSpace> space(CreateColorSpace(family, CosObjRef()));
    if (!space)
        return false;
    double rgb[3] = {0, 0, 0};
    space->ToRGB(values, rgb);
    color = PackRGB(rgb);
    return true;
}
