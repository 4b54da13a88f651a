#pragma once
// PdfConverter: one conversion's converter. Its page loader turns one page of an open document
// into the engine's model as every writer wants it: extracted with the conversion's option
// word, private regions masked, a charset chosen per font, faces resolved to the names the
// writers put in their output, form-field fonts named, links read, phrase kinds settled and
// the vector graphics cleaned. The reader's and the page interpreter's exceptions pass through
// the loader; it holds nothing when they do. One converter serves one conversion on one
// thread.
#include "engine/reader/CosHandles.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CEDOCDocument;
class CEDOCObList;
class CEDOCPage;
class InstalledFontTable;
struct ConversionSettings;

class PdfConverter {
public:
    // Loads page `pageIndex` (from 0). `dataFolder` holds the "Resource" CMap folder;
    // `rasterFolder` is the JBIG2 rasteriser's folder (empty: JBIG2 images are not
    // rasterised); `installed` may be null. Null when the extraction fails or gives no page
    // (then, when `messages` is given, an internal-error message is appended to it).
    std::unique_ptr<CEDOCDocument> LoadPage(CosDocRef doc, int pageIndex, const ConversionSettings& settings,
                                            const std::string& dataFolder, std::vector<std::string>* messages,
                                            const std::u16string& rasterFolder, const InstalledFontTable* installed);

    // Phrases lying more than half inside a region stored under the page's "OrelPrivAnnots"
    // become paths that carry them (kind 8, CEDOCPath::kCarriesText), appended to the page's paths.
    static void MaskPrivateRegions(CosObjRef pageObject, CEDOCPage& page);
    // Every font's face becomes the face its request is answered with.
    static void ResolveFontFaces(CEDOCObList& fonts);

    // When set, the loader shows it each page as extracted, before the loader's own passes
    // (inspection tools print what the passes changed).
    std::function<void(const CEDOCPage&)> inspectExtracted;

    // An image of the page loaded last could not be decoded (JBIG2).
    bool jbig2Failed = false;
    // The same for any page loaded by this converter.
    bool anyJbig2Failed = false;
    // A page loaded by this converter left part of its content out (a content stream that did
    // not decode, a fill whose pattern fails ...) or took a default page for boxes that
    // enclose nothing.
    bool anyPageWarning = false;
};
