#pragma once
// The writer of output kind 5: every drawn page becomes one RTF section of the page's paper
// size with the page's text as positioned paragraphs (frame blocks, flow text, table columns),
// and the document is saved once after the last page with the font and colour tables in front.
// In DXF mode the same page loop hands each page to the drawing writer instead.
//
// The writer is the working record of one conversion: the block writers (flow text, frame
// blocks, table columns, shapes) read and change its page state directly. It borrows the page
// source and the font list. Run() answers false, leaving no file under the output name, when
// the output cannot be written or anything in the page loop throws; a raised cancel token ends
// the loop after the current page and the pages written so far are saved.
#include "htmlengine/reader/objects/ConversionContext.h"
#include "htmlengine/writers/html/HtmlWriter.h"
#include "htmlengine/writers/rtf/RtfDocument.h"
#include "platform/text/RtfUnits.h"
#include "htmlengine/writers/rtf/RtfDrawing.h"
#include "htmlengine/writers/rtf/RtfFontMeasure.h"
#include "htmlengine/writers/rtflayout/RtfLayout.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace glean {

class CDxfDrawing;
class CFontList;

// The entry's parameters and the process-wide options that the writer reads.
struct RtfDxfParameters {
    bool tableMode = false;  // plain rows and table rows instead of positioned text
    int32_t fixedFont = 0;   // nonzero: all text in one fixed font, pages 612 by 792 points
    bool randomName = false; // written to a new "<folder><n>_<m>.rtf" beside the output path
    bool absolute = false;   // paragraphs written as frames
    int32_t dxfVersion = 0;  // nonzero: one DXF drawing per page
    std::string dxfTemplateFolder; // the drawings' header and footer; empty: DXF/ beside the program

    int32_t useOcr = 3;
    double margin = 0.0; // points, all four sides
    bool vectorGraphics = false;
    bool smartVectors = true;
    bool imagesToBackground = true;
    int32_t columnMinWidth = 1944; // twips: the narrowest column the table detection accepts
    const CCancelToken* cancel = nullptr;
};

// The vertical text state of the page being written (twips, y downward).
struct RtfTextState {
    int32_t cursor = 0;     // bottom of the last paragraph written
    int32_t lineBottom = 0; // the current line's bottom
    double carry = 0.0;     // the previous line's part below its baseline (4/23 of its height)
    // Column sections: the cursor and carry at the section's start, the bottom of its tallest
    // column.
    int32_t savedCursor = 0;
    double savedCarry = 0.0;
    int32_t tallestColumnBottom = 0;
};

// What a page loop tells beside the document.
struct RtfDxfStatistics {
    int32_t pages = 0;
    int32_t overlapSkippedPages = 0; // pages whose text the overlap rule left out
    std::vector<int32_t> overlapSkipped;
};

class CRtfDxfWriter {
public:
    static constexpr int32_t kMaxMarkedItems = 99;
    static constexpr int32_t kMaxOverlaps = 200;
    static constexpr int32_t kMaxTwips = platform::kMaxRtfTwips;

    CRtfDxfWriter(CHtmlPageSource& source, const CFontList* fonts, std::string outputPath,
                  RtfDxfParameters parameters);
    ~CRtfDxfWriter();
    CRtfDxfWriter(const CRtfDxfWriter&) = delete;
    CRtfDxfWriter& operator=(const CRtfDxfWriter&) = delete;

    // The whole conversion; true when the file (or, in DXF mode, every page file) was written.
    bool Run();
    // Why Run() answered false.
    const std::string& Failure() const { return failure_; }
    // The name the document was saved under (differs from the output path with randomName).
    const std::string& SavedPath() const { return savedPath_; }
    const std::string& OutputPath() const { return output_; }
    const RtfDxfStatistics& Statistics() const { return statistics_; }
    // The document as it would be saved; valid after Run() in RTF mode.
    const std::string& Text() const { return text_; }

    // Consecutive pairs of the chain in which one item's centre lies strictly inside the
    // other's box; counting stops above `limit`.
    static int32_t CountOverlaps(const CTextItem* chain, int32_t limit);

    // ---- The working record of the block writers ----
    RtfDxfParameters parameters;
    CHtmlPageSource& source;
    const CFontList* fonts;
    CRtfDocument document;
    CFontMeasure measure;
    RtfPageState pageState;
    RtfTextState text;

    int32_t pageNumber = 0;
    CTextPage* textPage = nullptr;
    CRenderPage* pageRecord = nullptr; // the page's drawing record as the layout order saw it
    double pageWidth = 0;              // effective, points
    double pageHeight = 0;
    bool pagePictureMode = true; // images stay in the page picture
    bool vectorMode = false;     // vector shapes are written
    bool pictureWritten = false; // a page picture lies behind the text
    int32_t shapeCount = 0;      // next shape id

    bool absoluteFrameOpen = false;
    bool linkOpen = false;
    int32_t currentFontId = 0;
    const CTextItem* firstTextItem = nullptr; // the page's first text item written
    // Where tab stops of the paragraph being written go (-1 = none), and the start of the
    // current line's text in table paragraphs.
    long paragraphStart = -1;
    long lineTextStart = -1;
    long lastSpaceBefore = -1; // the last space-before number a table paragraph remembered
    int32_t lastTableBand = -1;
    int32_t lastFlowBand = -1;
    std::vector<CTextItem*> marked; // items marked for a text box
    // The page's vector paths not yet written, in drawing order (vector mode).
    std::deque<VectorPathRecord> vectorRecords;
    size_t clipCursor = 0; // where the search of the page's clip records left off
    std::unique_ptr<CDxfDrawing> drawing; // DXF mode: handles and templates of the whole run

    double MarginPoints() const { return parameters.margin; }

private:
    void StartDocument();
    void WritePage(const HtmlPageBox& box);
    void WriteChain(CTextItem* chain);
    void ResetPageState();
    bool PagePictureDue() const;
    bool Save();

    std::string output_;
    std::string failure_;
    std::string savedPath_;
    std::string text_;
    RtfDxfStatistics statistics_;
    std::unique_ptr<CRenderPage> recordCopy_;
    bool documentTurned_ = false; // the renderer turned some page upright
};

} // namespace glean
