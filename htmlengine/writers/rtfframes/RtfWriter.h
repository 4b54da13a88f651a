#pragma once
// The second RTF writer. Every drawn page becomes one section of the page's size with a
// picture of the page behind the text, picture shapes for images (when images do not go to
// the page picture) and the page's text blocks: lines of column rows each in a frame at its
// place, prose columns as framed columns, full-row blocks as positioned paragraphs. Table mode
// writes column rows as borderless table rows and the rest as plain paragraphs, without
// pictures, margins or sections. The document is built in memory and written once.
//
// Write() answers false, leaving no file under the output name, when the file cannot be
// written; an exception from the page source travels on to the caller, and nothing is written.
// A raised cancel token ends the run after the current page; the pages so far are saved.
#include "htmlengine/reader/objects/ConversionContext.h"
#include "htmlengine/reader/text/TextItem.h"
#include "htmlengine/writers/html/HtmlWriter.h"
#include "htmlengine/writers/rtf/RtfDocument.h"
#include "htmlengine/writers/rtflayout/RtfLayout.h"

#include <cstdint>
#include <string>
#include <vector>

namespace glean {

class CFontList;

struct RtfWriterOptions {
    bool tableMode = false;          // kind 7: table rows and plain paragraphs
    int32_t useOcr = 3;              // 2: no page pictures
    bool imagesToBackground = true;  // images stay in the page picture
    bool vectorGraphics = false;     // strokes and fills go to vector shapes, not the picture
    double margin = 0.0;             // points, every side
    bool randomName = false;         // write to a new "<folder><n>_<m>.rtf" beside the output
    const CCancelToken* cancel = nullptr;
};

class CRtfWriter {
public:
    CRtfWriter(CHtmlPageSource& source, const CFontList* fonts, std::string outputPath, RtfWriterOptions options = {});

    bool Write();
    // The finished document (after Write, also when the file could not be written).
    const std::string& Text() const { return text_; }
    // The file written (the random name when asked for).
    const std::string& WrittenPath() const { return written_; }

    // The block writers: each writes the block that `first` starts and answers the last item it
    // consumed, or null when the chain ended. The band measures must be those of `first`.
    const CTextItem* WritePositionedLines(const CTextItem* first);
    CTextItem* WriteTableRows(CTextItem* first);
    const CTextItem* WriteFrameColumns(CTextItem* first);
    const CTextItem* WriteParagraphBlock(const CTextItem* first);

    void WriteItemText(const CTextItem& item, bool grouped);
    void WriteRunFormat(int32_t fontId);
    void WriteAlignment(const CTextItem& item);

    // For the block writers' callers: the band measures and the last band numbers.
    BandMeasures& Band() { return band_; }
    void SetFlowBand(int32_t band) { flowBand_ = band; }
    void SetFullRowBand(int32_t band) { fullRowBand_ = band; }
    CRtfDocument& Document() { return document_; }

private:
    void WritePage(int32_t pageNumber, const HtmlPageBox& box);
    bool WritePagePicture(int32_t pageNumber, const RtfPaper& paper, const CTextPage& textPage);
    void WriteVectorShapes(const std::vector<VectorPathRecord>& records);
    void WritePictureItem(int32_t pageNumber, const CTextItem& item);

    CHtmlPageSource& source_;
    const CFontList* fonts_;
    std::string output_;
    RtfWriterOptions options_;
    CRtfDocument document_;
    BandMeasures band_;
    std::string text_;
    std::string written_;
    int32_t shapeId_ = 0;
    bool documentTurned_ = false; // the renderer turned some page so far
    int32_t shapeOrder_ = -10000;
    int32_t currentFont_ = 0;
    int32_t flowBand_ = -1;
    int32_t fullRowBand_ = -1;
    int32_t blockKind_ = 0;
};

// Line spacing in twips of a full-row block: the pitch of its lines, or for a single line an
// estimate from its first item snapped to 240, 360 or 480 when near them.
int32_t ParagraphLineSpacing(float blockBottom, float firstTop, float firstBottom, int32_t lineCount);

// Gives the lines (items of `column`) of the prose-column block that `first` starts a
// paragraph-end mark where the font size or font changes, a line is much shorter than its
// neighbour, or the gap before a line grows.
void MarkColumnParagraphEnds(CTextItem* first, int32_t column);

} // namespace glean
