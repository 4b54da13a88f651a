#include "engine/rtf/page/PageWriter.h"

#include "engine/layout/cleaning/RightToLeft.h"
#include "engine/layout/lines/LineBuilding.h"
#include "engine/layout/lists/BList.h"
#include "engine/layout/lists/ListContinuation.h"
#include "engine/layout/markers/ListMarkers.h"
#include "engine/layout/segments/BSegment.h"
#include "engine/layout/segments/BStructSegment.h"
#include "engine/layout/segments/BTextSegment.h"
#include "engine/layout/tables/BTable.h"
#include "engine/page/model/CEDOCBookmark.h"
#include "engine/page/model/CEDOCFont.h"
#include "engine/page/model/CEDOCFormField.h"
#include "engine/page/model/CEDOCImage.h"
#include "engine/page/model/CEDOCPath.h"
#include "engine/page/model/CEDOCObGroup.h"
#include "engine/page/model/CEDOCPage.h"
#include "engine/page/model/CEDOCPhrase.h"
#include "engine/rtf/loader/ConversionSettings.h"
#include "engine/rtf/loader/PageContext.h"
#include "engine/rtf/measure/MeasureContext.h"
#include "engine/rtf/page/ControlWords.h"
#include "engine/rtf/page/FormFieldObject.h"
#include "engine/rtf/page/ListWriter.h"
#include "engine/rtf/page/TableWriter.h"
#include "engine/rtf/page/ShapeWriter.h"
#include "engine/rtf/runs/PageRuns.h"
#include "engine/rtf/runs/ParagraphText.h"
#include "engine/rtf/runs/RunText.h"
#include "engine/rtf/runs/TextRunBuilder.h"
#include "engine/rtf/zones/PageZones.h"
#include "platform/text/RtfUnits.h"
#include "platform/text/Formatted.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace {

// A paragraph of no height, which parts a table from what comes before it in a reader's flow.
constexpr const char* kHairlineParagraph = "\n{\\sb0\\sl-1\\slmult0\\fs1\\par\\pard}\n";

// Alignment bits of a segment.
constexpr int kAlignLeft = 1;
constexpr int kAlignRight = 2;
constexpr int kAlignCentre = 4;
constexpr int kAlignJustify = 8;
// The status of a structure that is a confirmed list.
constexpr int kStructureListStatus = 3;

enum class Alignment { kNone, kLeft, kRight, kCentre, kJustify };

Alignment AlignmentOf(int bits)
{
    if (bits & kAlignJustify)
        return Alignment::kJustify;
    if (bits & kAlignLeft)
        return Alignment::kLeft;
    if (bits & kAlignCentre)
        return Alignment::kCentre;
    if (bits & kAlignRight)
        return Alignment::kRight;
    return Alignment::kNone;
}

// Twips of a length in points, rounded.
// Twips truncated.
// An escaped fragment in the 8-bit text of the document: other characters as \uN?.
std::string EightBit(std::u16string_view text)
{
    std::string out;
    for (char16_t c : text) {
        if (c < 0x80)
            out += static_cast<char>(c);
        else
            platform::AppendPrintf(out, "\\u%d?", static_cast<int>(static_cast<int16_t>(c)));
    }
    return out;
}

// The table a table segment holds; null for any other segment (a list is written as its items)
// and for a chart's or a line-number column's grid, which no text is written for.
BTable* TableOf(BSegment& segment)
{
    const auto* structured = dynamic_cast<const BStructSegment*>(&segment);
    if (segment.GetKind() != kSegmentTable || !structured || structured->graphicRegion || structured->lineNumberColumn)
        return nullptr;
    auto* table = dynamic_cast<BTable*>(segment.GetStructure());
    return table && table->GetStatus() != kStructureListStatus ? table : nullptr;
}

bool HoldsObjects(const BSegment& segment)
{
    return segment.GetObjectCount() > 0;
}

float SegmentAngle(const BSegment& segment)
{
    const auto* text = dynamic_cast<const BTextSegment*>(&segment);
    return text ? text->angle : 0.0f;
}

// A paragraph as the writer sees it: its built text and how it stands.
struct Paragraph {
    ParagraphText text;
    CEDOCRect box;
    Alignment alignment = Alignment::kNone;
    float angle = 0;
    bool positioned = false;
    bool contents = false;
};

class PageWriter {
public:
    PageWriter(std::string& out, const RtfPageInput& input)
        : out_(out), in_(input), settings_(*input.settings), page_(*input.page), zones_(*input.zones),
          context_(*input.context)
    {
        pageRect_ = page_.pageRect;
        pageRect_.Normalize();
        rightToLeft_ = context_.rightToLeft;
        for (const auto& [object, bookmark] : input.anchors ? *input.anchors : BookmarkAnchors{})
            anchors_.emplace_back(object, std::u16string(bookmark->title.GetData(),
                                                         static_cast<size_t>(bookmark->title.GetLength())));
        measure_.Open(input.fonts, input.settings);
    }

    ~PageWriter() { measure_.Close(); }

    bool Write()
    {
        // The break opens the next page rather than closing this one, so the document never
        // ends on an empty page, however the conversion stops.
        if (in_.follows)
            out_ += "\\sect\\sbkpage\\sectd\\pard\\plain\n";
        if (RtfListTrail* lists = in_.listTrail) {
            lists->trail.BeginPage();
            lists->carryTo = lists->itemEnd;
            lists->itemEnd = std::string::npos;
            lists->carried.clear();
        }
        const bool capped = WritePageSize();
        context_.flags = settings_.flags;
        // A reader may drop every bookmark at the document's very first position, so the first
        // page's bookmarks follow an empty hairline paragraph that opens the document.
        const bool opening = !in_.follows && HasBookmarks();
        if (!opening)
            WriteBookmarks();
        WriteMargins();
        WriteHeaderFooter();
        if (opening) {
            out_ += "{\\pard\\plain\\sl-2\\slmult0\\fs2\\par}\n";
            WriteBookmarks();
        }
        WriteSections();
        return capped;
    }

private:
    bool HasBookmarks() const
    {
        return (settings_.flags & kConvPageBookmarks) || !anchors_.empty() || !context_.bookmarks.IsEmpty();
    }

    void WriteBookmarks()
    {
        if (settings_.flags & kConvPageBookmarks)
            platform::AppendPrintf(out_, "{\\*\\bkmkstart page%d}{\\*\\bkmkend page%d}\n", settings_.currentPage + 1,
                   settings_.currentPage + 1);
        WritePageBookmarks();
    }

    bool WritePageSize()
    {
        const int width = platform::TwipsRounded(pageRect_.Width());
        const int height = platform::TwipsRounded(pageRect_.Height());
        const int w = std::min(width, platform::kMaxRtfTwips);
        const int h = std::min(height, platform::kMaxRtfTwips);
        cappedHeight_ = std::max(h, 0);
        if (h < w)
            platform::AppendPrintf(pageSize_, "\\pgwsxn%d\\pghsxn%d\\lndscpsxn\n", w, h);
        else
            platform::AppendPrintf(pageSize_, "\\pgwsxn%d\\pghsxn%d\n", w, h);
        out_ += pageSize_;
        if (rightToLeft_)
            out_ += "\\rtldoc";
        return w != width || h != height;
    }

    void WritePageBookmarks()
    {
        for (ListPosition p = context_.bookmarks.GetHeadPosition(); p;) {
            const auto* bookmark = dynamic_cast<const CEDOCBookmark*>(context_.bookmarks.GetNextValue(p));
            if (!bookmark)
                continue;
            const std::string name = EightBit(
                BookmarkName(std::u16string_view(bookmark->title.GetData(), bookmark->title.GetLength())));
            out_ += "{\\*\\bkmkstart " + name + "}{\\*\\bkmkend " + name + "}\n";
        }
    }

    void WriteMargins()
    {
        if (!(context_.flags & kConvPostProcess))
            return;
        const float width = pageRect_.Width();
        const float height = pageRect_.Height();
        const char* left = rightToLeft_ ? "\\margr" : "\\margl";
        const char* right = rightToLeft_ ? "\\margl" : "\\margr";
        platform::AppendPrintf(out_, "%s%d%s%d", left, platform::TwipsRounded(context_.leftMargin), right, platform::TwipsRounded(width - context_.rightBound));
        const char* sign = context_.hasHeader ? "-" : "";
        const int top = context_.topMargin >= 72 ? 1440 : platform::TwipsDown(context_.topMargin);
        // The text area reaches at least 13.8 points below the page's lowest text, and without
        // a running header to within a quarter inch of the page's foot: each page ends in a page
        // break, so the room takes nothing from the next page and only keeps a page's last
        // lines on it where a reader sets them lower than the page did.
        int bottom = platform::TwipsDown(height - context_.bottomBound - 13.8);
        if (bottom < 0)
            bottom = 0;
        bottom = std::min(bottom, context_.hasHeader ? 1440 : 360);
        platform::AppendPrintf(out_, "\\margt%s%d\\margb%s%d", sign, top, sign, bottom);
        if (context_.hasHeader)
            platform::AppendPrintf(out_, "\\headery%d", platform::TwipsDown(context_.headerDistance));
        out_ += '\n';
    }

