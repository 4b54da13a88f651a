#include "engine/rtf/text/PageText.h"

#include "engine/layout/cleaning/RightToLeft.h"
#include "engine/layout/lines/BHybridLine.h"
#include "engine/layout/lists/BList.h"
#include "engine/layout/segments/BStructSegment.h"
#include "engine/layout/segments/BTextSegment.h"
#include "engine/layout/subpages/BSubpage.h"
#include "engine/layout/subpages/BWSZones.h"
#include "engine/layout/tables/BCell.h"
#include "engine/layout/tables/BRow.h"
#include "engine/layout/tables/BTable.h"
#include "engine/layout/toolbox/LayoutObjects.h"
#include "engine/page/model/CEDOCLetter.h"
#include "engine/page/model/CEDOCObGroup.h"
#include "engine/page/model/CEDOCPage.h"
#include "engine/page/model/CEDOCPhrase.h"
#include "engine/page/text/SymbolCodesText.h"
#include "engine/reader/CosInterface.h"
#include "engine/rtf/loader/ConversionSettings.h"
#include "engine/rtf/runs/TextRunBuilder.h"
#include "engine/rtf/zones/PageZones.h"
#include "engine/rtf/zones/StoredZones.h"
#include "platform/text/TextCodec.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

namespace {

std::string Utf8(const CEDOCString& text)
{
    return platform::Utf16ToUtf8(std::u16string_view(text.GetBuffer(), static_cast<size_t>(text.GetLength())));
}

// Where the objects of a cell or a text box go on to the next line, as the plain text breaks them.
bool StartsNewLine(const CEDOCConstruct& previous, const CEDOCConstruct& next)
{
    return next.top <= previous.bottom && next.left < previous.right;
}

// The objects of a mirrored page in reading order, as the runs order a right-to-left line:
// copies of the phrases, cut where the script changes, with the Latin words and the numbers
// turned back to read forwards. Each line of the objects is ordered on its own. A picture among
// the words turns with its group and is put back afterwards.
class RightToLeftOrder {
public:
    explicit RightToLeftOrder(const CEDOCObList& objects)
    {
        RunLine line;
        const CEDOCConstruct* previous = nullptr;
        for (ListPosition p = objects.GetHeadPosition(); p;) {
            auto* object = dynamic_cast<CEDOCConstruct*>(objects.GetNextValue(p));
            if (!object)
                continue;
            if (previous && StartsNewLine(*previous, *object))
                Order(line);
            if (!AsPhrase(object))
                items_.push_back({object, CEDOCRect(*object)});
            line.push_back(RtfRun::From(*object));
            previous = object;
        }
        Order(line);
    }
    RightToLeftOrder(const RightToLeftOrder&) = delete;
    RightToLeftOrder& operator=(const RightToLeftOrder&) = delete;
    ~RightToLeftOrder()
    {
        for (auto& [item, box] : items_)
            if (item->left != box.left) {
                MirrorConstructX(*item, item->left + box.right);
                item->left = box.left;
                item->right = box.right;
            }
    }

    const CEDOCObList& Objects() const { return objects_; }

    // The ordered phrases, handed over in reading order.
    std::vector<std::unique_ptr<CEDOCPhrase>> TakePhrases()
    {
        std::vector<std::unique_ptr<CEDOCPhrase>> phrases;
        for (RunLine& line : lines_)
            for (RtfRun& run : line)
                if (run.phrase)
                    phrases.push_back(std::move(run.phrase));
        objects_.RemoveAll();
        return phrases;
    }

private:
    void Order(RunLine& line)
    {
        SplitRunsByClass(line);
        OrderBidiRuns(line);
        for (RtfRun& run : line)
            objects_.AddTail(run.phrase ? static_cast<CEDOCObject*>(run.phrase.get()) : run.item);
        lines_.push_back(std::move(line));
        line.clear();
    }

