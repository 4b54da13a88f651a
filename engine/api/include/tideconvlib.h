/* tideconvlib: PDF conversion to RTF, plain text, CSV tables, zone records and HTML.
 *
 * The whole interface of libtideconvlib.so. Valid C11 and C++; it needs only the C library's
 * fixed-width, size and char16_t headers.
 *
 * Conventions:
 * - Every function returns one of the CPI_ result codes below unless said otherwise.
 * - Paths are zero-terminated UTF-16 strings (char16_t) with "/" between folders; passwords
 *   are zero-terminated bytes passed as given (NULL = none).
 * - Every record starts with its own size in bytes (cbSize), which the library compares with
 *   the size below; records without pointers have fixed sizes and offsets.
 * - Pages are 0-based; a negative first or last page converts the whole document.
 * - Buffers the library hands out come from malloc and are released through the matching
 *   function (CPIReleaseString, CPIFreeZones, CPIReleaseHtmlStruct, CPIReleaseHTML3Prefs).
 * - One call runs at a time in a process; concurrent calls wait for each other.
 */
#ifndef TIDECONVLIB_H
#define TIDECONVLIB_H

#include <stddef.h>
#include <stdint.h>
#include <uchar.h>

/* Visible only from the library's own build; to a caller these are plain declarations. */
#if defined(TIDECONVLIB_BUILDING) && defined(__GNUC__)
#define TIDECONVLIB_API __attribute__((visibility("default")))
#else
#define TIDECONVLIB_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Result codes. */
#define CPI_ERR_HTML4_OPTIONS (-1)          /* HTML 4 only: no option block, or its flag 0x1 clear */
#define CPI_ERR_UNKNOWN 0                   /* a failure of another kind ended the call */
#define CPI_OK 1
#define CPI_ERR_NOT_PERMITTED 2             /* the document forbids content extraction */
#define CPI_ERR_PASSWORD 3                  /* the password opens the document neither as user nor owner */
#define CPI_CANCELLED 4                     /* the monitor answered 0 */
#define CPI_ERR_OUTPUT 5                    /* the output cannot be written */
#define CPI_ERR_CONTENT 10                  /* page content (fonts, images) ended the conversion */
#define CPI_ERR_PDF 11                      /* the file is damaged or unreadable, or a page did not load */
#define CPI_ERR_RANGE 15                    /* bad page range, or a required path or out pointer is NULL */
#define CPI_STOPPED 17                      /* the monitor answered 2 */
#define CPI_ERR_ARGUMENT 22                 /* a required record is missing or its cbSize is wrong */
#define CPI_OK_PAGE_CLIPPED 27              /* success; a page too large for RTF had its size capped */
#define CPI_NOT_AVAILABLE 28                /* the function is not available */
#define CPI_ERR_STORED_ZONES_OVERLAP 32     /* zones stored in the PDF overlap */
#define CPI_ERR_STORED_ZONE_INVALID 33      /* a zone stored in the PDF is malformed */
#define CPI_ERR_KEYWORD_FILE 35             /* the keyword file of the options cannot be loaded */
#define CPI_OK_WITH_WARNING 36              /* success; content was left out: the last page held an
                                               undecodable JBIG2 image, or a page's content stream
                                               did not decode (the other pages are whole) */

/* Progress monitor: called before each page with its 1-based number, the page count of the
 * whole document and the caller's data pointer. 0 stops with CPI_CANCELLED, 2 with
 * CPI_STOPPED, anything else goes on. */
typedef int (*CPIMONITORPROC)(int page, int count, void* data);

typedef struct CPIMONITOR {
    int32_t cbSize;           /* CPI_MONITOR_SIZE */
    CPIMONITORPROC callback;  /* NULL: no progress reports */
    int32_t reserved;         /* not read */
} CPIMONITOR;
#define CPI_MONITOR_SIZE 24

typedef struct CPIPRODUCTINFO {
    int32_t cbSize;              /* CPI_PRODUCTINFO_SIZE */
    uint8_t reserved1[576];
    char16_t rasterFolder[260];  /* folder of the JBIG2 rasteriser; empty: none */
    char16_t dataFolder[260];    /* folder holding english.dic and the Resource CMap folder */
    uint8_t reserved2[520];
} CPIPRODUCTINFO;
#define CPI_PRODUCTINFO_SIZE 2140

