#pragma once
// Fonts and text measures of the HTML writer, in screen pixels: a phrase's font as a request to
// the one font layer, text extents and metrics, the characters a font cannot show, and the
// equality of two phrases' looks that decides whether they join. Fonts that cannot be had
// measure 0, which callers treat as their 1 px minimums. Throws only on allocation failure.
#include "engine/page/model/CEDOCObList.h"
#include "platform/fonts/LogicalFont.h"

#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

class CEDOCFont;
class CEDOCPage;
class CEDOCHyperlink;
class CEDOCPhrase;

namespace CAdjustPhrase {

// A phrase's font as the HTML writer asks for it, with its size in pixels.
class CEDOCLOGFONT : public CEDOCObject {
public:
    // From the phrase's font flags, code page, pitch, family and face.
    static CEDOCLOGFONT Make(const CEDOCPhrase& phrase, int pixelSize);
    // The request with the pixel size as the em height.
    platform::LogicalFontRequest Request() const;

    platform::LogicalFontRequest font; // height 0: the size is `pixelSize`
    int pixelSize = 0;
};

} // namespace CAdjustPhrase

namespace html {

struct TextMeasure {
    int width = 0;
    int ascent = 0;
    int descent = 0;
};

// Widths are those a browser sets the text in (the face's advances scaled without rounding each
// glyph to a pixel), rounded up to whole pixels: a line measured to fit also fits there.
TextMeasure MeasureText(std::u16string_view text, const CAdjustPhrase::CEDOCLOGFONT& font);
// A width in 64ths of a pixel rounded up to whole pixels.
int LayoutPixels(long long width64);

// The largest pixel size from 16 down for which a space in `face` (its height plus the external
// leading) is lower than `height`; 0 when none is.
int FitFontSizeToHeight(int height, const std::string& face);

// The phrase's font size in pixels.
int PhrasePixelSize(const CEDOCPhrase& phrase);

// The height the page itself gives the phrase's text at `pixelSize`: the PDF font's own ascent
// (the phrase's box reaches from the baseline up to it) and descent, not a substituted face's.
// 0 when the page tells none (no font or size, text at a slant, an implausible extent).
int PageTextHeight(const CEDOCPhrase& phrase, int pixelSize);

// The font the last phrase's characters were looked up in, for the next phrase of the same
// font and size; it holds while the fonts it was made for stay unchanged. It also keeps the
// copies of fonts that took another face, by font and face.
struct ShowingFont {
    const CEDOCFont* source = nullptr;
    int pixelSize = 0;
    bool made = false;
    std::shared_ptr<const platform::LogicalFont> font;
    std::vector<std::tuple<const CEDOCFont*, std::string, CEDOCFont*>> faceCopies;
};

// Writes the phrase's characters as both writers write what a face may lack
// (platform::HowToWrite): what is no text becomes a blank, a Latin ligature the face lacks its
// letters, every other character stays for the browser's fonts; blanks at both ends go. In a
// symbol font a character is also looked up at U+F000 plus its code-page byte. With a page,
// a phrase that another face shows more of (platform::CoveringFace) first takes a copy of its
// font in that face, owned by the page's font list.
void ReplaceUnshowableCharacters(CEDOCPhrase& phrase, ShowingFont* kept = nullptr, CEDOCPage* page = nullptr);

// The link the page's links gave the phrase, or none.
const CEDOCHyperlink* PhraseLink(const CEDOCPhrase& phrase);

// Whether two phrases look the same in HTML: style flags, pixel size, colour, face, script
// marks and link target.
bool SameHtmlFont(const CEDOCPhrase& a, const CEDOCPhrase& b);

} // namespace html
