/*
 * Builds a page by loading its resources and then joining its content streams into one buffer,
 * which RunContents later hands to the page's interpreter. The joining takes two passes over a
 * Contents array: one to measure and note what is left out, one to copy. Annotations are only
 * looked up here and handed out by index.
 */
#include "engine/page/resources/OrelPage.h"

#include "engine/page/failure/PageFailure.h"
#include "engine/reader/CosInterface.h"

#include <climits>
#include <cstring>
#include <string>

namespace {

// A content stream whose data cannot be decoded (damaged data, a filter the reader lacks) is
// left out of the page, which keeps its other streams; `lost` then says why. Other failures
// pass on.
const char* DecodedOrLeftOut(CosObjRef stream, int* length, std::string* lost)
{
    try {
        return CosGetStreamData(stream, length);
    } catch (...) {
        // Only the two decoding failures are absorbed; the bare throw sends any other on
        // unchanged.
        const PageFailure failure = CurrentPageFailure();
        if (failure.kind != PageFailureKind::kStreamData && failure.kind != PageFailureKind::kUnknownFilter)
            throw;
        *length = 0;
        if (lost)
            *lost = "content stream " + std::to_string(CosGetObjNum(stream)) + " left out: " + failure.message;
        return nullptr;
    }
}

} // namespace

OrelPage::OrelPage(CosObjRef page, const char* resourceFolder, VisitedXObjectSet* visited) : page_(page)
{
    VisitedXObjectSet local;
    // Load copies the guard's cache member and keeps no pointer to the guard itself, so the local
    // one may end with the constructor.
    Load(page, &interpreter_, resourceFolder, visited ? visited : &local, false);
    annots_ = CosDictValue(page, "Annots");
    if (CosGetType(page) == kCosTypeNone)
        throw InvalidPage();
    ReadContents();
}

OrelPage::~OrelPage() = default;

void OrelPage::ReadContents()
{
    CosObjRef contents = CosDictValue(page_, "Contents");
    const int type = CosGetType(contents);
    if (type == kCosTypeArray) {
        const int count = CosArrayGetCount(contents);
        // Wider than int, so the sum can pass INT_MAX and be caught below before contentsLength_
        // has to hold it.
        long long total = 0;
        for (int i = 0; i < count; ++i) {
            CosObjRef element;
            CosArrayGet(element, contents, i);
            // A part naming an object the file does not hold is left out; the others stand.
            if (CosGetType(element) == kCosTypeNone) {
                leftOut_.push_back("content part " + std::to_string(i + 1) + " left out: no such object");
                total += 1;
                continue;
            }
            if (CosGetType(element) != kCosTypeStream)
                throw InvalidPage();
            int length = 0;
            std::string lost;
            DecodedOrLeftOut(element, &length, &lost);
            if (!lost.empty())
                leftOut_.push_back(std::move(lost));
            // The extra one is for the separating space, which a left-out part gets too: streams
            // of 10 and 5 bytes need 17.
            total += static_cast<long long>(length) + 1;
            if (total > INT_MAX)
                throw InvalidPage();
        }
        contents_.assign(static_cast<std::size_t>(total), '\0');
        std::size_t at = 0;
        for (int i = 0; i < count; ++i) {
            CosObjRef element;
            CosArrayGet(element, contents, i);
            int length = 0;
            // No `lost` here, as the first pass has already noted the failure and a second note
            // would double it.
            const char* data = DecodedOrLeftOut(element, &length, nullptr);
            // Strictly less keeps a byte for the space. With 17 bytes, the second stream starts at
            // 11 and ends at 16, leaving the last one free.
            if (data && length > 0 && at + static_cast<std::size_t>(length) < contents_.size()) {
                std::memcpy(contents_.data() + at, data, static_cast<std::size_t>(length));
                at += static_cast<std::size_t>(length);
            }
            // A space after every stream keeps tokens from running together across them.
            contents_[at++] = ' ';
        }
        // Cuts the unused tail when a part gave less than was measured.
        contents_.resize(at);
    } else if (type == kCosTypeStream) {
        int length = 0;
        std::string lost;
        const char* data = DecodedOrLeftOut(contents, &length, &lost);
        if (!lost.empty())
            leftOut_.push_back(std::move(lost));
        // A left-out stream also ends here, since its length was set to 0; the page then has empty
        // contents and is still valid.
        if (length == 0)
            return;
        if (!data)
            throw InvalidPage();
        contents_.assign(data, data + length);
    }
    contentsLength_ = static_cast<int>(contents_.size());
}

void OrelPage::RunContents(ExtractionContext* context)
{
    // Set before Execute, which receives this page but not the context. It stays set after the
    // run.
    context_ = context;
    interpreter_.Execute(contents_.data(), contentsLength_, this, CosGetObjNum(page_));
}

int OrelPage::GetAnnotCount() const
{
    return CosGetType(annots_) == kCosTypeArray ? CosArrayGetCount(annots_) : 0;
}

// The index is not checked here; keep it below GetAnnotCount, which is 0 when Annots is no array.
CosObjRef OrelPage::GetAnnot(int index) const
{
    CosObjRef annot;
    CosArrayGet(annot, annots_, index);
    return annot;
}
