#pragma once
// What the page loop asks of the drawing writer in DXF mode: the templates before the first
// page, and one drawing file per page.
#include <cstdint>

namespace glean {

class CRtfDxfWriter;
class CTextItem;

// Reads what every page file needs; false (with the writer's failure set) ends the conversion
// before any page file is written.
bool StartDxfDocument(CRtfDxfWriter& writer);
// Writes the current page's drawing: the marked items, the page border, the chain's items (in
// drawing order) and the page file. `chain` is null when the page's text is left out. False
// when the page file cannot be written.
bool WriteDxfPage(CRtfDxfWriter& writer, CTextItem* chain);

} // namespace glean