    void WriteHeaderFooter()
    {
        if (!in_.headerBand || !context_.hasHeader)
            return;
        out_ += "{\\header \\pard\\plain\n";
        CEDOCRect area = pageRect_;
        area.left += context_.leftMargin;
        area.top -= context_.headerDistance;
        float y = area.top;
        // Each header segment's text may fill the page's width between its neighbours.
        SegmentLayout room;
        room.band = pageRect_;
        for (ListPosition p = in_.headerBand->GetHeadPosition(); p;) {
            auto* segment = dynamic_cast<BSegment*>(in_.headerBand->GetNextValue(p));
            if (!segment)
                continue;
            const auto* next = p ? dynamic_cast<const CEDOCRect*>(in_.headerBand->GetAtValue(p)) : nullptr;
            room.segment = segment;
            room.band.bottom = next ? next->top : pageRect_.bottom;
            out_ += "\n{";
            WriteSpacers(y, segment->top, area);
            for (Paragraph& paragraph : BuildParagraphs(*segment, &room, false))
                WriteParagraph(paragraph, area);
            out_ += "\n}";
            y = std::min(y, segment->bottom);
            room.band.top = segment->bottom;
        }
        out_ += "}\n{\\footer \\pard\\plain\\qc{}{\\par }}\n\n";
    }

    void WriteSections()
    {
        if (!(settings_.flags & kConvPostProcess))
            return;
        for (ListPosition p = zones_.positioned.GetHeadPosition(); p;)
            if (auto* segment = dynamic_cast<BSegment*>(zones_.positioned.GetNextValue(p)))
                WriteFrame(*segment);
        // Running line numbers stand beside the body, each at its line.
        for (ListPosition p = zones_.lineNumbers.GetHeadPosition(); p;)
            if (auto* segment = dynamic_cast<BTextSegment*>(zones_.lineNumbers.GetNextValue(p)))
                WriteLineNumbers(*segment);
        layoutIndex_ = 0;
        float top = pageRect_.top - context_.topMargin;
        bool first = true;
        for (CEDOCObGroupList* group : zones_.groups) {
            // Each section starts from the defaults with the page's size, so the columns of the
            // group before do not carry over into it.
            if (!first)
                out_ += "\\sect\\sectd\\sbknone" + pageSize_;
            first = false;
            if (rightToLeft_)
                out_ += "\\rtlsect";
            // A one-column group is written against the page's margins (a section goes on with
            // the words of the one before): readers that take a continuous section's margins
            // as the page's would squeeze the whole page to its width.
            std::vector<ColumnRoom> room;
            // Columns too wide to stand side by side on a page cut down to the largest size
            // RTF holds would be squeezed by a reader to a share of their widths, their words
            // broken and their tables pushed off the page: they follow one another instead.
            float share = 1;
            if (group->groups.size() > 1) {
                room = ColumnRooms(*group);
                share = ColumnSpaceShare(*group, room);
            }
            const bool stacked = share < 0;
            if (group->groups.size() > 1 && !stacked) {
                spaceShare_ = share;
                WriteSectionMargins(*group);
                WriteColumns(*group, room);
                spaceShare_ = 1;
            } else {
                room.clear();
                CEDOCObGroupList page;
                page.bounds = pageRect_;
                page.bounds.left += context_.leftMargin;
                page.bounds.right = pageRect_.left + context_.rightBound;
                WriteSectionMargins(page);
                out_ += '\n';
            }
            sectionWidth_ = std::numeric_limits<float>::infinity();
            if ((group->groups.size() <= 1 || stacked) && platform::TwipsRounded(pageRect_.Width()) > platform::kMaxRtfTwips)
                sectionWidth_ = static_cast<float>(platform::kMaxRtfTwips) / 20.0f - context_.leftMargin -
                                (pageRect_.right - (pageRect_.left + context_.rightBound));
            // The next section begins where this one's flow ended when that is below its box.
            top = std::min(group->bounds.bottom,
                           WriteColumnBodies(*group, top, group == zones_.groups.front(), room, stacked));
        }
        if (!pageLayerWritten_) {
            const size_t before = out_.size();
            WritePageLayer();
            if (out_.size() == before)
                out_ += "\n{\\pard\\plain\\fs2 \\par}";
        }
    }

    // What a chart's picture covers: its region and the drawings it took, which may reach past
    // the region's edges. Nothing for a segment that is no chart.
    std::optional<CEDOCRect> ChartBox(const BSegment& segment)
    {
        const auto* structure = dynamic_cast<const BStructSegment*>(&segment);
        if (!structure || !structure->graphicRegion)
            return std::nullopt;
        WritePageLayer();
        CEDOCRect box = segment;
        box.Normalize();
        if (auto found = chartGraphics_.find(&segment); found != chartGraphics_.end())
            for (CEDOCObject* object : found->second)
                if (const auto* construct = dynamic_cast<const CEDOCConstruct*>(object))
                    box.UnionWith(*construct);
        return box;
    }

    // A chart region written as one picture in a paragraph of its height; its level labels and
    // those turned a quarter stand over it as text boxes, so that they stay text, and only ones
    // at a slant are drawn in the picture. False when the segment is no chart or its picture could not be made.
    bool WriteChart(const BSegment& segment, const SegmentLayout* layout, const CEDOCRect& column)
    {
        const auto* structure = dynamic_cast<const BStructSegment*>(&segment);
        if (!structure || !structure->graphicRegion)
            return false;
        WritePageLayer();
        (void)layout;  // its drawings were shared out among the charts with the page layer
        std::vector<CEDOCObject*> graphics;
        if (auto found = chartGraphics_.find(&segment); found != chartGraphics_.end())
            graphics = found->second;
        const CEDOCRect box = *ChartBox(segment);
        CEDOCObList found;
        segment.CollectObjectsByType(&found, nullptr, nullptr, nullptr);
        CEDOCObList phrases;  // drawn in the picture
        std::vector<const CEDOCPhrase*> labels;
        for (ListPosition p = found.GetHeadPosition(); p;) {
            CEDOCObject* object = found.GetNextValue(p);
            const auto* phrase = dynamic_cast<const CEDOCPhrase*>(object);
            if (phrase && phrase->font && (IsLevelPhrase(*phrase) || QuarterTurnFlow(*phrase) != 0) &&
                LabelsStandAsText())
                labels.push_back(phrase);
            else
                phrases.AddTail(object);
        }
        const std::optional<float> axis = MirrorAxis();
        CEDOCObList turned;  // a right-to-left page's labels as the page shows them; owned
        CEDOCRect drawn = box;
        if (axis) {
            // The chart is drawn as the page shows it: its drawings go back to where they were
            // while it is drawn, its labels as copies.
            for (CEDOCObject* object : graphics)
                if (auto* construct = dynamic_cast<CEDOCConstruct*>(object))
                    MirrorConstructX(*construct, *axis);
            for (ListPosition p = phrases.GetHeadPosition(); p;)
                if (const auto* phrase = dynamic_cast<const CEDOCPhrase*>(phrases.GetNextValue(p))) {
                    auto* copy = new CEDOCPhrase(*phrase);
                    turned.AddTail(copy);
                    MirrorPhraseX(*copy, *axis);
                }
            drawn.Set(*axis - box.right, box.top, *axis - box.left, box.bottom);
            drawn.Normalize();
        }
        std::string picture;
        bool made = false;
        {
            ChartDrawing drawing(drawn, graphics, axis ? turned : phrases);
            made = WriteInlinePicture(picture, drawing.Group(), settings_);
        }
        while (!turned.IsEmpty())
            delete turned.RemoveHead();
        if (axis)
            for (CEDOCObject* object : graphics)
                if (auto* construct = dynamic_cast<CEDOCConstruct*>(object))
                    MirrorConstructX(*construct, *axis);
        if (!made)
            return false;
        // A line at least the picture's height, in a tiny font so that little room goes below it;
        // on a right-to-left page the indent is kept from the column's right.
        const int indent = platform::TwipsRounded(box.left - column.left);
        if (axis) {
            out_ += "\n{\\pard\\plain\\rtlpar\\qr";
            AppendRightToLeftIndents(out_, indent, 0);
        } else {
            platform::AppendPrintf(out_, "\n{\\pard\\plain\\li%d", indent);
        }
        platform::AppendPrintf(out_, "\\sl%d\\slmult0\\fs2 ", platform::TwipsRounded(box.Height()));
        CEDOCRect origin = column;
        origin.top = box.top;
        WriteLabelBoxes(out_, labels, origin);
        out_ += '{';
        out_ += picture;
        out_ += "}\\par}";
        return true;
    }

