#pragma once
// A real file's page run through content handlers into an extraction context set up as page
// extraction sets it (the grid over the media box, the rotation, the page rectangle and the clip
// region from the crop box), the shape every phrase that text showing leaves must have, and the
// folder of the CMaps.
#include "engine/page/content/ContentHandlers.h"
#include "engine/page/extract/ExtractionContext.h"
#include "engine/page/font/FontTextInfo.h"
#include "engine/page/model/CEDOCFont.h"
#include "engine/page/model/CEDOCLetter.h"
#include "engine/page/model/CEDOCPhrase.h"
#include "engine/page/paint/ClipState.h"
#include "engine/page/paint/PathPainter.h"
#include "engine/page/paint/PatternFill.h"
#include "engine/page/paint/ShadingFill.h"
#include "engine/page/resources/OrelPage.h"
#include "engine/page/resources/OrelXObject.h"
#include "engine/reader/CosHandles.h"
#include "engine/reader/CosInterface.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

namespace corpus_page {

// The data folder scripts/install-cmaps.sh fills; composite fonts read their CMaps there.
inline std::string DataFolder()
{
    const char* cache = std::getenv("XDG_CACHE_HOME");
    const char* home = std::getenv("HOME");
    std::filesystem::path base =
        cache && *cache ? std::filesystem::path(cache) : std::filesystem::path(home ? home : "") / ".cache";
    return (base / "tideway-data").string();
}

inline double BoxNumber(CosObjRef array, int index)
{
    CosObjRef element;
    CosArrayGet(element, array, index);
    return CosGetNumber(element);
}

// Runs the page's content with `handlers`; with `fontInfos` the text information of every font
// its resources name is built first.
inline void RunPage(CosObjRef page, ExtractionContext& context, ContentHandlers& handlers, bool fontInfos = false)
{
    CosObjRef media = GetInheritedAttribute(page, "MediaBox");
    CEDOCRect box(static_cast<float>(BoxNumber(media, 0)), static_cast<float>(BoxNumber(media, 3)),
                  static_cast<float>(BoxNumber(media, 2)), static_cast<float>(BoxNumber(media, 1)));
    CosObjRef crop = GetInheritedAttribute(page, "CropBox");
    CEDOCRect cropBox = box;
    if (CosGetType(crop) == kCosTypeArray)
        cropBox = CEDOCRect(static_cast<float>(BoxNumber(crop, 0)), static_cast<float>(BoxNumber(crop, 3)),
                            static_cast<float>(BoxNumber(crop, 2)), static_cast<float>(BoxNumber(crop, 1)));
    cropBox.IntersectWith(box);
    context.grid = std::make_unique<SpatialGrid>(box, 15, 15);
    const double w = box.Width(), h = box.Height();
    switch (CosGetInt(GetInheritedAttribute(page, "Rotate"))) {
    case 90:
        context.rotationMatrix = std::make_unique<OrelMatrix>(0, -1, 1, 0, 0, w);
        break;
    case 180:
        context.rotationMatrix = std::make_unique<OrelMatrix>(-1, 0, 0, -1, w, h);
        break;
    case 270:
    case -90:
        context.rotationMatrix = std::make_unique<OrelMatrix>(0, 1, -1, 0, h, 0);
        break;
    default:
        break;
    }
    OrelRect rect(cropBox.left, cropBox.top, cropBox.right, cropBox.bottom);
    if (context.rotationMatrix)
        rect.Transform(*context.rotationMatrix, rect);
    rect.Normalize();
    CEDOCRect& pageRect = context.Page()->pageRect;
    pageRect = CEDOCRect(static_cast<float>(rect.left), static_cast<float>(rect.top),
                         static_cast<float>(rect.right), static_cast<float>(rect.bottom));
    context.workingPath.CEDOCRect::operator=(pageRect);
    context.clipRegion = platform::Region::FromRect(static_cast<int>(pageRect.left), static_cast<int>(pageRect.top),
                                                    static_cast<int>(pageRect.right),
                                                    static_cast<int>(pageRect.bottom));
    VisitedXObjectSet visited;
    OrelPage orelPage(page, nullptr, &visited);
    if (fontInfos)
        AddFontTextInfosOfResources(orelPage, context.fontSummaries, context.cmapCache);
    orelPage.GetPageInterpreter().SetHandlers(&handlers);
    orelPage.RunContents(&context);
}

// Every phrase has a font of the page and one letter per unit of its text, each letter its unit
// and a box the right way round; the visible units are counted into `units` when given. Plain
// comparisons, with a failure only where one does not hold: an assertion per letter would cost
// more than the text showing it checks.
inline void ExpectWellFormedPhrases(const CEDOCPage& page, std::map<char16_t, int>* units = nullptr)
{
    const CEDOCObList& phrases = page.phrases;
    for (ListPosition pos = phrases.GetHeadPosition(); pos;) {
        const auto* phrase = static_cast<const CEDOCPhrase*>(phrases.GetNext(pos));
        if (!phrase->font) {
            ADD_FAILURE() << "a phrase without a font";
            return;
        }
        if (!page.fonts.Find(phrase->font))
            ADD_FAILURE() << "a phrase's font is not among the page's";
        if (phrase->letters.GetCount() != phrase->text.GetLength()) {
            ADD_FAILURE() << phrase->letters.GetCount() << " letters for " << phrase->text.GetLength() << " units";
            return;
        }
        int index = 0;
        for (ListPosition lp = phrase->letters.GetHeadPosition(); lp; ++index) {
            const auto* letter = static_cast<const CEDOCLetter*>(phrase->letters.GetNext(lp));
            const char16_t unit = phrase->text.GetAt(index);
            if (letter->charCode != unit)
                ADD_FAILURE() << "letter " << index << ": code " << int{letter->charCode} << ", unit " << int{unit};
            if (!(letter->left <= letter->right) || !(letter->top >= letter->bottom))
                ADD_FAILURE() << "letter " << index << ": box " << letter->left << ' ' << letter->top << ' '
                              << letter->right << ' ' << letter->bottom;
            if (units && letter->state == 0 && phrase->state != 1)
                ++(*units)[unit];
        }
    }
}

// The path painters, with forms run where they are painted; text and images are left out.
class PathPaintingHandlers : public ContentHandlers {
public:
    void PaintPath(OrelPath& path, ExtractionContext& context) override { ::PaintPath(path, context); }
    void SaveClip(ExtractionContext& context) override { ::SaveClip(context); }
    void RestoreClip(OrelPath& clipPath, ExtractionContext& context) override { ::RestoreClip(clipPath, context); }
    void FillWithPattern(OrelPath& path, ExtractionContext& context, GraphicsState& state) override
    {
        ::FillWithPattern(path, context, state);
    }
    void FillShading(OrelShading& shading, OrelPath& clipPath, ExtractionContext& context,
                     GraphicsState& state) override
    {
        ::FillShading(shading, clipPath, context, state);
    }
    void PaintXObject(OrelXObject& xobject, ExtractionContext& context, GraphicsState&) override
    {
        if (xobject.GetSubtype() == "Form")
            xobject.RunContents(&context);
    }
};

} // namespace corpus_page
