#pragma once
// The frame of one RTF document: the body grows page by page in memory; the prologue with the
// font and colour tables, which are only complete after the last page, is put in front when
// the document is finished. Line feeds become CR LF when the text is saved (platform::SaveFile). Positions that
// writers remember are body offsets. Throws nothing but allocation failure.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace glean {

class CFontList;
struct CFontListEntry;

// The font-list entry of an id, or null.
using FontLookup = std::function<const CFontListEntry*(int)>;

struct RtfDocumentOptions {
    bool tableMode = false;    // plain rows: no margins, tab or paper words, no section breaks
    bool fixedFont = false;    // one fixed font table; the document's font list is not read
    double marginPoints = 0;   // one margin for all four sides
    bool tabWords = true;      // "\deftab80" and the spacing words after the margins
};

// The paper of one page: its size in points as written, after any turn.
struct RtfPaper {
    int32_t width = 0;
    int32_t height = 0;
};

// What decides whether a page of rotation 0 or 180 is written turned.
struct RtfTurnFacts {
    bool rendererHasDocument = false;
    int32_t useOcr = 3;
    bool documentTurned = false;
    int32_t contentKind = 1; // 2: the page has no text
    int32_t turnAngle = 0;
};

// The page's paper: width and height exchanged for rotations other than 0 and 180, and for an
// upright page that the renderer turned when the OCR mode asks for it.
RtfPaper EffectivePaper(int32_t width, int32_t height, int32_t rotation, const RtfTurnFacts& facts);

// Twips of `points`, truncated toward zero and capped at 31680.
int32_t PaperTwips(int32_t points);

class CRtfDocument {
public:
    static constexpr int32_t kMaxPaperTwips = 31680;
    static constexpr int32_t kFallbackFontId = 1000000;

    // Opens the body with the view and page-setup words.
    explicit CRtfDocument(const RtfDocumentOptions& options);

    void Append(std::string_view text) { body_.append(text); }
    // Appends text written as is: after a control word a blank ends the word first, which
    // would otherwise swallow the text's first letters or digits.
    void AppendText(std::string_view text);
    void Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    size_t Position() const { return body_.size(); }
    const std::string& Body() const { return body_; }
    std::string& MutableBody() { return body_; }

    // "\landscape" when wider than high, then the paper size (not in table mode).
    void WritePaper(const RtfPaper& paper);
    // The start of a page's text: "\pard\sb0\sl-240" and the page's bookmark.
    void WritePageMark(int32_t pageNumber);
    void WriteBookmark(int32_t pageNumber);
    // The end of a page and the section break after it (not in table mode).
    void EndPage();
    // Writes the words that start the next page's section. The document ends without the last
    // of them when nothing follows it: a break there would only add a blank page.
    void BreakSection(std::string_view words);

    // The whole document: prologue (fonts and colours of ids 2, 3, ... while `fonts` holds
    // them) and body, closed. `fonts` may be null.
    std::string Finish(const CFontList* fonts) const;
    std::string Finish(const FontLookup& fonts) const;

    // Writes `text` to a new file "<folder><n>_<m>.rtf" that did not exist before; answers its
    // name, or "" on failure.
    static std::string SaveUnique(const std::string& text, const std::string& folder);

private:
    RtfDocumentOptions options_;
    std::string body_;
    size_t breakStart_ = 0; // the last section break's words: [breakStart_, breakEnd_)
    size_t breakEnd_ = 0;
};

} // namespace glean