    // Labels as text boxes, one a line, each where the page shows its line and in its own fonts,
    // sizes and colours. With `origin` (as analysed) they are measured from its left and top,
    // the column's left and the top of the paragraph they stand in, so that they keep to the
    // drawing they label wherever a reader sets it; without it from the page's.
    void WriteLabelBoxes(std::string& out, const std::vector<const CEDOCPhrase*>& labels,
                         std::optional<CEDOCRect> origin)
    {
        float originLeft = pageRect_.left, originTop = pageRect_.top;
        if (origin) {
            originLeft = std::min(origin->left, origin->right);
            originTop = origin->top;
        }
        std::vector<const CEDOCPhrase*> level;
        CEDOCObList turned;  // copies, joined a line each; owned
        for (const CEDOCPhrase* phrase : labels)
            if (phrase && QuarterTurnFlow(*phrase) != 0)
                turned.AddTail(new CEDOCPhrase(*phrase));
            else
                level.push_back(phrase);
        if (!turned.IsEmpty())
            MergeRotatedPhrases(turned);
        for (ListPosition p = turned.GetHeadPosition(); p;) {
            const auto* phrase = dynamic_cast<const CEDOCPhrase*>(turned.GetNextValue(p));
            if (!phrase || phrase->letters.IsEmpty() || phrase->text.GetLength() == 0)
                continue;
            const int flow = QuarterTurnFlow(*phrase);
            CEDOCRect box = *phrase;
            box.Normalize();
            const float size = std::fabs(phrase->size);
            RunLine runs;
            runs.push_back(RtfRun::From(const_cast<CEDOCPhrase&>(*phrase)));
            runs.front().SetText(EscapeRtfText(TextView(*phrase)));
            const std::string paragraph = LabelParagraph(runs, size);
            // Longer along the text than the page's, so that a reader's wider face does not wrap
            // it; the text starts where the page's does.
            const float length = box.Height() * 1.25f + size;
            const float across = std::max(box.Width(), size) * 1.25f;
            const float top = flow == 1 ? box.top : box.bottom + length;
            WriteTextBoxShape(out, platform::TwipsRounded(box.left - originLeft), platform::TwipsRounded(originTop - top),
                              platform::TwipsRounded(box.left + across - originLeft),
                              platform::TwipsRounded(originTop - top + length), paragraph, !origin, flow);
        }
        while (!turned.IsEmpty())
            delete turned.RemoveHead();
        for (const std::vector<const CEDOCPhrase*>& line : LabelLines(level)) {
            RunLine runs;
            CEDOCRect box = *line.front();
            box.Normalize();
            float size = 0;
            for (const CEDOCPhrase* phrase : line) {
                runs.push_back(RtfRun::From(const_cast<CEDOCPhrase&>(*phrase)));
                CEDOCRect own = *phrase;
                own.Normalize();
                box.UnionWith(own);
                size = std::max(size, std::fabs(phrase->size));
            }
            for (size_t i = 0; i < runs.size(); ++i) {
                if (!runs[i].phrase)
                    continue;
                std::u16string text = EscapeRtfText(TextView(*runs[i].phrase));
                if (i + 1 < runs.size() && runs[i + 1].phrase &&
                    runs[i + 1].Box().left - runs[i].Box().right > 0.15f * std::fabs(runs[i].phrase->size))
                    text += u' ';
                runs[i].SetText(text);
            }
            const std::string paragraph = LabelParagraph(runs, size);
            // Wider and taller than the text, so that a reader's wider face does not wrap it.
            const float width = box.Width() * 1.25f + size;
            const float height = std::max(box.Height(), size) * 1.25f;
            const float left = box.left;
            WriteTextBoxShape(out, platform::TwipsRounded(left - originLeft), platform::TwipsRounded(originTop - box.top),
                              platform::TwipsRounded(left + width - originLeft),
                              platform::TwipsRounded(originTop - box.top + height), paragraph, !origin);
        }
    }

    // The paragraph of a label's text box: its runs at the label's size.
    std::string LabelParagraph(RunLine& runs, float size)
    {
        RegisterRunFormats(runs, *in_.fonts, *in_.colours);
        std::string paragraph = "\\pard\\plain\\ql";
        platform::AppendPrintf(paragraph, "\\fs%d ", platform::TruncToInt32(size * 2.0 + 0.5));
        for (const RtfRun& run : runs) {
            paragraph += '{';
            WriteRunFormatting(paragraph, run, *in_.fonts, *in_.colours, measure_, false);
            paragraph += '}';
        }
        return paragraph;
    }

    // Drawings written as shapes and pictures (WriteLayerShapes), the level labels they carry (a
    // drawn chart's slice labels) as text boxes over them instead of in their pictures.
    void WriteDrawings(std::string& out, const std::vector<CEDOCObject*>& objects, const CEDOCRect& area,
                       bool pageAnchored)
    {
        std::vector<std::pair<CEDOCPath*, CEDOCPhrase*>> lifted;
        std::function<void(CEDOCObject*, int)> lift = [&](CEDOCObject* object, int depth) {
            auto* path = dynamic_cast<CEDOCPath*>(object);
            if (!path || depth > 64)
                return;
            if (CEDOCPhrase* phrase = path->linkedText;
                phrase && (path->paintFlags & CEDOCPath::kCarriesText) && phrase->font && IsLevelPhrase(*phrase) &&
                LabelsStandAsText()) {
                lifted.emplace_back(path, phrase);
                path->linkedText = nullptr;
            }
            if (path->subPaths)
                for (ListPosition p = path->subPaths->GetHeadPosition(); p;)
                    lift(path->subPaths->GetNextValue(p), depth + 1);
        };
        for (CEDOCObject* object : objects)
            lift(object, 0);
        WriteLayerShapes(out, objects, area, pageAnchored, done_, settings_, MirrorAxis());
        std::vector<const CEDOCPhrase*> labels;
        for (auto& [path, phrase] : lifted) {
            path->linkedText = phrase;
            labels.push_back(phrase);
        }
        WriteLabelBoxes(out, labels, pageAnchored ? std::nullopt : std::optional<CEDOCRect>(area));
    }

    // Text running at a slant (not a quarter turn) as text-art shapes on the page, one a line;
    // false for other segments.
    bool WriteTurnedText(const BSegment& segment)
    {
        if (!dynamic_cast<const BTextSegment*>(&segment))
            return false;
        CEDOCObList found;
        segment.CollectObjectsByType(&found, nullptr, nullptr, nullptr);
        // Every phrase of the segment at a slant. Text only slightly turned (a page set askew)
        // is levelled by the analysis and written as paragraphs: as one shape a whole paragraph
        // would become a single line.
        bool slanted = !found.IsEmpty();
        for (ListPosition p = found.GetHeadPosition(); p && slanted;) {
            const auto* phrase = dynamic_cast<const CEDOCPhrase*>(found.GetNextValue(p));
            float slant = phrase ? std::fmod(phrase->angle, 90.0f) : 0;
            if (slant > 45)
                slant -= 90;
            else if (slant < -45)
                slant += 90;
            slanted = phrase && std::fabs(slant) > kMaxLevelledSkew;
        }
        if (!slanted)
            return false;
        CEDOCObList copies;
        for (ListPosition p = found.GetHeadPosition(); p;)
            if (const auto* phrase = dynamic_cast<const CEDOCPhrase*>(found.GetNextValue(p)); phrase && phrase->font)
                copies.AddTail(new CEDOCPhrase(*phrase));
        bool written = false;
        MergeRotatedPhrases(copies);
        // One shape a line, each on its own baseline, all anchored on one tiny paragraph.
        for (ListPosition p = copies.GetHeadPosition(); p;) {
            auto* phrase = dynamic_cast<CEDOCPhrase*>(copies.GetNextValue(p));
            if (!phrase || phrase->letters.IsEmpty())
                continue;
            if (!written)
                out_ += "\n{\\pard\\plain\\fs2 ";
            PlaceAsShown(*phrase);
            WriteRotatedTextShape(out_, *phrase, pageRect_.left, pageRect_.top,
                                  [this](std::string& text, const CEDOCPhrase& ph) { ConvertShapeText(text, ph); });
            written = true;
        }
        if (written)
            out_ += "\\par}";
        while (!copies.IsEmpty())
            delete copies.RemoveHead();
        return written;
    }

    // The page text of a text shape, which is no fragment yet: its braces must not open groups.
    void ConvertShapeText(std::string& text, const CEDOCPhrase& phrase)
    {
        CEDOCPhrase escaped(phrase);
        SetPhraseText(escaped, EscapeRtfSyntax(TextView(phrase)));
        AdjustPhrase::ConvertTextToRtf(measure_, text, escaped);
    }

    // A word processor turns shapes anchored in a right-to-left paragraph round about the page,
    // which would set a mirrored page's labels under the wrong bars: they stay drawn there.
    bool LabelsStandAsText() const { return !MirrorAxis(); }

    // The axis that turns a right-to-left page, analysed mirrored, back as it is shown.
    std::optional<float> MirrorAxis() const
    {
        if (!rightToLeft_)
            return std::nullopt;
        return page_.pageRect.left + page_.pageRect.right;
    }

    // Text of a right-to-left page put where the page shows it, its text kept in reading order.
    void PlaceAsShown(CEDOCPhrase& phrase) const
    {
        if (const std::optional<float> axis = MirrorAxis()) {
            const CEDOCString text = phrase.text;
            MirrorPhraseX(phrase, *axis);
            phrase.text = text;
        }
    }

    // Shapes stand in a paragraph of their own, one twip high, opened before them: a reader
    // that meets a shape outside a paragraph's properties opens a paragraph for it with the
    // properties in force, often a line's or a spacer's height, and the page's text runs over.
    void WriteShapeCarrier(const std::string& shapes)
    {
        if (shapes.empty())
            return;
        out_ += "\n{\\pard\\plain\\sl-1\\slmult0\\fs1 ";
        out_ += shapes;
        out_ += "\\par}\n";
    }

