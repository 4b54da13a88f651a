#pragma once
// PageTextWriter: the text of analysed pages in reading order, appended to a caller's string as
// UTF-8 with LF line ends: a paragraph per line (its lines joined, a line-end hyphen removed
// when the word list agrees, kept without a space otherwise), a table a row per line with its
// cells separated by a tab, each cell whole as in the table's CSV (its lines joined), a list an item per line (with or without its marker), then the
// page's text boxes and rotated text. A column of running line numbers and the labels inside a
// graphic region (a chart) are left out. On a page mirrored for right-to-left reading, each
// line is ordered as the character runs order it: the Latin words and the numbers read
// forwards again.
// In list-row mode it writes the page's lists instead, one row per item (list number, depth,
// marker, text, tab-separated), a list carried on over page breaks; the last row waits for the
// next page and Finish writes it.
// The writer takes the segments it is given for writing (preparing a list changes it); the
// caller keeps owning them unless a call says otherwise. Never throws but on allocation failure.
#include "engine/layout/lists/ListContinuation.h"
#include "engine/page/model/CEDOCObList.h"
#include "engine/reader/CosHandles.h"
#include "engine/rtf/words/Dehyphenation.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class BList;
class BSegment;
class BSubpage;
class BTable;
class CEDOCPage;
class CEDOCPhrase;
struct ConversionSettings;
struct PageZones;

struct PageTextOptions {
    // List markers written before their items' text.
    bool markers = false;
    // One row per list item instead of the text.
    bool listRows = false;
    // 1 as the RTF writer groups list items, 3 as the HTML writer.
    int listGroupMode = 1;
    // The word list deciding line-end hyphens; without a callback every hyphen stays.
    DehyphenationLookup dehyphenation;
    // A hyphen between two words of the list goes too when the text written before holds the
    // joined word more often than the hyphenated one; false: only the list decides.
    bool joinCompoundsWrittenWhole = true;
    // Tables come as the zone analysis leaves them and are first made the grid of texts their
    // CSV has; false when they are that grid already (the CSV analysis's tables).
    bool prepareTables = true;
};

class PageTextWriter {
public:
    PageTextWriter(std::string& out, const PageTextOptions& options) : out_(out), options_(options) {}
    PageTextWriter(const PageTextWriter&) = delete;
    PageTextWriter& operator=(const PageTextWriter&) = delete;

    // Starts a page; `mirrored`: its objects were mirrored for right-to-left reading.
    void BeginPage(bool mirrored);
    // The zones of a page (zone groups, then text boxes, then rotated text).
    void WriteZones(const PageZones& zones);
    // One segment, a subpage tree's segments (children first), a list of segments deleted once
    // written, rotated phrases (deleted once written).
    void WriteSegment(BSegment& segment);
    void WriteSubpageTree(const BSubpage& node);
    void WriteAndDeleteSegments(CEDOCObList& segments);
    void WriteAndDeleteSkewed(CEDOCObList& phrases);
    // Writes what the last page left waiting (list-row mode).
    void Finish();

private:
    void Emit(const std::string& line);
    void FlushListRow();
    void WriteLines(const CEDOCObList& lines);
    void WriteTable(BTable& table);
    void WriteList(BList& list);
    void JoinLine(std::string& text, const std::string& line) const;
    bool WrittenWholeMoreOften(std::string_view text, std::string_view line) const;
    void Remember(const std::string& line);

    std::string& out_;
    PageTextOptions options_;
    bool mirrored_ = false;
    ListTrail trail_;
    // The last row of the lists waits for the next page: a word at its top may end the item.
    std::string pendingListRow_;
    // What the writer has written so far, whatever the caller did with it.
    WrittenText written_;
};

// Analyses a loaded page (page `pageIndex` of `document`) as the conversion does, mirrored when
// right-to-left text dominates, with the zones the document stores when `settings` asks for them
// and the page carries some, and writes its text. 1, or the stored-zone reader's result (the
// page then writes nothing).
int WriteLoadedPageText(CosDocRef document, int pageIndex, CEDOCPage& page, const ConversionSettings& settings,
                        PageTextWriter& writer);

// A phrase of an unmirrored right-to-left page (its letters in drawn order, left to right) in
// reading order, as this writer reads it on the mirrored page: the Arabic turned, Latin words and
// numbers kept forwards. The phrase is left as it was.
std::u16string RightToLeftPhraseText(CEDOCPhrase& phrase);

// One drawn line of an unmirrored right-to-left page (its phrases left to right) in reading
// order, as this writer reads the mirrored line: copies of the phrases, cut where the script
// changes, each with its text in reading order and its box mirrored across the line, so that the
// boxes run left to right in that order. The phrases given are left as they were.
std::vector<std::unique_ptr<CEDOCPhrase>> RightToLeftLinePhrases(const std::vector<const CEDOCPhrase*>& line);
