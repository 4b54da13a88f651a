#include "engine/page/extract/ExtractPage.h"

#include "engine/page/extract/ExtractionContext.h"
#include "engine/page/extract/MergeAbuttingRectangles.h"
#include "engine/page/extract/PageHandlers.h"
#include "engine/page/paint/ClipState.h"
#include "engine/page/extract/RunMerging.h"
#include "engine/page/extract/StructureTreePass.h"
#include "engine/page/extract/TextCleanup.h"
#include "engine/page/geometry/NumberCuts.h"
#include "engine/page/font/FontTextInfo.h"
#include "engine/page/geometry/OrelRect.h"
#include "engine/page/image/XObjectNodes.h"
#include "engine/page/model/CEDOCDocument.h"
#include "engine/page/resources/OrelPage.h"
#include "engine/reader/CosInterface.h"
#include "platform/memory/ObjectPool.h"

#include <memory>

namespace {

constexpr int kGridRows = 15;
constexpr int kGridColumns = 15;
constexpr float kPageScale = 72.0f;

// {left, top, right, bottom} = elements 0, 3, 2, 1; a missing box reads as all zero. A
// rectangle may name either pair of opposite corners: the box is normalised as it is read.
CEDOCRect ReadBox(CosObjRef box)
{
    CosObjRef element;
    float values[4];
    for (int i = 0; i < 4; ++i) {
        CosArrayGet(element, box, i);
        values[i] = static_cast<float>(CosGetNumber(element));
    }
    CEDOCRect rect(values[0], values[3], values[2], values[1]);
    rect.Normalize();
    return rect;
}

// The page a file gives no usable box for: US Letter.
const CEDOCRect kDefaultPage(0, 792, 612, 0);

std::unique_ptr<OrelMatrix> RotationMatrix(int rotation, float width, float height)
{
    switch (rotation) {
    case 90:
        return std::make_unique<OrelMatrix>(0, -1, 1, 0, 0, width);
    case 180:
        return std::make_unique<OrelMatrix>(-1, 0, 0, -1, width, height);
    case 270:
    case -90:
        return std::make_unique<OrelMatrix>(0, 1, -1, 0, height, 0);
    default:
        return nullptr;
    }
}

// Steps that fill the context's page; the page is appended only when they all succeed.
void RunPage(CosObjRef page, CosObjRef catalog, ExtractionContext& context)
{
    CEDOCPage& target = *context.Page();
    CosObjRef entry = GetInheritedAttribute(page, "MediaBox");
    CEDOCRect media = ReadBox(entry);
    // A page whose boxes enclose nothing would show nothing of its content: it takes a default
    // page, and the conversion says so.
    if (media.IsEmpty()) {
        media = kDefaultPage;
        context.status |= kStatusPageBoxTaken;
        context.AddStatusNote("media box missing or empty: US Letter taken");
    }
    CEDOCRect crop = media;
    entry = GetInheritedAttribute(page, "CropBox");
    if (CosGetType(entry) != kCosTypeNone)
        crop = ReadBox(entry);
    crop.IntersectWith(media);
    if (crop.IsEmpty()) {
        crop = media;
        context.status |= kStatusPageBoxTaken;
        context.AddStatusNote("crop box empty or outside the media box: the media box taken");
    }

    context.grid = std::make_unique<SpatialGrid>(media, kGridRows, kGridColumns);
    target.scale = kPageScale;
    const int rotation = PageRotation(page);
    context.rotationMatrix = RotationMatrix(rotation, media.Width(), media.Height());

    target.rotation = 0;
    OrelRect box(crop.left, crop.top, crop.right, crop.bottom);
    if (context.rotationMatrix)
        box.Transform(*context.rotationMatrix, box);
    box.Normalize();
    target.pageRect.Set(static_cast<float>(box.left), static_cast<float>(box.top), static_cast<float>(box.right),
                        static_cast<float>(box.bottom));
    // A hostile box may lie far beyond int; the cut saturates rather than overflow.
    context.clipRegion = platform::Region::FromRect(
        CutToInt(target.pageRect.left), CutToInt(target.pageRect.top),
        CutToInt(target.pageRect.right), CutToInt(target.pageRect.bottom));
    // The clip rectangle starts as the page rectangle too, before any painter reads it.
    StartClipState(context);

    VisitedXObjectSet visited;
    PageHandlers handlers;
    OrelPage orelPage(page, context.cmapCache.GetFolder().c_str(), &visited);
    for (const std::string& lost : orelPage.LeftOutContents()) {
        context.status |= kStatusContentLeftOut;
        context.AddStatusNote(lost);
    }
    // Font summaries are made when text first shows in a font (ShowText), and XObject nodes
    // when an image is first painted: resources that no content uses are never built.
    orelPage.GetPageInterpreter().SetHandlers(&handlers);
    orelPage.RunContents(&context);
    orelPage.RunWidgetAppearances(&context, catalog, rotation);
    StructureTreePass(context, catalog, page);
    context.fontSummaries.HandBackLearned();
}

void CleanUpText(ExtractionContext& context)
{
    CEDOCPage& page = *context.Page();
    ResolveInvisibleText(context);
    // The field names first, as they read no phrase: the two phrase passes then take one walk.
    if (context.options & kOptionBuildFormFields)
        MarkSharedFieldNames(page);
    RemoveHiddenAndDuplicateRuns(page, context.lettersHidden);
    RemoveNonJoiningGaps(page);
    MergeRunsAndRemoveStraySpaces(page);
    if (context.options & kOptionInstalledFaceNames)
        ApplyInstalledFaceNames(page);
    if (context.options & kOptionMergeRectangles)
        MergeAbuttingRectangles(page);
}

} // namespace

std::string ResourceFolderOf(const char* dataFolder)
{
    std::string folder = dataFolder ? dataFolder : "";
    // Folders come from the caller in either separator; this platform's is '/'.
    if (!folder.empty() && folder.back() != '/' && folder.back() != '\\')
        folder.push_back('/');
    return folder + "Resource/";
}

int ExtractPage(CosObjRef page, CosObjRef catalog, CEDOCDocument* document, int options, const char* dataFolder,
                int imageLimit, int* status, const char16_t* rasteriserFolder)
{
    // The pools the last page emptied hand out their blocks in address order again, so that
    // this page's letters and phrases lie in memory in the order they are made.
    RewindIdleObjectPools();
    ExtractionContext context(options, ResourceFolderOf(dataFolder), imageLimit);
    if (rasteriserFolder)
        context.rasteriserFolder = rasteriserFolder;
    CosObjRef null;
    CosMakeNull(null);
    if (!CosObjEqual(page, null)) {
        RunPage(page, catalog, context);
        // Cleaned before it is appended, so that a failing pass leaves the document as it was.
        CleanUpText(context);
        context.Page()->statusNotes = context.statusNotes;
        document->pages.AddTail(context.ReleasePage());
    }
    if (status)
        *status = context.status;
    return context.result;
}
