/*
 * Turns the caller's option block into the settings of one conversion, and those settings into the
 * option word for page extraction. The option bits are first translated into the internal flag
 * word, which starts from its defaults, and the second step reads that word and not the caller's
 * bits. The options therefore have to be applied before the extraction word is asked for. Loading
 * the keyword file comes last, so a failure there leaves all other settings in place.
 */
#include "engine/rtf/loader/ConversionSettings.h"

#include "engine/layout/configuration/KeywordConfig.h"
#include "engine/page/extract/ExtractionContext.h"

#include <cstring>

int ApplyConversionOptions(ConversionSettings& settings, const CPIRTFOPTIONS& options)
{
    const uint32_t in = options.flags;
    uint32_t& flags = settings.flags;
    settings.jpegQuality = options.jpegQuality;
    settings.dibResultPictures = (in & kRtfOptionBitmapResultPictures) != 0;
    // This flag and the next are set in the defaults, so a missing option has to clear them; the
    // other flags are just added.
    if (!(in & kRtfOptionKeepPicturesUnderText))
        flags &= ~kConvKeepPicturesUnderText;
    if (!(in & kRtfOptionKeepInvisibleText))
        flags &= ~kConvKeepInvisibleText;
    if (in & kRtfOptionPageBookmarks)
        flags |= kConvPageBookmarks;
    if (in & kRtfOptionSameColourText)
        flags |= kConvSameColourText;
    settings.maskPrivateRegions = (in & kRtfOptionMaskPrivateRegions) != 0;
    // Masking wins: with both options given, the zone variant has no effect.
    if ((in & kRtfOptionZoneVariant) && !(in & kRtfOptionMaskPrivateRegions))
        flags |= kConvNoGraphicRegions;
    struct Pair {
        uint32_t option;
        uint32_t flag;
    };
    static constexpr Pair kDirect[] = {
        {kRtfOptionZoneSwitch1, kConvZoneOption1},     {kRtfOptionRunJoining, kConvPhraseAppender},
        {kRtfOptionZoneSwitch2, kConvZoneOption2},     {kRtfOptionStoredZones, kConvStoredZones},
        {kRtfOptionHeaderBand, kConvHeaderBand},       {kRtfOptionColumnAffixes, kConvColumnAffixes},
        {kRtfOptionUniformTables, kConvUniformTables}, {kRtfOptionLineFitting, kConvLineFitSwitch},
    };
    for (const Pair& pair : kDirect)
        if (in & pair.option)
            flags |= pair.flag;
    if (!(in & kRtfOptionNoAffixFlag))
        flags |= kConvAffixFlag;

    // The caller's block may lack the terminating zero: the path ends with the field.
    const std::string path(options.keywordFile, strnlen(options.keywordFile, sizeof options.keywordFile));
    // Dropped before loading, so that an earlier configuration cannot outlive an empty path or a
    // failed load.
    settings.keywords.reset();
    if (path.empty())
        return kConversionOk;
    settings.keywords = LoadKeywordConfigFile(path);
    return settings.keywords ? kConversionOk : kKeywordFileNotLoaded;
}

int ExtractionOptionWord(const ConversionSettings& settings)
{
    const uint32_t flags = settings.flags;
    int word = 0;
    if (flags & kConvPostProcess)
        word |= kOptionPaintPaths | kOptionSplitStrokedRects | kOptionMergeRectangles;
    if (flags & kConvKeepPicturesUnderText)
        word |= kOptionKeepPicturesUnderText;
    if (flags & kConvKeepInvisibleText)
        word |= kOptionKeepInvisibleText;
    // Any one of the three bits is enough here, while the group above needs kConvPostProcess
    // itself.
    if (flags & (kConvPostProcess | kConvPathsA | kConvPathsB))
        word |= kOptionPaintPaths2;
    if (flags & kConvPageImages)
        word |= kOptionPageImages;
    if (flags & kConvSameColourText)
        word |= kOptionKeepSameColorText;
    if (flags & kConvMarkedContent)
        word |= kOptionMarkedContent;
    if (settings.buildFormFields)
        word |= kOptionBuildFormFields;
    return word;
}
