#pragma once
// ExtractPage: turns one PDF page into one CEDOCPage appended to a document. It sets up the
// page geometry and the extraction context, runs the page's content, its widget appearances
// and its structure tree, cleans the text it found and appends the page. Every failure leaves
// as an exception (the OrelException family, the reader's CosException family, std::bad_alloc);
// the document then gains no page. The caller owns the document and keeps the page's document
// open for the call.
#include "engine/reader/CosHandles.h"

#include <string>

class CEDOCDocument;

// dataFolder: the folder holding "Resource" (CMaps), may be empty. status and
// rasteriserFolder may be null. Returns 0 when the page was extracted (or the page handle was
// null, which appends nothing).
int ExtractPage(CosObjRef page, CosObjRef catalog, CEDOCDocument* document, int options, const char* dataFolder,
                int imageLimit, int* status, const char16_t* rasteriserFolder);

// The CMap folder of a data folder: "Resource" under it, with a separator at the end.
std::string ResourceFolderOf(const char* dataFolder);