    // Drawings no segment took and rotated text, placed on the page.
    void WritePageLayer()
    {
        if (pageLayerWritten_)
            return;
        pageLayerWritten_ = true;
        // Drawings standing in a chart region are drawn with it: the page's whole, and those
        // the charts took piece by piece, as the preparation may hand one chart's lines to another.
        std::vector<const BSegment*> charts;
        for (const CEDOCObGroupList* group : zones_.groups)
            for (const CEDOCObGroup* column : group->groups)
                for (ListPosition p = column->objects.GetHeadPosition(); p;)
                    if (const auto* s = dynamic_cast<const BStructSegment*>(column->objects.GetNextValue(p));
                        s && s->graphicRegion)
                        charts.push_back(s);
        auto chartOf = [&](CEDOCObject* object) -> const BSegment* {
            const auto* construct = dynamic_cast<const CEDOCConstruct*>(object);
            if (!construct)
                return nullptr;
            const float x = (construct->left + construct->right) / 2, y = (construct->top + construct->bottom) / 2;
            for (const BSegment* chart : charts)
                if (x >= chart->left - 2 && x <= chart->right + 2 && y <= chart->top + 2 && y >= chart->bottom - 2)
                    return chart;
            return nullptr;
        };
        std::function<void(CEDOCObject*, const BSegment*, int)> spread = [&](CEDOCObject* object, const BSegment* owner,
                                                                             int depth) {
            const auto* path = dynamic_cast<const CEDOCPath*>(object);
            if (path && (path->segmentStyle & 0x80000) && path->subPaths && depth < 64) {
                for (ListPosition p = path->subPaths->GetHeadPosition(); p;)
                    spread(path->subPaths->GetNextValue(p), owner, depth + 1);
                return;
            }
            const BSegment* chart = chartOf(object);
            chartGraphics_[chart ? chart : owner].push_back(object);
        };
        for (const SegmentLayout& layout : zones_.layouts)
            if (std::find(charts.begin(), charts.end(), layout.segment) != charts.end())
                for (CEDOCObject* object : layout.graphics)
                    spread(object, layout.segment, 0);
        std::vector<CEDOCObject*> layer;
        for (CEDOCObList* list : {&page_.paths, &page_.images})
            for (ListPosition p = list->GetHeadPosition(); p;) {
                CEDOCObject* object = list->GetNextValue(p);
                if (const BSegment* chart = chartOf(object))
                    chartGraphics_[chart].push_back(object);
                else
                    layer.push_back(object);
            }
        for (auto& [chart, objects] : chartGraphics_)
            std::stable_sort(objects.begin(), objects.end(), [](const CEDOCObject* a, const CEDOCObject* b) {
                const auto* x = dynamic_cast<const CEDOCConstruct*>(a);
                const auto* y = dynamic_cast<const CEDOCConstruct*>(b);
                return (x ? x->id : 0) < (y ? y->id : 0);
            });
        std::string shapes;
        WriteDrawings(shapes, layer, pageRect_, true);
        for (ListPosition p = zones_.skewed.GetHeadPosition(); p;) {
            if (const auto* found = dynamic_cast<const CEDOCPhrase*>(zones_.skewed.GetNextValue(p))) {
                CEDOCPhrase phrase(*found);
                PlaceAsShown(phrase);
                WriteRotatedTextShape(shapes, phrase, pageRect_.left, pageRect_.top,
                                      [this](std::string& text, const CEDOCPhrase& ph) { ConvertShapeText(text, ph); });
            }
        }
        WriteShapeCarrier(shapes);
    }

    // Room a column takes beyond its edges.
    struct ColumnRoom {
        float left = 0;
        float right = 0;
    };

    // Room for a column under an inch wide, from the gap beside it: half the gap to its right,
    // for the last column half the gap to its left (a third each when both are narrow). Such a
    // column holds numbers and labels set to their widths on the page, which a reader's wider
    // face would wrap onto lines of their own, each entry then taking two or three of the
    // page's lines and the column running over the page's foot. Wider columns hold running
    // text, whose lines would break elsewhere. The margins give none: readers fit a section's
    // columns to the page's margins, so a column reaching into them would narrow the others.
    // None on a right-to-left page.
    std::vector<ColumnRoom> ColumnRooms(const CEDOCObGroupList& group) const
    {
        constexpr float kNarrowColumn = 72.0f;
        std::vector<ColumnRoom> room(group.groups.size());
        if (rightToLeft_ || group.groups.size() < 2)
            return room;
        const std::vector<const CEDOCObGroup*> columns(group.groups.begin(), group.groups.end());
        for (size_t i = 0; i + 1 < columns.size(); ++i) {
            const float gap = std::max(0.0f, columns[i + 1]->bounds.left - columns[i]->bounds.right);
            const bool narrow = columns[i]->bounds.Width() < kNarrowColumn;
            const bool lastNarrow = i + 2 == columns.size() && columns[i + 1]->bounds.Width() < kNarrowColumn;
            // Two narrow columns share the gap, each taking a third of it.
            const float share = narrow && lastNarrow ? gap / 3 : gap / 2;
            if (narrow)
                room[i].right = share;
            if (lastNarrow)
                room[i + 1].left = share;
        }
        return room;
    }

    // The share of the group's margins and column gaps kept so that its columns fit the
    // page's width as written: 1 where they fit as they stand (always on a page within the
    // largest size RTF holds), less where the margins and gaps give way to columns that keep
    // their widths, below 0 where the columns alone are wider than the written page.
    float ColumnSpaceShare(const CEDOCObGroupList& group, const std::vector<ColumnRoom>& room) const
    {
        if (platform::TwipsRounded(pageRect_.Width()) <= platform::kMaxRtfTwips)
            return 1;
        const float written = static_cast<float>(platform::kMaxRtfTwips) / 20.0f;
        const float margins = std::max(0.0f, group.bounds.left - pageRect_.left) +
                              std::max(0.0f, pageRect_.right - group.bounds.right);
        float columns = 0, gaps = 0;
        const CEDOCObGroup* previous = nullptr;
        size_t at = 0;
        for (const CEDOCObGroup* column : group.groups) {
            if (previous)
                gaps += std::max(0.0f, column->bounds.left - previous->bounds.right - room[at - 1].right - room[at].left);
            columns += column->bounds.Width() + room[at].left + room[at].right;
            previous = column;
            ++at;
        }
        if (margins + columns + gaps <= written)
            return 1;
        // A point kept for the rounding of each width to twips.
        const float spare = written - 1 - columns;
        if (spare < 0)
            return -1;
        return spare / (margins + gaps);
    }

    void WriteSectionMargins(const CEDOCObGroupList& group)
    {
        const int left = platform::TwipsRounded((group.bounds.left - pageRect_.left) * spaceShare_);
        const int right = platform::TwipsRounded((pageRect_.right - group.bounds.right) * spaceShare_);
        platform::AppendPrintf(out_, "\\marglsxn%d\\margrsxn%d", rightToLeft_ ? right : left, rightToLeft_ ? left : right);
    }

    // `room`: what each column takes beyond its edges (ColumnRooms).
    void WriteColumns(const CEDOCObGroupList& group, const std::vector<ColumnRoom>& room)
    {
        if (group.groups.empty())
            return;
        platform::AppendPrintf(out_, "\\cols%d", static_cast<int>(group.groups.size()));
        int i = 1;
        const CEDOCObGroup* previous = nullptr;
        for (const CEDOCObGroup* column : group.groups) {
            const auto at = static_cast<size_t>(i - 1);
            if (previous) {
                const float gap = column->bounds.left - previous->bounds.right - room[at - 1].right - room[at].left;
                const int written = platform::TwipsRounded(gap * spaceShare_);
                platform::AppendPrintf(out_, "\\colsx%d\\colsr%d", written, written);
            }
            platform::AppendPrintf(out_, "\\colno%d\\colw%d", i, platform::TwipsRounded(column->bounds.Width() + room[at].left + room[at].right));
            previous = column;
            ++i;
        }
        out_ += '\n';
    }

    // Returns where the flow of the lowest column ends. `pageStart`: the page's first group.
    // `room`: what each column takes beyond its edges (ColumnRooms), empty for none.
    // `stacked`: the columns are written one after another in a single column.
    float WriteColumnBodies(const CEDOCObGroupList& group, float top, bool pageStart, const std::vector<ColumnRoom>& room,
                            bool stacked)
    {
        float end = top;
        bool written = false;
        bool firstColumn = true;
        endsInTable_ = false;
        size_t at = 0;
        for (const CEDOCObGroup* column : group.groups) {
            size_t columnBreak = std::string::npos;
            if (!firstColumn && !stacked) {
                out_ += "\\column\n";
                columnBreak = out_.size();
            }
            firstColumn = false;
            CEDOCRect box = column->bounds;
            if (group.groups.size() == 1) {
                box.left = pageRect_.left + context_.leftMargin;
                box.right = pageRect_.left + context_.rightBound;
            }
            // The text keeps its place in a column that took room: indents count from the
            // box's edges.
            if (at < room.size()) {
                box.left -= room[at].left;
                box.right += room[at].right;
            }
            ++at;
            box.top = top;
            end = std::min(end, WriteColumnBody(*column, box, written, pageStart && column == group.groups.front()));
            // A reader drops a column break whose next paragraph opens with a field (a link
            // in an index or a contents list): the column runs on down the first one and
            // the page overflows. A hairline paragraph takes the break instead.
            if (columnBreak != std::string::npos && FlowOpensWithField(out_, columnBreak)) {
                out_.insert(columnBreak, kHairlineParagraph);
                if (RtfListTrail* lists = in_.listTrail;
                    lists && lists->itemEnd != std::string::npos && lists->itemEnd >= columnBreak)
                    lists->itemEnd += std::strlen(kHairlineParagraph);
            }
        }
        // A section whose last paragraph is a table row is closed by a reader after the table:
        // the table then stands in the next section, below everything the page has left, and
        // a column's table goes to the next page. A hairline paragraph ends the section.
        if (endsInTable_)
            out_ += "\n{\\pard\\plain\\sl-1\\slmult0\\fs1\\par}\n";
        return end;
    }

