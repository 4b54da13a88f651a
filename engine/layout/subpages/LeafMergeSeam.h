#pragma once
// The segment merging passes the leaf passes call, behind one seam: each forwards to the
// pass of the same name. Until a pass is in place its stand-in changes nothing and reports
// no change, so the leaf passes run (without that repair) and stay correct. Nothing here
// throws except on allocation failure.
class BStructSegment;
class BSubpage;
class BTextSegment;
class BWSZones;
class CEDOCObList;
class CEDOCPage;
class CEDOCRect;

namespace leaf_merge {

void CutTextAroundStructures(const BWSZones& zones, CEDOCObList& textSegments, CEDOCObList& structSegments,
                             CEDOCPage& page);
bool AbsorbStructureNeighbours(const BWSZones& zones, BSubpage& node, CEDOCObList& rulePaths, CEDOCPage& page);
bool ConvertTextLikeStructures(const BWSZones& zones, BSubpage& node, CEDOCObList& structures,
                               CEDOCObList& rulePaths, CEDOCPage& page, int flowMode);
bool ReadoptGraphics(const BWSZones& zones, const CEDOCObList& first, const CEDOCObList& second, BSubpage& node);
bool PruneEmptySegments(const BWSZones& zones, CEDOCObList& textSegments);
bool MergeTableSegment(const BWSZones& zones, BStructSegment& segment, BSubpage& node, CEDOCObList& segments,
                       CEDOCObList& blockers, CEDOCPage& page);
bool TryMergeStructSegments(const BWSZones& zones, BStructSegment& giver, BStructSegment& receiver, BSubpage& node,
                            CEDOCObList& blockers, CEDOCPage& page);
bool TryAbsorbTextIntoStructure(const BWSZones& zones, BTextSegment& text, BStructSegment& structure,
                                BSubpage& node, CEDOCObList& blockers);
bool JoinTextSegments(const BWSZones& zones, BSubpage& node, bool deleteJoined, CEDOCPage& page);

} // namespace leaf_merge
