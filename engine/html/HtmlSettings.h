#pragma once
// HTML4ConversionSettings: the internal record of one HTML 4 conversion, made by its driver and
// read and filled by the writer. Plain record; throws nothing.
#include "engine/rtf/words/Dehyphenation.h"

#include <cstdint>
#include <string>
#include <vector>

class KeywordConfig;

struct HTML4ConversionSettings {
    // Bits of `modeFlags`.
    static constexpr int kPlainMode = 2;
    static constexpr int kSemanticLists = 4;

    // A picture kept for the caller when no picture folder is set.
    struct MemoryPicture {
        std::u16string name;
        std::vector<unsigned char> bytes;
    };

    // Name of the pictures and of their folder: the output's name without folder and extension,
    // or the caller's base name.
    std::u16string baseName;
    // Where picture files go, ending in a separator; empty keeps pictures in `memoryPictures`.
    std::u16string pictureFolder;
    // Put before every picture name in the HTML, percent-encoded, ending with "/".
    std::u16string pictureLinkPrefix;
    std::u16string encodedBaseName;
    int firstPage = 0;
    int currentPage = -1;
    int lastPage = -1;
    int pageCount = -1;
    int pictureCounter = 0;
    int jpegQuality = 75;
    float resolution = 96.0f;
    int singleDocument = 0;
    bool dynamicTables = false;
    int modeFlags = 0;
    int pngPictures = 0;
    std::vector<MemoryPicture> memoryPictures;
    // A picture folder or file could not be written: the conversion fails rather than leave
    // links to missing files.
    bool pictureWriteFailed = false;
    // Pixels one picture may take; a bigger object is drawn smaller and stretched by the
    // browser, so one huge box cannot take gigabytes. Tests lower it.
    int64_t pictureMaxPixels = 16000000;
    // CSS rules the document may still add; once spent, styles are written inline.
    int ruleBudget = 4094;
    // The conversion's keyword configuration (element names of paragraphs), or none.
    const KeywordConfig* keywords = nullptr;
    // The word list deciding line-end hyphens (the data folder's), or none.
    DehyphenationLookup dehyphenation{};
    // The document's text built so far, for that decision (kept by the document writer), or none.
    WrittenText* written = nullptr;
    // Where the text of the last list item of the page before starts (points), when a list
    // was the last thing of that page; else -1.
    float listItemTextLeft = -1;

    // The page number written in ids and names: from 1.
    int PageNumber() const { return currentPage + 1; }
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
