#pragma once
// Turns content streams into display lists. A page's content is interpreted once and its list
// kept, keyed by page number, until the page is released or the parser goes. Nothing is
// applied while reading: no graphics state, no resources; the renderer does that on replay.
// Damage never stops a run: a token that cannot be read or an operator that fails is
// skipped, and reading goes on after it.
#include "htmlengine/reader/content/DisplayRecord.h"
#include "htmlengine/reader/objects/ByteSource.h"
#include "htmlengine/reader/objects/PdfLexer.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace glean {

class CConvDocument;
class CPdfPage;

// Pending operands of the operator to come; never more than kCapacity: the 51st operand
// drops the 50 before it.
struct OperandList {
    static constexpr int32_t kCapacity = 50;
    void Clear();
    int32_t count = 0;
    std::array<std::unique_ptr<CPdfObject>, kCapacity> slots;
};

// What the renderer asks for a page's records.
class CPageProvider {
public:
    virtual ~CPageProvider() = default;
    virtual CDisplayList* GetPage(uint32_t pageNumber) = 0;
    virtual void ReleasePage(uint32_t pageNumber) = 0;
};

class CContentParser : public CPageProvider {
public:
    // `document` may be null for content that is not a page's; inline images then keep
    // their data undecoded only when it has no filter.
    explicit CContentParser(CConvDocument* document) : document(document) {}
    ~CContentParser() override;
    CContentParser(const CContentParser&) = delete;
    CContentParser& operator=(const CContentParser&) = delete;

    // The cached list of page n, interpreting the page on first use; null when the document
    // cannot load the page.
    CDisplayList* GetPage(uint32_t pageNumber) override;
    // Drops page n's list; nothing when it is not cached.
    void ReleasePage(uint32_t pageNumber) override;

    // Interprets one stream into a new list left in `current` (owned here until GetPage
    // caches it or TakeCurrent hands it out). With `fromSource` false the page's content
    // bytes are read and `source` is ignored.
    void ParseContent(bool fromSource, std::unique_ptr<CByteSource> source, CPdfPage* page);
    // Runs the handler of `word`; false when no operator has that name.
    bool Dispatch(const std::string& word);
    std::unique_ptr<CDisplayList> TakeCurrent();

    CDisplayList* cacheFirst = nullptr; // owned, chained through `next`
    CDisplayList* cacheLast = nullptr;
    uint32_t highestPage = 0;
    CConvDocument* document;
    CPdfPage* page = nullptr;
    CDisplayList* current = nullptr;

private:
    CDisplayRecord* MakeRecord(const std::string& word, int32_t code);
    void ReadInlineImage(CDisplayRecord* record);

    std::unique_ptr<CDisplayList> pending_;
    OperandList* operands_ = nullptr;
    CPdfLexer* lexer_ = nullptr;
    CByteSource* source_ = nullptr;
};

// The records of one decoded content stream (a form XObject or a Type 3 glyph procedure),
// handed to the caller; null when it holds none. `resources` name the colour spaces of its
// inline images.
CDisplayRecord* ParseContentRecords(CConvDocument* document, const uint8_t* data, int32_t length,
                                    std::shared_ptr<CPdfObject> resources = nullptr);

} // namespace glean
