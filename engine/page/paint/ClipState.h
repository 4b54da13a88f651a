#pragma once
// The clip state of a page extraction: the clip rectangle and clip path list (the context's
// working path), the clip region, and their save and restore with q and Q through the
// context's object stack. Also builds polygon regions of compound paths, which the cover test
// uses too. Copies of the clip path list and region building are paid from the context's
// PaintState; past it, copies leave the list out and regions are not made. Throws nothing but
// std::bad_alloc.
#include "platform/region/Region.h"

#include <memory>
#include <optional>

class CEDOCPath;
class CEDOCRect;
class ExtractionContext;
class OrelPath;

// Starts the page's clip state once, before its first painter runs: the clip rectangle becomes
// the page rectangle, and so does the clip region when none is set.
void StartClipState(ExtractionContext& context);
// q: pushes a copy of the clip rectangle and clip path list.
void SaveClip(ExtractionContext& context);
// Q, after the interpreter restored its clip path: restores the saved clip state and adds a
// clip marker to the page.
void RestoreClip(OrelPath& clipPath, ExtractionContext& context);
// A clip marker: a rectangle path of kind 8 with one rectangle part of the clip mode's flags.
std::unique_ptr<CEDOCPath> MakeClipMarker(const CEDOCRect& rect, int clipMode);

// The polygons of a compound path's parts under its fill rule; none without parts, past the
// region work left, or when the polygons cannot be converted.
std::optional<platform::Region> RegionFromPath(const CEDOCPath& path, ExtractionContext& context);
// A copy of the clip in force (the working path) for a painted path; the clip path list is left
// out once the page's allowance of copies is spent.
CEDOCPath* CopyClipInForce(ExtractionContext& context);
// Appends a copy of a clip path, without its clip in force, to the clip path list.
void AppendToClipList(ExtractionContext& context, const CEDOCPath& clipPath);