    // Returns where the column's flow ends.
    // `pageStart`: the column opens the page's first section.
    float WriteColumnBody(const CEDOCObGroup& column, const CEDOCRect& box, bool& groupWritten, bool pageStart)
    {
        WritePageLayer();
        float y = box.top;
        const float lowest = pageRect_.top - context_.bottomBound;
        bool firstInColumn = true;
        // Where the column's last table ended in the output, and its rows' indent.
        size_t tableEnd = std::string::npos;
        int tableIndent = 0;
        for (ListPosition p = column.objects.GetHeadPosition(); p;) {
            auto* segment = dynamic_cast<BSegment*>(column.objects.GetNextValue(p));
            if (!segment)
                continue;
            const SegmentLayout* layout = LayoutOf(*segment);
            if (CarryToLastItem(*segment, layout, box))
                continue;
            const size_t segmentStart = out_.size();
            const bool endedInTable = endsInTable_;
            out_ += "\n{";
            // A chart's paragraph is as tall as its picture: it starts and ends where that does.
            const std::optional<CEDOCRect> chartBox = ChartBox(*segment);
            float top = chartBox ? chartBox->top : segment->top;
            const float columnY = y;
            const size_t spacersAt = out_.size();
            WriteSpacers(y, top, box);
            const size_t spacersEnd = out_.size();
            // A segment that begins above where the one before ended still follows it in the
            // flow: everything it holds stands that much lower.
            const float late = top - y > 0.05f ? top - y : 0.0f;
            const bool pictured = WriteChart(*segment, layout, box);
            const bool chart = pictured || WriteTurnedText(*segment);
            if (!pictured && layout && !layout->graphics.empty()) {
                // The segment's drawings stand at its top (a chart's picture holds its own;
                // turned text, written as shapes, has none).
                CEDOCRect area = box;
                area.top = segment->top;
                std::string shapes;
                WriteDrawings(shapes, layout->graphics, area, false);
                WriteShapeCarrier(shapes);
            }
            const int kind = segment->GetKind();
            // A reader that meets a table first after a page break lays the table out on the
            // page before and loses the break: every page after it then takes over the
            // start of the next.
            const bool opensPage = pageStart && !groupWritten && settings_.currentPage != settings_.firstPage;
            if (kind == kSegmentTable && firstInColumn && (groupWritten || opensPage))
                out_ += kHairlineParagraph;
            auto* list = kind == kSegmentList ? dynamic_cast<BList*>(segment->GetStructure()) : nullptr;
            auto* table = chart ? nullptr : TableOf(*segment);
            if (in_.listTrail && (chart || !list) && kind != kSegmentNothing && kind != kSegmentGraphic)
                in_.listTrail->trail.NoteText();
            endsInTable_ = table != nullptr;
            if (table) {
                // A reader joins tables that no paragraph parts into one, whose rows then all
                // take one row's indent: a table set in from the one above it stands apart.
                const int indent = platform::TwipsRounded(table->GetLeft() - box.left);
                if (tableEnd != std::string::npos && indent != tableIndent && !EndsParagraph(out_, tableEnd))
                    out_ += kHairlineParagraph;
                WriteRtfTable(out_, *table, box.left, TableInput());
                tableEnd = out_.size();
                tableIndent = indent;
            }
            else if (list && !chart)
                WriteList(*list, *segment, box);
            std::optional<float> written;
            if (!table && !(list && !chart) && !chart && kind != kSegmentNothing && kind != kSegmentGraphic) {
                written = 0.0f;
                for (Paragraph& paragraph : BuildParagraphs(*segment, layout, false, box.left)) {
                    // Turned text is a table row: the section must not end in it either.
                    endsInTable_ = WriteParagraph(paragraph, box);
                    const std::optional<float> height = WrittenHeight(paragraph);
                    written = height && written ? std::optional<float>(*written + *height) : std::nullopt;
                }
            }
            // Text whose faces give it no height stands on its baseline: the box has no room
            // below it, so its lines end there, not one line lower. Spacers to its top would
            // set every such line lower than on the page and run the column past its band.
            if (written && *written > 0 && !chartBox && segment->top - segment->bottom < 0.05f &&
                !(layout && !layout->graphics.empty())) {
                const float raised = std::min(columnY, segment->bottom + *written);
                if (raised > top) {
                    const std::string body = out_.substr(spacersEnd);
                    out_.resize(spacersAt);
                    y = columnY;
                    WriteSpacers(y, raised, box);
                    out_ += body;
                    top = raised;
                }
            }
            out_ += "\n}";
            // A segment that wrote no paragraph (an empty one, or drawings alone) leaves the
            // flow ending in what came before it: a column of such segments after a table
            // would otherwise close the section on the table's row.
            if (!EndsParagraph(out_, segmentStart) && out_.find("\\row", segmentStart) == std::string::npos)
                endsInTable_ = endedInTable;
            y = pictured ? chartBox->bottom : segment->bottom;
            // Paragraphs written taller than their lines on the page take the excess from the
            // gap below them instead of pushing the page's last lines over. Shorter ones keep
            // the room, for lines a reader breaks otherwise than we measured.
            if (written && *written > 0)
                y = std::min(y, top - *written);
            if (table || list || chart || written)
                y -= late;
            firstInColumn = false;
            groupWritten = true;
            if (HoldsObjects(*segment) && y - lowest < 10) {
                endsInTable_ = false;
                out_ += "\\pard\\sl-20\\slmult0\\par\n";
                y -= 1;
            }
        }
        return y;
    }

    // A one-line paragraph at the top of a page that ends the last item of the page before (its
    // last word carried over) goes into that item, so the list is not cut at the page break.
    bool CarryToLastItem(BSegment& segment, const SegmentLayout* layout, const CEDOCRect& box)
    {
        RtfListTrail* lists = in_.listTrail;
        if (!lists || lists->carryTo == std::string::npos || !lists->carried.empty() ||
            segment.GetKind() != kSegmentText)
            return false;
        const auto* text = dynamic_cast<const BTextSegment*>(&segment);
        if (!text || text->lines.GetCount() != 1 ||
            !lists->trail.ContinuesLastItem(static_cast<const BHybridLine*>(text->lines.GetHead())->GetFirstObjectLeft()))
            return false;
        const size_t before = out_.size();
        for (Paragraph& paragraph : BuildParagraphs(segment, layout, false, box.left))
            WriteObjects(paragraph, box);
        if (out_.size() == before)
            return false;
        lists->carried = " " + out_.substr(before);
        out_.resize(before);
        return true;
    }

    RtfTableInput TableInput()
    {
        RtfTableInput input;
        input.settings = &settings_;
        input.page = &page_;
        input.fonts = in_.fonts;
        input.colours = in_.colours;
        input.dictionary = in_.dictionary;
        input.obstacles = &zones_.positioned;
        input.context = &measure_;
        input.rightToLeft = rightToLeft_;
        return input;
    }

    // Exact-height empty paragraphs from `y` down to `top`, stepping past the positioned
    // blocks that stand over the column.
    void WriteSpacers(float& y, float top, const CEDOCRect& column)
    {
        const int bound = cappedHeight_ / 20 + 8;
        int h = platform::TwipsRounded(y - top);
        for (int steps = 0; h > 0 && steps < bound; ++steps) {
            if (h > 400)
                h = 200;
            const CEDOCConstruct* block = nullptr;
            const float quarter = column.Width() / 4;
            for (ListPosition p = zones_.positioned.GetHeadPosition(); p;) {
                const auto* candidate = dynamic_cast<const CEDOCConstruct*>(zones_.positioned.GetNextValue(p));
                if (!candidate)
                    continue;
                const float distance = (y - candidate->top) * 20;
                if (distance < h && candidate->bottom <= y && candidate->left < column.left + quarter &&
                    candidate->right > column.right - quarter)
                    block = candidate;
            }
            if (block)
                h = static_cast<int>((y - block->top) * 20) - 1;
            if (h > 0)
                platform::AppendPrintf(out_, "\\pard\\sl-%d\\slmult0\\par\n", h);
            if (block)
                y = block->bottom;
            else if (h > 0)
                y -= h / 20.0f;
            h = platform::TwipsRounded(y - top);
        }
    }

    // The preparation's layout of a segment of the zone groups: the next in zone order, or found.
    const SegmentLayout* LayoutOf(const BSegment& segment)
    {
        const std::vector<SegmentLayout>& layouts = zones_.layouts;
        if (layoutIndex_ < layouts.size() && layouts[layoutIndex_].segment == &segment)
            return &layouts[layoutIndex_++];
        for (size_t i = 0; i < layouts.size(); ++i)
            if (layouts[i].segment == &segment) {
                layoutIndex_ = i + 1;
                return &layouts[i];
            }
        return nullptr;
    }

    // `columnLeft` (a column's paragraphs only): how far a text segment's left edge may be
    // pulled out to a positioned block beside it.
    // What every paragraph of this page asks of the fitting, for one group of lines.
    ParagraphRequest RequestFor(const LineGroup& group)
    {
        ParagraphRequest request;
        request.settings = &settings_;
        request.page = &page_;
        request.fonts = in_.fonts;
        request.colours = in_.colours;
        request.lines = group.lines;
        request.groupBox = group.box;
        return request;
    }

