#pragma once
// Bounds that stop a hostile page from taking unbounded time, memory or stack, all of the page
// interpreter's in one structure. Real pages stay far below every one of them. Tests and fuzz
// targets lower them with ScopedPageLimits; the library itself never changes them.
#include <cstdint>

struct PageLimits {
    // Content: nested saves (the ones past it are ignored with their restores), content runs
    // nested inside one another (forms inside forms), and the forms one page content may run,
    // in number and in bytes, so forms that paint other forms several times stay bounded.
    int maxSaveDepth = 4096;
    int maxExecuteDepth = 32;
    int maxFormRuns = 16384;
    int64_t maxFormBytes = 256ll * 1024 * 1024;
    // Resources: form XObjects nested deeper than this load no XObjects of their own; the
    // XObjects one page may build; the Parent chains followed for inherited entries.
    int maxXObjectDepth = 64;
    int maxXObjectsPerPage = 65536;
    int maxParentDepth = 256;
    // Images: one image's buffer (an A3 page scanned at 600 dpi in colour fits), what the
    // pictures of one page may take in all, and masks built inside one another.
    int64_t maxImageBytes = 256ll * 1024 * 1024;
    int64_t maxPageImageBytes = 1024ll * 1024 * 1024;
    int maxMaskDepth = 4;
    // Path painting on one page: clip list parts that copies of the clip in force may make,
    // region conversion work (rows times the edges they cross), band boundaries of shadings.
    int64_t maxClipCopies = int64_t{1} << 18;
    int64_t maxRegionWork = int64_t{1} << 25;
    int64_t maxShadingParts = int64_t{1} << 18;
    // Text showing on one page: letters compared while looking for glyphs printed again over
    // equal glyphs; past it no more overprinting is detected.
    int64_t maxOverprintWork = int64_t{1} << 24;
    // CMaps: codes one range may visit, codes one CMap may visit, the cells of an embedded
    // CMap's trie, the last-byte tables of one predefined CMap.
    int maxCodesPerCMapRange = 65536;
    int maxCodesPerCMap = 1 << 20;
    int maxCodeTrieCells = 1 << 21;
    int maxPredefinedTables = 4096;
    // CIDs one walk of a W or W2 array visits.
    int maxCIDVisits = 1 << 20;
    // Functions: stitching inside stitching, functions and samples one top-level function may
    // build, nested blocks and compiled code of a PostScript calculator function.
    int maxFunctionNesting = 16;
    int maxFunctionsPerBuild = 4096;
    int64_t maxSamplesPerBuild = int64_t{1} << 24;
    int maxPostScriptDepth = 100;
    int maxPostScriptCode = 1 << 20;
    // Colour spaces built inside one another.
    int maxColorSpaceNesting = 16;
    // Glyph procedures read for the box of a Type 3 font that gives none (a simple font draws
    // no more than 256 codes).
    int maxType3BoxProcedures = 256;
};

// The limits in force.
const PageLimits& PageLimitsInForce();

// Puts `limits` in force until it goes out of scope. Not for use while another thread extracts.
class ScopedPageLimits {
public:
    explicit ScopedPageLimits(const PageLimits& limits);
    ~ScopedPageLimits();
    ScopedPageLimits(const ScopedPageLimits&) = delete;
    ScopedPageLimits& operator=(const ScopedPageLimits&) = delete;

private:
    PageLimits saved_;
};
