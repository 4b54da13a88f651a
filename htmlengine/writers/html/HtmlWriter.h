#pragma once
// Writes a converted document as one HTML file: every page an absolutely positioned box,
// stacked top to bottom, with a JPEG picture of the page at the bottom and the page's text
// blocks over it as positioned divs, one CSS class per font, in reading order (side-by-side
// columns one after the other) so that what reads the document's order reads the text. The pictures and filelist.xml (the
// list of written files) go into a folder beside the HTML file named after its stem with
// "_files". With vector graphics on, each page's strokes and fills go into a script block of its
// box, drawn by linework.js, instead of into its picture. The HTML is built in memory and
// written at the end.
//
// Write() answers false, leaving neither the HTML file nor what it wrote into the picture
// folder, when a file or the folder cannot be made; an exception from the page source (damaged
// input) does the same cleanup and then travels on to the caller.
#include "htmlengine/reader/render/RenderPage.h"
#include "htmlengine/reader/text/TextPage.h"
#include "htmlengine/writers/layout/PageLayout.h"
#include "platform/gp/Bitmap.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace gp {
class RasterTarget;
}

namespace glean {

class CFontList;

struct HtmlPageBox {
    int32_t width = 0; // whole points, as the box stands before rotation
    int32_t height = 0;
    int32_t rotation = 0;
};

// What the writer needs of the drawn document.
class CHtmlPageSource {
public:
    virtual ~CHtmlPageSource() = default;
    // Page n's box; false when there is no page n (the pages end there).
    virtual bool PageBox(int32_t pageNumber, HtmlPageBox& box) = 0;
    // Page n's text page as its first drawing left it; null when it has none.
    virtual CTextPage* TextPage(int32_t pageNumber) = 0;
    // Draws page n without its text into `raster`; the extents are 64-dpi pixels of the upright
    // page, `scale` multiplies both. With `collectVectors` strokes and fills become the page's
    // vector path records (VectorPaths) instead of pixels.
    virtual void DrawPicture(int32_t pageNumber, gp::RasterTarget& raster, double verticalExtent,
                             double horizontalExtent, double scale, bool skipImages, bool collectVectors) = 0;
    // Whether the last DrawPicture drew what only a picture can show: text turned off the
    // page's axes (left out of the text) or an inline image.
    virtual bool PictureNeeded() const { return false; }
    // The vector path records the last collecting drawing of page n left, handed over.
    virtual std::vector<VectorPathRecord> TakeVectorPaths(int32_t /*pageNumber*/) { return {}; }
    // The decoded image of picture block `block` of page n, as the file stores it; null when
    // it cannot be had.
    virtual std::unique_ptr<gp::Bitmap> PictureBitmap(int32_t /*pageNumber*/, const CTextItem& /*block*/)
    {
        return nullptr;
    }
};

// An image's bitmap turned by 270 degrees (orientation 2) or flipped top to bottom (3), over
// white; null when no raster can be made.
std::unique_ptr<gp::RasterTarget> PictureRaster(const gp::Bitmap& bitmap, int32_t orientation);

struct HtmlWriterOptions {
    int32_t useOcr = 3;              // 2: no page pictures; 3: a picture for every page; 1: pictures
                                     // only when some page of the document has text
    bool imagesToBackground = true;  // images are part of the page pictures
    int32_t jpegQuality = 100;
    double margin = 0.0;             // points cut off the left and top of every page picture
    // Strokes and fills go into a script block of each page box, drawn by the drawing library
    // (copied into the picture folder) instead of into the page picture; only when the library
    // exists.
    bool vectorGraphics = false;
    std::filesystem::path drawingLibrary;
    const CCancelToken* cancel = nullptr; // looked at between pages; a cancelled run writes nothing
};

class CHtmlWriter {
public:
    // Page pictures are at most this many pixels on their longer side.
    static constexpr double kPictureSide = 1000.0;

    CHtmlWriter(CHtmlPageSource& source, const CFontList* fonts, std::filesystem::path outputPath,
                HtmlWriterOptions options = {});
    bool Write();

    // The picture folder's name beside the output (stem + "_files"), and its full path.
    static std::string PictureFolderName(const std::filesystem::path& outputPath);
    // The size of a page picture for a page box as displayed (points): (width, height) pixels.
    static std::pair<int32_t, int32_t> PictureSize(int32_t pageWidth, int32_t pageHeight, double* scale = nullptr);

    const std::string& Head() const { return head_; }
    const std::string& Body() const { return body_; }

private:
    void WritePage(int32_t pageNumber, const HtmlPageBox& box);
    void AddFontClass(int32_t fontId);
    void WriteRuns(const CTextItem& block);
    bool RenderPagePicture(int32_t pageNumber, int32_t pageWidth, int32_t pageHeight, const std::string& file);
    void WritePictureBlock(int32_t pageNumber, const CTextItem& block, double left, double top);
    void WriteVectorScript(const std::vector<VectorPathRecord>& records);
    bool DrawsVectors() const { return options_.vectorGraphics && libraryFound_; }
    std::string NextPictureName();
    bool MakePictureFolder();
    void Cleanup();
    void AppendBody(const char* format, ...) __attribute__((format(printf, 2, 3)));

    CHtmlPageSource& source_;
    const CFontList* fonts_;
    std::filesystem::path output_;
    HtmlWriterOptions options_;
    std::set<int32_t> fontClasses_;
    std::string head_;
    std::string body_;
    std::string list_;
    std::filesystem::path pictureFolder_;
    std::string relativeFolder_;
    bool madeFolder_ = false;
    std::vector<std::filesystem::path> written_;
    int32_t pictureCount_ = 0;
    int32_t verticalOffset_ = 0;
    bool documentHasText_ = false;
    bool libraryFound_ = false;
    bool wroteScript_ = false;
};

} // namespace glean