    std::vector<Paragraph> BuildParagraphs(BSegment& segment, const SegmentLayout* layout, bool positioned,
                                           float columnLeft = -1)
    {
        const bool plainText = dynamic_cast<const BTextSegment*>(&segment) != nullptr;
        const CEDOCPhrase* label = layout && plainText ? layout->label : nullptr;
        std::vector<LineGroup> groups;
        CollectLineGroups(segment, groups);
        const Alignment alignment = AlignmentOf(segment.alignFlags);
        std::vector<Paragraph> paragraphs;
        for (LineGroup& group : groups) {
            // A run-in label leads the paragraph, out of its first line.
            const CEDOCPhrase* lead = group.lead;
            if (label && &group == &groups.front() && !group.lines.empty()) {
                auto first = std::make_unique<BHybridLine>(*group.lines.front());
                if (ListPosition at = first->objects.Find(label)) {
                    first->objects.RemoveAt(at);
                    group.lines.front() = first.get();
                    group.made.push_back(std::move(first));
                    lead = label;
                }
            }
            ParagraphRequest request = RequestFor(group);
            // The text, not the label hanging left of it, gives the paragraph its edge; fitted
            // from the label's edge the text would be shrunk until it cleared the label.
            if (lead && lead == label)
                request.groupBox.left = layout->labelTextLeft;
            // Text flows around the positioned blocks. A block's own text is no obstacle to
            // itself, nor is an empty block it stands in (a boxed figure's frame): either
            // would leave its lines no room and squeeze the text into a frame a word wide.
            CEDOCObList others(10);
            if (positioned)
                for (ListPosition p = zones_.positioned.GetHeadPosition(); p;) {
                    CEDOCObject* other = zones_.positioned.GetNextValue(p);
                    const auto* block = dynamic_cast<const BSegment*>(other);
                    if (other != &segment && !(block && !HoldsObjects(*block)))
                        others.AddTail(other);
                }
            request.obstacles = positioned ? &others : &zones_.positioned;
            request.wantFirstLineIndent = alignment == Alignment::kLeft || alignment == Alignment::kJustify;
            request.joinAll = positioned;
            request.leadPhrase = lead;
            request.wantLineSpacing = true;
            request.verticalRoom = layout ? &layout->band : nullptr;
            if (layout && plainText) {
                request.leftOverride = layout->leftLimit;
                request.rightOverride = layout->rightLimit;
                if (lead && lead == label && request.leftOverride >= 0)
                    request.leftOverride = std::max(request.leftOverride, layout->labelTextLeft);
            }
            request.rightToLeft = rightToLeft_;
            request.dictionary = in_.dictionary;
            request.tableOfContents = segment.GetKind() == kSegmentContents || group.contents;
            request.bookmarks = anchors_;
            request.context = &measure_;
            Paragraph paragraph;
            BuildParagraphText(request, paragraph.text);
            paragraph.box = paragraph.text.groupBox;
            if (paragraph.box.Width() <= 0)
                paragraph.box = group.box;
            if (lead && lead == label) {
                // Label, tab, text: the text's edge is the paragraph's, the label hangs out.
                paragraph.box.left = layout->labelTextLeft;
                paragraph.text.firstLineIndent = label->left - layout->labelTextLeft;
            }
            if (plainText && !positioned && columnLeft >= 0)
                PullLeftToBlocks(paragraph.box, columnLeft, zones_.positioned, paragraph.text.firstLineIndent);
            paragraph.alignment = alignment;
            paragraph.angle = SegmentAngle(segment);
            paragraph.positioned = positioned;
            paragraph.contents = request.tableOfContents;
            if (!paragraph.text.runs.empty() || paragraph.text.lead.phrase)
                paragraphs.push_back(std::move(paragraph));
        }
        return paragraphs;
    }

    // The height a reader gives a paragraph of exact line spacing; none for other paragraphs.
    static std::optional<float> WrittenHeight(const Paragraph& paragraph)
    {
        const int degrees = platform::TruncToInt32(paragraph.angle);
        const int spacing = paragraph.text.lineSpacing;
        if (std::abs(degrees % 180) == 90 || spacing >= 0 || paragraph.text.lineCount <= 0)
            return std::nullopt;
        return static_cast<float>(paragraph.text.lineCount) * static_cast<float>(-spacing) / 20.0f;
    }

    // True when the paragraph was written as a table row (turned text).
    bool WriteParagraph(const Paragraph& paragraph, const CEDOCRect& column)
    {
        const CEDOCRect& box = paragraph.box;
        float indent = box.left - column.left;
        const int degrees = platform::TruncToInt32(paragraph.angle);
        const bool vertical = std::abs(degrees % 180) == 90;
        std::string cell;
        if (vertical) {
            platform::AppendPrintf(cell, "\\trowd \\trrh%d\\trleft%d", platform::TwipsRounded(box.top - box.bottom), platform::TwipsRounded(indent));
            cell += "\\clvertalb\\clbrdrt\\brdrnone \\clbrdrl\\brdrnone \\clbrdrb\\brdrnone \\clbrdrr\\brdrnone ";
            cell += degrees == 90 ? "\\cltxtbrl" : "\\cltxbtlr";
            platform::AppendPrintf(cell, "\\clftsWidth3\\clwWidth%d \\cellx%d", platform::TwipsRounded(box.Width()), platform::TwipsRounded(box.right - column.left));
            out_ += "{\n\\trqc" + cell + "\n\\pard\\plain\\intbl {";
            indent = 0;
        } else {
            out_ += "\n{\\pard\\plain ";
            // On a page cut down to the largest size RTF holds, a box standing further in
            // than the written page reaches keeps its width: it moves in towards the margin.
            if (indent > 0 && indent + box.Width() > sectionWidth_)
                indent = std::max(0.0f, sectionWidth_ - box.Width());
        }
        if (rightToLeft_)
            out_ += "\\rtlpar";
        const Alignment alignment = paragraph.alignment;
        // On a right-to-left page the indent counts from the column's right, the room beyond the
        // text from its left.
        const bool indented = paragraph.positioned || alignment != Alignment::kRight;
        if (indented && !rightToLeft_)
            platform::AppendPrintf(out_, "\\li%d", platform::TwipsRounded(indent));
        const int spacing = paragraph.text.lineSpacing;
        if (spacing < 0)
            platform::AppendPrintf(out_, "\\sl%d\\slmult0 ", spacing);
        else if (spacing != 240)
            platform::AppendPrintf(out_, "\\sl%d\\slmult1 ", spacing);
        float room = column.right - box.right;
        if (!vertical && room > 0 && indent + box.Width() + room > sectionWidth_)
            room = std::max(0.0f, sectionWidth_ - indent - box.Width());
        const bool leftOrJustified = alignment == Alignment::kJustify || alignment == Alignment::kLeft;
        // A point more than the page gave: a line fitted to its box to the last fraction of a
        // point is not broken by a reader's rounding of the indent.
        const bool bounded = paragraph.positioned || room < 0 || !leftOrJustified;
        if (rightToLeft_ && (indented || bounded))
            AppendRightToLeftIndents(out_, indented ? platform::TwipsRounded(indent) : 0,
                                     bounded ? platform::TwipsRounded(room) - 20 : 0);
        else if (bounded)
            platform::AppendPrintf(out_, "\\ri%d", platform::TwipsRounded(room) - 20);
        if (bounded)
            out_ += "\\nooverflow";
        out_ += AlignmentWord(alignment);
        const float first = paragraph.text.firstLineIndent;
        if (leftOrJustified && first != 0)
            platform::AppendPrintf(out_, "\\fi%s%d ", first < 0 ? "-" : "", platform::TwipsRounded(std::fabs(first)));
        WriteObjects(paragraph, column);
        if (vertical)
            out_ += "\\cell}" + cell + "\\row\n}\n";
        else
            out_ += "\\par}";
        return vertical;
    }

