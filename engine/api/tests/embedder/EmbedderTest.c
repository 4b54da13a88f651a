/* A C host of the library: the records built by hand, every buffer handed back. */
#include "tideconvlib.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Calls the library's exported functions from plain C in one straight run and compares each result
   with the expected one. A check that does not hold is printed to stderr and counted, and the run
   goes on, so one pass shows all of them; main then turns the count into exit code 1 or 0. The
   records are zeroed and stamped with their size before use. The option block starts with a size
   the zone call refuses and gets the accepted one later, so the order of those calls matters. */
static int failures = 0;

static void Expect(int condition, const char* what)
{
    if (!condition) {
        fprintf(stderr, "FAILED: %s\n", what);
        ++failures;
    }
}

/* The loop stops at the end of `ascii`, and the last line then requires `a` to end there too, so a
   longer text with the same start does not match. A shorter one fails inside the loop, where its 0
   meets a character. A null `a` counts as a mismatch. */
static int SameText(const char16_t* a, const char* ascii)
{
    size_t i = 0;
    if (!a) return 0;
    for (; ascii[i]; ++i)
        if (a[i] != (char16_t)(unsigned char)ascii[i]) return 0;
    return a[i] == 0;
}

int main(void)
{
    CPIPRODUCTINFO info;
    CPIMONITOR monitor;
    CPIRTFOPTIONS options;
    HTML3PREFS* prefs = NULL;
    CPIZONE* zones = NULL;
    int count = -1;
    char16_t* text;
    const char16_t missing[] = {'/', 'n', 'o', '-', 's', 'u', 'c', 'h', '.', 'p', 'd', 'f', 0};

    memset(&info, 0, sizeof info);
    info.cbSize = CPI_PRODUCTINFO_SIZE;
    memset(&monitor, 0, sizeof monitor);
    monitor.cbSize = CPI_MONITOR_SIZE;
    memset(&options, 0, sizeof options);
    options.cbSize = 280;

    /* The records cross the library boundary by address, so this compiler must give them the same
       sizes and offsets. */
    Expect(sizeof(CPIPRODUCTINFO) == 2140 && sizeof(CPIRTFOPTIONS) == 276 && sizeof(CPIHTML4OPTIONS) == 1552 &&
               sizeof(CPIZONE) == 28,
           "record sizes");
    Expect(offsetof(CPIPRODUCTINFO, dataFolder) == 1100 && offsetof(CPIHTML4OPTIONS, resolution) == 524,
           "record offsets");

    Expect(SameText(CPIInputFilespecs(), "Acrobat (*.pdf)|*.pdf"), "input filter");
    text = CPIOutputFilespecs();
    Expect(SameText(text, "RTF Files (*.rtf)|*.rtf|TXT Files (*.txt)|*.txt||"), "output filter");
    CPIReleaseString(text);
    CPIReleaseString(NULL);

    {
        const char16_t path[] = {'d', 'i', 'r', '/', 'r', 'e', 'p', 'o', 'r', 't', '.', 'v', '2', '.', 'p', 'd', 'f', 0};
        text = CPISuggestedOutputFileName(path);
        Expect(SameText(text, "dir/report.v2.rtf"), "suggested name");
        CPIReleaseString(text);
        Expect(CPISuggestedOutputFileName(NULL) == NULL, "suggested name of no path");
    }

    Expect(CPIGetDefaultHTML3Prefs(&prefs) == CPI_OK && prefs != NULL, "HTML 3 preferences made");
    if (prefs) {
        Expect(prefs->cbSize == CPI_HTML3PREFS_SIZE && prefs->entityCount == 25, "HTML 3 preferences stamped");
        Expect(CPIConvertHTML(missing, missing, &monitor, NULL, 0, 0, NULL, prefs, &info) == CPI_NOT_AVAILABLE,
               "HTML 3 conversion not available");
        /* The missing record outranks the not-available result of the call above. */
        Expect(CPIConvertHTML(missing, missing, &monitor, NULL, 0, 0, NULL, prefs, NULL) == CPI_ERR_ARGUMENT,
               "HTML 3 conversion without info");
        Expect(CPIReleaseHTML3Prefs(prefs) == CPI_OK, "HTML 3 preferences released");
    }

    Expect(CPIGetZonesRTF(missing, &monitor, NULL, -1, -1, NULL, &options, &info, &zones, &count) == CPI_ERR_ARGUMENT,
           "zones refuse an option block of 280 bytes");
    /* Only the size changes between the two calls: at 280 the block is refused, now the missing
       file is reported. */
    options.cbSize = CPI_RTFOPTIONS_SIZE;
    Expect(CPIGetZonesRTF(missing, &monitor, NULL, -1, -1, NULL, &options, &info, &zones, &count) == CPI_ERR_PDF &&
               zones == NULL && count == 0,
           "zones of a missing file");
    Expect(CPIGetZonesRTF(missing, NULL, NULL, -1, -1, NULL, NULL, &info, NULL, &count) == CPI_ERR_RANGE,
           "zones without an out pointer");
    Expect(CPIFreeZones(NULL) == CPI_OK, "no zones freed");

    Expect(CPIGetNumPages(missing, NULL, &info, &count) == CPI_ERR_PDF, "pages of a missing file");
    Expect(CPIGetNumPages(missing, NULL, &info, NULL) == CPI_ERR_RANGE, "pages without a count");
    Expect(CPIReleaseHtmlStruct(NULL) == CPI_OK, "no HTML result released");

    if (failures) return 1;
    puts("all C host checks passed");
    return 0;
}
