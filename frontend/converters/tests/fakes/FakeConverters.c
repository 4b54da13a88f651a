/* A stand-in for every converter library, for tests. Built once per library name, and once more
 * with FAKE_BARE, which leaves every converter export out.
 *
 * Calls are appended, one line each, to the file named by FAKE_CONVERTER_CALLS. An export whose
 * name is listed in FAKE_CONVERTER_FAIL fails ("PDF_to_Text_VB6:nofile" answers success without a
 * file, "PDF2Word_ConvertFile:sfalse" answers S_FALSE, "PDF2Word_ConvertFile:0x8004020B" that
 * HRESULT). Documents are small text files: they start
 * with "%PDF", hold "pages=N" and, when they need one, "password=WORD"; "damaged" makes one
 * unreadable, and "warning" makes every conversion report content left out (36). While the file named by FAKE_CONVERTER_GATE is missing, every conversion waits for
 * it (a slow conversion whose end a test decides); with FAKE_CONVERTER_GATE_ONCE set, each
 * conversion let through takes the file away again. */
#define _POSIX_C_SOURCE 200809L
#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

/* Default visibility keeps the exports findable by a loader even when the build hides symbols. */
#define EXPORT __attribute__((visibility("default")))

/* Stands outside the FAKE_BARE guard, so the bare build still loads as a library and has this one
   symbol. */
EXPORT int FakeConverterMarker(void) { return 1; }

#ifndef FAKE_BARE

/* Opens and closes the file on each call, so a line is on disk before the export goes on and a
   test can read the list while a conversion is still under way. An unset or empty path, or one
   that cannot be opened, drops the line silently. */
static void Record(const char* format, ...) {
    const char* path = getenv("FAKE_CONVERTER_CALLS");
    if (!path || !*path) return;
    FILE* file = fopen(path, "a");
    if (!file) return;
    va_list args;
    va_start(args, format);
    vfprintf(file, format, args);
    va_end(args);
    fputc('\n', file);
    fclose(file);
}

/* Returns NULL when the name is not listed, "" when it is listed alone, and otherwise the text
   after the colon. That text is not cut at the next comma: in "PDF_to_Text_VB6:nofile,OpenPDF" the
   mode reads "nofile,OpenPDF", so an entry whose mode is compared whole must come last. */
static const char* FailMode(const char* name) {
    const char* list = getenv("FAKE_CONVERTER_FAIL");
    size_t length = strlen(name);
    for (const char* at = list; at && (at = strstr(at, name)) != NULL; at += length) {
        /* A match counts only as a whole entry. "ExportIMG" is not found in "ExportIMG_Warning",
           because the next character is '_' and not a comma, a colon or the end. */
        if ((at == list || at[-1] == ',') && (at[length] == '\0' || at[length] == ',' || at[length] == ':'))
            return at[length] == ':' ? at + length + 1 : "";
    }
    return NULL;
}

/* Tries the gate file every 5 ms without a time limit, so a test that sets a gate must create the
   file in the end. An unset or empty variable means no waiting. */
static void WaitAtGate(void) {
    const char* gate = getenv("FAKE_CONVERTER_GATE");
    if (!gate || !*gate) return;
    const struct timespec pause = {0, 5 * 1000 * 1000};
    FILE* file;
    while ((file = fopen(gate, "r")) == NULL) nanosleep(&pause, NULL);
    fclose(file);
    const char* once = getenv("FAKE_CONVERTER_GATE_ONCE");
    /* With the gate removed, the next conversion waits until the test creates the file anew. */
    if (once && *once) remove(gate);
}

/* The result of fclose counts too, because buffered text may reach the disk only there and a full
   disk would show up at that point. */
static int WriteFile(const char* path, const char* text) {
    FILE* file = fopen(path, "w");
    if (!file) return 0;
    fputs(text, file);
    return fclose(file) == 0;
}

/* Handles index these arrays directly. Numbering starts at 1, so 0 is never a valid handle, and
   numbers are not reused after ClosePDF: one process can open 255 documents. */
