#include "htmlengine/writers/rtf/DxfPages.h"

#include "htmlengine/writers/rtf/RtfDxfWriter.h"

namespace glean {

bool StartDxfDocument(CRtfDxfWriter& /*writer*/) { return false; }

bool WriteDxfPage(CRtfDxfWriter& /*writer*/, CTextItem* /*chain*/) { return false; }

} // namespace glean
