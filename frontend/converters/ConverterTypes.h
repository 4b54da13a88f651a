#pragma once
// The exports Quillbox calls in its four converter libraries. Every text is UTF-8; every path is
// absolute. The converters are found by these names and types only, so a replacement library
// binds by keeping them.

#include <cstdint>

extern "C" {

// gleanhtml: converts the document at input to an HTML file at output; non-zero on success.
typedef int (*PdfToHtmlExport)(const char* input, const char* output);
// gleantext: writes the document's plain text at output; non-zero on success.
typedef int (*PdfToTextExport)(const char* input, const char* output);

// pagerender: a handle above 0 is an open document; 0 or below is a failure, -2 meaning the file
// cannot be read at all (any other negative answer: a password is needed).
typedef int (*OpenPdfExport)(const char* path, const char* password);
typedef int (*ClosePdfExport)(int handle);
typedef int (*GetPageNumExport)(int handle);
typedef int (*GetPageSizeExport)(int, int);
// Writes one picture per page from first to last into folder, each named by its page number
// ("0006" plus the format's extension for page 6) after the prefix; above 0 on success.
typedef int (*ExportImgExport)(int handle, const char* folder, const char* prefix, int format, int resolution,
                               int colorDepth, int firstPage, int lastPage, int reserved);

// tidecom, the Word server, as a C interface. Results are HRESULT values: 0 is success, any
// other non-negative value a soft failure, a negative value an error.
typedef struct Pdf2WordServer Pdf2WordServer;
typedef int32_t (*DllRegisterServerExport)(void);
// A new object of the class classId ("Tideway.PDF2Word.3"); NULL for a class it does not make.
typedef Pdf2WordServer* (*Pdf2WordCreateExport)(const char* classId);
typedef int32_t (*Pdf2WordSetModeExport)(Pdf2WordServer* server, int mode);
// A last page of 0 or below converts to the end of the document.
typedef int32_t (*Pdf2WordConvertFileExport)(Pdf2WordServer* server, const char* input, const char* output,
                                             const char* password, int firstPage, int lastPage);
typedef void (*Pdf2WordReleaseExport)(Pdf2WordServer* server);

// Warnings beside a success, where a converter can tell them: the engine's code (36: content that
// did not decode was left out), 0 for none. The Word server answers for its object's last
// conversion, gleanhtml and gleantext for the process's last conversion, pagerender for the
// handle's last export. A converter without the export cannot tell.
typedef int32_t (*Pdf2WordGetWarningExport)(Pdf2WordServer* server);
typedef int (*PdfToTextWarningExport)(void);
typedef int (*PdfToHtmlWarningExport)(void);
typedef int (*ExportImgWarningExport)(int handle);
}

namespace quillbox {

// Image format codes: 1 .bmp, 2 .jpg, 3 .tif, 4 .png, 5 .gif, 6 .pcx, 7 .tga; other codes none.
const char* ImageFormatExtension(int code);

}  // namespace quillbox