enum { kHandles = 256 };
static int g_pages[kHandles];
static int g_open[kHandles];
static int g_imageWarning[kHandles];
static int g_next = 1;

/* Lets a test see handles that were opened but not closed; 0 means that each one was given back. */
EXPORT int FakeOpenHandles(void) {
    int open = 0;
    for (int i = 0; i < kHandles; ++i) open += g_open[i];
    return open;
}

/* Gives a positive handle, -2 for a file that cannot be opened or read as a document, and -1 for a
   wrong password, a forced failure or used-up handles. Just the first 511 bytes are looked at, so
   the markers must stand near the start. */
EXPORT int OpenPDF(const char* path, const char* password) {
    Record("OpenPDF %s", path);
    if (FailMode("OpenPDF")) return -1;
    char text[512] = {0};
    FILE* file = fopen(path, "rb");
    if (!file) return -2;
    size_t got = fread(text, 1, sizeof text - 1, file);
    fclose(file);
    text[got] = '\0';
    if (strncmp(text, "%PDF", 4) != 0 || strstr(text, "damaged")) return -2;
    const char* wanted = strstr(text, "password=");
    if (wanted) {
        wanted += 9;
        size_t length = strcspn(wanted, " \r\n");
        /* Both length and text must agree. With "password=abc" in the file, "ab" and "abcd" are
           refused as well as "xyz". */
        if (strlen(password) != length || strncmp(password, wanted, length) != 0) return -1;
    }
    const char* pages = strstr(text, "pages=");
    if (g_next >= kHandles) return -1;
    int handle = g_next++;
    /* A document without "pages=" has one page. */
    g_pages[handle] = pages ? atoi(pages + 6) : 1;
    g_open[handle] = 1;
    g_imageWarning[handle] = strstr(text, "warning") ? 36 : 0;
    return handle;
}

/* A second close of the same handle returns 0 and changes nothing, as does a handle out of range. */
EXPORT int ClosePDF(int handle) {
    Record("ClosePDF %d", handle);
    if (handle <= 0 || handle >= kHandles || !g_open[handle]) return 0;
    g_open[handle] = 0;
    return 1;
}

EXPORT int GetPageNum(int handle) {
    return handle > 0 && handle < kHandles && g_open[handle] ? g_pages[handle] : -1;
}

EXPORT int GetPageHeight(int a, int b) { return a + b + 792; }
EXPORT int GetPageWidth(int a, int b) { return a + b + 612; }

EXPORT int ExportIMG(int handle, const char* folder, const char* prefix, int format, int resolution, int depth,
                     int first, int last, int reserved) {
    /* The wait comes before Record, so the call is listed once the gate has let it through. */
    WaitAtGate();
    Record("ExportIMG %d %s %s %d %d %d %d %d %d", handle, folder, prefix, format, resolution, depth, first, last,
           reserved);
    if (FailMode("ExportIMG") || handle <= 0 || handle >= kHandles || !g_open[handle]) return 0;
    static const char* const extensions[] = {".bmp", ".jpg", ".tif", ".png", ".gif", ".pcx", ".tga"};
    const char* extension = format >= 1 && format <= 7 ? extensions[format - 1] : "";
    /* 0 and 0 ask for the whole document: with "pages=3" the range becomes 1 to 3. Any other range
       must lie within the pages, or nothing is written. */
    if (first == 0 && last == 0) last = g_pages[handle], first = 1;
    if (first < 1 || last < first || last > g_pages[handle]) return 0;
    for (int page = first; page <= last; ++page) {
        char path[4096];
        /* Format 2, prefix "p" and page 3 give "p0003.jpg". A format outside 1 to 7 gives a name
           without an extension. */
        snprintf(path, sizeof path, "%s/%s%04d%s", folder, prefix, page, extension);
        if (!WriteFile(path, "picture")) return 0;
    }
    return 1;
}