/* Options of CPIConvert and CPIGetZonesRTF. */
typedef struct CPIRTFOPTIONS {
    int32_t cbSize;         /* CPI_RTFOPTIONS_SIZE */
    int32_t jpegQuality;    /* default 75 */
    uint32_t flags;
    char keywordFile[264];  /* 8-bit path of the keyword XML file; empty: none */
} CPIRTFOPTIONS;
#define CPI_RTFOPTIONS_SIZE 276

/* Options of the HTML 4 functions. */
typedef struct CPIHTML4OPTIONS {
    int32_t cbSize;             /* CPI_HTML4OPTIONS_SIZE */
    uint32_t flags;             /* 0x1 must be set */
    int32_t jpegQuality;        /* default 75 */
    char16_t baseName[256];     /* name of the image folder and images; empty: the output's */
    float resolution;           /* of page pictures, dots per inch; default 96 */
    char16_t imageFolder[256];  /* folder of the images with flag 0x8 */
    char16_t keywordFile[256];  /* keyword XML file; empty: none */
} CPIHTML4OPTIONS;
#define CPI_HTML4OPTIONS_SIZE 1552

/* One entry of the HTML 3 entity table. */
typedef struct HTML3ENTITY {
    int32_t codePoint;
    char* text;  /* malloc'd, 7 bytes */
} HTML3ENTITY;

/* Preferences of the HTML 3 conversions (which answer CPI_NOT_AVAILABLE). Made by
 * CPIGetDefaultHTML3Prefs, released by CPIReleaseHTML3Prefs, which also frees the optional
 * buffers that are set (they must come from malloc). */
typedef struct HTML3PREFS {
    int32_t cbSize;  /* CPI_HTML3PREFS_SIZE */
    int32_t setting4;
    int32_t reserved8;
    int32_t setting12;
    int32_t setting16;
    int32_t setting20;
    int32_t setting24;
    int32_t setting28;
    uint8_t reserved32[776];
    int32_t entityCount;
    HTML3ENTITY* entities;
    uint8_t reserved816[8];
    char* buffer824;
    uint8_t reserved828[328];
    char* buffer1156;
    uint8_t reserved1160[24];
    char* buffer1184;
    int32_t setting1188;
    uint8_t reserved1192[1024];
    int32_t setting2216;
    int32_t setting2220;
    int32_t setting2224;
    char* buffer2228;
    uint8_t reserved2232[4];
    int32_t setting2236;
    int32_t setting2240;
    int32_t setting2244;
    uint8_t reserved2248[4096];
    char* buffer6344;
    uint8_t reserved6348[4];
    char* buffer6352;
    uint8_t reserved6356[4];
    char* buffer6360;
    uint8_t reserved6364[8];
    float setting6372;
    uint8_t reserved6376[2048];
} HTML3PREFS;
#define CPI_HTML3PREFS_SIZE ((int32_t)sizeof(HTML3PREFS))

/* One zone of a page (PDF points, y upward, so y0 >= y1). */
typedef struct CPIZONE {
    float x0;
    float x1;
    float y0;
    float y1;
    int32_t type;   /* 0 text, 1 table, 3 list, 4 item text or contents, 5 positioned text box */
    int32_t page;   /* 0-based */
    int32_t flags;  /* 0x1 table grid from drawn rulings, 0x2 table of contents */
} CPIZONE;

typedef struct HtmlMemoryImage {
    char* name;
    uint8_t* data;
    int32_t size;
} HtmlMemoryImage;

typedef struct HtmlMemoryResult {
    char* html;  /* zero-terminated */
    HtmlMemoryImage* images;
    int32_t imageCount;
} HtmlMemoryResult;

/* The output path decides the format: a name ending in ".txt" (any case) is plain UTF-8 text,
 * any other RTF. options may be NULL (quality 75, no flags); its first min(cbSize, 276) bytes
 * are used. */
TIDECONVLIB_API int CPIConvert(const char16_t* pdfPath, const char16_t* outputPath,
                               const CPIMONITOR* monitor, void* monitorData, int first, int last,
                               const char* password, const CPIRTFOPTIONS* options,
                               const CPIPRODUCTINFO* info);
/* Constant text; not to be released. */
TIDECONVLIB_API const char16_t* CPIInputFilespecs(void);
/* New string; release with CPIReleaseString. */
TIDECONVLIB_API char16_t* CPIOutputFilespecs(void);
/* The path with its extension replaced by ".rtf"; release with CPIReleaseString. NULL for a
 * NULL path. */
