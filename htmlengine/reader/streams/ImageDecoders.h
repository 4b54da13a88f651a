#pragma once
// Plugs the image decoders (DCT, CCITT fax, JBIG2, JPEG 2000) into a conversion's stream pipeline. The driver
// and the tools call this once per conversion context.
#include "htmlengine/reader/objects/ConversionContext.h"

namespace glean {

void PlugImageDecoders(CDecoderPlugins& plugins);

} // namespace glean