    // Each item's text built as a paragraph's; the list writer numbers and places them. An item
    // whose line opens a sub-list ("3. a) text") is written as the item, then the sub-list's
    // first item with the text.
    void WriteList(BList& list, const BSegment& segment, const CEDOCRect& box)
    {
        PrepareList(list, 1);
        RtfListTrail* trail = in_.listTrail;
        // Whether the list goes on with the last one, and how much deeper its levels stand there.
        bool goesOn = false;
        int offset = 0;
        if (trail) {
            const CEDOCPhrase* firstMarker = nullptr;
            int firstDepth = 0;
            for (ListPosition p = list.lines.GetHeadPosition(); p && !firstMarker;) {
                const auto* source = static_cast<const BHybridLine*>(list.lines.GetNextValue(p));
                if (source->listDepth >= 0 && source->markerPhrase) {
                    firstMarker = source->markerPhrase;
                    firstDepth = source->listDepth;
                }
            }
            const int before = trail->trail.number;
            offset = trail->trail.BeginList(firstMarker, firstDepth);
            goesOn = before > 0 && trail->trail.number == before;
        }
        std::vector<const BHybridLine*> sources;
        for (ListPosition p = list.lines.GetHeadPosition(); p;)
            sources.push_back(static_cast<const BHybridLine*>(list.lines.GetNextValue(p)));
        std::vector<ListLine> lines;
        for (size_t i = 0; i < sources.size(); ++i) {
            const BHybridLine* source = sources[i];
            // The height a line's text may take: up to the line above, down to the line below.
            // The first line has none above within the list: it takes that below and moves
            // down into it (see SettleFirstLine).
            CEDOCRect room = box;
            room.bottom = std::min(i + 1 < sources.size() ? sources[i + 1]->top : segment.bottom, source->bottom);
            room.top = std::max(i > 0 ? sources[i - 1]->bottom : source->top + source->bottom - room.bottom,
                                source->top);
            const size_t before = lines.size();
            const CEDOCPhrase* marker = source->listDepth >= 0 ? source->markerPhrase : nullptr;
            if (source->markerPhrase && !marker) {
                // A marker no level took is part of the text.
                BHybridLine text(*source);
                text.objects.AddHead(source->markerPhrase);
                lines.push_back(BuildListLine(text, nullptr, 0, -1, box, room));
                SettleFirstLine(lines, before, *source);
                continue;
            }
            int innerDepth = 0;
            const CEDOCPhrase* inner = !marker ? nullptr
                                      : trail ? trail->trail.InnerMarker(list, *source, innerDepth)
                                              : FindInnerMarker(list, *source, innerDepth);
            if (!inner) {
                lines.push_back(BuildListLine(*source, marker, source->listDepth, source->listKind, box, room));
                SettleFirstLine(lines, before, *source);
                continue;
            }
            BHybridLine rest(*source);
            if (ListPosition at = rest.objects.Find(const_cast<CEDOCPhrase*>(inner)))
                rest.objects.RemoveAt(at);
            BHybridLine bare(*source);
            bare.objects.RemoveAll();
            ListLine outer = BuildListLine(bare, marker, source->listDepth, source->listKind, box, room);
            outer.empty = false;
            outer.left = inner->left;
            lines.push_back(std::move(outer));
            lines.push_back(BuildListLine(rest, inner, innerDepth, ClassifyListMarker(*inner), box, room));
            SettleFirstLine(lines, before, *source);
        }
        ListNumbering own(*in_.lists);
        ListArea area;
        area.left = box.left;
        area.right = box.right;
        area.top = segment.top;
        area.pageHeight = pageRect_.Height();
        const Alignment alignment = AlignmentOf(segment.alignFlags);
        area.alignment = AlignmentWord(alignment);
        if (alignment == Alignment::kRight || alignment == Alignment::kCentre)
            for (ListLine& line : lines)
                line.rightIndent = !line.empty;
        area.rightToLeft = rightToLeft_;
        area.goesOn = goesOn;
        if (!trail) {
            WriteListParagraphs(out_, lines, own, area);
            return;
        }
        for (ListLine& line : lines) {
            line.depth = std::max(line.depth + offset, 0);
            if (line.marker && line.markerPhrase)
                trail->trail.NoteMarker(*line.markerPhrase, line.depth);
            if (line.marker)
                trail->trail.NoteItemText(line.left);
        }
        WriteListParagraphs(out_, lines, trail->numbering, area);
        trail->itemEnd = out_.rfind("\\par");
    }

    // The list's first line, grown above its place, moves down by as much: the list keeps its
    // top and the line takes the room below it.
    static void SettleFirstLine(std::vector<ListLine>& lines, size_t from, const BHybridLine& source)
    {
        if (from != 0)
            return;
        for (ListLine& line : lines) {
            const float growth = line.top - source.top;
            if (growth <= 0)
                continue;
            line.top -= growth;
            line.bottom -= growth;
        }
    }

    // `room`: how high the line's text may stand, above and below its own box.
    ListLine BuildListLine(const BHybridLine& source, const CEDOCPhrase* marker, int depth, int kind,
                           const CEDOCRect& box, const CEDOCRect& room)
    {
        // An item's lines were merged into one: the paragraph is built from them one by one.
        BHybridLineList physical(true);
        GroupObjectsIntoLines(source.objects, physical);
        LineGroup group;
        for (ListPosition p = physical.GetHeadPosition(); p;)
            group.lines.push_back(static_cast<const BHybridLine*>(physical.GetNextValue(p)));
        const bool some = BoxOfLineObjects(group);
        ParagraphRequest request = RequestFor(group);
        request.obstacles = &zones_.positioned;
        request.wantFirstLineIndent = true;
        request.wantLineSpacing = true;
        request.rightToLeft = rightToLeft_;
        request.dictionary = in_.dictionary;
        request.bookmarks = anchors_;
        request.context = &measure_;
        // Glyphs lower than their face's line (no descenders, say) leave a box the text
        // cannot fill; its line takes the room up to the line above instead of shrinking.
        request.verticalRoom = &room;
        Paragraph paragraph;
        if (some)
            BuildParagraphText(request, paragraph.text);
        ListLine line;
        line.empty = paragraph.text.runs.empty();
        line.top = some ? std::max(source.top, std::min(paragraph.text.groupBox.top, room.top)) : source.top;
        line.bottom = source.bottom;
        line.left = some ? group.box.left : box.left;
        line.right = some ? group.box.right : box.right;
        // Text that wraps keeps its right edge; a single line keeps the whole measure, where
        // it cannot wrap (unless it is set to the right or centre, see WriteList).
        line.rightIndent = some && group.lines.size() > 1;
        line.firstLineOffset = paragraph.text.firstLineIndent;
        line.lineSpacing = paragraph.text.lineSpacing;
        if (marker) {
            line.marker = true;
            line.markerPhrase = marker;
            line.markerText = std::u16string(marker->text.GetData(), static_cast<size_t>(marker->text.GetLength()));
            line.depth = depth;
            line.format = EDOCListLevel::FormatOfKind(kind);
            if (line.format == 1 && IsSymbolBullet(*marker))
                line.format = 0;
            line.markerLeft = marker->left;
            RtfRun run = RtfRun::From(*const_cast<CEDOCPhrase*>(marker));
            if (run.IsTextWithFont()) {
                // The marker is page text like any other: a brace of it must not open a group.
                run.SetText(EscapeRtfText(TextView(*marker)));
                WriteRunFormatting(line.markerRun, run, *in_.fonts, *in_.colours, measure_, false);
                run.SetText(u"");
                WriteRunFormatting(line.markerFormat, run, *in_.fonts, *in_.colours, measure_, false);
            }
        }
        // The runs as the page's paragraphs write them, taken back out of the page.
        const size_t at = out_.size();
        WriteObjects(paragraph, box);
        line.body = out_.substr(at);
        out_.resize(at);
        return line;
    }

    const char* AlignmentWord(Alignment alignment) const
    {
        switch (alignment) {
        case Alignment::kJustify:
            return "\\qj";
        case Alignment::kLeft:
            return rightToLeft_ ? "\\qr" : "\\ql";
        case Alignment::kCentre:
            return "\\qc";
        case Alignment::kRight:
            return rightToLeft_ ? "\\ql" : "\\qr";
        case Alignment::kNone:
            break;
        }
        return "\\ql";
    }

    // The box of a drawing already written as a page shape that a drawing of a text line lies
    // within; none when it lies in none.
    std::optional<CEDOCRect> InsideWrittenShape(const CEDOCObject* item) const
    {
        const auto* construct = dynamic_cast<const CEDOCConstruct*>(item);
        if (!construct || (!dynamic_cast<const CEDOCImage*>(item) && !dynamic_cast<const CEDOCPath*>(item)))
            return std::nullopt;
        CEDOCRect box = *construct;
        box.Normalize();
        for (const CEDOCObject* object : done_) {
            const auto* shape = dynamic_cast<const CEDOCConstruct*>(object);
            if (!shape || shape == construct)
                continue;
            CEDOCRect around = *shape;
            around.Normalize();
            if (around.Width() > box.Width() && box.left >= around.left - 1 && box.right <= around.right + 1 &&
                box.top <= around.top + 1 && box.bottom >= around.bottom - 1)
                return around;
        }
        return std::nullopt;
    }

    // The paragraph's objects; its tab stops go before them, with the paragraph's properties:
    // a reader that takes a stop only before the paragraph's first text set the words after a
    // tab at its default stops, away from their places and their boxes.
    void WriteObjects(const Paragraph& paragraph, const CEDOCRect& column)
    {
        const size_t start = out_.size();
        std::map<int, bool> stops;  // position in twips -> dot leader
        bool first = true;
        bool afterTab = false;
        float previousRight = 0;
        float clearOf = 0;  // the right edge of a shape a mark was drawn in; the next words stand after it
        auto write = [&](const RtfRun& run) {
            if (run.IsTab()) {
                afterTab = true;
                return;
            }
            if (const std::optional<CEDOCRect> around = InsideWrittenShape(run.item)) {
                // A mark drawn inside a page shape (a chosen radio button's dot in its circle)
                // is a shape at its place too; the text after it keeps its place by a tab,
                // clear of the shape.
                WriteLayerShapes(out_, {run.item}, pageRect_, true, done_, settings_, MirrorAxis());
                afterTab = true;
                clearOf = around->right;
                return;
            }
            const CEDOCRect& box = run.Box();
            if (!first && afterTab) {
                // Words that end inside that shape (a label in a framed box) stand in it, at
                // their own place.
                const float from = box.right > clearOf ? std::max(box.left, clearOf) : box.left;
                int tab = platform::TwipsDown(from - column.left - 1);
                if (box.left < previousRight)
                    tab = 0;
                if (tab > 0) {
                    stops.emplace(tab, paragraph.contents && run.leaderKind == kLeaderDots);
                    out_ += "\\tab";
                } else {
                    out_ += ' ';
                }
            }
            afterTab = false;
            first = false;
            clearOf = 0;
            previousRight = box.right;
            if (run.IsTextWithFont()) {
                out_ += '{';
                WriteRunFormatting(out_, run, *in_.fonts, *in_.colours, measure_, false);
                out_ += '}';
            } else if (const auto* field = dynamic_cast<const CEDOCFormField*>(run.item)) {
                WriteFormFieldObject(*field, out_, settings_);
            } else if (dynamic_cast<const CEDOCImage*>(run.item) || dynamic_cast<const CEDOCPath*>(run.item)) {
                // A right-to-left page was analysed mirrored: a drawing in its text is drawn as
                // the page shows it, turned back about its own middle while it is drawn.
                auto* drawing = MirrorAxis() ? dynamic_cast<CEDOCPath*>(run.item) : nullptr;
                const float middle = drawing ? drawing->left + drawing->right : 0;
                if (drawing)
                    MirrorConstructX(*drawing, middle);
                std::string picture;
                const bool made = WriteInlinePicture(picture, *run.item, settings_);
                if (drawing)
                    MirrorConstructX(*drawing, middle);
                if (made)
                    out_ += '{' + picture + '}';
            }
        };
        if (paragraph.text.lead.phrase) {
            write(paragraph.text.lead);
            afterTab = true;
        }
        for (const RtfRun& run : paragraph.text.runs)
            write(run);
        if (stops.empty())
            return;
        std::string words;
        for (const auto& [tab, dots] : stops)
            platform::AppendPrintf(words, "%s\\tx%d", dots ? "\\tldot" : "", tab);
        out_.insert(start, words + ' ');
    }