/* Does not ask whether the handle is open, so the warning can still be read after ClosePDF. */
EXPORT int ExportIMG_Warning(int handle) { return handle > 0 && handle < kHandles ? g_imageWarning[handle] : 0; }

static int Warned(const char* input) {
    char text[512] = {0};
    FILE* file = fopen(input, "rb");
    if (!file) return 0;
    size_t got = fread(text, 1, sizeof text - 1, file);
    fclose(file);
    text[got] = '\0';
    return strstr(text, "warning") ? 36 : 0;
}

/* These hold the result of the latest call of each converter. They are cleared before the work
   starts, so a failed conversion does not show the warning of an earlier one. */
static int g_textWarning;
static int g_htmlWarning;

EXPORT int PDF_to_Text_Warning(void) { return g_textWarning; }
EXPORT int PDF_to_HTML_Warning(void) { return g_htmlWarning; }

EXPORT int PDF_to_HTML_VB6(const char* input, const char* output) {
    WaitAtGate();
    Record("PDF_to_HTML_VB6 %s %s", input, output);
    g_htmlWarning = 0;
    if (FailMode("PDF_to_HTML_VB6")) return 0;
    if (!WriteFile(output, "<html></html>")) return 0;
    g_htmlWarning = Warned(input);
    return 1;
}

EXPORT int PDF_to_Text_VB6(const char* input, const char* output) {
    WaitAtGate();
    Record("PDF_to_Text_VB6 %s %s", input, output);
    g_textWarning = 0;
    const char* mode = FailMode("PDF_to_Text_VB6");
    /* "nofile" claims success and writes nothing, which lets a test check that the caller looks
       for the output itself. */
    if (mode) return strcmp(mode, "nofile") == 0 ? 1 : 0;
    if (!WriteFile(output, "text")) return 0;
    g_textWarning = Warned(input);
    return 1;
}

struct Pdf2WordServer {
    int mode;
    int warning;
};

EXPORT int32_t DllRegisterServer(void) {
    Record("DllRegisterServer");
    return 0;
}

/* The caller owns the returned server and gives it back with PDF2Word_Release. It starts zeroed,
   so its warning is 0 before the first conversion. */
EXPORT struct Pdf2WordServer* PDF2Word_Create(const char* classId) {
    Record("PDF2Word_Create %s", classId ? classId : "(null)");
    if (FailMode("PDF2Word_Create") || !classId || strcmp(classId, "Tideway.PDF2Word.3") != 0) return NULL;
    return calloc(1, sizeof(struct Pdf2WordServer));
}

EXPORT int32_t PDF2Word_SetMode(struct Pdf2WordServer* server, int mode) {
    Record("PDF2Word_SetMode %d", mode);
    server->mode = mode;
    return 0;
}

EXPORT int32_t PDF2Word_ConvertFile(struct Pdf2WordServer* server, const char* input, const char* output,
                                    const char* password, int first, int last) {
    Record("PDF2Word_ConvertFile %s %s %s %d %d", input, output, password, first, last);
    server->warning = 0;
    const char* mode = FailMode("PDF2Word_ConvertFile");
    /* The hex text is read as unsigned and then narrowed: "0x8004020B" comes back as the negative
       HRESULT -2147220981. */
    if (mode && strncmp(mode, "0x", 2) == 0) return (int32_t)strtoul(mode, NULL, 16);
    /* 1 is S_FALSE, which is not negative and so passes a plain "succeeded" test. Other modes give
       E_FAIL. */
    if (mode) return strcmp(mode, "sfalse") == 0 ? 1 : (int32_t)0x80004005u;
    if (!WriteFile(output, "{\\rtf1}")) return (int32_t)0x80004005u;
    server->warning = Warned(input);
    return 0;
}

EXPORT int32_t PDF2Word_GetWarning(struct Pdf2WordServer* server) { return server ? server->warning : 0; }

EXPORT void PDF2Word_Release(struct Pdf2WordServer* server) {
    Record("PDF2Word_Release");
    free(server);
}

#endif