    std::vector<RunLine> lines_;
    CEDOCObList objects_{10};
    std::vector<std::pair<CEDOCConstruct*, CEDOCRect>> items_;
};

// The objects of a left-to-right line (or of several, each ordered on its own) with their
// right-to-left words in reading order. Those are copies, owned here; without such words the
// objects are taken as they are.
class LeftToRightOrder {
public:
    explicit LeftToRightOrder(const CEDOCObList& objects) : objects_(&objects)
    {
        std::vector<CEDOCObject*> line;
        std::vector<const CEDOCPhrase*> phrases;
        const CEDOCConstruct* previous = nullptr;
        for (ListPosition p = objects.GetHeadPosition(); p;) {
            CEDOCObject* object = objects.GetNextValue(p);
            const auto* construct = dynamic_cast<const CEDOCConstruct*>(object);
            if (previous && construct && StartsNewLine(*previous, *construct)) {
                line.push_back(nullptr);
                phrases.push_back(nullptr);
            }
            line.push_back(object);
            phrases.push_back(AsPhrase(object));
            if (construct)
                previous = construct;
        }
        if (RightToLeftStretches(phrases).empty())
            return;
        for (CEDOCObject*& object : line)
            if (const CEDOCPhrase* phrase = AsPhrase(object)) {
                copies_.push_back(std::make_unique<CEDOCPhrase>(*phrase));
                object = copies_.back().get();
            }
        OrderRightToLeftStretches(line, [](CEDOCObject* object) { return AsPhrase(object); });
        for (CEDOCObject* object : line)
            if (object)
                ordered_.AddTail(object);
        objects_ = &ordered_;
    }
    LeftToRightOrder(const LeftToRightOrder&) = delete;
    LeftToRightOrder& operator=(const LeftToRightOrder&) = delete;

    const CEDOCObList& Objects() const { return *objects_; }

private:
    const CEDOCObList* objects_;
    CEDOCObList ordered_{10};
    std::vector<std::unique_ptr<CEDOCPhrase>> copies_;
};

void AppendPlainUnits(std::u16string& units, const CEDOCObList& objects, bool mirrored)
{
    if (!mirrored) {
        const LeftToRightOrder order(objects);
        AppendPlainText(units, order.Objects(), false, true);
        return;
    }
    const RightToLeftOrder order(objects);
    AppendPlainText(units, order.Objects(), false, true);
}

std::string PlainText(const CEDOCObList& objects, bool mirrored)
{
    std::u16string units;
    AppendPlainUnits(units, objects, mirrored);
    return platform::Utf16ToUtf8(units);
}

std::string PhraseText(CEDOCObject& phrase, bool mirrored)
{
    CEDOCObList one(1);
    one.AddTail(&phrase);
    return PlainText(one, mirrored);
}

// A list marker stands apart from its line and keeps its place.
std::string MarkerText(const CEDOCPhrase& marker, bool mirrored)
{
    if (!mirrored)
        return platform::Utf16ToUtf8(ShownText(marker));
    CEDOCPhrase copy(marker);
    OrderLeadPhraseRtl(copy);
    return Utf8(copy.text);
}

// The words of a line's phrases, spaced as the CSV writer spaces a cell's text. A list item
// merged from several lines holds a null entry between them: each line is spaced on its own
// and the lines are joined by a space.
std::string ObjectsText(const CEDOCObList& objects, bool mirrored, const CEDOCObject* skip = nullptr)
{
    // The parts are joined in UTF-16 and converted once: a space between them ends any
    // surrogate pair as it would end it in the part's own text.
    std::u16string units;
    units.reserve(128);
    // Most lines hold phrases alone: they are spaced straight from the line, without a copy.
    bool phrasesOnly = true;
    for (ListPosition p = objects.GetHeadPosition(); p && phrasesOnly;) {
        const CEDOCObject* object = objects.GetNextValue(p);
        phrasesOnly = object && object != skip && AsPhrase(object);
    }
    if (phrasesOnly) {
        AppendPlainUnits(units, objects, mirrored);
        return platform::Utf16ToUtf8(units);
    }
    CEDOCObList phrases(10);
    auto flush = [&]() {
        const size_t before = units.size();
        if (!units.empty())
            units += u' ';
        const size_t start = units.size();
        AppendPlainUnits(units, phrases, mirrored);
        phrases.RemoveAll();
        if (units.size() == start)
            units.resize(before);
    };
    for (ListPosition p = objects.GetHeadPosition(); p;) {
        CEDOCObject* object = objects.GetNextValue(p);
        if (!object)
            flush();
        else if (AsPhrase(object) && object != skip)
            phrases.AddTail(object);
    }
    flush();
    return platform::Utf16ToUtf8(units);
}

// Turned or slanted text: two words are apart when the baseline of the one ends clearly
// before the other's begins.
std::string TurnedText(const CEDOCObList& phrases)
{
    std::string text;
    const CEDOCPhrase* previous = nullptr;
    for (ListPosition p = phrases.GetHeadPosition(); p;) {
        const CEDOCPhrase* phrase = AsPhrase(phrases.GetNextValue(p));
        if (previous) {
            float gap;
            if (!previous->letters.IsEmpty() && !phrase->letters.IsEmpty()) {
                const CEDOCPoint& end = static_cast<const CEDOCLetter*>(previous->letters.GetTail())->baselineEnd;
                const CEDOCPoint& start = static_cast<const CEDOCLetter*>(phrase->letters.GetHead())->baselineStart;
                gap = std::hypot(start.x - end.x, start.y - end.y);
            } else {
                gap = std::max(phrase->bottom - previous->top, previous->bottom - phrase->top);
            }
            if (gap > 0.25f * CharWidth(*previous))
                text += ' ';
        }
        text += platform::Utf16ToUtf8(ShownText(*phrase));
        previous = phrase;
    }
    return text;
}

std::string LineText(const BLineBase& line, bool mirrored)
{
    bool turned = true, anyPhrase = false;
    for (ListPosition p = line.objects.GetHeadPosition(); p && turned;)
        if (const CEDOCPhrase* phrase = AsPhrase(line.objects.GetNextValue(p))) {
            anyPhrase = true;
            turned = phrase->angle != 0;
        }
    if (turned && anyPhrase) {
        CEDOCObList phrases(10);
        for (ListPosition p = line.objects.GetHeadPosition(); p;)
            if (CEDOCObject* object = line.objects.GetNextValue(p); AsPhrase(object))
                phrases.AddTail(object);
        if (!mirrored)
            return TurnedText(phrases);
        const RightToLeftOrder order(phrases);
        return TurnedText(order.Objects());
    }
    return ObjectsText(line.objects, mirrored);
}

// A word broken by a hyphen at a line end: a letter, then the hyphen.
bool EndsInWordHyphen(const std::string& text)
{
    const size_t n = text.size();
    return n >= 2 && text[n - 1] == '-' && text[n - 2] != ' ' && text[n - 2] != '-';
}

} // namespace

