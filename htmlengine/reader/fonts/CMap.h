#pragma once
// CMaps: a ToUnicode CMap (code spaces, bfchar and bfrange mappings), a CID CMap (code spaces,
// cidrange and notdefrange mappings) or one of the built-in identity CMaps, in one record.
// Codes and destinations are byte strings as the CMap text gives them; destinations are
// UTF-16 big-endian. Parsing never throws for damaged text: what was read before the damage
// stays, and an unreadable stream leaves the CMap empty.
#include <cstdint>
#include <string>
#include <vector>

namespace glean {

class CXrefContext;
struct CPdfObject;

struct CCMapEntry {
    std::vector<uint8_t> low, high;
    int32_t length = 0;                      // 0: bounds of different lengths, never matches
    uint16_t cid = 0;                        // cidrange and notdefrange: the CID of `low`
    std::vector<std::vector<uint8_t>> dests; // bfchar: one; bfrange: one, or one per array element
    uint32_t order = 0;                      // place among the map's bfchar and bfrange entries
};

struct CCMap {
    std::vector<CCMapEntry> codeSpaces;
    std::vector<CCMapEntry> ranges; // bfrange or cidrange entries, in text order
    std::vector<CCMapEntry> chars;  // bfchar or notdefrange entries, in text order
};

// Callers hand CodeToUnicode a buffer of this many units.
constexpr int32_t kCMapUnitBufferSize = 512;
// CMap files larger than this are not loaded.
constexpr std::size_t kMaxCMapFileSize = 1048576;

// Parses CMap text; `toUnicode` selects the bfchar/bfrange sections, otherwise the CID ones.
void ParseCMapText(CCMap& cmap, const uint8_t* data, std::size_t size, bool toUnicode);
// Reads a ToUnicode stream (a reference or a stream object); false when it cannot be decoded.
bool ParseToUnicodeCMap(CCMap& cmap, const CPdfObject* value, CXrefContext& context);
// Parses CID CMap text from `data`, or, when it is null, from the stream `value`.
bool ParseCidCMap(CXrefContext* context, const uint8_t* data, CCMap& cmap, const CPdfObject* value, std::size_t size);
// "Identity-H" and "Identity-V" are built in; other names are read from the file of that name
// in `folder` (the CMaps folder beside the executable when empty). Names holding a path
// separator or starting with a dot are refused.
bool LoadCidCMap(CCMap& cmap, const std::string& name, const std::string& folder = std::string());
// Reads the ToUnicode-style CMap file `name` (a CID-to-Unicode map such as Adobe-GB1-UCS2) from
// `folder` as LoadCidCMap reads its files.
bool LoadUnicodeCMap(CCMap& cmap, const std::string& name, const std::string& folder = std::string());
// The text of every two-byte code of a ToUnicode-style CMap, indexed by the code; empty where the
// map gives none.
std::vector<std::u16string> TwoByteCodeTexts(const CCMap& cmap);
// The folder of predefined CMaps: "CMaps" beside the running executable.
std::string PredefinedCMapFolder();

// The length of the next code: from the code-space ranges, else from the mappings; 0 when
// nothing matches.
int32_t CodeLength(const CCMap& cmap, const uint8_t* code, int32_t left);
// The CID of the next code; `length` 0 is first set by CodeLength.
bool CodeToCid(const CCMap& cmap, const uint8_t* code, int32_t left, int32_t* length, uint16_t* cid);
// The UTF-16 text of the next code: 1 when units were produced, 0 otherwise; with a null
// buffer the buffer size callers must provide.
int32_t CodeToUnicode(const CCMap& cmap, const uint8_t* code, int32_t left, int32_t* length, char16_t* out,
                      int32_t* count);

} // namespace glean
