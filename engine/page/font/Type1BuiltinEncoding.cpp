/*
 * Gets the glyph names an embedded Type 1 program assigns to its codes. ReadType1BuiltinEncoding
 * picks the font stream and looks in the document's cache; on a miss ReadProgramEncoding decodes
 * the stream and hands it to the CFF parser or to ParseType1BuiltinEncoding. The latter does not
 * interpret PostScript: it slides a window of three tokens over the text and recognises one
 * pattern. A stream that fails to decode ends as an empty optional, which is cached like a real
 * vector.
 */
#include "engine/page/font/Type1BuiltinEncoding.h"

#include "engine/page/font/CffBuiltinEncoding.h"
#include "engine/reader/CosException.h"
#include "engine/reader/CosInterface.h"
#include "platform/lex/PdfChars.h"

#include <cctype>
#include <memory>
#include <string>
#include <unordered_map>

namespace {

bool IsEncodingSpace(char c)
{
    return tide::lex::IsPdfWhiteSpace(static_cast<unsigned char>(c));
}

bool IsDelimiter(char c)
{
    const auto b = static_cast<unsigned char>(c);
    return tide::lex::IsPdfWhiteSpace(b) || tide::lex::IsPdfDelimiter(b);
}

// Whitespace-separated tokens; a name keeps its leading slash.
class TokenReader {
public:
    explicit TokenReader(std::string_view text) : text_(text) {}

    // An empty view means the end of the text. A delimiter other than '/' is a token of its own,
    // and a name ends at the next delimiter, so [/a/b] gives [, /a, /b and ]. The first byte is
    // taken unconditionally, which guarantees progress.
    std::string_view Next()
    {
        while (pos_ < text_.size() && IsEncodingSpace(text_[pos_]))
            ++pos_;
        if (pos_ >= text_.size())
            return {};
        const size_t start = pos_++;
        if (text_[start] == '/' || !IsDelimiter(text_[start]))
            while (pos_ < text_.size() && !IsDelimiter(text_[pos_]))
                ++pos_;
        return text_.substr(start, pos_ - start);
    }

private:
    std::string_view text_;
    size_t pos_ = 0;
};

// Accepts one to three decimal digits with a value up to 255, so a true answer is a valid index
// into Type1GlyphNames; 256 and radix forms such as 8#72 are refused. On false, code may hold a
// partial value.
bool ReadCode(std::string_view token, int& code)
{
    if (token.empty() || token.size() > 3)
        return false;
    code = 0;
    for (char c : token) {
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return false;
        code = code * 10 + (c - '0');
    }
    return code < 256;
}

} // namespace

std::optional<Type1GlyphNames> ParseType1BuiltinEncoding(std::string_view cleartext)
{
    // What follows eexec is encrypted, and chance bytes there must not be taken for an encoding.
    const size_t eexec = cleartext.find("eexec");
    if (eexec != std::string_view::npos)
        cleartext = cleartext.substr(0, eexec);
    const size_t at = cleartext.find("/Encoding");
    if (at == std::string_view::npos)
        return std::nullopt;
    TokenReader reader(cleartext.substr(at + 9));
    const std::string_view first = reader.Next();
    if (first == "StandardEncoding")
        return std::nullopt;
    Type1GlyphNames names;
    bool any = false;
    // dup <code> /<name> put, until the vector is defined.
    std::string_view previous[3];
    for (std::string_view token = first; !token.empty(); token = reader.Next()) {
        if (token == "def" || token == "readonly")
            break;
        int code = 0;
        // For dup 58 /period put the window holds dup, 58 and /period when put arrives, and
        // names[58] becomes period. The usual filling loop, 1 index exch /.notdef put, has no dup
        // in that place and is passed over. A name may have 1 to 30 characters after the slash,
        // and a code given twice keeps the later name.
        if (token == "put" && previous[0] == "dup" && ReadCode(previous[1], code) && previous[2].size() > 1 &&
            previous[2][0] == '/' && previous[2].size() < 32) {
            names[code] = std::string(previous[2].substr(1));
            any = true;
        }
        previous[0] = previous[1];
        previous[1] = previous[2];
        previous[2] = token;
    }
    if (!any)
        return std::nullopt;
    return names;
}

namespace {

// Every page that uses a font reads its summary again, and a font program is far longer than
// its encoding: the vector is read once per document, kept by the program's object number.
const char kCacheTag = 0;
using EncodingCache = std::unordered_map<int, std::optional<Type1GlyphNames>>;

EncodingCache* CacheOf(CosObjRef file)
{
    CosDocRef doc;
    CosObjGetDoc(doc, file);
    CosDocContext* context = doc.Context();
    if (!context || CosGetObjNum(file) <= 0)
        return nullptr;
    return &context->LayerCache<EncodingCache>(&kCacheTag);
}

std::optional<Type1GlyphNames> ReadProgramEncoding(CosObjRef file, bool compact)
{
    try {
        CosObjRef dict;
        CosStreamGetDict(dict, file);
        int length = 0;
        const char* data = CosGetStreamData(file, &length);
        if (!data || length <= 0)
            return std::nullopt;
        if (compact)
            return ParseCffBuiltinEncoding(std::string_view(data, static_cast<size_t>(length)));
        CosObjRef length1;
        CosDictGet(length1, dict, "Length1");
        // Length1 bounds the clear text only when it lies inside the data; otherwise the whole
        // program is passed on and the search for eexec makes the cut.
        const int clear = CosGetInt(length1);
        if (clear > 0 && clear < length)
            length = clear;
        return ParseType1BuiltinEncoding(std::string_view(data, static_cast<size_t>(length)));
    } catch (...) {
        // A font file that does not decode has no built-in encoding to offer.
        return std::nullopt;
    }
}

// A compact (Type1C) program in FontFile3.
bool IsCompactProgram(CosObjRef file)
{
    CosObjRef dict;
    CosStreamGetDict(dict, file);
    CosObjRef subtype;
    CosDictGet(subtype, dict, "Subtype");
    if (CosGetType(subtype) != kCosTypeName)
        return false;
    std::string name;
    CosGetName(name, subtype);
    return name == "Type1C";
}

} // namespace

std::optional<Type1GlyphNames> ReadType1BuiltinEncoding(CosObjRef fontDescriptor)
{
    CosObjRef file;
    bool compact = false;
    try {
        CosDictGet(file, fontDescriptor, "FontFile");
        if (CosGetType(file) != kCosTypeStream) {
            // FontFile3 is tried only when FontFile is no stream, and compact then selects the CFF
            // parser.
            CosDictGet(file, fontDescriptor, "FontFile3");
            if (CosGetType(file) != kCosTypeStream || !IsCompactProgram(file))
                return std::nullopt;
            compact = true;
        }
    } catch (const CosException&) {
        return std::nullopt;
    }
    EncodingCache* cache = CacheOf(file);
    if (!cache)
        return ReadProgramEncoding(file, compact);
    const int number = CosGetObjNum(file);
    auto found = cache->find(number);
    if (found == cache->end())
        found = cache->emplace(number, ReadProgramEncoding(file, compact)).first;
    return found->second;
}
