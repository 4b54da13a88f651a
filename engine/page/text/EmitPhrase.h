#pragma once
// EmitPhrase: turns one gathered run of glyphs into a phrase of the page with its letters and
// its font: drops runs that are empty, hidden (render mode 7), mostly off the page or not to be
// told from their background; picks the colours, the direction and the font's style flags;
// shares equal fonts of the page; registers the phrase in the page's grid. The page takes the
// phrase and the font. Throws only std::bad_alloc.
struct PendingRun;
struct TextRun;
class ExtractionContext;

// Boxes of the run are in page space already, turned on a turned page.
void EmitPhrase(const PendingRun& run, const TextRun& textRun, ExtractionContext& context);
