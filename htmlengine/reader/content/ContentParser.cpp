/*
 * Turns PDF content streams into display lists of CDisplayRecord objects. ParseContent reads
 * tokens and piles operands up in an OperandList until a known operator arrives; Dispatch then has
 * MakeRecord fill a record as the operator's kHandlers row says, and the pile is cleared. Inline
 * images differ: their dictionary and data follow the operator, so ReadInlineImage takes them from
 * the same lexer. The lexer, source and operand members point to objects that live only during a
 * ParseContent run. GetPage keeps finished lists in a linked cache until ReleasePage drops them,
 * while ParseContentRecords parses loose data with a parser of its own.
 */
#include "htmlengine/reader/content/ContentParser.h"

#include "htmlengine/reader/content/ResourceSet.h"
#include "htmlengine/reader/objects/PdfErrors.h"
#include "htmlengine/reader/pages/Document.h"
#include "htmlengine/reader/streams/StreamPipeline.h"

#include <cstring>

namespace glean {

namespace {

// How an operator fills its record from the operands it requires.
enum class Store { Nothing, Numbers, Name, Font, String, Quote, Array, Color, ColorN, Image, Marked };

struct Handler {
    const char* word;
    // The least number of operands that makes a record. For Store::Numbers it is also how many
    // values are copied. SCN and scn have 0 because MakeRecord chooses their layout from the count
    // actually found.
    int8_t required;
    Store store;
};

// A word to which OperatorCode gives a nonzero code needs a row here, since MakeRecord reads the
// row it looks up directly.
constexpr Handler kHandlers[] = {
    {"w", 1, Store::Numbers},   {"J", 1, Store::Numbers},   {"j", 1, Store::Numbers},  {"M", 1, Store::Numbers},
    {"d", 2, Store::Nothing},   {"ri", 1, Store::Nothing},  {"i", 1, Store::Nothing},  {"gs", 1, Store::Name},
    {"q", 0, Store::Nothing},   {"Q", 0, Store::Nothing},   {"cm", 6, Store::Numbers}, {"m", 2, Store::Numbers},
    {"l", 2, Store::Numbers},   {"c", 6, Store::Numbers},   {"v", 4, Store::Numbers},  {"y", 4, Store::Numbers},
    {"h", 0, Store::Nothing},   {"re", 4, Store::Numbers},  {"S", 0, Store::Nothing},  {"s", 0, Store::Nothing},
    {"f", 0, Store::Nothing},   {"F", 0, Store::Nothing},   {"f*", 0, Store::Nothing}, {"B", 0, Store::Nothing},
    {"B*", 0, Store::Nothing},  {"b", 0, Store::Nothing},   {"b*", 0, Store::Nothing}, {"n", 0, Store::Nothing},
    {"W", 0, Store::Nothing},   {"W*", 0, Store::Nothing},  {"BT", 0, Store::Nothing}, {"ET", 0, Store::Nothing},
    {"Tc", 1, Store::Numbers},  {"Tw", 1, Store::Numbers},  {"Tz", 1, Store::Numbers}, {"TL", 1, Store::Numbers},
    {"Tf", 2, Store::Font},     {"Tr", 1, Store::Numbers},  {"Ts", 1, Store::Numbers}, {"Td", 2, Store::Numbers},
    {"TD", 2, Store::Numbers},  {"Tm", 6, Store::Numbers},  {"T*", 0, Store::Nothing}, {"Tj", 1, Store::String},
    {"'", 1, Store::String},    {"\"", 3, Store::Quote},    {"TJ", 1, Store::Array},   {"d0", 2, Store::Numbers},
    {"d1", 6, Store::Numbers},  {"CS", 1, Store::Name},     {"cs", 1, Store::Name},    {"SC", 1, Store::Color},
    {"SCN", 0, Store::ColorN},  {"sc", 1, Store::Color},    {"scn", 0, Store::ColorN}, {"G", 1, Store::Numbers},
    {"g", 1, Store::Numbers},   {"RG", 3, Store::Numbers},  {"rg", 3, Store::Numbers}, {"K", 4, Store::Numbers},
    {"k", 4, Store::Numbers},   {"sh", 1, Store::Nothing},  {"BI", 0, Store::Image},   {"Do", 1, Store::Name},
    {"MP", 1, Store::Nothing},  {"DP", 2, Store::Nothing},  {"BMC", 1, Store::Nothing}, {"BDC", 2, Store::Nothing},
    {"EMC", 0, Store::Nothing}, {"BX", 0, Store::Nothing},  {"EX", 0, Store::Nothing}, {"MC", 0, Store::Marked},
    {"BML", 0, Store::Marked},  {"BMD", 0, Store::Marked},  {"MCD", 0, Store::Marked},
};

const Handler* HandlerOf(const std::string& word)
{
    for (const Handler& h : kHandlers)
        if (word == h.word) return &h;
    return nullptr;
}

// The six white-space bytes of PDF syntax. Unlike isspace, this takes NUL and leaves out the
// vertical tab (11).
bool IsContentWhiteSpace(uint8_t b)
{
    return b == 0 || b == 9 || b == 10 || b == 12 || b == 13 || b == 32;
}

// A pattern name among colour operands. Operands that are numbers never count as names, so
// that a negative or a leading-point component is not taken for one.
bool IsPatternName(const CPdfObject& operand)
{
    return operand.type != kPdfNumber && !(operand.text[0] >= '0' && operand.text[0] <= '9');
}

} // namespace

// Frees the stored tokens and starts again at slot 0, so whatever a record needs from an operand
// must be copied before this runs.
void OperandList::Clear()
{
    for (int32_t i = 0; i < count && i < kCapacity; ++i) slots[i].reset();
    count = 0;
}

// Only the head is named here; the lists behind it are reachable just through next, which
// ReleasePage clears before it deletes a single list.
CContentParser::~CContentParser()
{
    delete cacheFirst;
}

// Hands over the list of the last ParseContent run and leaves pending_ null. After GetPage there
// is nothing to take, because the list has moved into the cache.
std::unique_ptr<CDisplayList> CContentParser::TakeCurrent()
{
    return std::move(pending_);
}

// Returns whether the word is an operator, not whether it made a record: true makes ParseContent
// clear the operands even when there were too few of them. False makes it keep the word as an
// operand.
bool CContentParser::Dispatch(const std::string& word)
{
    if (word == "Qq") return true;
    int32_t code = OperatorCode(word);
    if (code == 0) return false;
    if (!operands_ || !current) return true; // outside a run there is nothing to record into
    if (CDisplayRecord* record = MakeRecord(word, code)) current->Append(record);
    return true;
}

// Operands are read from the oldest slot up, and a value keeps its operand's index in the record:
// for Tf the name goes to 0 and the size to number[1]. The caller owns the result, which is null
// when operands are missing.
CDisplayRecord* CContentParser::MakeRecord(const std::string& word, int32_t code)
{
    const Handler* handler = HandlerOf(word);
    OperandList& ops = *operands_;
    int32_t have = ops.count;
    // Too few operands: no record rather than reading slots that hold nothing.
    if (have < handler->required) return nullptr;
    auto operand = [&](int i) -> CPdfObject& { return *ops.slots[i]; };
    // Held by a unique_ptr until the end, so an exception while the record is being filled frees
    // it.
    auto record = std::make_unique<CDisplayRecord>();
    record->code = code;
    switch (handler->store) {
    case Store::Nothing:
        // A span's replacement text, which its glyphs read as.
        if (code == 1504 && (operand(0).text == "Span" || operand(0).text == "/Span"))
            if (const CPdfObject* text = DictLookup(&operand(1), "ActualText"); text && text->type == kPdfString)
                record->SetString(0, text->text.data(), static_cast<int32_t>(text->text.size()));
        break;
    case Store::Marked:
        break;
    case Store::Numbers:
        // "10 20 30 40 re" gives number[0] to number[3] the values 10, 20, 30 and 40; a fifth
        // operand would be ignored.
        for (int i = 0; i < handler->required; ++i) record->number[i] = ObjectNumberValue(&operand(i));
        break;
    case Store::Name:
        record->SetName(0, operand(0).text);
        break;
    case Store::Font:
        record->SetName(0, operand(0).text);
        record->number[1] = ObjectNumberValue(&operand(1));
        break;
    case Store::String:
        record->SetString(0, operand(0).text.data(), static_cast<int32_t>(operand(0).text.size()));
        break;
    case Store::Quote:
        record->number[0] = ObjectNumberValue(&operand(0));
        record->number[1] = ObjectNumberValue(&operand(1));
        record->SetString(2, operand(2).text.data(), static_cast<int32_t>(operand(2).text.size()));
        break;
    case Store::Array:
        // The record needs an array of its own, as the operand is freed once ParseContent clears
        // the list.
        record->object.reset((new CPdfObject)->CopyFrom(&operand(0), false));
        break;
    case Store::Color: {
        // The operand count stands for the colour model: four or more give CMYK, three give RGB,
        // and one or two give a single component.
        int32_t n = have >= 4 ? 4 : have == 3 ? 3 : 1;
        for (int i = 0; i < n; ++i) record->number[i] = ObjectNumberValue(&operand(i));
        break;
    }
    case Store::ColorN:
        // The count selects the layout, and a pattern name is stored at the index of its operand.
        // "0.5 /P1 scn" gives number[0] = 0.5 and name 1 = P1. With no operands, or more than
        // five, the record carries only its code.
        switch (have) {
        case 1:
            record->number[0] = ObjectNumberValue(&operand(0));
            break;
        case 2:
            record->number[0] = ObjectNumberValue(&operand(0));
            if (IsPatternName(operand(1))) record->SetName(1, operand(1).text);
            break;
        case 3:
            for (int i = 0; i < 3; ++i) record->number[i] = ObjectNumberValue(&operand(i));
            break;
        case 4:
            for (int i = 0; i < 3; ++i) record->number[i] = ObjectNumberValue(&operand(i));
            // Four operands are ambiguous: three components and a pattern, or four plain
            // components. The type of the last one decides.
            if (IsPatternName(operand(3)))
                record->SetName(3, operand(3).text);
            else
                record->number[3] = ObjectNumberValue(&operand(3));
            break;
        case 5:
            for (int i = 0; i < 4; ++i) record->number[i] = ObjectNumberValue(&operand(i));
            record->SetName(4, operand(4).text);
            break;
        default:
            break;
        }
        break;
    case Store::Image:
        ReadInlineImage(record.get());
        break;
    }
    return record.release();
}

// Reads key and value pairs up to ID, finds the end of the data by searching for EI, and leaves
// the lexer after EI so that ParseContent goes on with the next operator. Keys are accepted in
// their full and abbreviated forms.
void CContentParser::ReadInlineImage(CDisplayRecord* record)
{
    record->image = std::make_unique<CImageRecord>();
    CImageRecord& image = *record->image;
    std::unique_ptr<CPdfObject> filter, parameters;
    CPdfObject token;
    bool sawId = false;
    while (lexer_->ParseObject(&token, false, false)) {
        if (token.type == kPdfKeyword && token.text == "ID") {
            sawId = true;
            break;
        }
        const std::string key = token.text;
        if (token.type != kPdfName) continue;
        CPdfObject value;
        // The value is read before the key is compared, so an unknown key loses its value too and
        // a name used as a value is not taken for the next key.
        if (!lexer_->ParseObject(&value, false, false)) break;
        if (key == "Height" || key == "H") {
            image.height = PdfAtoi(value.Text());
        } else if (key == "Width" || key == "W") {
            image.width = PdfAtoi(value.Text());
        } else if (key == "ImageMask" || key == "IM") {
            if (value.text == "true") {
                image.bitsPerComponent = 1;
                image.imageMask = 1;
                if (document) image.colorSpace = &document->Caches().defaultGray;
            }
        } else if (key == "Decode" || key == "D") {
            // Only the first character of the first element counts: [1 0] is inverted, [0 1] is
            // not, and an empty array is not.
            if (value.type == kPdfArray) image.decodeInverted = value.child && value.child->text[0] == '1';
        } else if (key == "ColorSpace" || key == "CS") {
            // A damaged colour space must not leave the lexer inside the image data.
            if (document) {
                try {
                    // The page's resources let the image refer to a colour space by name; for
                    // loose data they come from the pseudo-page.
                    image.colorSpace = document->Caches().GetColorSpace(&value, page ? page->resources.get() : nullptr);
                } catch (const C_PDF_Exception&) {
                    image.colorSpace = &document->Caches().defaultGray;
                }
            }
        } else if (key == "BitsPerComponent" || key == "BPC") {
            image.bitsPerComponent = PdfAtoi(value.Text());
        } else if (key == "Filter" || key == "F") {
            // Copied because value ends with this pass of the loop, while the filter is needed
            // only after ID, when all keys have been seen.
            filter.reset((new CPdfObject)->CopyFrom(&value, false));
        } else if (key == "DecodeParms" || key == "DP") {
            parameters.reset((new CPdfObject)->CopyFrom(&value, false));
        }
    }
    if (!sawId) return; // the content ended first: no data
    // One white-space byte ends ID; the data starts after it.
    const int32_t size = source_->size;
    // The lexer's position is that of the last byte it consumed. With ID at offsets 10 and 11 it
    // is 11, the white-space byte is at 12 and the data starts at 13.
    const int32_t start = lexer_->position + 2;
    CByteCursor bytes(source_);
    auto white = [&](int32_t at) {
        uint8_t b;
        return !bytes.At(at, &b) || IsContentWhiteSpace(b); // the end of the data counts as white space
    };
    // Without a matching EI the data runs to the end of the source.
    int32_t end = size - 1;
    for (int32_t p = start + 1; p + 2 < size; ++p) {
        // p is the byte before a possible EI. The letters can occur inside binary data, so white
        // space must follow them, and there must also be white space before them, or a Q or more
        // white space after. In "xEI z" the x and the z rule the match out.
        if (bytes.Matches(p + 1, "EI") && white(p + 3) && (white(p) || bytes.Matches(p + 4, "Q") || white(p + 4))) {
            end = p;
            break;
        }
    }
    std::vector<uint8_t> data;
    // The end is inclusive, so the byte just before EI, often a line break, is kept as data.
    for (int32_t at = start; at <= end; ++at) {
        uint8_t b;
        if (!bytes.At(at, &b)) break;
        data.push_back(b);
    }
    // Decoding needs the document's context. Without a document, unfiltered bytes are kept as they
    // are and filtered ones leave the image without samples.
    if (document) {
        image.sampleBytes = DecodeInlineImageData(document->Context(), image.samples, data.data(),
                                                  static_cast<int32_t>(data.size()), std::move(filter),
                                                  std::move(parameters));
    } else if (!filter) {
        image.samples = std::move(data);
        image.sampleBytes = static_cast<int32_t>(image.samples.size());
    }
    lexer_->position = end + 2;
}

// With fromSource set, the given source is parsed and contentPage serves only as the page whose
// resources are used; otherwise any source is dropped and the page's own content is read. A new
// list is made first, so an early return leaves an empty one, and an earlier list that nobody took
// is destroyed.
void CContentParser::ParseContent(bool fromSource, std::unique_ptr<CByteSource> source, CPdfPage* contentPage)
{
    pending_ = std::make_unique<CDisplayList>();
    current = pending_.get();
    page = contentPage;
    if (!fromSource) {
        source.reset();
        if (!contentPage) return;
        // Set before the checks below, so that even an empty list carries the number GetPage
        // searches for.
        current->pageNumber = contentPage->pageNumber;
        if (contentPage->contentsPending || contentPage->contentLength <= 0 || contentPage->content.empty()) return;
        source = std::make_unique<CMemoryByteSource>(contentPage->content.data(),
                                                     static_cast<int32_t>(contentPage->content.size()));
    }
    if (!source) return;
    OperandList operands;
    CPdfLexer lexer(source.get());
    operands_ = &operands;
    lexer_ = &lexer;
    source_ = source.get();
    for (;;) {
        auto token = std::make_unique<CPdfObject>();
        const int32_t before = lexer.position;
        bool read;
        try {
            read = lexer.ParseObject(token.get(), false, false);
        } catch (...) {
            // A token that cannot be read is dropped; the next one starts at least a byte on.
            if (lexer.position <= before) lexer.position = before + 1;
            continue;
        }
        if (!read) break;
        // Forces progress: a token that did not move the lexer would otherwise be read again
        // without end.
        if (lexer.position <= before) lexer.position = before + 1;
        if (token->type == kPdfKeyword) {
            bool known = false;
            try {
                known = Dispatch(token->text);
            } catch (...) {
                // The operator makes no record; its operands wait for the next one.
                continue;
            }
            // Other tokens, and keywords that are no operators, fall through and are stored as
            // operands.
            if (known) {
                operands.Clear();
                continue;
            }
        }
        // A full list is emptied rather than shifted, so this token becomes operand 0.
        if (operands.count == OperandList::kCapacity) operands.Clear();
        operands.slots[operands.count++] = std::move(token);
    }
    // These pointed to objects that end with this function; a null operands_ also tells Dispatch
    // that no run is active.
    operands_ = nullptr;
    lexer_ = nullptr;
    source_ = nullptr;
}

// Returns the cached list or loads and parses the page, adding the result at the tail. The cache
// owns the list, so the pointer holds until ReleasePage or the parser's destructor. Null means no
// document, a number beyond int32_t or a page that did not load.
CDisplayList* CContentParser::GetPage(uint32_t pageNumber)
{
    for (CDisplayList* list = cacheFirst; list; list = list->next)
        if (static_cast<uint32_t>(list->pageNumber) == pageNumber) return list;
    if (!document || pageNumber > INT32_MAX) return nullptr;
    page = document->LoadPage(static_cast<int32_t>(pageNumber), true);
    if (!page) return nullptr;
    CResourceSet::OfPage(*page, *document);
    if (pageNumber > highestPage) highestPage = pageNumber;
    ParseContent(false, nullptr, page);
    // Ownership passes from pending_ to the chain, while current still points to this list.
    CDisplayList* list = pending_.release();
    if (!cacheFirst)
        cacheFirst = cacheLast = list;
    else
        cacheLast = cacheLast->next = list;
    return list;
}

void CContentParser::ReleasePage(uint32_t pageNumber)
{
    CDisplayList* previous = nullptr;
    CDisplayList* list = cacheFirst;
    while (list && static_cast<uint32_t>(list->pageNumber) != pageNumber) {
        previous = list;
        list = list->next;
    }
    if (!list) return;
    // The first list goes too, so a long document does not keep its first page for ever.
    if (previous)
        previous->next = list->next;
    else
        cacheFirst = list->next;
    // Removing the tail makes its predecessor the tail, or null when the list was the only one,
    // which matches the null cacheFirst that GetPage tests.
    if (cacheLast == list) cacheLast = previous;
    if (current == list) current = nullptr;
    // Cut off from the chain first, so that deleting this list cannot reach those after it.
    list->next = nullptr;
    delete list;
}

// Parses data that belongs to no page and returns the bare chain of records. The list itself is
// destroyed on return, so TakeRecords has to detach them. The separate parser keeps a run in
// progress elsewhere, with its operands and lexer, undisturbed.
CDisplayRecord* ParseContentRecords(CConvDocument* document, const uint8_t* data, int32_t length,
                                    std::shared_ptr<CPdfObject> resources)
{
    CContentParser parser(document);
    // A pseudo-page that only lends its resources.
    CPdfPage pseudo;
    pseudo.resources = std::move(resources);
    parser.ParseContent(true, std::make_unique<CMemoryByteSource>(data, length), &pseudo);
    std::unique_ptr<CDisplayList> list = parser.TakeCurrent();
    return list ? list->TakeRecords() : nullptr;
}

} // namespace glean