    // A positioned block: an empty one keeps its place; otherwise each of its paragraphs stands
    // in its own frame at its place on the page.
    void WriteFrame(BSegment& segment)
    {
        if (!HoldsObjects(segment)) {
            platform::AppendPrintf(out_, "{\\phpg\\posx%d\\pvpg\\posy%d\\absw%d\\absh%d \\par}\n", platform::TwipsRounded(segment.left - pageRect_.left),
                   platform::TwipsRounded(pageRect_.top - segment.top), platform::TwipsRounded(segment.Width()), platform::TwipsRounded(segment.Height()));
            return;
        }
        for (Paragraph& paragraph : BuildParagraphs(segment, nullptr, true))
            WriteFramedParagraph(paragraph);
    }

    void WriteFramedParagraph(const Paragraph& paragraph)
    {
        CEDOCRect box = paragraph.box;
        std::string lead;
        // A hanging first line reaches left of the frame's box.
        for (const RtfRun& run : paragraph.text.runs) {
            if (!run.IsTextWithFont())
                continue;
            RtfControlWordScanner scanner;
            const std::u16string text = run.Text();
            scanner.Attach(text);
            if (scanner.Find("fi") == 0 && scanner.HasParameter() && scanner.Parameter() < 0) {
                box.left += scanner.Parameter() / 20.0f;
                platform::AppendPrintf(lead, "\\li%ld ", -scanner.Parameter());
            }
            break;
        }
        platform::AppendPrintf(out_, "{\\phpg\\posx%d\\pvpg\\posy%d\\absw%d\\absh%d", platform::TwipsDown(box.left - pageRect_.left - 2),
               platform::TwipsRounded(pageRect_.top - box.top), platform::TwipsDown(box.Width() + 4), platform::TwipsRounded(box.Height()));
        const float first = paragraph.text.firstLineIndent;
        if (first < 0)
            platform::AppendPrintf(out_, "\\li%d", platform::TwipsRounded(-first));
        out_ += AlignmentWord(paragraph.alignment);
        if (first != 0)
            platform::AppendPrintf(out_, "\\fi%d ", platform::TwipsRounded(first));
        if (paragraph.text.lineSpacing < 0)
            platform::AppendPrintf(out_, "\\sl%d\\slmult0 ", paragraph.text.lineSpacing);
        else if (paragraph.text.lineSpacing != 240)
            platform::AppendPrintf(out_, "\\sl%d\\slmult1 ", paragraph.text.lineSpacing);
        out_ += ' ';
        out_ += lead;
        CEDOCRect column = box;
        WriteObjects(paragraph, column);
        out_ += "\\par}\n";
    }

    void WriteLineNumbers(BTextSegment& segment)
    {
        for (ListPosition p = segment.lines.GetHeadPosition(); p;) {
            const auto* line = static_cast<const BHybridLine*>(segment.lines.GetNextValue(p));
            LineGroup group;
            group.lines.push_back(line);
            if (!BoxOfLineObjects(group))
                continue;
            ParagraphRequest request = RequestFor(group);
            request.rightToLeft = rightToLeft_;
            request.wantLineSpacing = true;
            request.context = &measure_;
            Paragraph paragraph;
            BuildParagraphText(request, paragraph.text);
            paragraph.box = paragraph.text.groupBox.Width() > 0 ? paragraph.text.groupBox : group.box;
            paragraph.alignment = Alignment::kRight;
            paragraph.positioned = true;
            if (!paragraph.text.runs.empty())
                WriteFramedParagraph(paragraph);
        }
    }

    std::string& out_;
    const RtfPageInput& in_;
    const ConversionSettings& settings_;
    CEDOCPage& page_;
    PageZones& zones_;
    PageContext& context_;
    CEDOCRect pageRect_;
    bool rightToLeft_ = false;
    int cappedHeight_ = 0;
    std::string pageSize_;
    // On a page wider than RTF holds, the width between the margins of the section being
    // written, as a reader lays it out on the written page; unbounded for other pages and for
    // a section of columns side by side.
    float sectionWidth_ = std::numeric_limits<float>::infinity();
    // On a page wider than RTF holds, the share of a section's margins and column gaps kept
    // so that its columns stand side by side on the written page (ColumnSpaceShare); 1 else.
    float spaceShare_ = 1;
    std::vector<std::pair<const CEDOCObject*, std::u16string>> anchors_;
    size_t layoutIndex_ = 0;
    AdjustPhrase::MeasureContext measure_;
    bool pageLayerWritten_ = false;
    // The last segment written in the current group was a table.
    bool endsInTable_ = false;
    std::vector<const CEDOCObject*> done_;  // drawings already written as shapes
    std::map<const BSegment*, std::vector<CEDOCObject*>> chartGraphics_;  // page drawings inside chart regions
};

} // namespace

bool EndsParagraph(const std::string& rtf, size_t from)
{
    for (size_t i = rtf.find('\\', from); i != std::string::npos; i = rtf.find('\\', i + 1)) {
        if (i + 1 < rtf.size() && rtf[i + 1] == '\\') {
            ++i;  // an escaped backslash of the text
            continue;
        }
        for (const char* word : {"par", "sect", "page", "column"}) {
            const size_t length = std::strlen(word);
            if (rtf.compare(i + 1, length, word) == 0 &&
                !std::isalpha(static_cast<unsigned char>(i + 1 + length < rtf.size() ? rtf[i + 1 + length] : ' ')))
                return true;
        }
    }
    return false;
}

bool FlowOpensWithField(const std::string& rtf, size_t from)
{
    size_t i = from;
    while (i < rtf.size()) {
        const char c = rtf[i];
        if (c == '{' || c == '}' || c == '\n' || c == '\r' || c == ' ') {
            ++i;
            continue;
        }
        if (c != '\\')
            return false;  // text
        size_t end = i + 1;
        while (end < rtf.size() && std::isalpha(static_cast<unsigned char>(rtf[end])))
            ++end;
        if (end == i + 1) {
            // A control symbol: "\*" marks a destination, skipped with its group; any other
            // (an escaped character, a hex byte, a non-breaking space) is text.
            if (end < rtf.size() && rtf[end] == '*' && i > from && rtf[i - 1] == '{') {
                int depth = 1;
                for (i = end + 1; i < rtf.size() && depth > 0; ++i)
                    if (rtf[i] == '\\')
                        ++i;
                    else if (rtf[i] == '{')
                        ++depth;
                    else if (rtf[i] == '}')
                        --depth;
                continue;
            }
            return false;
        }
        const std::string word = rtf.substr(i + 1, end - i - 1);
        if (word == "field")
            return true;
        if (word == "par" || word == "sect" || word == "page" || word == "column" || word == "cell" ||
            word == "row" || word == "trowd" || word == "u" || word == "tab" || word == "line" || word == "shp" || word == "pict")
            return false;
        if (end < rtf.size() && rtf[end] == '-')
            ++end;
        while (end < rtf.size() && std::isdigit(static_cast<unsigned char>(rtf[end])))
            ++end;
        if (end < rtf.size() && rtf[end] == ' ')
            ++end;
        i = end;
    }
    return false;
}

bool WritePage(std::string& out, const RtfPageInput& input)
{
    PageWriter writer(out, input);
    return writer.Write();
}

void SkipObstacles(CEDOCRect& box, const CEDOCObList& obstacles, int step)
{
    if (step > 400)
        step = 200;
    const int y = platform::TwipsRounded(box.top) - step;
    // Each pass moves the edge only right, past an obstacle's right edge, so passes end.
    for (bool changed = true; changed;) {
        changed = false;
        for (ListPosition p = obstacles.GetHeadPosition(); p;) {
            const auto* obstacle = dynamic_cast<const CEDOCConstruct*>(obstacles.GetNextValue(p));
            if (!obstacle || !(platform::TwipsRounded(obstacle->top) >= y && y >= platform::TwipsRounded(obstacle->bottom)))
                continue;
            if (obstacle->right > box.left && obstacle->left < box.left + box.Width() / 4) {
                box.left = obstacle->right;
                changed = true;
            }
        }
    }
}