TIDECONVLIB_API char16_t* CPISuggestedOutputFileName(const char16_t* pdfPath);
TIDECONVLIB_API void CPIReleaseString(char16_t* text);
TIDECONVLIB_API int CPIGetNumPages(const char16_t* pdfPath, const char* password,
                                   const CPIPRODUCTINFO* info, int* count);
TIDECONVLIB_API int CPIConvertHTML(const char16_t* pdfPath, const char16_t* outputPath,
                                   const CPIMONITOR* monitor, void* monitorData, int first,
                                   int last, const char* password, const HTML3PREFS* prefs,
                                   const CPIPRODUCTINFO* info);
/* One HTML 4.01 document (UTF-8, CR LF) at outputPath; its pictures in "<base>_images/" beside
 * it (base: options->baseName, else the output's name), or with flag 0x8 in options->imageFolder
 * (ending in "/") beside it. Flags: 0x1 required, 0x2 tables built by a script on load, 0x4 PNG
 * pictures, 0x10 marked content, 0x20 lists as UL/OL (with 0x10: no styles, no DIVs). After an
 * error no HTML file is left, nor a picture folder the call made. */
TIDECONVLIB_API int CPIConvertHTML4(const char16_t* pdfPath, const char16_t* outputPath,
                                    const CPIMONITOR* monitor, void* monitorData, int first,
                                    int last, const char* password,
                                    const CPIHTML4OPTIONS* options, const CPIPRODUCTINFO* info);
TIDECONVLIB_API int CPIGetDefaultHTML3Prefs(HTML3PREFS** prefs);
TIDECONVLIB_API int CPIReleaseHTML3Prefs(HTML3PREFS* prefs);
TIDECONVLIB_API int CPIZoneOnly(const char16_t* pdfPath, const char16_t* outputPath,
                                const CPIMONITOR* monitor, void* monitorData, int first,
                                int last, const char* password, const HTML3PREFS* prefs,
                                const CPIPRODUCTINFO* info);
TIDECONVLIB_API int CPIConvertCSVTables(const char16_t* pdfPath, const char16_t* outputPath,
                                        const CPIMONITOR* monitor, void* monitorData, int first,
                                        int last, const char* password,
                                        const CPIPRODUCTINFO* info);
/* On CPI_OK with zones found, *zones is a new array of *count records (release with
 * CPIFreeZones); otherwise NULL and 0. options NULL: the defaults; otherwise cbSize must be 276. */
TIDECONVLIB_API int CPIGetZonesRTF(const char16_t* pdfPath, const CPIMONITOR* monitor,
                                   void* monitorData, int first, int last, const char* password,
                                   const CPIRTFOPTIONS* options, const CPIPRODUCTINFO* info,
                                   CPIZONE** zones, int* count);
TIDECONVLIB_API int CPIFreeZones(CPIZONE* zones);
/* The same in memory: on CPI_OK or CPI_OK_WITH_WARNING *result is a new result (release with
 * CPIReleaseHtmlStruct) whose pictures are named as the links name them (with flag 0x8 the links
 * start with options->imageFolder); otherwise NULL. Mem3 reads the PDF from pdfData. */
TIDECONVLIB_API int CPIConvertHTML4Mem2(const char16_t* pdfPath, const CPIMONITOR* monitor,
                                        void* monitorData, int first, int last,
                                        const char* password, const CPIHTML4OPTIONS* options,
                                        const CPIPRODUCTINFO* info, HtmlMemoryResult** result);
TIDECONVLIB_API int CPIConvertHTML4Mem3(const void* pdfData, int pdfSize,
                                        const CPIMONITOR* monitor, void* monitorData, int first,
                                        int last, const char* password,
                                        const CPIHTML4OPTIONS* options,
                                        const CPIPRODUCTINFO* info, HtmlMemoryResult** result);
TIDECONVLIB_API int CPIReleaseHtmlStruct(HtmlMemoryResult* result);
/* range: 8-bit page range text. */
TIDECONVLIB_API int CPIConvertHTMLRange(const char16_t* pdfPath, const char16_t* outputPath,
                                        const CPIMONITOR* monitor, void* monitorData,
                                        const char* range, const char* password,
                                        const HTML3PREFS* prefs, const CPIPRODUCTINFO* info);

#ifdef __cplusplus
}
#endif

#endif /* TIDECONVLIB_H */
