/*
 * Loads one PDF page into the document model and runs the passes that ready it for the writers.
 * The order matters: private regions are masked first, then pitch and charset are settled, and
 * only then are faces resolved, because the request is built from both. Links, phrase kinds and
 * vector graphics follow when post-processing is asked for. Problems that do not stop a page are
 * kept in the converter's flags, and those for the whole conversion add up from page to page.
 */
#include "engine/rtf/loader/PdfConverter.h"

#include "engine/layout/graphics/VectorGraphics.h"
#include "engine/layout/toolbox/LayoutObjects.h"
#include "engine/page/annot/PageLinks.h"
#include "engine/page/extract/ExtractPage.h"
#include "engine/page/extract/ExtractionContext.h"
#include "engine/page/model/CEDOCDocument.h"
#include "engine/page/model/CEDOCFont.h"
#include "engine/page/model/CEDOCFormField.h"
#include "engine/page/model/CEDOCPage.h"
#include "engine/page/model/CEDOCPath.h"
#include "engine/page/model/CEDOCPhrase.h"
#include "engine/reader/CosInterface.h"
#include "engine/rtf/loader/CharsetPass.h"
#include "engine/rtf/loader/ConversionSettings.h"
#include "engine/rtf/loader/FaceResolution.h"
#include "engine/rtf/loader/PhraseKinds.h"
#include "platform/fonts/InstalledFaces.h"

#include <algorithm>

namespace {

constexpr int kImageLimit = 50000;

bool IsNumber(CosObjRef object)
{
    const int type = CosGetType(object);
    return type == kCosTypeInteger || type == kCosTypeReal;
}

// The region of one entry of the private-region array; false when the entry has no "Rect" of
// exactly four numbers.
bool ReadRegion(CosObjRef entry, CEDOCRect& region)
{
    CosObjRef rect;
    CosDictGet(rect, entry, "Rect");
    if (CosGetType(rect) != kCosTypeArray || CosArrayGetCount(rect) != 4)
        return false;
    float values[4];
    for (int i = 0; i < 4; ++i) {
        CosObjRef number;
        CosArrayGet(number, rect, i);
        if (!IsNumber(number))
            return false;
        values[i] = static_cast<float>(CosGetNumber(number));
    }
    // A PDF rectangle is usually written left, bottom, right, top, so 10 20 110 70 is set as left
    // 10, top 70, right 110, bottom 20. Normalize then puts corners given in another order right.
    region.Set(values[0], values[3], values[2], values[1]);
    region.Normalize();
    return true;
}

} // namespace

