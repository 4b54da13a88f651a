// OrelPage::RunWidgetAppearances, kept beside the annotation readers it depends on.
#include "engine/page/annot/AppearanceMatrix.h"
#include "engine/page/annot/PdfAnnotation.h"
#include "engine/page/extract/ExtractionContext.h"
#include "engine/page/failure/PageFailure.h"
#include "engine/page/forms/BuildFormField.h"
#include "engine/page/resources/OrelPage.h"
#include "engine/reader/CosInterface.h"

#include "engine/page/geometry/OrelPoint.h"
#include "engine/page/model/CEDOCPage.h"
#include "engine/page/model/CEDOCPath.h"
#include "engine/page/model/CEDOCRect.h"
#include "engine/page/paint/PathGeometry.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

double NumberAt(CosObjRef array, int index)
{
    CosObjRef value;
    CosArrayGet(value, array, index);
    return CosGetNumber(value);
}

// Resources of an AcroForm or an appearance stream, reporting into the page's extraction.
class WidgetResources : public OrelResources {
public:
    explicit WidgetResources(ExtractionContext* context) { context_ = context; }
};

// Puts the context's appearance matrix back however the pass ends: a matrix of the pass
// must not outlive it in the context.
class AppearanceMatrixGuard {
public:
    explicit AppearanceMatrixGuard(ExtractionContext& context) : context_(context), saved_(context.appearanceMatrix)
    {
    }
    ~AppearanceMatrixGuard()
    {
        context_.appearanceMatrix = saved_;
        context_.appearanceBox = nullptr;
    }
    AppearanceMatrixGuard(const AppearanceMatrixGuard&) = delete;
    AppearanceMatrixGuard& operator=(const AppearanceMatrixGuard&) = delete;

    const OrelMatrix* Saved() const { return saved_; }

private:
    ExtractionContext& context_;
    const OrelMatrix* saved_;
};

// The appearance's BBox on the page, through the appearance and page matrices; none when the
// stream gives no box of four numbers.
std::optional<CEDOCRect> AppearanceBox(CosObjRef bbox, const ExtractionContext& context)
{
    if (CosGetType(bbox) != kCosTypeArray || CosArrayGetCount(bbox) != 4)
        return std::nullopt;
    const OrelMatrix m = PageMatrix(OrelMatrix(), context);
    const double x0 = NumberAt(bbox, 0), y0 = NumberAt(bbox, 1), x1 = NumberAt(bbox, 2), y1 = NumberAt(bbox, 3);
    OrelPoint corners[4] = {{x0, y0}, {x1, y0}, {x0, y1}, {x1, y1}};
    CEDOCRect box;
    for (int i = 0; i < 4; ++i) {
        corners[i].TransformInPlace(m);
        const float x = ToFloat(corners[i].x), y = ToFloat(corners[i].y);
        if (i == 0)
            box.Set(x, y, x, y);
        box.left = std::min(box.left, x);
        box.right = std::max(box.right, x);
        box.bottom = std::min(box.bottom, y);
        box.top = std::max(box.top, y);
    }
    return box;
}

bool HiddenOrNoView(const PdfAnnotation& widget)
{
    CosObjRef flags = widget.GetFieldAttribute("F", false);
    return CosGetType(flags) == kCosTypeInteger && (CosGetInt(flags) & (2 | 32)) != 0;
}

// The normal appearance stream of the widget in its current state; null when it has none.
CosObjRef NormalAppearance(const PdfAnnotation& widget)
{
    CosObjRef ap = widget.GetAppearance();
    if (CosGetType(ap) != kCosTypeDict || !CosDictHasKey(ap, "N"))
        return CosObjRef();
    CosObjRef normal = CosDictValue(ap, "N");
    if (CosGetType(normal) == kCosTypeDict) {
        CosObjRef state = widget.GetFieldAttribute("AS", false);
        if (CosGetType(state) != kCosTypeName)
            return CosObjRef();
        std::string name;
        CosGetName(name, state);
        normal = CosDictValue(normal, name);
    }
    return CosGetType(normal) == kCosTypeStream ? normal : CosObjRef();
}

void MarkAsFormWidget(CEDOCPath& path, int depth)
{
    path.inFormWidget = true;
    if (path.subPaths && depth < 64)
        for (ListPosition p = path.subPaths->GetHeadPosition(); p;)
            if (auto* part = dynamic_cast<CEDOCPath*>(path.subPaths->GetNextValue(p)))
                MarkAsFormWidget(*part, depth + 1);
}

