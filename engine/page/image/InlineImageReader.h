#pragma once
// Inline images for the BI operator: ReadInlineImage reads the dictionary up to ID and the
// data up to EI out of the content being run, and paints the image like an image XObject
// (without a covering region or mask images). ReadInlineImage throws
// StringIterator::EndOfString when the content ends before the data and its end marker (also
// for an indexed colour space without a base name), Tokenizer::InvalidPageContents for an
// unreadable dictionary token, and std::runtime_error "unexpected end of stream" for RunLength
// data cut short. A failure while decoding or converting drops the image silently; an image
// whose filter no inline step decodes is dropped with status bit 2.
#include <cstdint>

class CEDOCImage;
class ContentInterpreter;
class ExtractionContext;
class GraphicsState;
class OrelColorSpace;
class OrelInlineImage;
class Tokenizer;

// With the tokenizer after BI; returns with its cursor after the EI.
void ReadInlineImage(ContentInterpreter& interpreter, Tokenizer& tokenizer);

// The picture of an inline image in 24-bit RGB, or null when it cannot be built. With an
// allowance, the filters' output is taken from it (OrelInlineImage::DecodeData).
CEDOCImage* BuildInlineImage(const double* fillRGB, const OrelInlineImage& image, const OrelColorSpace* fillSpace,
                             int64_t* allowance = nullptr);

void PaintInlineImage(const OrelInlineImage& image, ExtractionContext& context, GraphicsState& state);
