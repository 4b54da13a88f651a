#include "platform/fonts/SansLineMetrics.h"

#include "platform/fonts/LogicalFont.h"

namespace platform {

bool MeasureSansLine(int emPixels, SansLineMetrics& metrics)
{
    if (emPixels <= 0)
        return false;
    LogicalFontRequest request;
    request.face = "Arial";
    request.height = -emPixels;
    std::shared_ptr<const LogicalFont> font = CreateLogicalFont(request);
    // Only the face itself (or its stand-in) answers; another face would give other lines.
    int width = 0;
    if (!font || font->FaceName() != "Arial" || !font->TextExtent(u"", width))
        return false;
    metrics.height = font->Metrics().height;
    metrics.externalLeading = font->Metrics().externalLeading;
    return true;
}

} // namespace platform
