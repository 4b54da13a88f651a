// probe pictures: every picture the RTF writer embeds for a page, rendered as the writer renders
// it (JPEG at its scale and quality, or PNG with --png) into OUTDIR, one line each with its file,
// its box in page points (left top right bottom) and its size in pixels.
#include "tools/probe/ProbeCommand.h"
#include "tools/probe/ProbeLoad.h"

#include "engine/layout/cleaning/RightToLeft.h"
#include "engine/page/model/CEDOCPage.h"
#include "engine/page/model/CEDOCPath.h"
#include "engine/reader/CosInterface.h"
#include "engine/rtf/loader/PageContext.h"
#include "engine/rtf/page/ShapeWriter.h"
#include "engine/rtf/pageprep/PagePreparation.h"
#include "engine/rtf/render/GdiRenderer.h"
#include "engine/rtf/zones/PageZones.h"
#include "platform/gp/PictureEncoding.h"
#include "platform/text/TextCodec.h"

#include <cstdio>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

// Renders the picture groups of each page in the range to image files and prints their boxes and
// pixel sizes. Each page is loaded and prepared, its loose graphics and those held by its segments
// are gathered into one layer, and that layer is split into groups which are rendered, encoded and
// written one by one. A failed page or picture is reported and changes the exit status, but the
// rest still run. OUTDIR has to exist, because opening a file does not create directories.
int RunPictures(const ProbeArgs& args)
{
    if (args.positional.size() != 2)
        throw std::invalid_argument("usage: pictures --page N FILE OUTDIR [--png] [--password P] [--options HEX]");
    ProbeConversion conversion;
    if (!ReadProbeConversion(args, conversion))
        return kProbeUsage;
    const bool png = args.Flag("--png");
    const std::u16string path = platform::Utf8ToUtf16(args.positional[0]);
    const std::string outdir = args.positional[1];
    const std::string password = ProbePasswordList(args);
    CosDocRef doc;
    CosOpenDocument(doc, path.c_str(), password.data());
    int first = 0, last = 0;
    if (!ProbePageRange(args, CosDocGetPageCount(doc), first, last))
        return kProbeUsage;
    int result = kProbeOk;
    for (int index = first - 1; index < last; ++index) {
        std::unique_ptr<CEDOCDocument> document = LoadProbePage(conversion, doc, index);
        if (!document || document->pages.IsEmpty()) {
            std::printf("page %d: not loaded\n", index + 1);
            result = kProbeFailure;
            continue;
        }
        auto& page = *static_cast<CEDOCPage*>(document->pages.GetHead());
        conversion.settings.currentPage = index;
        PageContext context;
        PageZones zones;
        if (PreparePage(page, conversion.settings, context, zones, IsRightToLeftDominant(page.phrases), nullptr) != 1) {
            std::printf("page %d: not prepared\n", index + 1);
            result = kProbeFailure;
            continue;
        }
        // The page's layer and each segment's, gathered as the writer gathers them.
        std::vector<CEDOCObject*> pageLayer;
        // Paths are gathered ahead of images, and in that order they enter the merge.
        for (CEDOCObList* list : {&page.paths, &page.images})
            for (ListPosition p = list->GetHeadPosition(); p;)
                pageLayer.push_back(list->GetNextValue(p));
        std::vector<CEDOCObject*> layer = MergeOverlappingVectorObjects(pageLayer);
        // Each segment's graphics are merged among themselves and then appended, so this step
        // joins nothing across segments or with the page's layer. The grouping below sees them all
        // together.
        for (const SegmentLayout& segment : zones.layouts) {
            const std::vector<CEDOCObject*> merged = MergeOverlappingVectorObjects(segment.graphics);
            layer.insert(layer.end(), merged.begin(), merged.end());
        }
        int number = 0;
        const int quality = conversion.settings.jpegQuality;
        for (const auto& [group, box] : PictureGroups(layer)) {
            // A copy, so that the colour and box set below do not alter the group itself.
            CEDOCPath shown(*group);
            if (shown.color == kNoColor)
                shown.color = 0xFFFFFF;
            // Assigns the rectangle base alone; the rest of the copied path stays as it is.
            shown.CEDOCRect::operator=(box);
            GdiRenderer renderer;
            // The renderer is asked for the same picture with or without --png; the flag changes
            // only how the raster is encoded and the file's extension.
            RenderedPicture picture = renderer.RenderPicture(shown, quality, 1.3333334f, PictureFileKind::Jpeg, false);
            std::vector<uint8_t> bytes;
            // Without a raster the bytes stay empty, so the check below covers a failed rendering
            // as well as a failed encoding, and the later use of picture.raster is never on null.
            if (picture.raster)
                bytes = gp::EncodeBitmapImage(*picture.raster, quality, png ? gp::PictureKind::Png : gp::PictureKind::Jpeg);
            // The number advances before the outcome is checked, so a failed picture leaves a gap:
            // on page 3 with the second one failing, the files are p3-1.jpg and p3-3.jpg.
            const std::string name = outdir + "/p" + std::to_string(index + 1) + "-" + std::to_string(++number) +
                                     (png ? ".png" : ".jpg");
            if (bytes.empty()) {
                std::printf("%s: not rendered\n", name.c_str());
                result = kProbeFailure;
                continue;
            }
            // The temporary stream is closed at the end of this statement, before the picture's
            // line is printed.
            std::ofstream(name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
            std::printf("%s box %.2f %.2f %.2f %.2f pixels %d x %d\n", name.c_str(), box.left, box.top, box.right,
                        box.bottom, picture.raster->Width(), picture.raster->Height());
        }
    }
    return result;
}

ProbeRegistration reg("pictures", "--page N FILE OUTDIR [--png] [--password P] [--options HEX]", &RunPictures);

} // namespace
