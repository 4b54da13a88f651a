#pragma once
// The link pass of a page: ExtractPageLinks makes one CEDOCHyperlink2 per usable link or movie
// annotation of a page; AssignHyperlinksToPhrases ties the page's text, images and paths to
// the link areas that cover them. Link targets are the PDF's own bytes, kept as data. Missing
// or malformed annotation entries give no link; only the handle interface's own exceptions
// (a damaged file) pass through.
#include "engine/reader/CosHandles.h"

class CEDOCObList;
class CEDOCRect;

// Appends to `links` (the page's list 6) one CEDOCHyperlink2 per usable link annotation of
// the page dictionary `page`; `pageRect` is the extracted page's rectangle, which turned pages
// map into.
void ExtractPageLinks(CosDocRef doc, CEDOCObList& links, CosObjRef page, const CEDOCRect& pageRect);

// Maps box (x0, y0, x1, y1) of an unturned page into the page turned by `rotation` degrees
// (0, 90, 180, 270 or -90; others leave it), then normalises it.
void RotateBoxForPage(int rotation, double box[4], const CEDOCRect& pageRect);

// Marks the phrases, images and paths of `objects` that the links of `links` cover (state 10
// or 11 and their linked object). The later link wins.
void AssignHyperlinksToPhrases(CEDOCObList& links, CEDOCObList& objects, int rotation);
