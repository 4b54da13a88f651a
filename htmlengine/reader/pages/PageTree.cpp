/*
 * Builds the page tree once, in the constructor, then finds pages in it and fills them on demand.
 * BuildNode and BuildKids call each other down the tree, handing each node a copy of the
 * attributes its ancestors set, while pageCounter_ and visited_ are shared by the whole walk. Box,
 * rotation, number and caption are set during the build; content bytes and annotations wait for
 * LoadPage. A C_PDF_Exception met while reading content is recorded on the page, whereas one met
 * while building mostly reaches the constructor's caller.
 */
#include "htmlengine/reader/pages/PageTree.h"

#include "htmlengine/reader/objects/PdfErrors.h"
#include "htmlengine/reader/objects/XrefContext.h"
#include "htmlengine/reader/streams/StreamPipeline.h"

#include <algorithm>
#include <cstdlib>

namespace glean {

namespace {

// A Contents value may name another reference; a chain longer than this is damaged.
constexpr int kMaxContentsHops = 8;

bool NameIs(const CPdfObject* value, const char* name)
{
    return value && value->type == kPdfName && value->text == name;
}

// The four integers of a page box, fractions dropped; false for anything else.
bool ReadBox(CXrefContext& context, const CPdfObject* box, int32_t out[4])
{
    if (!box || box->type != kPdfArray) return false;
    int n = 0;
    // Elements past the fourth are ignored, and fewer than four make the read fail. On failure,
    // out may already hold the numbers read so far.
    for (const CPdfObject* e = box->child; e && n < 4; e = e->next) {
        std::unique_ptr<CPdfObject> resolved;
        const CPdfObject* value = e;
        if (e->type == kPdfReference) {
            try {
                resolved = context.Resolve(e);
            } catch (const C_PDF_Exception&) {
                return false;
            }
            value = resolved.get();
        }
        if (value->type != kPdfNumber) return false;
        out[n++] = PdfAtoi(value->Text());
    }
    return n == 4;
}

} // namespace

int32_t NormaliseRotation(int64_t rotate)
{
    // The remainder keeps the sign of the dividend, so -90 stays -90 here and becomes 270 below;
    // 450 gives 90.
    int64_t r = rotate % 360;
    if (r < 0) r += 360;
    return static_cast<int32_t>(r);
}

std::shared_ptr<CPdfObject> CPageTree::ResolveShared(const CPdfObject* value)
{
    if (!value) return nullptr;
    try {
        return std::shared_ptr<CPdfObject>(context_.Resolve(value).release());
    } catch (const C_PDF_Exception&) {
        return nullptr;
    }
}

CPageTree::CPageTree(const CPdfObject* pagesValue, CXrefContext& context, CResourceCaches* caches,
                     CDocumentBase* document)
    : context_(context), caches_(caches), document_(document)
{
    if (!pagesValue) throw C_PDF_Exception(1);
    // The root counts as visited from the start, so a kid that refers back to it is dropped
    // instead of being built again.
    if (pagesValue->type == kPdfReference) visited_.insert({pagesValue->objNum, pagesValue->genNum});
    root_ = context_.Resolve(pagesValue);
    CPdfObject* count = DictLookup(root_.get(), "Count");
    if (!count) throw C_PDF_Exception(2);
    pageCount_ = PdfAtoi(context_.Resolve(count)->Text());
    Inherited inherited;
    inherited.resources = ResolveShared(DictLookup(root_.get(), "Resources"));
    inherited.mediaBox = ResolveShared(DictLookup(root_.get(), "MediaBox"));
    inherited.cropBox = ResolveShared(DictLookup(root_.get(), "CropBox"));
    inherited.rotate = ResolveShared(DictLookup(root_.get(), "Rotate"));
    CPdfObject* kids = DictLookup(root_.get(), "Kids");
    if (!kids) return;
    auto resolvedKids = context_.Resolve(kids);
    if (resolvedKids->type != kPdfArray) return;
    // Kids are built with pageCount_ already set, since each page writes its caption as it is
    // made.
    for (const CPdfObject* kid = resolvedKids->child; kid; kid = kid->next)
        if (auto node = BuildNode(kid, inherited, 1)) nodes_.push_back(std::move(node));
    // A Count that is not a positive number counts nothing: the pages the kids hold decide.
    if (pageCount_ < 1 && pageCounter_ > 0) {
        pageCount_ = pageCounter_;
        // The captions written during the build carried the unusable count, so each page gets a
        // new one. The order of this walk does not matter, as page numbers are already fixed.
        std::vector<CPdfPage*> pending;
        for (const auto& node : nodes_) pending.push_back(node.get());
        while (!pending.empty()) {
            CPdfPage* node = pending.back();
            pending.pop_back();
            if (node->isPage) node->SetPageCaption(pageCount_);
            for (const auto& kid : node->kids) pending.push_back(kid.get());
        }
    }
}

std::unique_ptr<CPdfPage> CPageTree::BuildNode(const CPdfObject* kid, const Inherited& parent, int depth)
{
    if (depth > kMaxDepth) return nullptr;
    // insert reports false for an identity already seen. A direct kid has no identity to record,
    // so only the depth limit applies to it.
    if (kid->type == kPdfReference && !visited_.insert({kid->objNum, kid->genNum}).second) return nullptr;
    auto dict = context_.Resolve(kid);
    if (dict->type != kPdfDictionary || !dict->entries) throw C_PDF_Exception(2);
    auto node = std::make_unique<CPdfPage>();
    if (kid->type == kPdfReference) {
        node->objNum = kid->objNum;
        node->genNum = kid->genNum;
    }
    node->context = &context_;
    node->caches = caches_;
    CPdfObject* type = DictLookup(dict.get(), "Type");
    if (!type) type = DictLookup(dict.get(), "Types");
    // A copy, so that what this node overrides reaches its own kids but not its siblings.
    Inherited values = parent;
    // An entry of the node's own replaces the inherited one even if it does not resolve: the value
    // is then null, not the parent's.
    if (CPdfObject* resources = DictLookup(dict.get(), "Resources")) values.resources = ResolveShared(resources);
    if (CPdfObject* box = DictLookup(dict.get(), "MediaBox")) values.mediaBox = ResolveShared(box);
    if (CPdfObject* box = DictLookup(dict.get(), "CropBox")) values.cropBox = ResolveShared(box);
    if (CPdfObject* rotate = DictLookup(dict.get(), "Rotate")) values.rotate = ResolveShared(rotate);
    node->resources = values.resources;
    CPdfObject* kids = DictLookup(dict.get(), "Kids");
    CPdfObject* count = DictLookup(dict.get(), "Count");
    // Without Kids and Count a node is taken for a page whatever its type says, so a leaf with no
    // Type still gets a number.
    node->isPage = NameIs(type, "Page") || (!kids && !count);
    if (!node->isPage) {
        if (kids) BuildKids(*node, kids, values, depth);
        return node;
    }
    // dict is freed when this call returns, so the node keeps copies. Contents stays unread until
    // LoadContents follows it.
    if (CPdfObject* contents = DictLookup(dict.get(), "Contents")) node->contents.reset((new CPdfObject)->CopyFrom(contents, false));
    if (CPdfObject* annots = DictLookup(dict.get(), "Annots")) node->annots.reset((new CPdfObject)->CopyFrom(annots, false));
    node->rotation = values.rotate && values.rotate->type == kPdfNumber ? NormaliseRotation(PdfAtoi(values.rotate->Text())) : 0;
    SetPageBox(*node, values);
    // Numbers start at 1 and follow the order in which pages are reached; nodes that only group
    // others keep -1 and use up no number.
    node->pageNumber = ++pageCounter_;
    node->SetPageCaption(pageCount_);
    return node;
}

void CPageTree::BuildKids(CPdfPage& node, const CPdfObject* kids, const Inherited& inherited, int depth)
{
    // Declared outside the branch because kids points into it for the whole loop.
    std::unique_ptr<CPdfObject> resolved;
    if (kids->type == kPdfReference) {
        resolved = context_.Resolve(kids);
        kids = resolved.get();
    }
    if (kids->type != kPdfArray) return;
    for (const CPdfObject* kid = kids->child; kid; kid = kid->next)
        if (auto child = BuildNode(kid, inherited, depth + 1)) node.kids.push_back(std::move(child));
}

void CPageTree::SetPageBox(CPdfPage& page, const Inherited& values)
{
    // US Letter when neither box is readable and encloses something.
    const auto usable = [&](const CPdfObject* value, int32_t out[4]) {
        // A box with no width or no height is refused like an unreadable one, so the search moves
        // on to the next candidate.
        return ReadBox(context_, value, out) && out[0] != out[2] && out[1] != out[3];
    };
    int32_t box[4] = {0, 0, 612, 792};
    if (!usable(values.cropBox.get(), box) && !usable(values.mediaBox.get(), box)) {
        // The defaults are written again because a failed attempt may have overwritten part of
        // box.
        box[0] = box[1] = 0;
        box[2] = 612;
        box[3] = 792;
    }
    // A rectangle may name either pair of opposite corners: the origin is the lower left.
    page.originX = std::min(box[0], box[2]);
    // For [612 792 0 0] the origin becomes 0, 0 and the size 612 by 792, the same as for [0 0 612
    // 792].
    page.originY = std::min(box[1], box[3]);
    // The subtraction is done in 64 bits because the difference of two int32_t values can overflow
    // 32. The mask then keeps the stored size from being negative.
    page.width = static_cast<int32_t>(std::llabs(static_cast<int64_t>(box[2]) - box[0]) & 0x7FFFFFFF);
    page.height = static_cast<int32_t>(std::llabs(static_cast<int64_t>(box[3]) - box[1]) & 0x7FFFFFFF);
}

namespace {

CPdfPage* FindPage(const std::vector<std::unique_ptr<CPdfPage>>& nodes, int32_t number)
{
    // Only grouping nodes are searched further down, since BuildNode gives kids to no page. An
    // unknown number runs through the whole tree and ends in null.
    for (const auto& node : nodes) {
        if (node->isPage) {
            if (node->pageNumber == number) return node.get();
        } else if (CPdfPage* found = FindPage(node->kids, number)) {
            return found;
        }
    }
    return nullptr;
}

} // namespace

void CPageTree::PurgePageResources()
{
    std::vector<CPdfPage*> pending;
    for (const auto& node : nodes_) pending.push_back(node.get());
    while (!pending.empty()) {
        CPdfPage* node = pending.back();
        pending.pop_back();
        // Only the page's hold on the set is released; the resources dictionary stays, so the set
        // can be made again from it.
        node->resourceSet.reset();
        for (const auto& kid : node->kids) pending.push_back(kid.get());
    }
}

CPdfPage* CPageTree::LoadPage(int32_t pageNumber, bool loadContents, bool loadResources)
{
    CPdfPage* page = FindPage(nodes_, pageNumber);
    // The list is made once and kept for later calls. A page without an Annots entry keeps a null
    // annotList.
    if (page && loadResources && page->annots && !page->annotList) {
        try {
            page->annotList = std::make_unique<CPdfAnnotList>(document_, page->annots.get(), context_, false);
        } catch (const C_PDF_Exception&) {
            // Damaged annotations leave the page without links and fields.
            page->annotList = std::make_unique<CPdfAnnotList>(document_, nullptr, context_, false);
        }
    }
    if (page && loadContents) page->LoadContents();
    return page;
}

void CPdfPage::LoadContents()
{
    if (!contentsPending) return;
    // Cleared before any work, so a page whose contents fail is not decoded again at the next
    // request.
    contentsPending = false;
    if (!contents || !context) return;
    // Any stream of the contents that stopped at damage cost the page what followed it.
    struct DamageWatch {
        CPdfPage& page;
        const int32_t before;
        // Running this in a destructor covers the early returns and the catch path alike. With the
        // count at 3 on entry and 4 on exit, the page is marked even if DecodeStream reported
        // success.
        ~DamageWatch()
        {
            if (page.context->conversion.damagedStreams != before) page.contentLeftOut = true;
        }
    } watch{*this, context->conversion.damagedStreams};
    std::unique_ptr<CPdfObject> value;
    const CPdfObject* current = contents.get();
    try {
        for (int hop = 0; current->type == kPdfReference && hop < kMaxContentsHops; ++hop) {
            // Resolve returns before the assignment frees the object that current may point into,
            // so its argument stays valid during the call.
            value = context->Resolve(current);
            current = value.get();
        }
        if (current->type == kPdfStream) {
            std::vector<uint8_t> bytes;
            // A negative length means failure; the bytes are then dropped, and the length becomes
            // 0 rather than staying at the unread value of -1.
            contentLength = DecodeStream(bytes, const_cast<CPdfObject*>(current), *context, false);
            if (contentLength < 0) {
                contentLength = 0;
                contentLeftOut = true;
            } else {
                content = std::move(bytes);
            }
            return;
        }
        if (current->type != kPdfArray) return;
        std::vector<uint8_t> joined;
        bool first = true;
        for (const CPdfObject* part = current->child; part; part = part->next) {
            auto stream = context->Resolve(part);
            std::vector<uint8_t> bytes;
            bool overLimit = false;
            // overLimit separates the two failures: a part that is too large is skipped, while any
            // other failure, or a part that is no stream, empties the whole content.
            if (stream->type != kPdfStream || DecodeStream(bytes, stream.get(), *context, false, &overLimit) < 0) {
                // A part too large to hold is left out alone, as one that would take the
                // joined content past that size: the page's other parts stand.
                if (overLimit) {
                    contentLeftOut = true;
                    continue;
                }
                content.clear();
                contentLength = 0;
                contentLeftOut = true;
                return;
            }
            // The extra 1 allows for the separating blank and is counted for the first part too.
            // With a limit of 100 and 60 bytes joined, a part of 39 fits and one of 40 is left
            // out.
            if (joined.size() + bytes.size() + 1 > context->conversion.limits.maxDecodedSize) {
                contentLeftOut = true;
                continue;
            }
            // The blank keeps the last token of one part from running into the first of the next.
            // Parts skipped above leave first untouched, so they add no blank.
            if (!first) joined.push_back(' ');
            first = false;
            joined.insert(joined.end(), bytes.begin(), bytes.end());
        }
        // The page receives the bytes only after the last part, so a failure midway never leaves
        // it with half of them.
        content = std::move(joined);
        contentLength = static_cast<int32_t>(content.size());
    } catch (const C_PDF_Exception&) {
        content.clear();
        contentLength = 0;
        contentLeftOut = true;
    }
}

} // namespace glean
