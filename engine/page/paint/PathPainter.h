#pragma once
// Path painting: turns the interpreter's painted or clipping path into one compound CEDOCPath of
// the page (page list 2) whose parts are lines, rectangles and curves in page space, keeps the
// clip rectangle, clip region and clip path list of the extraction context for clip modes, and
// marks the text that a fill covers. Reads the path's graphics state (which must be set) and
// the context's page, counters, options and matrices. Throws nothing but std::bad_alloc.
class CEDOCPath;
class ExtractionContext;
class OrelPath;

void PaintPath(OrelPath& path, ExtractionContext& context);

// The kind of a finished compound path from its parts; a single part may take its place.
void FinishPath(CEDOCPath& path, bool general, int mode, const ExtractionContext& context);
// The compound path becomes its only part, which keeps the compound's clip in force.
void PromoteSinglePart(CEDOCPath& path);
// `target` takes every field of `source`, owned objects included; `source` keeps none of them.
void TakeOverPath(CEDOCPath& target, CEDOCPath& source);
