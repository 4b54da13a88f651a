/*
 * Builds RTF text by appending control words and text to one string, and adds the font and colour
 * tables only when the result is assembled. The constructor writes the opening words, then page
 * methods append paper size, bookmarks and section breaks in call order. Finish reads that string
 * without changing it and returns a complete document, which SaveUnique puts on disk under a
 * random name. Positions are offsets into the string, so an edit before a remembered offset makes
 * it stale.
 */
#include "htmlengine/writers/rtf/RtfDocument.h"
#include "platform/file/SaveFile.h"
#include "platform/text/Formatted.h"
#include "platform/text/MarkupText.h"

#include "htmlengine/reader/fonts/FontList.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <random>

namespace glean {

namespace {

// Compares exact values, so 360 or -180 counts as sideways.
bool Upright(int32_t degrees) { return degrees == 0 || degrees == 180; }

} // namespace

RtfPaper EffectivePaper(int32_t width, int32_t height, int32_t rotation, const RtfTurnFacts& facts)
{
    bool exchange = !Upright(rotation);
    // The facts matter only while the rotation has not already exchanged the sides, so a page is
    // never exchanged twice. Mode 2 follows the turn angle alone, mode 3 ignores it, and other
    // modes need a turned document and content kind 2. With rotation 0, mode 2 and angle 90, 612 x
    // 792 becomes 792 x 612.
    if (!exchange && facts.rendererHasDocument &&
        (facts.useOcr == 2 || (facts.useOcr != 3 && facts.documentTurned && facts.contentKind == 2)))
        exchange = !Upright(facts.turnAngle);
    return exchange ? RtfPaper{height, width} : RtfPaper{width, height};
}

int32_t PaperTwips(int32_t points)
{
    // Widened before multiplying so that large sizes cannot overflow: 612 gives 12240, while 2000
    // gives 40000 and is capped at 31680.
    const int64_t twips = static_cast<int64_t>(points) * 20;
    return static_cast<int32_t>(std::min<int64_t>(twips, CRtfDocument::kMaxPaperTwips));
}

CRtfDocument::CRtfDocument(const RtfDocumentOptions& options) : options_(options)
{
    body_.reserve(1 << 20);
    // \f3 and \cf2 refer to the second entries of the fixed tables that Finish writes; the numbers
    // must stay in step.
    Append(options_.fixedFont ? "\\ul0\\nosupersub\\cf2\\f3\\fs20" : "\\viewkind1\\viewscale100");
    if (!options_.tableMode) {
        // Twips of the margin itself: whole points would move the text by up to 19 twips.
        const double twips = std::clamp(options_.marginPoints * 20.0, 0.0, double(kMaxPaperTwips));
        const int32_t margin = static_cast<int32_t>(twips);
        Printf("\\margl%d\\margr%d\\margt%d\\margb%d", margin, margin, margin, margin);
        if (options_.tabWords) {
            Append("\\deftab80");
            Append("\\dntblnsbdb\\expshrtn");
        }
    }
}

void CRtfDocument::AppendText(std::string_view text)
{
    if (text.empty()) return;
    // A control word is a backslash that is not itself escaped, letters, then an optional
    // signed number.
    const auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    // Scans backwards over number, sign and letters. After "\fs20", adding "5" would read as size
    // 205 without the blank.
    size_t end = body_.size();
    while (end > 0 && body_[end - 1] >= '0' && body_[end - 1] <= '9') --end;
    if (end < body_.size() && end > 0 && body_[end - 1] == '-') --end;
    size_t letters = end;
    while (letters > 0 && letter(body_[letters - 1])) --letters;
    if (letters < end && letters > 0 && body_[letters - 1] == '\\') {
        size_t slashes = 0;
        for (size_t k = letters; k > 0 && body_[k - 1] == '\\'; --k) ++slashes;
        // An even run is made of escaped backslashes, so "\\par" is literal text and a blank there
        // would show up in the document.
        if (slashes % 2 == 1) body_ += ' ';
    }
    body_.append(text);
}

void CRtfDocument::Printf(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    platform::AppendFormatted(body_, format, args);
    va_end(args);
}

void CRtfDocument::WritePaper(const RtfPaper& paper)
{
    if (paper.width > paper.height) Append("\\landscape");
    if (!options_.tableMode) Printf("\\paperw%d\\paperh%d", PaperTwips(paper.width), PaperTwips(paper.height));
}

void CRtfDocument::WriteBookmark(int32_t pageNumber)
{
    Printf("{\\bkmkstart Pg%d}{\\bkmkend Pg%d}", pageNumber, pageNumber);
}

void CRtfDocument::WritePageMark(int32_t pageNumber)
{
    Append("\\pard\\sb0\\sl-240");
    WriteBookmark(pageNumber);
}

void CRtfDocument::EndPage()
{
    if (options_.tableMode) return;
    // Kept outside the recorded break, so the paragraph is still closed when Finish drops the
    // final break.
    Append("\\par\\pard");
    BreakSection("\\sect\\sectd\\fs24");
}

void CRtfDocument::BreakSection(std::string_view words)
{
    breakStart_ = body_.size();
    body_.append(words);
    breakEnd_ = body_.size();
}

std::string CRtfDocument::Finish(const CFontList* fonts) const
{
    if (!fonts) return Finish(FontLookup());
    return Finish(FontLookup([fonts](int id) { return fonts->FindById(id); }));
}

std::string CRtfDocument::Finish(const FontLookup& fonts) const
{
    std::string out = "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl";
    char line[64];
    if (options_.fixedFont) {
        out += "\n{\\f2 Arial;}\n{\\f3 Arial;}\n}";
        out += "{\\colortbl;\n\\red0\\green0\\blue0;\n\\red0\\green0\\blue0;\n}";
    } else {
        if (fonts)
            for (int id = 2; const CFontListEntry* entry = fonts(id); ++id) {
                std::snprintf(line, sizeof line, "\n{\\f%d ", id);
                out += line;
                out += platform::RtfFaceName(entry->faceName);
                out += ";}";
            }
        std::snprintf(line, sizeof line, "\n{\\f%d Times New Roman;}\n}", kFallbackFontId);
        out += line;
        // The leading semicolon is the empty colour 0, so font id 2 gets colour 1, id 3 colour 2
        // and so on.
        out += "{\\colortbl;";
        if (fonts)
            for (int id = 2; const CFontListEntry* entry = fonts(id); ++id) {
                uint32_t colour = entry->colour & 0xFFFFFF;
                if (options_.tableMode && colour == 0xFFFFFF) colour = 0;
                std::snprintf(line, sizeof line, "\n\\red%u\\green%u\\blue%u;", colour >> 16 & 0xFF, colour >> 8 & 0xFF,
                              colour & 0xFF);
                out += line;
            }
        out += "\n}";
    }
    // The break is last only if nothing was appended since; even one character after it keeps it.
    if (breakEnd_ > breakStart_ && breakEnd_ == body_.size())
        out.append(body_, 0, breakStart_);
    else
        out += body_;
    out += "}\n";
    return out;
}

std::string CRtfDocument::SaveUnique(const std::string& text, const std::string& folder)
{
    std::random_device seed;
    std::mt19937 random(seed());
    std::uniform_int_distribution<int> number(0, 32767);
    for (int attempt = 0; attempt < 1000; ++attempt) {
        // The folder is joined as given, so it must end with its own separator.
        const std::string name = folder + std::to_string(number(random)) + "_" + std::to_string(number(random)) + ".rtf";
        const platform::NewFileResult result = platform::WriteNewFile(name, text, platform::LineEnds::kCrLf);
        if (result == platform::NewFileResult::kExists) continue;
        // Only a name clash is worth another try; any other failure ends the search at once.
        if (result != platform::NewFileResult::kWritten) return {};
        return name;
    }
    return {};
}

} // namespace glean