// The page's drawings within a drawn widget's box (its appearance, and the box the page itself
// may draw under it) are marked as the field's look, their parts too.
void MarkFormWidgetPaths(CEDOCObList& paths, const std::vector<CEDOCRect>& widgetBoxes)
{
    // A stroke's box reaches past the widget's by its width and more.
    constexpr float kSlack = 3.0f;
    if (widgetBoxes.empty())
        return;
    for (ListPosition p = paths.GetHeadPosition(); p;) {
        auto* path = dynamic_cast<CEDOCPath*>(paths.GetNextValue(p));
        if (!path)
            continue;
        const CEDOCRect box = *path;
        for (const CEDOCRect& widget : widgetBoxes)
            if (box.left >= widget.left - kSlack && box.right <= widget.right + kSlack &&
                std::min(box.top, box.bottom) >= std::min(widget.top, widget.bottom) - kSlack &&
                std::max(box.top, box.bottom) <= std::max(widget.top, widget.bottom) + kSlack) {
                MarkAsFormWidget(*path, 0);
                break;
            }
    }
}

} // namespace

void OrelPage::RunWidgetAppearances(ExtractionContext* context, CosObjRef catalog, int pageRotation)
{
    context_ = context;
    AppearanceMatrixGuard guard(*context);

    // One guard for every resource load of the pass, so that the XObjects all the widgets
    // load together stay within what one page may load.
    VisitedXObjectSet visited;
    OrelResources* resources = this;
    CosObjRef acroForm = CosDictValue(catalog, "AcroForm");
    if (CosGetType(acroForm) == kCosTypeDict) {
        auto formResources = std::make_unique<WidgetResources>(context);
        formResources->Load(acroForm, &interpreter_, name_.c_str(), &visited, true);
        resources = formResources.get();
        appearanceResources_.push_back(std::move(formResources));
    }
    FormContext form(*context, *resources);

    std::vector<CEDOCRect> widgetBoxes;
    const int count = GetAnnotCount();
    for (int i = 0; i < count; ++i) {
        CosObjRef annotation = GetAnnot(i);
        const int objectNumber = CosGetObjNum(annotation);
        PdfAnnotation widget(annotation);
        if (widget.GetSubtype() != PdfAnnotation::kWidget)
            continue;
        if (BuildFormField(form, widget, pageRotation, objectNumber))
            continue;
        if (HiddenOrNoView(widget))
            continue;
        CosObjRef stream = NormalAppearance(widget);
        if (CosGetType(stream) != kCosTypeStream)
            continue;

        CosObjRef dict;
        CosStreamGetDict(dict, stream);
        OrelMatrix matrix;
        CosObjRef m = CosDictValue(dict, "Matrix");
        if (CosGetType(m) != kCosTypeNone)
            SetMatrix(matrix, NumberAt(m, 0), NumberAt(m, 1), NumberAt(m, 2), NumberAt(m, 3), NumberAt(m, 4),
                      NumberAt(m, 5));
        CosObjRef rect = widget.GetRect();
        matrix.e += NumberAt(rect, 0);
        matrix.f += NumberAt(rect, 1);

        // An appearance that does not decode or parse spoils only itself: what it drew before
        // it failed stays, and the next appearance starts from the state before it.
        const GraphicsState graphicsBefore = interpreter_.GetGraphicsState();
        const TextState textBefore = interpreter_.GetTextState();
        try {
            int length = 0;
            const char* data = CosGetStreamData(stream, &length);
            if (!data || length <= 0)
                continue;

            auto own = std::make_unique<WidgetResources>(context);
            own->Load(stream, &interpreter_, nullptr, &visited, false);
            OrelResources* runWith = this;
            if (CosGetType(own->GetResourceDict()) != kCosTypeNone) {
                runWith = own.get();
                appearanceResources_.push_back(std::move(own));
            }
            context->appearanceMatrix = &matrix;
            const std::optional<CEDOCRect> box = AppearanceBox(CosDictValue(dict, "BBox"), *context);
            if (box)
                widgetBoxes.push_back(*box);
            context->appearanceBox = box ? &*box : nullptr;
            interpreter_.Execute(data, length, runWith, objectNumber);
        } catch (...) {
            const PageFailure failure = CurrentPageFailure();
            if (failure.kind == PageFailureKind::kOutOfMemory)
                throw;
            interpreter_.GetGraphicsState() = graphicsBefore;
            interpreter_.GetTextState() = textBefore;
            context->AddStatusNote("appearance of widget " + std::to_string(objectNumber) +
                                   " left out: " + failure.message);
        }
        context->appearanceMatrix = guard.Saved();
        context->appearanceBox = nullptr;
    }
    MarkFormWidgetPaths(context->Page()->paths, widgetBoxes);
}