std::u16string RightToLeftPhraseText(CEDOCPhrase& phrase)
{
    const float axis = phrase.left + phrase.right;
    MirrorPhraseX(phrase, axis);
    std::u16string text;
    {
        CEDOCObList one(1);
        one.AddTail(&phrase);
        const RightToLeftOrder order(one);
        const CEDOCString ordered = PlainTextOf(order.Objects(), false);
        text.assign(ordered.GetBuffer(), static_cast<size_t>(ordered.GetLength()));
    }
    MirrorPhraseX(phrase, axis);
    return text;
}

std::vector<std::unique_ptr<CEDOCPhrase>> RightToLeftLinePhrases(const std::vector<const CEDOCPhrase*>& line)
{
    if (line.empty())
        return {};
    float left = line.front()->left, right = line.front()->right;
    for (const CEDOCPhrase* phrase : line) {
        left = std::min(left, phrase->left);
        right = std::max(right, phrase->right);
    }
    std::vector<std::unique_ptr<CEDOCPhrase>> mirrored;
    for (const CEDOCPhrase* phrase : line) {
        mirrored.push_back(std::make_unique<CEDOCPhrase>(*phrase));
        MirrorPhraseX(*mirrored.back(), left + right);
    }
    std::stable_sort(mirrored.begin(), mirrored.end(), [](const auto& a, const auto& b) { return a->left < b->left; });
    CEDOCObList objects(10);
    for (const auto& phrase : mirrored)
        objects.AddTail(phrase.get());
    RightToLeftOrder order(objects);
    return order.TakePhrases();
}

void PageTextWriter::BeginPage(bool mirrored)
{
    mirrored_ = mirrored;
    if (options_.listRows)
        trail_.BeginPage();
}

void PageTextWriter::Remember(const std::string& line)
{
    written_.Remember(line);
}

void PageTextWriter::Emit(const std::string& line)
{
    if (line.empty())
        return;
    out_ += line;
    out_ += '\n';
    Remember(line);
}

void PageTextWriter::FlushListRow()
{
    if (!pendingListRow_.empty()) {
        out_ += pendingListRow_;
        out_ += '\n';
        Remember(pendingListRow_);
    }
    pendingListRow_.clear();
}

void PageTextWriter::Finish()
{
    FlushListRow();
}

