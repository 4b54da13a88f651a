/*
 * Builds a page's chain of text and picture items from glyphs and pictures handed in one at a
 * time. Each glyph first has its width adjusted, then is tested against later opaque paint and
 * against glyphs already in place, and at last either extends the current item or starts the next
 * one. The chain is held by raw `next` and `prevLinked` links, while `previous` drives the
 * backward walks; code that deletes an item here must first redirect whatever still points at it.
 * An item with `needsStart` set is empty to the rest of the code even though its arrays may still
 * hold text. Once the last glyph is in, FinishItems closes the current item, empties duplicates
 * and joins touching neighbours, and Classify then reports what is left.
 */
#include "htmlengine/reader/text/TextPage.h"

#include "htmlengine/reader/content/ImageRecord.h"
#include "htmlengine/reader/fonts/PdfFont.h"
#include "htmlengine/reader/objects/NumberTests.h"
#include "htmlengine/reader/pages/Annotations.h"
#include "htmlengine/reader/pages/Document.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>
#include <vector>

namespace glean {

namespace {

bool IsDigit(char16_t ch)
{
    return ch >= '0' && ch <= '9';
}

bool IsLetter(char16_t ch)
{
    if ((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z'))
        return true;
    // Below U+00C0 just the feminine and masculine ordinal signs and the micro sign count as
    // letters besides A to Z.
    if (ch < 0xC0)
        return ch == 0xAA || ch == 0xB5 || ch == 0xBA;
    // The multiplication and division signs sit among the accented Latin letters and are taken out
    // by hand.
    if (ch == 0xD7 || ch == 0xF7)
        return false;
    if (ch < 0x2000)
        return true; // Latin, Greek, Cyrillic and the other alphabets below the punctuation block
    // Punctuation and symbols from U+2000 to U+303F are no letters; kana, ideographs and Hangul up
    // to the surrogates are.
    return ch >= 0x3040 && ch < 0xD800;
}

char16_t LastChar(const CTextItem& item)
{
    // An empty item gives NUL, which is neither digit, space nor bracket, so the callers' tests on
    // the last character fail without a check of their own.
    return item.count > 0 ? item.text[static_cast<std::size_t>(item.count - 1)] : u'\0';
}

bool TextLooksLikeNumber(CTextItem& item, bool trailingSign, bool europeanNumbers)
{
    return item.count > 0 && LooksLikeNumber(item.text.data(), 0, item.count, trailingSign, europeanNumbers);
}

// A dot or asterisk that makes a run of four or more at the item's end (spaces allowed).
bool EndsLongRun(const CTextItem& item, char16_t ch)
{
    // The count starts at 1 for the glyph about to be added, so three of them already in the item
    // are enough: "..." and one more dot make 4.
    int32_t run = 1;
    for (int32_t i = item.count - 1; i >= 0; --i) {
        const char16_t c = item.text[static_cast<std::size_t>(i)];
        if (c == ch)
            ++run;
        else if (c != ' ')
            break;
    }
    return run >= 4;
}

// Where the run of dots (spaces between them allowed) at the item's end begins; the item's count
// when it does not end in a dot.
int32_t TrailingDotRunStart(const CTextItem& item)
{
    // Trailing spaces are stepped over as well, so "ab . " gives 3, the index of its dot.
    int32_t start = item.count;
    for (int32_t i = item.count - 1; i >= 0; --i) {
        const char16_t c = item.text[static_cast<std::size_t>(i)];
        if (c == '.')
            start = i;
        else if (c != ' ')
            break;
    }
    return start;
}

// A dot leader: an item of nothing but dots and spaces, four dots or more.
bool IsDotLeader(const CTextItem& item)
{
    // An empty item has no dots and so is no leader.
    int32_t dots = 0;
    for (int32_t i = 0; i < item.count; ++i) {
        const char16_t c = item.text[static_cast<std::size_t>(i)];
        if (c == '.')
            ++dots;
        else if (c != ' ')
            return false;
    }
    return dots >= 4;
}

// Points each item's `previous` that names `gone` at what `gone` pointed back to.
void ForgetItem(CTextItem* first, CTextItem* gone)
{
    // Has to run while `gone` is still allocated, because its own `previous` is read here.
    for (CTextItem* it = first; it; it = it->next)
        if (it->previous == gone)
            it->previous = gone->previous;
}

} // namespace

// One glyph or picture on its way into the chain. It is passed by reference so that what one step
// works out, such as the adjusted width or the font id, is there for the next.
struct CTextPage::GlyphArgs {
    char16_t ch = 0;
    float x = 0, y = 0, w = 0, h = 0;
    uint32_t colour = 0;
    const CPdfFont* font = nullptr;
    bool isPicture = false;
    const CImageRecord* pictureRecord = nullptr;
    const char* pictureName = nullptr;
    uint32_t pictureColour = 0;
    int32_t outlineId = 0;
    // `rawRun` turns off the currency split and the inserted gap spaces, `gutterLeft` makes a new
    // item likely at this glyph, and `noOverprint` skips the search for glyphs beneath it.
    bool rawRun = false, gutterLeft = false, noOverprint = false;
    int32_t recordNumber = 0;
    const float* crop = nullptr;
    int32_t orientation = -1, rotation = 0;
    // Worked out on the way.
    bool symbol = false;
    int32_t newFontId = -1; // -1: not looked up yet
    std::string faceName;
};

CTextPage::CTextPage(CDocumentBase* doc, uint8_t pageMode, const std::array<double, 5>& scaleFactors,
                     const CRenderPage* renderPage, const CTextOptions& textOptions)
    : document(doc), mode(pageMode), scales(scaleFactors), page(renderPage), options(textOptions)
{
    // The render page may be null; without it the ruling and opaque fill tests are skipped too.
    if (page) {
        originX = page->originX;
        originY = page->originY;
        pageHeight = page->height;
    }
}

CTextPage::~CTextPage()
{
    Release();
}

// Deletes every item of both chains and clears the raw pointers to them, so a second call, such as
// the destructor's, finds nothing to free.
void CTextPage::Release()
{
    layout.reset();
    for (CTextItem* chain : {firstItem, secondChain}) {
        while (chain) {
            // The link is read before the item that holds it is deleted.
            CTextItem* next = chain->next;
            chain->FreeContents();
            delete chain;
            chain = next;
        }
    }
    firstItem = secondChain = current = previous = nullptr;
    // This list points at items of the chain that have just been deleted and owns none of them.
    pictures_.clear();
    angledGlyphs.clear();
}

// Sends the picture down the glyph path with character 0, which makes it the current item, and
// then sets the one figure that path does not carry.
void CTextPage::AddPicture(float x, float y, float w, float h, const CImageRecord* record, uint32_t color,
                           int32_t outlineId, int32_t recordNumber, const float* crop, int32_t orientation,
                           bool coversText)
{
    AddGlyph(0, x, y, w, h, 0, nullptr, true, record, nullptr, color, outlineId, false, false, false, recordNumber,
             crop, orientation, 0);
    // The flag goes on the current item only if that is a picture of this very record.
    if (current && current->isPicture && current->recordNumber == recordNumber)
        current->coversText = coversText ? 1 : 0;
}

void CTextPage::AddGlyph(char16_t ch, float x, float y, float w, float h, uint32_t colour, const CPdfFont* font,
                         bool isPicture, const CImageRecord* pictureRecord, const char* pictureName,
                         uint32_t pictureColour, int32_t outlineId, bool rawRun, bool gutterLeft, bool noOverprint,
                         int32_t recordNumber, const float* crop, int32_t orientation, int32_t rotation)
{
    GlyphArgs g{};
    g.ch = ch;
    g.x = x;
    g.y = y;
    g.w = w;
    g.h = h;
    g.colour = colour;
    g.font = font;
    g.isPicture = isPicture;
    g.pictureRecord = pictureRecord;
    g.pictureName = pictureName;
    g.pictureColour = pictureColour;
    g.outlineId = outlineId;
    g.rawRun = rawRun;
    g.gutterLeft = gutterLeft;
    g.noOverprint = noOverprint;
    g.recordNumber = recordNumber;
    g.crop = crop;
    g.orientation = orientation;
    g.rotation = rotation;
    AddOneGlyph(g);
}

// The top byte of the colour is masked off, so glyphs that differ in it alone ask for the same
// entry. Without a document or a font the id is 0.
int32_t CTextPage::FontEntryId(const GlyphArgs& g)
{
    if (!document || !g.font)
        return 0;
    return document->AddFontEntry(g.ch, *g.font, g.h, g.colour & 0xFFFFFF);
}

// An unknown id gives size 0, which the script range code reads as "size not known" and skips.
double CTextPage::FontEntrySize(int32_t id) const
{
    if (!document)
        return 0;
    const CFontListEntry* entry = document->fonts.FindById(id);
    return entry ? entry->size : 0;
}

// Links a picture in after the current item and makes it current. The text item before it is
// finished first, as no more glyphs will be added to it from here.
void CTextPage::AddPictureItem(const GlyphArgs& g)
{
    auto* item = new CTextItem(g.x, g.y, g.x + g.w, g.y - g.h, 0);
    item->inkRight = item->textRight = g.x + g.w;
    if (previous)
        item->previous = previous;
    item->recordNumber = g.recordNumber;
    item->orientation = g.orientation;
    item->rotation = g.rotation;
    // A crop is taken only when it lies within the unit square, give or take 0.01; otherwise the
    // item keeps its default of the whole picture. A crop of 0.25, 0, 0.5, 1 passes, since 0.25 +
    // 0.5 and 0 + 1 both stay below 1.01.
    if (g.crop && g.crop[0] > -0.01f && g.crop[0] < 1.0f && g.crop[1] > -0.01f && g.crop[1] < 1.0f &&
        g.crop[0] + g.crop[2] < 1.01f && g.crop[1] + g.crop[3] < 1.01f)
        item->crop = {g.crop[0], g.crop[1], g.crop[2], g.crop[3]};
    // A mirrored picture comes with a negative width: x 100 and width -40 give edges 100 and 60,
    // swapped here to 60 and 100. The other right edges are set after this so that they follow the
    // swap.
    if (g.rotation == 0 && item->textRight < item->left)
        std::swap(item->left, item->textRight);
    item->advanceRight = item->inkRight = item->textRight;
    item->needsStart = 0;
    item->isPicture = 1;
    // A picture with an object number is kept by its reference alone; just an inline one, marked
    // by -1, keeps the pointer to its record.
    if (!g.pictureRecord || g.pictureRecord->objectNumber == -1) {
        item->pictureRecord = g.pictureRecord;
    } else {
        item->pictureRecord = nullptr;
        item->objectNumber = g.pictureRecord->objectNumber;
        item->generation = g.pictureRecord->generation;
    }
    item->color = g.pictureColour;
    item->outlineId = g.outlineId;
    if (g.pictureName)
        item->pictureName = std::string(g.pictureName);
    if (!current) {
        firstItem = item;
    } else {
        current->Finish(false, *this, document);
        item->next = current->next;
        if (item->next)
            item->next->prevLinked = item;
        current->next = item;
        item->prevLinked = current;
    }
    current = item;
    // HiddenByLaterPaint reads this list, which spares it a walk over the whole chain for each
    // glyph.
    pictures_.push_back(item);
}

// Decides whether something painted after the glyph hides it. Record numbers stand for paint
// order, a higher number being painted later, and a glyph without a positive one is never hidden.
bool CTextPage::HiddenByLaterPaint(const GlyphArgs& g) const
{
    if (g.recordNumber <= 0)
        return false;
    // The middle of the glyph's box is tested, so a glyph that is covered only at its edge stays.
    const float cx = g.x + g.w / 2;
    const float cy = g.y - g.h / 2;
    if (page && g.recordNumber < page->lastOpaqueFillRecord) {
        // Goes from the newest fill back and stops at the first one older than the glyph, which
        // relies on the fills being stored in rising record order.
        for (auto it = page->opaqueFills.rbegin(); it != page->opaqueFills.rend(); ++it) {
            if (it->recordNumber < g.recordNumber)
                break;
            if (cx >= it->left && cx <= it->right && cy >= it->top && cy <= it->bottom)
                return true;
        }
    }
    // Stencil masks (alpha 0) and pictures not marked as covering text let the glyph show through.
    if (g.recordNumber < lastPictureRecordOnPage) {
        // Picture items always join the chain as its current item, so all of them lie before
        // the current one.
        for (const CTextItem* item : pictures_)
            if ((item->color >> 24) != 0 && item->coversText && item->recordNumber > g.recordNumber &&
                IsBetween(cx, item->left, item->textRight) && IsBetween(cy, item->bottom, item->top))
                return true;
    }
    return false;
}

// Ties the glyph centred at (cx, cy) to the page link under it. Called after the glyph has been
// added, it opens a link range on the current item, stretches the open one, or ends it when no
// link lies there.
void CTextPage::MarkLink(float cx, float cy)
{
    if (!linkList || linkList->LinkCount() == 0 || !current)
        return;
    CTextItem& item = *current;
    for (int32_t n = 0; n < linkList->LinkCount(); ++n) {
        float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        linkList->GetLinkRect(n, &x1, &y1, &x2, &y2);
        // Link rectangles have y running upward and are flipped into page points here: with a page
        // height of 800 and origin 0, y 700 becomes 100 from the top. Either corner may come
        // first, hence the min and max below.
        const float left = x1 - originX;
        const float right = x2 - originX;
        const float ya = pageHeight - y1 + originY;
        const float yb = pageHeight - y2 + originY;
        if (!(cx >= std::min(left, right) && cx < std::max(left, right) && cy > std::min(ya, yb) &&
              cy < std::max(ya, yb)))
            continue;
        if (item.currentLink >= 0) {
            if (item.linkCount > 0)
                item.links[static_cast<std::size_t>(item.linkCount - 1)].lastGlyph = item.count;
        } else if (item.linkCount < CTextItem::kMaxLinks) {
            // An item has room for kMaxLinks ranges; a further separate link on it is not
            // recorded.
            CTextLinkRange& range = item.links[static_cast<std::size_t>(item.linkCount)];
            item.currentLink = n;
            range.target = linkList->GetLinkUri(n);
            range.firstGlyph = range.lastGlyph = item.count;
            ++item.linkCount;
        }
        return;
    }
    // With no link under the glyph the open range ends, and the next glyph that hits a link starts
    // a fresh one.
    item.currentLink = -1;
}

// Restarts an emptied item for a glyph at (x, y) while keeping its place in the chain.
// IsBetween where the compiler can see it: the walk back over the items asks it for every glyph.
static inline bool Between(double x, double a, double b)
{
    return std::min(a, b) <= x && x <= std::max(a, b);
}

// The chain links are saved around Init, so the item stays between its neighbours whatever Init
// resets.
static void RestartItem(CTextPage& page, CTextItem& item, float x, float y, float w, float h)
{
    CTextItem* next = item.next;
    CTextItem* prevLinked = item.prevLinked;
    item.Init(x, y, x + w, y - h, item.recordNumber, item.orientation, item.rotation, item.pageMode);
    item.next = next;
    item.prevLinked = prevLinked;
    if (page.previous)
        item.previous = page.previous;
    item.needsStart = 0;
    item.live = 1;
}


// Whether a glyph stands on the baseline `base` of a glyph it may overprint (true when that
// baseline is not known).
static bool OnBaselineOf(float y, float h, float base)
{
    // For a height of 10 and a base of 100 this takes y from above 95 to below 105. The cap of 7
    // widens the upper side for tall glyphs: with height 30 the range is 80 to 115.
    return std::isnan(base) || (y - 0.5f * h < base && y - std::min(0.4f * h, 7.0f) > base - 0.9f * h);
}

// Looks for a glyph already standing where this one lands, from the current item back along
// `previous`. Returns 0 when none was found and the ordinary placement goes on, 1 when the glyph
// has been dealt with (merged, replaced, inserted or dropped), and 2 when it must start a new
// item.
int CTextPage::Overprint(GlyphArgs& g)
{
    CTextItem* c = current;
    const bool noRoom = TakesNoRoom(g.w, g.h);
    int32_t walked = 0;
    // Items that are skipped still count towards the limit, which bounds the cost per glyph on
    // long pages.
    for (CTextItem* item = c; item && walked < kMaxBackwardWalk; item = item->previous, ++walked) {
        CTextItem& it = *item;
        if (it.rotation != 0 || it.needsStart)
            continue;
        it.EnsureBaselines();
        // Taking the smaller width lets a wide glyph follow narrow text closely. With width 10 and
        // average 6, the glyph must start more than 4.8 before the item's right edge to count as
        // lying on it.
        const float m = std::min(g.w, it.avgWidth);
        // The line test first: it turns most items away.
        const bool candidate = g.y - 0.5f * g.h < it.bottom && g.x + 0.8f * m < it.advanceRight &&
                               g.x + 0.5f * g.w > it.left &&
                               g.y - std::min(0.4f * g.h, 7.0f) > it.top + 0.1f * (it.bottom - it.top) &&
                               (item == c || (it.avgFontSize > 2.0 && it.avgFontSize < 1000.0)) && it.count < 1000;
        if (!candidate)
            continue;
        {
            // The item's box takes in the next line of a slightly turned paragraph: the glyph
            // must lie on the baseline of the item's glyph nearest to it.
            int32_t nearest = -1;
            float nearestDx = 0;
            for (int32_t j = 0; j < it.count && j < static_cast<int32_t>(it.ypos.size()); ++j) {
                const auto k = static_cast<std::size_t>(j);
                const float dx = std::fabs(it.xpos[k] - g.x);
                if (!std::isnan(it.ypos[k]) && (nearest < 0 || dx < nearestDx))
                    nearest = j, nearestDx = dx;
            }
            if (nearest >= 0 && !OnBaselineOf(g.y, g.h, it.ypos[static_cast<std::size_t>(nearest)]))
                continue;
        }
        // A space over text already there adds nothing and is dropped. One that reaches about the
        // end of the current item goes on, as it may be an ordinary word space.
        if (IsTextWhiteSpace(g.ch) && (item != c || g.x + g.w < it.advanceRight - 0.2f * it.avgWidth))
            return 1;
        if (g.w > 100)
            return 1;
        // The clamp keeps the value within what the cast to int can hold.
        const int32_t oldSize = static_cast<int32_t>(std::clamp(it.avgFontSize, 0.0, 1000.0));
        // The id is looked up only once the glyph is known to lie on an item, and kept in `g` so
        // that the later steps do not ask again.
        if (g.newFontId < 0)
            g.newFontId = FontEntryId(g);
        const int32_t newSize = static_cast<int32_t>(FontEntrySize(g.newFontId));
        auto entrySize = [&](int32_t j, bool* exists) {
            const CFontListEntry* entry =
                document ? document->fonts.FindById(it.fontIds[static_cast<std::size_t>(j)]) : nullptr;
            *exists = entry != nullptr;
            return entry ? static_cast<int32_t>(entry->size) : 0;
        };
        // A different glyph over one already there ends the item it lands on; what that item
        // holds stays.
        auto underscoreOrClose = [&](CTextItem& target) {
            // An underscore over text is taken as an underline: the underscores before it are
            // emptied, and the flag makes AddOneGlyph skip those that follow until another
            // character comes.
            if (g.ch == '_') {
                RemoveUnderscoreRun(&target, g.ch, g.x, g.y);
                underscoreRunMerged = 1;
                return 1;
            }
            if (&target == c)
                target.closed = 1;
            return 2;
        };
        // Whether glyph j takes no room: the next one (or the item's end) starts where it does.
        auto roomlessAt = [&](std::size_t k) {
            const float end = k + 1 < static_cast<std::size_t>(it.count) ? it.xpos[k + 1] : it.advanceRight;
            return TakesNoRoom(end - it.xpos[k], g.h);
        };
        // Whether the glyph lies on glyph j's own baseline: the item's box alone would take in
        // the next line of a slightly turned paragraph.
        auto onBaseline = [&](std::size_t k) { return k >= it.ypos.size() || OnBaselineOf(g.y, g.h, it.ypos[k]); };
        // An accent drawn beside its letter: composed when one of the two is a spacing accent.
        auto composeAccent = [&](std::size_t k) {
            const char16_t here = it.text[k];
            if (!IsSpacingAccent(g.ch) && !IsSpacingAccent(here))
                return false;
            // A result that is still a bare accent means that no letter took it, so it is refused.
            const auto composed = CombineAccent(here, it.fontIds[k], g.ch, g.newFontId);
            if (!composed || IsSpacingAccent(composed->first))
                return false;
            it.text[k] = composed->first;
            it.fontIds[k] = composed->second;
            // A gap space put in before an accent that came first goes when its letter lands.
            if (k > 0 && it.text[k - 1] == ' ' && std::isnan(it.ypos[k - 1]) &&
                std::fabs(it.xpos[k - 1] - g.x) < 0.5f * g.w) {
                // Removing the space moves the letter down one place, so `k` has to follow before
                // the position is written below. The unknown baseline is what tells an inserted
                // space from one that was drawn.
                it.RemoveGlyph(static_cast<int32_t>(k - 1));
                --k;
            }
            // The composed letter keeps the leftmost of the two positions.
            it.xpos[k] = std::min(it.xpos[k], g.x);
            return true;
        };
        if (item == c) {
            // Lies between 0.35 and 0.45 of the glyph's width: width 10 and height 20 give 4. If
            // one of the next two glyphs starts closer than this, it is the better match and glyph
            // j is passed over.
            const float near = std::max(0.35f * g.w, std::min(0.45f * g.w, 0.2f * g.h));
            for (int32_t j = 0; j < it.count; ++j) {
                const auto k = static_cast<std::size_t>(j);
                const float d = g.x - it.xpos[k];
                if (std::fabs(d) > 0.5f * g.w || !onBaseline(k))
                    continue;
                // Dots stand close together, so a dot is compared only with a dot that ends the
                // item.
                if (g.ch == '.' && !(j == it.count - 1 && it.text[k] == '.'))
                    continue;
                if (j + 1 < it.count && std::fabs(g.x - it.xpos[k + 1]) < near)
                    continue;
                if (j + 2 < it.count && std::fabs(g.x - it.xpos[k + 2]) < near)
                    continue;
                bool exists = false;
                const int32_t s = entrySize(j, &exists);
                if (!exists)
                    continue;
                const char16_t here = it.text[k];
                // Size 8 after leader dots of size 12 qualifies, as 8 is below 8.4.
                if (g.ch == '.' && here == '.' && newSize < 0.7 * s && g.y > it.bottom - 0.2f * s)
                    break; // a full stop after a leader dot: look further back
                // The same character almost in the same place is a repeat, as in bold drawn by
                // painting twice, and one copy is kept. If the new one is more than 2 points
                // larger, the old item is emptied instead and the new glyph starts over.
                if (here == g.ch && std::fabs(d) < std::max(0.2f * g.w, 1.0f)) {
                    if (s + 2 >= newSize) {
                        it.fontIds[k] = g.newFontId;
                        return 1;
                    }
                    it.needsStart = 1;
                    it.live = 0;
                    return 2;
                }
                // What shows nothing neither covers a glyph nor is covered: it reads in turn.
                if (noRoom || roomlessAt(k))
                    continue;
                if (composeAccent(k))
                    return 1;
                // A different glyph set off by a fifth of its width or more is not a replacement.
                // It ends the item, except for an underscore, a diaeresis in a text font and a
                // space on the last glyph, which are absorbed.
                if (here != g.ch && std::fabs(d) >= 0.2f * g.w && !IsTextWhiteSpace(here)) {
                    if (g.ch == '_')
                        return underscoreOrClose(it);
                    if (g.ch == 0xA8 && !g.symbol)
                        return 1;
                    if (g.ch == ' ' && j == it.count - 1)
                        return 1;
                    return underscoreOrClose(it);
                }
                const bool wasSpace = IsTextWhiteSpace(here);
                // Puts the result in place. When it fills a trailing space, the ink edge moves out
                // to the advance edge, since the item now ends in something visible.
                auto placed = [&](char16_t result, int32_t id) {
                    it.text[k] = result;
                    it.fontIds[k] = id;
                    if (wasSpace && it.inkRight + 0.2f * g.w < it.advanceRight && result != ' ')
                        it.inkRight = it.advanceRight;
                };
                if (auto composed = CombineAccent(here, it.fontIds[k], g.ch, g.newFontId)) {
                    placed(composed->first, composed->second);
                    return 1;
                }
                // At nearly the same place the glyph painted later wins, provided it is not 2
                // points or more larger.
                if (s + 2 > newSize && newSize < 50) {
                    placed(g.ch, g.newFontId);
                    return 1;
                }
                return underscoreOrClose(it);
            }
            continue;
        }
        // Lettering above 70 points with smaller text over it is emptied, for instance size 72
        // beneath size 12, and the search goes on behind it. Being both closed and empty is also
        // the state RejoinCutItem looks for.
        if (oldSize > 70 && oldSize < 1000 && newSize < oldSize - 2) {
            it.needsStart = 1;
            it.live = 0;
            it.closed = 1;
            continue;
        }
        // For items before the current one a glyph may also fall between two glyphs, and is then
        // inserted there. A dot is not matched against them at all.
        for (int32_t j = 0; j < it.count; ++j) {
            const auto k = static_cast<std::size_t>(j);
            if (g.ch == '.')
                break;
            const float d = std::fabs(g.x - it.xpos[k]);
            const bool between = j > 0 && it.xpos[k - 1] < g.x && g.x < it.xpos[k];
            if (!(d <= 0.5f * g.w || between) || !onBaseline(k))
                continue;
            // The next glyph is nearer, so the comparison is left to it.
            if (j + 1 < it.count && std::fabs(g.x - it.xpos[k + 1]) < d)
                continue;
            bool exists = false;
            const int32_t s = entrySize(j, &exists);
            const float t = std::max(0.2f * g.w, 1.0f);
            const char16_t here = it.text[k];
            if (here == g.ch && d < t) {
                if (s + 2 >= newSize) {
                    it.fontIds[k] = g.newFontId;
                    return 1;
                }
                it.needsStart = 1;
                it.live = 0;
                return 2;
            }
            if (noRoom || roomlessAt(k))
                continue;
            if (d <= 0.5f * g.w && composeAccent(k))
                return 1;
            // A clash of different glyphs, or a clearly larger newcomer, leaves this item's text
            // alone.
            if ((here != g.ch && d >= t && !IsTextWhiteSpace(here) && !between) || newSize >= s + 2)
                return underscoreOrClose(it);
            if (d <= 0.5f * g.w) {
                if (g.ch == '_' && g.y < it.bottom - 1.0f) {
                    RemoveUnderscoreRun(&it, g.ch, g.x, g.y);
                    underscoreRunMerged = 1;
                    return 1;
                }
                it.text[k] = g.ch;
                it.fontIds[k] = g.newFontId;
                return 1;
            }
            if (it.count < it.capacity - 1) {
                // The tail moves up from its far end, so no entry is overwritten before it has
                // been copied.
                for (int32_t i = it.count; i > j; --i) {
                    const auto to = static_cast<std::size_t>(i);
                    it.text[to] = it.text[to - 1];
                    it.fontIds[to] = it.fontIds[to - 1];
                    it.xpos[to] = it.xpos[to - 1];
                    it.ypos[to] = it.ypos[to - 1];
                }
                it.text[k] = g.ch;
                it.fontIds[k] = g.newFontId;
                it.xpos[k] = g.x;
                it.ypos[k] = g.y;
                ++it.count;
                it.text[static_cast<std::size_t>(it.count)] = 0;
                // Script ranges follow the glyphs they cover: after an insertion at 3, the range 3
                // to 5 becomes 4 to 6 and 1 to 4 becomes 1 to 5.
                for (int32_t r = 0; r < it.scriptCount; ++r) {
                    CTextScriptRange& range = it.scripts[static_cast<std::size_t>(r)];
                    if (range.first >= j)
                        ++range.first;
                    if (range.last >= j)
                        ++range.last;
                }
            }
            return 1;
        }
    }
    return 0;
}

// Cuts a finished item that holds two decimal numbers, so that figures of neighbouring columns
// stand apart: "12.50 13.75" is cut at index 5. Only the first gap with at least two characters
// before it is looked at.
void CTextPage::SplitNumberColumns(CTextItem* item)
{
    if (item->rotation != 0 || item->count < 5)
        return;
    char16_t* text = item->text.data();
    for (int32_t start = 2; start < item->count - 2; ++start) {
        if (text[start] != ' ' || text[start - 1] == ' ')
            continue;
        // The whole run of spaces is the gap; the right part is read from its last space on.
        int32_t end = start;
        while (end + 1 < item->count && text[end + 1] == ' ')
            ++end;
        if (end >= item->count - 2)
            return;
        const bool trailing = options.trailingMinus;
        const bool european = options.europeanNumbers;
        if (LooksLikeNumber(text, 0, start, trailing, european) && IsDecimalFraction(text, 0, start, trailing, european) &&
            LooksLikeNumber(text, end, item->count, trailing, european) &&
            IsDecimalFraction(text, end, item->count, trailing, european)) {
            // The right half now stands just before the new glyph's item and becomes the page's
            // `previous`, which RejoinCutItem reads next.
            if (item->SplitAt(item->xpos[static_cast<std::size_t>(start)]) && item->next)
                previous = item->next;
        }
        return;
    }
}

// Brings back an item that Overprint emptied although the text after it only grazed its end. The
// later item is moved clear of it and takes its text over, and the emptied item is deleted.
void CTextPage::RejoinCutItem()
{
    CTextItem* p = previous;
    CTextItem* q = p ? p->previous : nullptr;
    if (!p || !q || q == current)
        return;
    if (!(q->closed && q->needsStart))
        return;
    // Limits the repair to ordinary text; larger or wider lettering stays emptied.
    if (!(p->avgFontSize > 2.0 && p->avgFontSize < 30.0 && p->avgWidth < 15.0))
        return;
    if (!(p->count > 5 || q->count > 5) || p->rotation != 0 || q->rotation != 0)
        return;
    if (std::fabs(p->avgFontSize - q->avgFontSize) >= 2.0)
        return;
    // The vertical middles must agree within a fifth of the font size, so the two share a line.
    if (std::fabs((p->top + p->bottom) / 2 - (q->top + q->bottom) / 2) >= 0.2 * p->avgFontSize)
        return;
    // The overlap must be less than half the font size. With the earlier ink ending at 103, the
    // later item starting at 100 and size 10, the shift is 3 and passes.
    const float shift = q->inkRight - p->left;
    if (!(shift > 0 && shift < 0.5 * p->avgFontSize) || q->count == 0)
        return;
    // The text is still in the arrays, and clearing this flag makes the item count as filled again
    // for the merge.
    q->needsStart = 0;
    p->left = q->inkRight;
    p->textRight += shift;
    p->inkRight += shift;
    p->advanceRight += shift;
    for (int32_t i = 0; i < p->count; ++i)
        p->xpos[static_cast<std::size_t>(i)] += shift;
    // MergeWith leaves the other item in the chain, so it is unlinked by hand below before it is
    // deleted.
    p->MergeWith(*q);
    // Unlink q wherever it stands.
    if (q->prevLinked)
        q->prevLinked->next = q->next;
    else if (firstItem == q)
        firstItem = q->next;
    if (q->next)
        q->next->prevLinked = q->prevLinked;
    // Later items may still point back at `q`, and a walk over them would touch freed memory.
    ForgetItem(firstItem, q);
    if (p->previous == q)
        p->previous = q->previous;
    q->FreeContents();
    delete q;
}

// Makes the glyph the first of an item. A current item that is in use or closed is finished and a
// new one linked after it; one that is empty and open is used again; with none at all the chain
// begins here.
void CTextPage::NewItem(GlyphArgs& g)
{
    CTextItem* c = current;
    CTextItem* item = c;
    if (c && (!c->needsStart || c->closed)) {
        // Finishing comes before the number split, which then sees the trimmed text.
        c->Finish(false, *this, document);
        item = new CTextItem(g.x, g.y, g.x + g.w, g.y - g.h, mode);
        item->recordNumber = g.recordNumber;
        item->rotation = g.rotation;
        item->next = c->next;
        if (item->next)
            item->next->prevLinked = item;
        c->next = item;
        item->prevLinked = c;
        item->previous = c;
        current = item;
        // Set before the two calls below: both work on the item just left, and the second finds it
        // through this pointer.
        previous = c;
        if (g.rotation == 0)
            SplitNumberColumns(c);
        RejoinCutItem();
    } else if (c) {
        c->left = g.x;
        if (g.rotation == 0) {
            // The edges of the emptied item are stale and may lie left of the new start, so each
            // is raised to at least the one before it.
            c->textRight = std::max(c->textRight, c->left);
            c->inkRight = std::max(c->inkRight, c->textRight);
            c->advanceRight = std::max(c->advanceRight, c->inkRight);
        }
        c->recordNumber = g.recordNumber;
        c->rotation = g.rotation;
    } else {
        item = new CTextItem(g.x, g.y, g.x + g.w, g.y - g.h, mode);
        item->recordNumber = g.recordNumber;
        item->rotation = g.rotation;
        if (previous)
            item->previous = previous;
        current = item;
        firstItem = item;
    }
    // White space does not begin an item; nothing is stored for it and the item goes on waiting
    // for its first visible glyph.
    if (item->count > 0 || !IsTextWhiteSpace(g.ch)) {
        item->AppendGlyph(*this, g.ch, g.x, g.y, g.w, g.h, g.colour, g.font, g.orientation, g.rotation);
        item->live = 1;
        // Keeps the id found during the overprint search for the stored glyph.
        if (g.newFontId >= 0)
            item->fontIds[static_cast<std::size_t>(item->count - 1)] = g.newFontId;
        if (g.rotation == 0)
            MarkLink(g.x + g.w / 2, g.y - g.h / 2);
    }
    item->advanceRight = g.x + g.w;
    // White space carries no ink, so the ink edge stays where it begins.
    item->inkRight = IsTextWhiteSpace(g.ch) ? g.x : item->advanceRight;
}

// Moves the dots that end the current item into an item of their own, together with the new dot.
// The caller makes sure that text stands before `start` and that a dot stands at it, so the list
// of dots is not empty.
void CTextPage::StartLeader(GlyphArgs& g, int32_t start)
{
    CTextItem* c = current;
    struct Dot {
        float x, y;
    };
    // Copied out first, because the item is cut short and then finished by NewItem before the dots
    // are added again.
    std::vector<Dot> dots;
    for (int32_t i = start; i < c->count; ++i)
        if (c->text[static_cast<std::size_t>(i)] == '.')
            dots.push_back({c->xpos[static_cast<std::size_t>(i)],
                            static_cast<std::size_t>(i) < c->ypos.size() && c->ypos[static_cast<std::size_t>(i)] != kUnknownBaseline
                                ? c->ypos[static_cast<std::size_t>(i)]
                                : c->bottom});
    c->count = start;
    c->text[static_cast<std::size_t>(start)] = 0;
    c->inkRight = std::min(c->inkRight, dots.front().x);
    c->advanceRight = std::min(c->advanceRight, dots.front().x);
    GlyphArgs first = g;
    first.x = dots.front().x;
    first.y = dots.front().y;
    // The copy asks for its font afresh and does not carry over an id.
    first.newFontId = -1;
    NewItem(first);
    CTextItem* leader = current;
    // The first dot went in through NewItem, and the last round adds the new one. "Page..." and a
    // fourth dot become "Page" and a leader of four.
    for (std::size_t i = 1; i <= dots.size(); ++i) {
        const float x = i < dots.size() ? dots[i].x : g.x;
        const float y = i < dots.size() ? dots[i].y : g.y;
        leader->AppendGlyph(*this, '.', x, y, g.w, g.h, g.colour, g.font, g.orientation, g.rotation);
        leader->advanceRight = leader->inkRight = x + g.w;
    }
}

// Takes one glyph or picture through every decision in turn. The cheap drops, the ligature split
// and the overprint search come first; next come the tests that force a new item, by content,
// size, ruling and line; what passes them all is appended to the current item.
void CTextPage::AddOneGlyph(GlyphArgs& g)
{
    if (g.font)
        g.symbol = g.font->faceName == "Symbol" || g.font->faceName.find("Wingdings") != std::string::npos;
    // A glyph without width is dropped, while a picture may have a negative one, which
    // AddPictureItem turns round.
    if (!g.isPicture && g.w <= 0)
        return;
    // The rest of an underline whose first underscore was merged into the text above it.
    if (g.ch == lastChar && g.ch == '_' && underscoreRunMerged)
        return;
    lastChar = g.ch;
    underscoreRunMerged = 0;

    // Corrects widths that would upset the gap tests. At height 10 a middle dot 9.5 wide becomes
    // 4, a closing bracket 0.5 wide becomes 3, and a space 5 wide is cut to 3.
    if (g.isPicture)
        ;
    else if (g.ch == 0xB7 && g.w > 0.9f * g.h)
        g.w = 0.4f * g.h;
    else if ((g.ch == '%' || g.ch == ')') && g.w < 0.1f * g.h)
        g.w = 0.3f * g.h;
    else if (IsTextWhiteSpace(g.ch))
        g.w = std::min(g.w, 0.3f * g.h);

    // Ligatures are stored as plain letters that share the width evenly: an ffi 9 wide at x gives
    // letters at x, x + 3 and x + 6. Each part comes through here again and cannot match a second
    // time.
    if (g.rotation == 0 && !g.isPicture && g.ch >= 0xFB00 && g.ch <= 0xFB04) {
        static const char16_t kParts[5][3] = {{'f', 'f', 0}, {'f', 'i', 0}, {'f', 'l', 0}, {'f', 'f', 'i'},
                                              {'f', 'f', 'l'}};
        const char16_t* parts = kParts[g.ch - 0xFB00];
        const int n = parts[2] ? 3 : 2;
        const float offsets[3] = {0.0f, n == 2 ? 0.5f : 1.0f / 3.0f, 0.6666667f};
        for (int i = 0; i < n; ++i)
            AddGlyph(parts[i], g.x + g.w * offsets[i], g.y, g.w / n, g.h, g.colour, g.font, false, g.pictureRecord,
                     g.pictureName, g.pictureColour, g.outlineId, g.rawRun, false, false, g.recordNumber, g.crop,
                     g.orientation, 0);
        return;
    }

    if (g.rotation == 0 && !g.isPicture) {
        // Ends a run of dots. More than five mark the page as having a leader, and the count then
        // stays as it is; a shorter run is forgotten.
        auto breakRun = [&] {
            if (dotCount > 5) {
                dotLeaderSeen = 1;
            } else {
                dotCount = 0;
                lastDotX = lastDotY = 0;
            }
        };
        if (g.ch == '.') {
            // A dot carries the run on when it moves right by less than two of its widths and
            // stays within 2 points of the line.
            const bool broken = dotCount != 0 && (g.x - lastDotX <= 0 || g.x - lastDotX >= 2 * g.w ||
                                                  std::fabs(g.y - lastDotY) >= 2);
            if (broken)
                breakRun();
            if (!broken || dotCount == 0) {
                lastDotX = g.x;
                ++dotCount;
                lastDotY = g.y;
            }
        } else if (g.ch != ' ') {
            breakRun();
        }
    }

    if (g.isPicture) {
        AddPictureItem(g);
        return;
    }
    if (g.ch == '\n' || g.ch == '\r')
        return;
    if (HiddenByLaterPaint(g)) {
        ++glyphsHidden;
        return;
    }

    // Text after a picture gets an item of its own, linked here with `needsStart` set so that
    // NewItem fills it instead of making another.
    if (current && current->isPicture) {
        auto* item = new CTextItem(g.x, g.y, g.x + g.w, g.y - g.h, 0);
        item->needsStart = 1;
        item->recordNumber = g.recordNumber;
        if (previous)
            item->previous = previous;
        item->next = current->next;
        if (item->next)
            item->next->prevLinked = item;
        current->next = item;
        item->prevLinked = current;
        current = item;
        NewItem(g);
        return;
    }

    CTextItem* c = current;
    // The comparison needs font sizes from the document and upright positions, so without a
    // document or for turned text it is skipped.
    if (g.rotation == 0 && c && document && !g.noOverprint) {
        const int answer = Overprint(g);
        if (answer == 1)
            return;
        if (answer == 2) {
            NewItem(g);
            return;
        }
    }

    // If an earlier item on this line begins between the current item's start and the glyph, the
    // text has jumped across it. With the current item at 50, the glyph at 300 and the other at
    // 200, joining them would run over that item.
    if (g.rotation == 0 && c) {
        const float lo = std::min(c->left, g.x);
        const float hi = std::max(c->left, g.x);
        int32_t walked = 0;
        for (const CTextItem* it = c->previous; it && walked < kMaxBackwardWalk; it = it->previous, ++walked) {
            if (it->needsStart)
                continue;
            // The line test first: it turns most items away.
            if (Between((it->top + it->bottom) / 2, c->bottom, c->top) && Between(it->left, lo, hi)) {
                NewItem(g);
                return;
            }
        }
    }

    // Room is made early, so the code below can add to the arrays without running out midway.
    if (c && c->count >= c->capacity - 5)
        c->Grow(CTextItem::kGrowth);
    // A zero would read as the end of the text, so it is kept as a space.
    if (g.ch == 0)
        g.ch = ' ';

    // How far beyond the ink, in average glyph widths, a glyph may start and still continue the
    // item: 50 percent and a scale of 0.6 give 0.3.
    double f = options.continuationPercent / 100.0 * scales[0];
    if (!c || std::abs(c->rotation - g.rotation) > 1) {
        NewItem(g);
        return;
    }
    const char16_t last = LastChar(*c);
    // A glyph marked as standing at a gutter joins only when it plainly carries on a word: on the
    // same baseline within a point, less than about one average width away, and with no digit on
    // either side.
    if (g.rotation == 0 && g.gutterLeft &&
        (c->avgWidth <= 0 || std::fabs(g.y - c->bottom) >= 1.0f || g.x - c->inkRight >= 0.99999f * c->avgWidth ||
         c->count == 0 || IsDigit(last) || IsDigit(g.ch))) {
        NewItem(g);
        return;
    }
    // Words bridge wider gaps than figures, so the reach grows 2.8 times for a letter, quote,
    // ampersand or space after a non-digit. If the item reads as a number it is trimmed to 2.24
    // times.
    if (!IsDigit(last) &&
        (IsLetter(g.ch) || g.ch == '&' || g.ch == '"' || g.ch == '\'' || g.ch == ' ') && !g.symbol) {
        f *= 2.8;
        if (TextLooksLikeNumber(*c, true, options.europeanNumbers))
            f *= 0.8;
    }
    const double rightLimit = c->inkRight + f * c->avgWidth;
    const double leftLimit = c->left + 0.1 * f * c->avgWidth;

    // Splits by content.
    if (mode == 1 && c->count >= 2 && IsDigit(c->text[static_cast<std::size_t>(c->count - 2)]) && last == ' ' &&
        IsDigit(g.ch)) {
        // Here digit, space, digit marks two values, so "10 25" is cut before the 2.
        NewItem(g);
        return;
    }
    // In this mode a bracket straight after a number begins a separate item.
    if (mode == 0 && g.ch == '(' && (IsDigit(last) || last == ')') && TextLooksLikeNumber(*c, options.trailingMinus, options.europeanNumbers)) {
        NewItem(g);
        return;
    }
    // A currency sign after a digit or closing bracket begins the next amount, even across up to
    // four spaces: "12.50 $" is cut before the sign.
    if (!g.rawRun && IsCurrencySign(g.ch) && c->count > 0) {
        int32_t i = c->count - 1;
        int32_t spaces = 0;
        while (i >= 0 && c->text[static_cast<std::size_t>(i)] == ' ' && spaces <= 4) {
            --i;
            ++spaces;
        }
        if (spaces <= 4 && i >= 0 && (IsDigit(c->text[static_cast<std::size_t>(i)]) || c->text[static_cast<std::size_t>(i)] == ')')) {
            NewItem(g);
            return;
        }
    }
    if (g.ch == '.' && c->count > 0 && EndsLongRun(*c, g.ch)) {
        // A leader is one item, its first dots too: it goes whole, and no stub of it stays on
        // the words before it. An item that is all leader already goes on.
        const int32_t start = TrailingDotRunStart(*c);
        if (start > 0 && g.rotation == 0) {
            StartLeader(g, start);
            return;
        }
    } else if (g.ch == '*' && c->count > 0 && EndsLongRun(*c, g.ch)) {
        // The fourth asterisk of a run starts an item, and the first three stay with the text
        // before.
        NewItem(g);
        return;
    } else if (g.ch != '.' && !IsTextWhiteSpace(g.ch) && c->count > 0 && IsDotLeader(*c)) {
        // What follows a leader (the page number) stands apart from it.
        NewItem(g);
        return;
    }
    int32_t oldSize = 0;
    int32_t newSize = 0;
    if (document && g.font) {
        if (g.newFontId < 0)
            g.newFontId = FontEntryId(g);
        if (const CFontListEntry* entry = document->fonts.FindById(g.newFontId)) {
            newSize = static_cast<int32_t>(entry->size);
            g.faceName = entry->faceName;
        }
        if (c->count > 0)
            oldSize = static_cast<int32_t>(FontEntrySize(c->fontIds[static_cast<std::size_t>(c->count - 1)]));
    }
    // Much larger text followed by small text is cut, as with a big initial: 36 before 11 splits
    // because 36 exceeds 2 x 11. The smaller the new text, the larger the ratio asked for, and
    // below size 4 this test does not cut.
    if (g.rotation == 0 && c->pageMode == 0 && c->count > 0 && document &&
        ((oldSize > 3 * newSize && newSize >= 4) || (oldSize > 2.5 * newSize && newSize >= 8) ||
         (oldSize > 2 * newSize && newSize >= 10))) {
        NewItem(g);
        return;
    }
    if (page && c->count > 0) {
        // A ruling parts the two when it stands between the end of the item's ink and the start of
        // the glyph.
        auto blocks = [&](const Ruling& r) { return r.position <= g.x && c->inkRight <= r.position; };
        // A short ruling has to cross the middle of the glyph's height; the others below must span
        // nearly all of it.
        for (int32_t i = 0; i < page->shortVerticalRulings.count; ++i) {
            const Ruling& r = page->shortVerticalRulings.entries[static_cast<std::size_t>(i)];
            if (IsBetween(g.y - g.h / 2, r.start, r.end) && blocks(r)) {
                NewItem(g);
                return;
            }
        }
        for (int32_t i = 0; i < page->verticalRulings.count; ++i) {
            const Ruling& r = page->verticalRulings.entries[static_cast<std::size_t>(i)];
            if (r.start <= g.y - g.h + 2 && r.end >= g.y - 1 && blocks(r)) {
                NewItem(g);
                return;
            }
        }
    }

    // Line test.
    const float yq = g.y - 0.25f * g.h;
    const float lineHeight = c->bottom - c->top;
    const bool lowerStart = g.y > c->bottom + 0.3f * lineHeight && g.h < 0.87f * lineHeight && g.y - g.h < c->bottom &&
                            c->count <= 4;
    if (g.rotation == 0) {
        // After glyphs that take no room the next one starts where they stand.
        const bool afterNoRoom = c->count > 0 && TakesNoRoom(c->inkRight - c->left, g.h) &&
                                 c->left <= g.x && g.x <= c->inkRight;
        // A mark set with no advance over a glyph of the item (a vowel sign on its letter).
        const bool markOnItem = c->count > 0 && TakesNoRoom(g.w, g.h) && c->left <= g.x && g.x <= c->inkRight;
        const bool withinX = (leftLimit < g.x && g.x < rightLimit) || afterNoRoom || markOnItem;
        // The point tested lies a quarter of the height above the baseline. With the box from 90
        // to 100 and height 10, a baseline at 102 gives 99.5 and is on the line; 103 gives 100.5
        // and is not.
        const bool onLine = c->top < yq && yq < c->bottom;
        const bool nearEnd = c->inkRight - 0.5f * g.w < g.x && g.x < c->inkRight + 1.3f * g.w;
        const bool script = (c->bottom < g.y && g.y < c->bottom + 0.44f * lineHeight && 0.5f * lineHeight < g.h &&
                             g.h < 0.93f * lineHeight) ||
                            lowerStart;
        if (!(withinX && (onLine || (nearEnd && script)))) {
            NewItem(g);
            return;
        }
    } else {
        // Turns the offset from the first glyph into a distance along the text and one across it.
        // At 90 degrees `along` is -dy, so a glyph higher up the page lies further along, because
        // y runs downward.
        const double angle = c->rotation * 0.0174532925;
        const double cs = std::cos(angle);
        const double sn = std::sin(angle);
        const double firstX = c->xpos.empty() || c->count == 0 ? c->left : c->xpos[0];
        const double dx = g.x - firstX;
        const double dy = g.y - c->bottom;
        const double along = dx * cs - dy * sn;
        const double cx = dx + g.w / 2 * cs;
        const double cy = dy - g.w / 2 * sn;
        // The glyph's centre may stray from the middle of the line by half its height and half a
        // point more.
        const double across = std::fabs(cx * sn + cy * cs + lineHeight / 2);
        if (!(along > leftLimit - c->left && along < rightLimit - c->left) || across >= lineHeight / 2 + 0.5) {
            NewItem(g);
            return;
        }
    }

    // Script ranges and the box.
    if (g.rotation == 0) {
        // A single glyph is weak evidence of a line's height, so the second one needs to be a
        // digit, start lower, or follow closely before a range is opened.
        const bool eligible = c->count > 1 ||
                              (c->count == 1 && (IsDigit(g.ch) || lowerStart ||
                                                 (c->inkRight < g.x && g.x < c->inkRight + 0.5f * g.w)));
        if (eligible && !c->needsStart && newSize > 0 && document && c->scriptCount < CTextItem::kMaxScripts) {
            CTextScriptRange* lastRange =
                c->scriptCount > 0 ? &c->scripts[static_cast<std::size_t>(c->scriptCount - 1)] : nullptr;
            if (newSize < 0.93f * lineHeight) {
                const float rise = g.y - c->bottom;
                // A glyph of the same size right after a range belongs to it and stretches it.
                if (lastRange && lastRange->last == c->count - 1 && oldSize == newSize) {
                    lastRange->last = c->count;
                } else if (!(lastRange && lastRange->last == c->count - 1)) {
                    // y grows downward, so a positive rise means lower. With old size 12 and
                    // baseline 100, a glyph at 102 is a subscript, one at 96 is raised because -4
                    // is below -3, and one at 98 is neither.
                    int32_t kind = 0;
                    if (rise > 1.0f)
                        kind = -1;
                    else if (rise < -0.25f * oldSize)
                        kind = 1;
                    if (kind != 0)
                        c->scripts[static_cast<std::size_t>(c->scriptCount++)] = {c->count, c->count, kind};
                }
            } else if (c->scriptCount == 0 && lowerStart) {
                // The full-size glyph shows that what came before it was the raised part, so the
                // run of equal size at the item's end is marked after the fact.
                int32_t first = c->count - 1;
                while (first > 0 &&
                       static_cast<int32_t>(FontEntrySize(c->fontIds[static_cast<std::size_t>(first - 1)])) == oldSize)
                    --first;
                c->scripts[static_cast<std::size_t>(c->scriptCount++)] = {first, c->count - 1, 1};
            }
        }
        c->left = std::min(c->left, g.x);
        // A glyph inside a script range must not pull the item's baseline down, which is why the
        // ranges are brought up to date before the box.
        const bool inScript = c->scriptCount > 0 && c->scripts[static_cast<std::size_t>(c->scriptCount - 1)].last == c->count;
        if (!inScript)
            c->bottom = std::max(c->bottom, g.y);
        c->top = std::min(c->top, g.y - g.h);
    }

    // Appending.
    if (c->count > 0 || !IsTextWhiteSpace(g.ch)) {
        if (c->needsStart)
            RestartItem(*this, *c, g.x, g.y, g.w, g.h);
        if (g.newFontId < 0)
            g.newFontId = FontEntryId(g);
        // Text that shows its word gaps by position alone gets real spaces here. Digits that carry
        // on a number are left together while the gap is at most 0.8 of a space.
        if (g.rotation == 0 && !g.rawRun && options.forceSpaces && c->count > 0 && !IsTextWhiteSpace(g.ch)) {
            double sw = c->avgWidth;
            // Half the font size is the better guess at a space, unless it is out of proportion to
            // the glyph widths: size 12 with average width 6 gives 6.
            if (oldSize > 0.8 * sw && oldSize < 5 * sw)
                sw = 0.5 * oldSize;
            const float lastX = c->xpos[static_cast<std::size_t>(c->count - 1)];
            // A space that already ends the item shows its own width, which is used when it is the
            // narrower.
            if (LastChar(*c) == ' ' && lastX > c->left && lastX < c->inkRight - 0.2 * sw && c->inkRight - lastX < sw)
                sw = c->inkRight - lastX;
            const double gapStart = c->inkRight + 0.08 * f * sw;
            char16_t one[2] = {g.ch, 0};
            const bool numbers = TextLooksLikeNumber(*c, options.trailingMinus, options.europeanNumbers) &&
                                 LooksLikeNumber(one, 0, 1, options.trailingMinus, options.europeanNumbers) && g.x <= c->inkRight + 0.8 * sw;
            if (!numbers && g.x > std::max(c->inkRight + 0.15 * sw, gapStart)) {
                // One space when none stands there yet, and more for a wide gap. With ink ending
                // at 100, a space of 6, a factor of 2.8 and the glyph at 112, the gap counts from
                // 101.34: 10.66 x 1.25 / 6 adds 2, making 3, while a fixed pitch font adds 1,
                // making 2.
                int32_t n = LastChar(*c) != ' ' ? 1 : 0;
                if (sw > 1.0) {
                    const bool fixedPitch = g.faceName.find("Console") != std::string::npos ||
                                            g.faceName.find("Courier") != std::string::npos;
                    n += static_cast<int32_t>(fixedPitch ? (g.x - gapStart) / sw : (g.x - gapStart) * 1.25 / sw);
                }
                const float ink = c->inkRight;
                c->EnsureBaselines();
                // The spaces are spread evenly from the end of the ink, so three in a gap from 100
                // to 112 stand at 100, 104 and 108. The limit leaves a place for the glyph.
                for (int32_t k = 1; k <= n && c->count < c->capacity - 2; ++k) {
                    const auto at = static_cast<std::size_t>(c->count);
                    c->text[at] = ' ';
                    c->xpos[at] = ink + (g.x - ink) * static_cast<float>(k - 1) / static_cast<float>(n);
                    // Left unknown so that composeAccent can tell this space from a drawn one and
                    // take it out again.
                    c->ypos[at] = kUnknownBaseline;
                    c->fontIds[at] = g.newFontId;
                    ++c->count;
                }
            }
        }
        if (c->count >= c->capacity - 1)
            c->Grow(CTextItem::kGrowth);
        c->EnsureBaselines();
        const auto at = static_cast<std::size_t>(c->count);
        c->text[at] = g.ch;
        // Turned text steps on by the glyph's width, so its positions run as if the line lay flat
        // and are not page x values after the first.
        c->xpos[at] = g.rotation != 0 && c->count > 0 ? c->xpos[at - 1] + g.w : g.x;
        c->ypos[at] = g.rotation != 0 ? kUnknownBaseline : g.y;
        c->fontIds[at] = g.newFontId;
        ++c->count;
        c->text[static_cast<std::size_t>(c->count)] = 0;
        c->lastHeight = g.h;
        if (!IsTextWhiteSpace(g.ch)) {
            // A running mean: an average of 6 over three glyphs and a fourth of width 10 give (18
            // + 10) / 4 = 7. White space does not change the average but does count in its weight.
            c->avgWidth = ((c->count - 1) * c->avgWidth + std::fabs(g.w)) / c->count;
            MarkLink(g.x + g.w / 2, g.y - g.h / 2);
        }
    }
    float advance = g.x + g.w;
    if (g.rotation != 0) {
        const double firstX = c->count > 0 ? c->xpos[0] : c->left;
        // For turned text the edge is the distance from the first glyph laid out flat from `left`,
        // which the reach test measures against.
        advance = static_cast<float>(c->left + std::hypot(g.x - firstX, g.y - c->bottom) + g.w);
    }
    // The advance edge never falls behind the ink, and white space moves the advance edge alone.
    c->advanceRight = std::max(advance, c->inkRight);
    if (!IsTextWhiteSpace(g.ch))
        c->inkRight = c->advanceRight;
}

// Ends the page's text. The order matters: the last item has to be trimmed before texts are
// compared, and repeats have to be emptied before neighbours are joined, or a repeat could be
// merged into good text.
void CTextPage::FinishItems()
{
    if (current)
        current->Finish(false, *this, document);
    RemoveDuplicateItems();
    JoinAdjacentItems();
}

void CTextPage::RemoveDuplicateItems()
{
    // Items are compared only with earlier items of the same text, which keeps a page of many
    // items from costing the square of their number.
    std::unordered_map<std::u16string, std::vector<const CTextItem*>> kept;
    for (CTextItem* b = firstItem; b; b = b->next) {
        if (b->isPicture || b->needsStart)
            continue;
        std::vector<const CTextItem*>& same = kept[b->Text()];
        for (const CTextItem* a : same) {
            // All four edges must agree within 0.3 of the lower item's height: with heights 10 and
            // 12, within 3 points.
            const float limit = 0.3f * std::min(a->bottom - a->top, b->bottom - b->top);
            if (std::fabs(a->left - b->left) < limit && std::fabs(a->textRight - b->textRight) < limit &&
                std::fabs(a->bottom - b->bottom) < limit && std::fabs(a->top - b->top) < limit &&
                std::abs(a->rotation - b->rotation) < 3) {
                // The repeat is emptied but stays linked, so the walk over the chain goes on
                // undisturbed.
                b->needsStart = 1;
                break;
            }
        }
        // Emptied repeats are left out, so each item is compared with those that were kept.
        if (!b->needsStart)
            same.push_back(b);
    }
}

// Works in two passes, first sorting each line from left to right and then merging neighbours that
// touch. Both begin at the second item, so the first one is neither moved nor merged.
void CTextPage::JoinAdjacentItems()
{
    auto sameLine = [](const CTextItem& a, const CTextItem& b) {
        return std::fabs(a.bottom - b.bottom) < 1 && std::fabs(a.avgFontSize - b.avgFontSize) <= 1 && a.count > 0 &&
               b.count > 0 && !a.isPicture && !b.isPicture;
    };
    // The sort keeps `previous` in step with the chain only where the two agreed for every item
    // from the start; otherwise those pointers keep their own order.
    bool consistent = true;
    for (CTextItem* it = firstItem; it; it = it->next)
        if (it != firstItem && it->previous != it->prevLinked)
            consistent = false;

    // Each line's items in left-to-right order.
    std::size_t guard = 0;
    for (CTextItem* it = firstItem ? firstItem->next : nullptr; it && it->next;) {
        CTextItem* n = it->next;
        // The sort steps back after a swap, so a cap on its steps bounds the time on a very large
        // page.
        if (++guard > 10'000'000)
            break;
        if (!(sameLine(*it, *n) && it->left > n->left)) {
            it = n;
            continue;
        }
        CTextItem* a = it->prevLinked;
        if (!a) {
            it = n;
            continue;
        }
        CTextItem* b = n->next;
        // Turns the order a, it, n, b into a, n, it, b.
        a->next = n;
        n->prevLinked = a;
        n->next = it;
        it->prevLinked = n;
        it->next = b;
        if (b)
            b->prevLinked = it;
        if (consistent) {
            n->previous = a;
            it->previous = n;
            if (b)
                b->previous = it;
        }
        // The item moved left may belong further left still, so the walk steps back to compare it
        // with its new neighbour.
        if (a != firstItem && std::fabs(a->bottom - n->bottom) < 1)
            it = a;
    }

    // Items that touch become one.
    for (CTextItem* it = firstItem ? firstItem->next : nullptr; it && it->next;) {
        CTextItem* n = it->next;
        const float gap = n->left - it->textRight;
        if (!(sameLine(*it, *n) && !it->needsStart && !n->needsStart && gap > -0.4f && gap < 0.4f)) {
            it = n;
            continue;
        }
        // A small overlap is opened before merging: a gap of -0.3 moves the right item by 0.31, to
        // just after the left one. It stays put if that would push it into the next item on the
        // line.
        if (gap < 0) {
            const float shift = -gap + 0.01f;
            const CTextItem* after = n->next;
            if (!after || std::fabs(after->bottom - n->bottom) > 2 || after->left < n->left ||
                after->left > n->textRight + shift) {
                n->left += shift;
                n->textRight += shift;
                n->inkRight += shift;
                n->advanceRight += shift;
                for (int32_t i = 0; i < n->count; ++i)
                    n->xpos[static_cast<std::size_t>(i)] += shift;
            }
        }
        // `it` stays where it is after the merge, so the next neighbour can join it in the
        // following round.
        it->MergeWith(*n);
        it->next = n->next;
        if (n->next) {
            n->next->prevLinked = it;
            n->next->previous = it;
        }
        // Everything that names `n`, back pointers and the page's own two, is redirected before it
        // is deleted. The picture list needs no change, because pictures are not merged.
        ForgetItem(firstItem, n);
        if (current == n)
            current = it;
        if (previous == n)
            previous = it;
        n->FreeContents();
        delete n;
    }
}

// Gives 1 for text alone, 3 for text with pictures, and 2 for pictures alone or a page with
// nothing left.
void CTextPage::Classify()
{
    bool text = false;
    bool picture = false;
    for (CTextItem* it = firstItem; it; it = it->next) {
        // Emptied items do not count, and those that were emptied without clearing `live` are
        // brought in line here.
        if (it->needsStart) {
            it->live = 0;
            continue;
        }
        (it->isPicture ? picture : text) = true;
    }
    classification = text && !picture ? 1 : text && picture ? 3 : 2;
}

} // namespace glean
