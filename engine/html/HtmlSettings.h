#pragma once
// HTML4ConversionSettings: the internal record of one HTML 4 conversion, made by its driver and
// read and filled by the writer. Plain record; throws nothing.
class KeywordConfig;

struct HTML4ConversionSettings {
    // Bits of `modeFlags`.
    static constexpr int kPlainMode = 2;
    static constexpr int kSemanticLists = 4;

    int firstPage = 0;
    int currentPage = -1;
    int lastPage = -1;
    int pageCount = -1;
    int pictureCounter = 0;
    int modeFlags = 0;
    // CSS rules the document may still add; once spent, styles are written inline.
    int ruleBudget = 4094;
    // The conversion's keyword configuration (element names of paragraphs), or none.
    const KeywordConfig* keywords = nullptr;

    bool PlainMode() const { return (modeFlags & kPlainMode) != 0; }
    bool SemanticLists() const { return (modeFlags & kSemanticLists) != 0; }
};

// The writer's mode flags from the HTML option flags: 0x20 asks for semantic lists, and only
// with it does 0x10 ask for plain mode.
inline int HtmlModeFlags(int optionFlags)
{
    if (!(optionFlags & 0x20))
        return 0;
    return HTML4ConversionSettings::kSemanticLists | (optionFlags & 0x10 ? HTML4ConversionSettings::kPlainMode : 0);
}