// Lines of a paragraph are joined as the RTF line join does: a hyphen the word list knows to be
// a break goes, another hyphen after a letter stays without a space, else a space.
void PageTextWriter::JoinLine(std::string& text, const std::string& line) const
{
    // Only the text's last word and the line's first decide, and a space byte decodes as a
    // space on its own: those words are converted, not the whole paragraph at every line.
    const auto dehyphenate = [&]() {
        // An ASCII last byte is the text's last character, which a hyphen has to be.
        const auto last = static_cast<unsigned char>(text.back());
        if (last < 0x80 && !IsHyphenCharacter(last))
            return 0;
        const size_t blank = text.rfind(' ');
        const std::string_view end = blank == std::string::npos ? text : std::string_view(text).substr(blank + 1);
        const std::string_view start = std::string_view(line).substr(0, line.find(' '));
        return ShouldDehyphenate(platform::Utf8ToUtf16(end), platform::Utf8ToUtf16(start), options_.dehyphenation);
    };
    if (!text.empty() && options_.dehyphenation.callback && (dehyphenate() || WrittenWholeMoreOften(text, line))) {
        text.pop_back();
    } else if (!text.empty() && !EndsInWordHyphen(text)) {
        text += ' ';
    }
    text += line;
}

// A line-end hyphen between two words of the list goes when the text written so far holds the
// joined word more often than the hyphenated one.
bool PageTextWriter::WrittenWholeMoreOften(std::string_view text, std::string_view line) const
{
    return options_.joinCompoundsWrittenWhole &&
           ::WrittenWholeMoreOften(text, line, written_, options_.dehyphenation) != 0;
}

void PageTextWriter::WriteLines(const CEDOCObList& lines)
{
    if (options_.listRows) {
        if (lines.IsEmpty())
            return;
        // A line at the top of a page that ends the last item of the page before joins it.
        const auto* first = static_cast<const BHybridLine*>(lines.GetHead());
        if (!pendingListRow_.empty() && trail_.ContinuesLastItem(first->GetFirstObjectLeft())) {
            pendingListRow_ += " " + LineText(*first, mirrored_);
            if (lines.GetCount() == 1)
                return;
        }
        trail_.NoteText();
        return;
    }
    std::string text;
    for (ListPosition p = lines.GetHeadPosition(); p;) {
        const std::string line = LineText(*static_cast<const BHybridLine*>(lines.GetNextValue(p)), mirrored_);
        if (!line.empty())
            JoinLine(text, line);
    }
    Emit(text);
}

void PageTextWriter::WriteTable(BTable& table)
{
    if (options_.listRows) {
        trail_.NoteText();
        return;
    }
    // A cell reads whole, as in the CSV: a wrapped line joins its cell, spans and spacer
    // columns are no cells of their own.
    if (options_.prepareTables)
        BWSZones::MakeCsvGrid(table);
    for (ListPosition p = table.rows.GetHeadPosition(); p;) {
        const auto* row = static_cast<const BRow*>(table.rows.GetNextValue(p));
        std::string text;
        ListPosition c;
        bool first = true;
        for (const BCell* cell = row->FirstCell(c); cell; cell = row->NextCell(c)) {
            if (!first)
                text += '\t';
            first = false;
            if (cell->mergedLeft || cell->mergedAbove)
                continue;
            std::string whole;
            const std::string lines = PlainText(cell->objects, mirrored_);
            for (size_t at = 0; at <= lines.size();) {
                const size_t end = std::min(lines.find('\n', at), lines.size());
                if (end > at)
                    JoinLine(whole, lines.substr(at, end - at));
                at = end + 1;
            }
            text += whole;
        }
        if (text.find_first_not_of('\t') != std::string::npos)
            Emit(text);
    }
}

void PageTextWriter::WriteList(BList& list)
{
    PrepareList(list, options_.listGroupMode);
    struct Row {
        const CEDOCPhrase* marker;
        const CEDOCPhrase* inner;
        int depth;
        std::string text;
        float textLeft;
    };
    std::vector<Row> rows;
    for (ListPosition p = list.lines.GetHeadPosition(); p;) {
        const auto* line = static_cast<const BHybridLine*>(list.lines.GetNextValue(p));
        const CEDOCPhrase* marker = line->markerPhrase;
        int depth = std::max(line->listDepth, 0);
        // A sub-list whose first item shares the item's line: that item is what the line holds.
        const CEDOCPhrase* inner = marker ? trail_.InnerMarker(list, *line, depth) : nullptr;
        rows.push_back({marker, inner, depth, ObjectsText(line->objects, mirrored_, inner), line->GetFirstObjectLeft()});
    }
    if (!options_.listRows) {
        for (const Row& row : rows) {
            if (!options_.markers) {
                Emit(row.text);
                continue;
            }
            // The markers as the page shows them: the item's, then the sub-list's on its line.
            std::string text;
            for (const CEDOCPhrase* marker : {row.marker, row.inner})
                if (marker)
                    text += MarkerText(*marker, mirrored_) + ' ';
            text += row.text;
            if (!row.text.empty() || text.size() > 1)
                Emit(row.text.empty() ? text.substr(0, text.size() - 1) : text);
        }
        return;
    }
    const Row* first = nullptr;
    for (const Row& row : rows)
        if (row.marker) {
            first = &row;
            break;
        }
    auto markerOf = [](const Row& row) { return row.inner ? row.inner : row.marker; };
    const int offset = trail_.BeginList(first ? markerOf(*first) : nullptr, first ? first->depth : 0);
    for (const Row& row : rows) {
        const CEDOCPhrase* marker = markerOf(row);
        const std::string markerText = marker ? MarkerText(*marker, mirrored_) : std::string();
        if (row.text.empty() && markerText.empty())
            continue;
        const int depth = std::max(row.depth + offset, 0);
        FlushListRow();
        pendingListRow_ = std::to_string(trail_.number) + "\t" + std::to_string(depth) + "\t" + markerText + "\t" +
                          row.text;
        if (marker)
            trail_.NoteMarker(*marker, depth);
        trail_.NoteItemText(row.textLeft);
    }
}