std::unique_ptr<CEDOCDocument> PdfConverter::LoadPage(CosDocRef doc, int pageIndex, const ConversionSettings& settings,
                                                      const std::string& dataFolder,
                                                      std::vector<std::string>* messages,
                                                      const std::u16string& rasterFolder,
                                                      const InstalledFontTable* installed)
{
    // The page's fonts are resolved against one look at the installed fonts.
    const platform::InstalledFacesHold facesHold;
    // Reset for each page, unlike anyJbig2Failed and anyPageWarning, which stay set once a page
    // has raised them.
    jbig2Failed = false;
    const int word = ExtractionOptionWord(settings);
    CosObjRef pageObject, catalog;
    CosDocGetPage(pageObject, doc, pageIndex);
    CosDocGetRoot(catalog, doc);
    auto document = std::make_unique<CEDOCDocument>();
    std::u16string folder = rasterFolder;
    // The folder is handed on without its closing separator.
    if (!folder.empty() && (folder.back() == u'\\' || folder.back() == u'/'))
        folder.pop_back();
    int status = 0;
    if (ExtractPage(pageObject, catalog, document.get(), word, dataFolder.c_str(), kImageLimit, &status,
                    folder.empty() ? nullptr : folder.c_str()) != 0)
        return nullptr;
    if (status & kStatusJBIG2Unknown) {
        jbig2Failed = true;
        anyJbig2Failed = true;
    }
    if (status & (kStatusContentLeftOut | kStatusPageBoxTaken))
        anyPageWarning = true;
    if (document->pages.IsEmpty()) {
        if (messages)
            messages->push_back("An Internal Error 0x000002 occured.");
        return nullptr;
    }
    CEDOCPage& page = *static_cast<CEDOCPage*>(document->pages.GetHead());
    if (inspectExtracted)
        inspectExtracted(page);
    // Done before the passes below so that masked phrases, no longer in page.phrases, are not met
    // by the walks over that list.
    if (settings.maskPrivateRegions)
        MaskPrivateRegions(pageObject, page);
    // Has to come before ResolveFontFaces, where FaceRequest reads the fixed-pitch bit.
    if (settings.evenWidthsFixedPitch)
        TakeEvenWidthsAsFixedPitch(page.fonts);
    const bool postProcess = (settings.flags & kConvPostProcess) != 0;
    // The kinds read neither fonts, fields nor links: they are set in the charset pass's walk
    // where it can.
    bool kindsDone = false;
    // A false result means that kinds are still to be settled, as after a split or with a pair of
    // blanks; the separate walk below then does it.
    if (settings.flags & kConvFindCharSet)
        kindsDone = ChooseFontCharsets(page, installed, settings, postProcess);
    // Follows the charset pass because the request uses the row chosen there, and because that
    // pass can add split-off fonts that need a face as well.
    ResolveFontFaces(page.fonts);
    for (ListPosition p = page.formFields.GetHeadPosition(); p;)
        if (auto* field = dynamic_cast<CEDOCFormField*>(page.formFields.GetNextValue(p)))
            NormalizeFieldFont(*field, installed);
    if (postProcess) {
        if (settings.flags & kConvLinks)
            ExtractPageLinks(doc, page.hyperlinks, pageObject, page.pageRect);
        if (!kindsDone)
            UnderscoresToTextAndNormalizeKinds(page.phrases);
        AnalyzeVectorGraphics(page);
    }
    return document;
}

void PdfConverter::MaskPrivateRegions(CosObjRef pageObject, CEDOCPage& page)
{
    CosObjRef store, regions;
    CosDictGet(store, pageObject, "OrelPrivAnnots");
    CosDictGet(regions, store, "OrelC_Tideway");
    const int count = CosArrayGetCount(regions);
    if (count <= 0)
        return;
    // All carriers share one id, the highest among the page's paths plus one: paths 3 and 7 give
    // 8, a page without paths gives 1.
    int id = 0;
    for (ListPosition p = page.paths.GetHeadPosition(); p;)
        if (const CEDOCConstruct* path = AsConstruct(page.paths.GetNextValue(p)))
            id = std::max(id, path->id);
    ++id;
    for (int i = 0; i < count; ++i) {
        CosObjRef entry;
        CosArrayGet(entry, regions, i);
        CEDOCRect region;
        // A malformed entry is passed over and the remaining regions still apply.
        if (CosGetType(entry) != kCosTypeDict || !ReadRegion(entry, region))
            continue;
        for (ListPosition p = page.phrases.GetHeadPosition(); p;) {
            // The position is kept because GetNextValue moves p on, which lets the entry be
            // removed without losing the walk. A phrase taken by one region is gone from the list
            // for the next, so it gets one carrier at most.
            ListPosition at = p;
            CEDOCPhrase* phrase = AsPhrase(page.phrases.GetNextValue(p));
            if (!phrase || !region.OverlapsMoreThan(*phrase, 0.5f))
                continue;
            // RemoveAt unlinks the phrase without deleting it; from here the carrier's linkedText
            // holds it.
            page.phrases.RemoveAt(at);
            auto* carrier = new CEDOCPath();
            carrier->id = id;
            // Copies the rectangle part only, so the carrier covers the place of the phrase.
            static_cast<CEDOCRect&>(*carrier) = static_cast<const CEDOCRect&>(*phrase);
            carrier->kind = CEDOCPath::kGeneralPath;
            carrier->paintFlags = CEDOCPath::kCarriesText;
            carrier->linkedText = phrase;
            page.paths.AddTail(carrier);
        }
    }
}

void PdfConverter::ResolveFontFaces(CEDOCObList& fonts)
{
    for (ListPosition p = fonts.GetHeadPosition(); p;)
        if (auto* font = dynamic_cast<CEDOCFont*>(fonts.GetNextValue(p)))
            ResolveFontFace(*font);
}
