#pragma once
// pagerender: opens PDF documents, counts their pages and writes page pictures. Paths and
// passwords are UTF-8. No function throws; every one may be called from any thread.
//
// Handles count from 1 and are never reused; close each one with ClosePDF.

#ifdef __cplusplus
extern "C" {
#endif

// A handle above 0 when the document opens with `password` (empty or null: none); -1 when a
// password is needed or this one is wrong; -2 when the file cannot be read or its encryption
// is not supported.
int OpenPDF(const char* path, const char* password);
// 1, or 0 for an unknown handle.
int ClosePDF(int handle);
// The page count, or -1 for an unknown handle.
int GetPageNum(int handle);
// The page's size in whole points after its rotation; 0 for an unknown handle or page.
int GetPageWidth(int handle, int page);
int GetPageHeight(int handle, int page);
// Writes pages `first` to `last` into `folder` (made when missing), one picture each, named
// `prefix` + the page number in four digits or more + the format's extension (page 6 is
// "0006.png" whatever the range). Formats: 1 BMP, 2 JPEG, 3 TIFF,
// 4 PNG, 5 GIF, 6 PCX, 7 TGA; depth 24, 8 or 1; `resolution` in dots per inch. A first page
// below 1 means 1; a last page below 1 or past the count means the count. The number of
// pictures written, or 0 with none of them left behind. `reserved` is not read.
int ExportIMG(int handle, const char* folder, const char* prefix, int format, int resolution, int depth,
              int first, int last, int reserved);

// After ExportIMG succeeded on `handle`: 36 when a page it drew lost contents that did not
// decode (the picture shows what came before the damage), else 0; 0 for an unknown handle.
int ExportIMG_Warning(int handle);

#ifdef __cplusplus
}
#endif