void PageTextWriter::WriteSegment(BSegment& segment)
{
    if (const auto* text = dynamic_cast<const BTextSegment*>(&segment)) {
        WriteLines(text->lines);
        return;
    }
    // The labels of a chart or drawing are part of the picture the region is written as.
    const auto* structured = dynamic_cast<const BStructSegment*>(&segment);
    if (segment.GetKind() == kSegmentGraphic || (structured && structured->graphicRegion))
        return;
    // A column of running line numbers is margin furniture, not text.
    if (structured && structured->lineNumberColumn)
        return;
    BStructure* structure = segment.GetStructure();
    if (auto* table = dynamic_cast<BTable*>(structure)) {
        WriteTable(*table);
    } else if (auto* list = dynamic_cast<BList*>(structure)) {
        WriteList(*list);
    } else if (options_.listRows) {
        trail_.NoteText();
    } else {
        CEDOCObList phrases(10);
        segment.CollectObjectsByType(&phrases, nullptr, nullptr, nullptr);
        Emit(PlainText(phrases, mirrored_));
    }
}

void PageTextWriter::WriteSubpageTree(const BSubpage& node)
{
    for (ListPosition p = node.children.GetHeadPosition(); p;)
        WriteSubpageTree(*static_cast<const BSubpage*>(node.children.GetNextValue(p)));
    for (ListPosition p = node.orderedSegments.GetHeadPosition(); p;)
        WriteSegment(*static_cast<BSegment*>(node.orderedSegments.GetNextValue(p)));
}

void PageTextWriter::WriteAndDeleteSegments(CEDOCObList& segments)
{
    while (!segments.IsEmpty()) {
        auto* segment = static_cast<BSegment*>(segments.RemoveHead());
        WriteSegment(*segment);
        delete segment;
    }
}

void PageTextWriter::WriteAndDeleteSkewed(CEDOCObList& phrases)
{
    while (!phrases.IsEmpty()) {
        CEDOCObject* object = phrases.RemoveHead();
        if (AsPhrase(object) && !options_.listRows)
            Emit(PhraseText(*object, mirrored_));
        delete object;
    }
}

void PageTextWriter::WriteZones(const PageZones& zones)
{
    for (CEDOCObGroupList* band : zones.groups)
        for (CEDOCObGroup* group : band->groups)
            for (ListPosition p = group->objects.GetHeadPosition(); p;)
                WriteSegment(*static_cast<BSegment*>(group->objects.GetNextValue(p)));
    for (ListPosition p = zones.positioned.GetHeadPosition(); p;)
        WriteSegment(*static_cast<BSegment*>(zones.positioned.GetNextValue(p)));
    if (!options_.listRows)
        for (ListPosition p = zones.skewed.GetHeadPosition(); p;)
            if (CEDOCObject* object = zones.skewed.GetNextValue(p); AsPhrase(object))
                Emit(PhraseText(*object, mirrored_));
}

int WriteLoadedPageText(CosDocRef document, int pageIndex, CEDOCPage& page, const ConversionSettings& settings,
                        PageTextWriter& writer)
{
    const bool rightToLeft = !page.noRightToLeftText && IsRightToLeftDominant(page.phrases);
    PageZones zones;
    zones.takeLineNumbers = true;
    zones.keepMarginNumbers = true;
    const int stored = LoadStoredZonesIfAsked(document, pageIndex, page, settings, rightToLeft, zones);
    if (stored != kStoredZonesOk)
        return stored;
    const int detected = DetectPageZones(page, settings, rightToLeft, 0, zones);
    if (detected != 1)
        return detected;
    writer.BeginPage(rightToLeft);
    writer.WriteZones(zones);
    return 1;
}
