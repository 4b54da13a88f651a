#pragma once
// probe layout --what structures: the structure segments found before and after the text
// rectangles of a page (ruled tables, a ruled line-number column, wide lists, then charts),
// each as "struct KIND [flags] left top right bottom: [words]", then the text rectangles
// left over as "rect left top right bottom: [words]". The page keeps owning its objects.
class CEDOCPage;

void PrintPageStructures(CEDOCPage& page);
