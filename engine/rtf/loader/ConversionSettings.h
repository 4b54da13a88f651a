#pragma once
// ConversionSettings: the internal settings of one conversion, made by its driver from the
// caller's option block and read by the page loader and the writers. Paths are UTF-8. The
// keyword configuration is the one the conversion's own options name (shared with other
// conversions naming the same file), or none. Plain record; nothing here throws except on
// allocation failure.
#include "engine/rtf/loader/CpiRtfOptions.h"

#include <cstdint>
#include <memory>
#include <string>

class KeywordConfig;

// Bits of the internal flag word.
enum ConversionFlag : uint32_t {
    kConvPostProcess = 0x1,
    kConvPageImages = 0x2,
    kConvPathsA = 0x4,
    kConvPathsB = 0x8,
    kConvLinks = 0x10,
    kConvFindCharSet = 0x20,
    kConvLineFit = 0x80,
    kConvRunJoiner = 0x200,
    kConvWideGaps = 0x400,
    kConvPreparePage = 0x1000,
    kConvKeepPicturesUnderText = 0x8000,
    kConvKeepInvisibleText = 0x10000,
    kConvPageBookmarks = 0x20000,
    kConvSameColourText = 0x40000,
    kConvNoGraphicRegions = 0x80000,
    kConvZoneOption1 = 0x100000,
    kConvPhraseAppender = 0x200000,
    kConvZoneOption2 = 0x400000,
    kConvStoredZones = 0x800000,
    kConvHeaderBand = 0x1000000,
    kConvColumnAffixes = 0x2000000,
    kConvUniformTables = 0x4000000,
    kConvLineFitSwitch = 0x8000000,
    kConvAffixFlag = 0x10000000,
    kConvMarkedContent = 0x20000000,
};

constexpr uint32_t kDefaultConversionFlags = 0x196FF;

struct ConversionSettings {
    std::string outputDir;    // directory part of the output path, with its trailing separator
    std::string outputName;   // base name of the output path, no extension
    std::string outputExt;    // extension of the output path, with its dot
    std::string inputPath;
    std::string outputPath;
    std::string outputFolder; // drive and directory of the output path
    std::string tempFolder;
    uint32_t flags = kDefaultConversionFlags;
    int firstPage = 0;
    int currentPage = 0;
    int lastPage = 0;
    int pageCount = 0;
    int jpegQuality = 75;
    bool dibResultPictures = false;
    bool maskPrivateRegions = false;
    // Set only by the HTML 4 writer: its pages are extracted with their form fields.
    bool buildFormFields = false;
    // Set by the RTF and HTML writers: a font whose glyphs all advance alike is taken as fixed
    // pitch, so that a word processor or browser sets it monospaced.
    bool evenWidthsFixedPitch = false;
    std::u16string affixPrefix1 = u"$";
    std::u16string affixPrefix2;
    std::u16string affixSuffix = u")";
    float zoneFactor = 0.75f;
    // The factor the page being converted is written at: below 1 only for a page larger than
    // RTF holds (PageWritingScale).
    float pageScale = 1;
    std::shared_ptr<const KeywordConfig> keywords;
};

// Result codes of the option mapping.
constexpr int kConversionOk = 1;
constexpr int kKeywordFileNotLoaded = 35;

// Copies the quality, sets the picture and masking choices, maps the option bits into the
// flag word and loads the keyword file the options name (none when they name none). Returns
// kConversionOk, or kKeywordFileNotLoaded when the named file cannot be read.
int ApplyConversionOptions(ConversionSettings& settings, const CPIRTFOPTIONS& options);

// The page extraction's option word for these settings.
int ExtractionOptionWord(const ConversionSettings& settings);
