#pragma once
// Placement of the decoded glyphs of a text-showing call on the page. PlaceHorizontalRun walks
// the pen along the baseline, splits the glyphs into runs by gaps, classes, charset rows,
// overprinting and small capitals, drops spaces that negative spacing swallows, adds space runs
// for wide gaps of fonts not known to draw spaces, and advances the run's text matrix.
// PlaceVerticalRun makes one run per glyph of a vertical Type 0 font. Runs go to EmitPhrase.
// Expects a prepared TextRun; throws only std::bad_alloc.
struct TextRun;
class ExtractionContext;

void PlaceHorizontalRun(TextRun& run, ExtractionContext& context);
void PlaceVerticalRun(TextRun& run, ExtractionContext& context);
