#pragma once
// StructureTreePass: gives the marked content of the page being extracted the alternate text
// ("Alt") of the structure elements that own it. Only elements of this page match: those whose
// /Pg, or the /Pg of their nearest ancestor element that has one, is the page, since MCIDs
// are numbered per page. The walk visits each indirect dictionary and array once and stops
// at a fixed depth, so a tree whose kids lead back to an ancestor ends. Throws what reading
// the document's objects throws (the CosException family) and std::bad_alloc.
#include "engine/reader/CosHandles.h"

class ExtractionContext;

void StructureTreePass(ExtractionContext& context, CosObjRef catalog, CosObjRef page);
