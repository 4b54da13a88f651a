#pragma once
/* The exported functions of libgleanhtml: each converts the PDF file at `input` into the HTML
 * file `output`, with a folder of page pictures beside it named after the output's stem with
 * "_files". Paths are UTF-8. One conversion runs at a time in a process; the calls wait for
 * each other. The R variants answer 1 (true) or 0 (false) and never throw; the T variants throw
 * a char* text when the conversion fails (for C++ callers). */
#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define GLEANHTML_EXPORT __attribute__((visibility("default")))

GLEANHTML_EXPORT bool PDF_to_HTML_CBR(const char* input, const char* output);
GLEANHTML_EXPORT bool PDF_to_HTML_CBT(const char* input, const char* output);
GLEANHTML_EXPORT bool PDF_to_HTML_CLR(const char* input, const char* output);
GLEANHTML_EXPORT bool PDF_to_HTML_CLT(const char* input, const char* output);
GLEANHTML_EXPORT int PDF_to_HTML_SBR(const char* input, const char* output);
GLEANHTML_EXPORT int PDF_to_HTML_SBT(const char* input, const char* output);
GLEANHTML_EXPORT int PDF_to_HTML_SLR(const char* input, const char* output);
GLEANHTML_EXPORT int PDF_to_HTML_SLT(const char* input, const char* output);
GLEANHTML_EXPORT int PDF_to_HTML_VB6(const char* input, const char* output);
/* After an R variant answered success (the process's last conversion): 36 when a page's contents did not decode,
 * whole or in part (what they held is missing from the output), else 0. */
GLEANHTML_EXPORT int PDF_to_HTML_Warning(void);
/* "gleanhtml" and the library's version. */
GLEANHTML_EXPORT const char* gleanhtml_IDString(void);
/* Throws the char* text "Test throw from DLL!". */
GLEANHTML_EXPORT void Test_JustThrowException(void);

/* Registration entry points of a library without class factories or type library. */
GLEANHTML_EXPORT int32_t DllGetClassObject(const void* classId, const void* interfaceId, void** object);
GLEANHTML_EXPORT int32_t DllCanUnloadNow(void);
GLEANHTML_EXPORT int32_t DllRegisterServer(void);
GLEANHTML_EXPORT int32_t DllUnregisterServer(void);

#ifdef __cplusplus
}
#endif
