// probe fonts --page N FILE [--codes C1,C2,C3] [--password P]: the fonts of page N (from 1) and
// of its XObjects, one line each: where the font is named (the page or the XObject path), its
// resource name, subtype, base font, the name its summary keeps, symbolic or not, encoding, the
// widths of the given codes (CIDs for composite fonts) and the predefined CMap id.
#include "tools/probe/ProbeCommand.h"

#include "engine/page/cmap/CMapCache.h"
#include "engine/page/font/FontTextInfo.h"
#include "engine/page/font/OrelFont.h"
#include "engine/page/resources/OrelPage.h"
#include "engine/page/resources/OrelXObject.h"
#include "engine/reader/CosHandles.h"
#include "engine/reader/CosInterface.h"
#include "platform/text/TextCodec.h"

#include <cstdio>
#include <stdexcept>
#include <set>
#include <string>
#include <vector>

namespace {

// Lists the fonts named by one page and by the XObjects nested in it, one tab-separated line per
// font. RunPageFonts checks the arguments, opens the document and builds the page's resources;
// PrintFonts prints a resource object's own fonts and then calls itself for its XObjects. The font
// summaries, the CMap cache and the set of resources already shown are shared by the whole walk.
// Encoding and Widths fill the columns whose meaning depends on the font's subtype.
std::vector<int> ParseCodes(const std::string& text)
{
    std::vector<int> codes;
    std::size_t at = 0;
    // The test includes the end of the text so that an empty text or a trailing comma produces an
    // empty part, which is refused below. For "32,65" the parts start at 0 and 3, and the next
    // start, 6, ends the loop.
    while (at <= text.size()) {
        std::size_t comma = text.find(',', at);
        if (comma == std::string::npos)
            comma = text.size();
        const std::string part = text.substr(at, comma - at);
        // Six digits at most keep std::stoi within int, and allowing digits alone rules out
        // negative codes, which Widths would otherwise use as array indexes.
        if (part.empty() || part.find_first_not_of("0123456789") != std::string::npos || part.size() > 6)
            throw std::invalid_argument("--codes takes numbers separated by commas: " + text);
        codes.push_back(std::stoi(part));
        at = comma + 1;
    }
    return codes;
}

const char* EncodingName(int code)
{
    switch (code) {
    case kEncodingBuiltIn:
        return "builtin";
    case kEncodingMacRoman:
        return "MacRomanEncoding";
    case kEncodingMacExpert:
        return "MacExpertEncoding";
    case kEncodingWinAnsi:
        return "WinAnsiEncoding";
    case kEncodingStandard:
        return "StandardEncoding";
    case kEncodingDictionary:
        return "dictionary";
    default:
        return "?";
    }
}

// A composite font has either an embedded CMap stream or a named encoding; a Type3 font without
// the entry prints "none". The other fonts go by SelectEncoding, with a suffix when the dictionary
// lists differences, as in "WinAnsiEncoding+Differences".
std::string Encoding(const OrelFont& font)
{
    CosObjRef encoding;
    CosDictGet(encoding, font.fontDict, "Encoding");
    if (font.subtype == "Type0")
        return CosGetType(encoding) == kCosTypeStream ? "embedded" : font.encodingName;
    if (font.subtype == "Type3" && CosGetType(encoding) == kCosTypeNone)
        return "none";
    std::string text = EncodingName(font.SelectEncoding());
    if (HasEncodingDifferences(font.fontDict))
        text += "+Differences";
    return text;
}

// Gives one entry per requested code, in the same order, so the columns can be matched with
// --codes. A dash holds the place where there is no summary or where a simple font is asked for a
// code above 255: codes 65,300 give a width and then a dash.
std::string Widths(const OrelFont& font, const FontTextInfo* info, const std::vector<int>& codes)
{
    std::string text;
    for (int code : codes) {
        if (!text.empty())
            text += ",";
        if (!info)
            text += "-";
        else if (font.subtype == "Type0")
            text += std::to_string(info->CIDWidth(code));
        else if (font.subtype == "Type3")
            text += code < 256 ? std::to_string(info->type3Widths[code]) : "-";
        else
            text += code < 256 ? std::to_string(info->widths[code]) : "-";
    }
    return text;
}

// `shown`: forms already listed; a form shared along several paths is listed once.
void PrintFonts(OrelResources& resources, const std::string& where, FontTextInfoList& list, CMapCache& cmaps,
                const std::vector<int>& codes, std::set<const OrelResources*>& shown)
{
    // The object is recorded before its XObjects are walked, so one that is reached again from
    // inside its own walk returns here instead of recursing without end.
    if (!shown.insert(&resources).second)
        return;
    for (OrelFont* font : resources.GetFonts()) {
        // The summary has to be added before it can be looked up. The lookup may still give null,
        // and each column that uses it has a substitute for that case.
        list.Add(*font, cmaps);
        const FontTextInfo* info = list.Find(font->fontDict);
        std::string symbolic = "-";
        if (info)
            symbolic = (info->flags & 0x04) ? "symbolic" : "nonsymbolic";
        std::string cmap = "-";
        if (font->subtype == "Type0")
            cmap = info ? std::to_string(info->cmapId) : "?";
        std::printf("%s\t%s\t%s\t%s\tname=%s\t%s\tencoding=%s\twidths=%s\tcmap=%s\n", where.c_str(),
                    font->resourceName.c_str(), font->subtype.empty() ? "-" : font->subtype.c_str(),
                    font->baseFont.empty() ? "-" : font->baseFont.c_str(), info ? info->name : "-",
                    symbolic.c_str(), Encoding(*font).c_str(), Widths(*font, info, codes).c_str(), cmap.c_str());
    }
    // The word "page" is dropped from nested paths: an XObject Fm1 inside the page's Fm0 is shown
    // as Fm0/Fm1.
    for (const auto& [name, xobject] : resources.GetXObjects())
        PrintFonts(*xobject, where == "page" ? name : where + "/" + name, list, cmaps, codes, shown);
}

int RunPageFonts(const ProbeArgs& args)
{
    const std::string codeText = args.Option("--codes", "32,65,97");
    // --codes takes a value the common parser does not know of: it is no file name.
    std::vector<std::string> files;
    // Drops the word equal to the --codes value. Without --codes, codeText is the default list and
    // nothing is dropped, so even a file of that name would be kept.
    for (const auto& arg : args.positional)
        if (arg != codeText || args.Option("--codes").empty())
            files.push_back(arg);
    const std::string pageText = args.Option("--page");
    if (files.size() != 1 || pageText.empty())
        return kProbeUsage;
    const std::vector<int> codes = ParseCodes(codeText);
    const int pageNumber = std::stoi(pageText);

    std::u16string path = platform::Utf8ToUtf16(files[0]);
    std::string password = ProbePasswordList(args);
    CosDocRef doc;
    CosOpenDocument(doc, path.c_str(), password.data());
    const int count = CosDocGetPageCount(doc);
    if (pageNumber < 1 || pageNumber > count) {
        std::fprintf(stderr, "page %d is not in 1 to %d\n", pageNumber, count);
        return kProbeUsage;
    }
    CosObjRef pageDict;
    // The command line counts pages from 1 and this call from 0.
    CosDocGetPage(pageDict, doc, pageNumber - 1);
    // Declared before the page that is given its address, so it is destroyed after it.
    VisitedXObjectSet visited;
    OrelPage page(pageDict, nullptr, &visited);
    CMapCache cmaps("");
    FontTextInfoList list;
    std::set<const OrelResources*> shown;
    PrintFonts(page, "page", list, cmaps, codes, shown);
    return kProbeOk;
}

ProbeRegistration pageFontsRegistration("fonts", "--page N FILE [--codes 32,65,97] [--password P]", &RunPageFonts);

} // namespace
