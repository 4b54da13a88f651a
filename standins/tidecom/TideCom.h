#pragma once
// tidecom: the Word server. Converts a PDF document, or a range of its pages, to an RTF document
// through libtideconvlib.so. Paths and passwords are UTF-8. Results are HRESULT values; no
// function throws.

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct Pdf2WordServer Pdf2WordServer;

// The one class this server makes.
#define TIDECOM_CLASS_ID "Tideway.PDF2Word.3"

// Answers 0 once libtideconvlib.so resolves; writes nothing.
int32_t DllRegisterServer(void);
// A new server object for TIDECOM_CLASS_ID, NULL for any other class id (or NULL).
Pdf2WordServer* PDF2Word_Create(const char* classId);
// Stores the mode, which changes nothing; answers 0.
int32_t PDF2Word_SetMode(Pdf2WordServer* server, int mode);
// Writes pages first to last (1-based) of input to output as RTF, whatever output's extension.
// A last page of 0 or below means to the end; a first page below 1 means page 1. Answers 0 on
// success, 0x80070005 for a wrong or missing password, 0x80040200 plus the engine's result code
// for any other engine failure and 0x80004005 for a failure of its own.
int32_t PDF2Word_ConvertFile(Pdf2WordServer* server, const char* input, const char* output,
                             const char* password, int firstPage, int lastPage);
// After a successful PDF2Word_ConvertFile: 36 when the engine left out content that did not decode
// (a damaged content stream, or a JBIG2 image on the last page), else 0.
int32_t PDF2Word_GetWarning(Pdf2WordServer* server);
void PDF2Word_Release(Pdf2WordServer* server);

#ifdef __cplusplus
}
#endif
