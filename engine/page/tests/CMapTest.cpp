/*
 * Checks how character codes become CIDs and Unicode text. Embedded CMap data is parsed into a
 * CodeTrie, which then maps strings of codes; predefined CMaps are read from a resource folder
 * into a PredefinedCMapStore, directly or through CMapCache, and answered by Lookup. UCS2 files
 * fill a CIDInfoMap with a Unicode value and a width for a CID, and SharedCIDInfoMap lets holders
 * share such a map until one changes it. Tests that need files write small ones into a temporary
 * folder, except the last, which compares real installed CMaps with a separate reading of the same
 * files.
 */
#include "engine/page/cmap/CIDInfoMap.h"
#include "engine/page/cmap/CMapCache.h"
#include "engine/page/cmap/CodeTrie.h"
#include "engine/page/cmap/EmbeddedCMap.h"
#include "engine/page/cmap/PredefinedCMapStore.h"
#include "engine/page/cmap/UCS2CMapFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace std::string_literals;

namespace {

// A folder of CMap files written by the test, removed afterwards.
class CMapFolder {
public:
    // The process id and the counter keep folders apart, both between runs at the same time and
    // between objects in one test program. CMap files go into Resource, which leaves the root
    // above it for a file that loading must not reach.
    CMapFolder()
    {
        root_ = fs::temp_directory_path() /
                ("cmap-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++));
        fs::create_directories(root_ / "Resource");
    }
    ~CMapFolder() { fs::remove_all(root_); }

    void Write(const std::string& relative, const std::string& text) const
    {
        // Opening truncates, so a second Write replaces the file, and the temporary stream closes
        // with the statement, so the text is written out before a loader opens it.
        std::ofstream(root_ / "Resource" / relative, std::ios::binary) << text;
    }
    std::string Resource() const { return (root_ / "Resource").string(); }
    fs::path Root() const { return root_; }

private:
    static inline int counter_ = 0;
    fs::path root_;
};

std::vector<uint16_t> Cids(std::initializer_list<int> values)
{
    return std::vector<uint16_t>(values.begin(), values.end());
}

TEST(CMapTest, EmbeddedCMapsToCIDs)
{
    struct Case {
        const char* name;
        std::string cmap;
        // Raw bytes of the codes in a row. Literals with a zero byte need the s suffix, or the
        // string would end at that byte.
        std::string codes;
        // One entry for each code the trie takes from the bytes, 0xFFFF if unmapped. In the first
        // case 01 starts no code and is given up alone; the 00 left over starts a code that the
        // data cuts off, giving the second 0xFFFF. A mapped code ends the walk, so 41 answers 7
        // and the 42 after it is looked up afresh.
        std::vector<uint16_t> cids;
    } cases[] = {
        {"cidrange", "1 begincidrange <0000> <00ff> 100 endcidrange", "\x00\x00\x00\xff\x01\x00"s,
         Cids({100, 355, 0xFFFF, 0xFFFF})},
        {"first definition wins", "2 begincidrange <20> <22> 1 <21> <21> 9 endcidrange", "\x20\x21\x22",
         Cids({1, 2, 3})},
        {"cut-off code", "1 begincidrange <8140> <8141> 5 endcidrange", "\x81\x41\x81",
         Cids({6, 0xFFFF})},
        {"codes of unequal length", "1 begincidrange <20> <0022> 1 endcidrange", "\x20", Cids({0xFFFF})},
        {"longer code under a leaf", "2 begincidrange <41> <41> 7 <4142> <4142> 8 endcidrange", "\x41\x42",
         Cids({7, 0xFFFF})},
        {"wrapping range", "1 begincidrange <fe> <01> 10 endcidrange", "\xfe\xff\x00\x01\x02"s,
         Cids({10, 11, 12, 13, 0xFFFF})},
        {"truncated keeps what was read", "2 begincidrange <01> <01> 3 <02> <0", "\x01\x02", Cids({3, 0xFFFF})},
        {"bad entry ends the section only",
         "2 begincidrange <01> <01> 3 <02> x endcidrange 1 begincidrange <05> <05> 4", "\x01\x02\x05",
         Cids({3, 0xFFFF, 4})},
        {"empty data", "", "\x01", Cids({0xFFFF})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a fresh trie, as the first definition of a code wins and an earlier case
        // would mask this one.
        CodeTrie trie;
        ParseEmbeddedCMapData(trie, c.cmap.data(), static_cast<int>(c.cmap.size()));
        EXPECT_EQ(trie.MapToCIDs(c.codes), c.cids);
    }
}

TEST(CMapTest, RangeCapLeavesTheFirstCodes)
{
    // Had the first range run on, it would have taken 010000 before the second one.
    const std::string cmap = "1 begincidrange <000000> <ffffff> 0 endcidrange "
                             "1 begincidrange <010000> <010000> 7 endcidrange";
    CodeTrie trie;
    ParseEmbeddedCMapData(trie, cmap.data(), static_cast<int>(cmap.size()));
    EXPECT_EQ(trie.MapToCIDs("\x00\xff\xfe\x01\x00\x00"s), Cids({65534, 7}));
}

TEST(CMapTest, EmbeddedCMapsToUnicode)
{
    struct Case {
        const char* name;
        // A bfrange string counts up in its last unit: <0061> over <0041> to <0043> gives a, b, c,
        // and <d835dc00> gives d835 dc01 for the second code. An array gives each code its own
        // string instead. An entry of the wrong kind, such as the 7 in a bfchar section, ends that
        // section, so the entries after it stay unread.
        std::string cmap;
        std::string codes;
        // A code without text yields one NUL unit, so such expectations need the s suffix to keep
        // their full length.
        std::u16string text;
    } cases[] = {
        {"bfrange counts up, later mapping ignored",
         "1 beginbfrange <0041> <0043> <0061> endbfrange 1 beginbfchar <0042> <0078> endbfchar",
         "\x00\x41\x00\x42\x00\x43"s, u"abc"},
        {"bfrange array", "1 beginbfrange <01> <03> [<0041> <00660066> <0043>] endbfrange", "\x01\x02\x03",
         u"AffC"},
        {"short array leaves the rest unmapped", "1 beginbfrange <01> <03> [<0041>] endbfrange\n"
         "1 beginbfchar <04> <0044> endbfchar", "\x01\x02\x04", u"A\0D"s},
        {"long array ends the section", "1 beginbfrange <01> <01> [<0041> <0042>] <02> <02> <0043>",
         "\x01\x02", u"A\0"s},
        {"multi-unit string counts up its last unit", "1 beginbfrange <10> <11> <d835dc00> endbfrange",
         "\x10\x11", u"\xd835\xdc00\xd835\xdc01"},
        {"digit groups and spaces", "1 beginbfchar <01> <41 42> endbfchar", "\x01", u"AB"},
        {"bfchar without destination", "2 beginbfchar <01> <0041> <02> 7 <03> <0043>", "\x01\x02\x03",
         u"A\0\0"s},
        {"empty destination", "1 beginbfchar <01> <> endbfchar", "\x01", u"\0"s},
        {"unmapped and cut-off codes", "1 beginbfchar <0041> <0061> endbfchar", "\x00\x41\x00\x42\x00"s,
         u"a\0\0"s},
        {"cid ranges give no text", "1 begincidrange <01> <01> 5 endcidrange", "\x01", u"\0"s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CodeTrie trie;
        ParseEmbeddedCMapData(trie, c.cmap.data(), static_cast<int>(c.cmap.size()));
        EXPECT_EQ(trie.MapToUnicode(c.codes), c.text);
    }
}

TEST(CMapTest, TotalCodesPerCMapAreCapped)
{
    // Many full ranges over the same codes: each visits 65,536 codes, so the total cap ends the
    // parse long before 10,000 ranges would.
    std::string cmap = "10000 begincidrange\n";
    for (int i = 0; i < 10000; ++i)
        cmap += "<0000> <ffff> 1\n";
    cmap += "<fffe> <fffe> 1\n";  // never reached
    CodeTrie trie;
    ParseEmbeddedCMapData(trie, cmap.data(), static_cast<int>(cmap.size()));
    EXPECT_TRUE(trie.IsExhausted());
    // The first range takes fffe to 1 + 65534 = 65535, which is 0xFFFF, the same value an unmapped
    // code gives.
    EXPECT_EQ(trie.MapToCIDs("\xff\xfe"), Cids({0xFFFF}));
    EXPECT_EQ(trie.MapToCIDs("\x00\x05"s), Cids({6}));
}

TEST(CMapTest, PredefinedNameTable)
{
    struct Case {
        const char* name;
        // Position in the predefined table, or -2 for a name it lacks. Matching is by exact case,
        // so identity-h is not found.
        int id;
    } cases[] = {{"Identity-H", 0}, {"90ms-RKSJ-H", 4}, {"H", 18}, {"V", 19}, {"UniKS-UCS2-V", 53},
                 {"KSCpc-EUC-H", 50}, {"identity-h", -2}, {"", -2}, {"KSCpc-EUC-V", -2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FindPredefinedCMapId(c.name), c.id);
    }
}

struct LookupCase {
    int id;
    std::string code;
    int cid;
    // Bytes the lookup reports as taken: 0 when the data ends inside a code, and 2 when the store
    // is null or the id is outside the table, even if a single byte was passed.
    int length;
};

void ExpectLookups(const PredefinedCMapStore* store, const std::vector<LookupCase>& cases)
{
    for (const LookupCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "id " << c.id << " code " << testing::PrintToString(c.code));
        // No case expects -1, so a Lookup that leaves the length unset fails.
        int length = -1;
        EXPECT_EQ(PredefinedCMapStore::Lookup(store, c.id,
                                              reinterpret_cast<const unsigned char*>(c.code.data()),
                                              static_cast<int>(c.code.size()), &length),
                  c.cid);
        EXPECT_EQ(length, c.length);
    }
}

TEST(CMapTest, PredefinedCMapRangesAndUsecmap)
{
    CMapFolder folder;
    // The CID of a code in the second range is 633 plus its distance from 8140, taken through all
    // low bytes: 81ff gives 633 + 191 = 824 and 8200 gives 825.
    folder.Write("90ms-RKSJ-H", "%!PS-Adobe-3.0 Resource-CMap\n"
                                "2 begincidrange\n<20> <7e> 231\n<8140> <84be> 633\nendcidrange\n"
                                "1 begincidrange\n<8540> <853f> 5\nendcidrange\n"  // high below low
                                "%%EOF\n");
    folder.Write("90ms-RKSJ-V", "/90ms-RKSJ-H usecmap\n1 begincidrange\n<8141> <8142> 7887\n"
                                "<8143> <8143> 0\nendcidrange\n%%EOF\n");
    CMapCache cache(folder.Resource());
    EXPECT_EQ(cache.GetFolder(), folder.Resource());
    ASSERT_TRUE(cache.EnsureLoaded(5));
    EXPECT_TRUE(cache.Store()->IsLoaded(4));  // loaded first, through usecmap
    // The length shows how far the walk got. 84 begins two-byte codes, so 84bf misses after both
    // bytes; nothing begins with 85, so 8540 misses after one.
    ExpectLookups(cache.Store(), {
        {4, "\x20", 231, 1},
        {4, "\x7e", 325, 1},
        {4, "\x7f", 0, 1},
        {4, "\x81\x40", 633, 2},
        {4, "\x81\xff", 633 + 0xbf, 2},
        {4, "\x82\x00"s, 633 + 0xc0, 2},  // the CIDs run on across rows
        {4, "\x84\xbe", 633 + 0x84be - 0x8140, 2},
        {4, "\x84\xbf", 0, 2},
        {4, "\x85\x40", 0, 1},  // the malformed range wrote nothing
        {4, "\x81", 0, 0},      // the data ends inside a code
        {5, "\x81\x41", 7887, 2},
        {5, "\x81\x43", 633 + 3, 2},  // 0 in the vertical CMap: the horizontal one answers
        {5, "\x81\x44", 633 + 4, 2},
        {5, "\x20", 231, 1},
        {54, "\x20", 0, 2},
        {-1, "\x20", 0, 2},
    });
    ExpectLookups(nullptr, {{4, "\x20", 0, 2}});
}

TEST(CMapTest, PredefinedCMapLoadingOutcomes)
{
    CMapFolder folder;
    folder.Write("EUC-H", "/EUC-V usecmap\n1 begincidrange\n<21> <21> 1\nendcidrange\n%%EOF\n");
    folder.Write("EUC-V", "/EUC-H usecmap\n1 begincidrange\n<22> <22> 2\nendcidrange\n%%EOF\n");
    folder.Write("Identity-H", "1 begincidrange\n<0000> <00ff> 0\nendcidrange\n");  // no EOF line
    folder.Write("H", "/NotPredefined usecmap\n/H usecmap\n1 begincidrange\n<21> <21> 9\n%%EOF\n");
    PredefinedCMapStore store;
    // A usecmap cycle: the use that would close it is dropped, so loading and lookup end.
    EXPECT_TRUE(LoadPredefinedCMap(store, folder.Resource(), 12));
    EXPECT_TRUE(store.IsLoaded(13));
    // 12 finds 22 in the CMap it uses, 13. The way back was dropped, so 13 does not find 21, and
    // 23 is missing from both.
    ExpectLookups(&store, {{12, "\x22", 2, 1}, {13, "\x21", 0, 1}, {12, "\x23", 0, 1}, {13, "\x23", 0, 1}});

    // An incomplete file keeps what it inserted but is not marked loaded, so it is read again.
    EXPECT_FALSE(LoadPredefinedCMap(store, folder.Resource(), 0));
    EXPECT_FALSE(store.IsLoaded(0));
    ExpectLookups(&store, {{0, "\x00\x41"s, 0x41, 2}});
    folder.Write("Identity-H", "1 begincidrange\n<0000> <00ff> 1000\nendcidrange\n%%EOF\n");
    EXPECT_TRUE(LoadPredefinedCMap(store, folder.Resource(), 0));
    // The new CID is 1000 + 0x41 = 1065. Here a later insert replaces the earlier value, unlike in
    // CodeTrie, where the first one stays.
    ExpectLookups(&store, {{0, "\x00\x41"s, 1065, 2}});

    EXPECT_TRUE(LoadPredefinedCMap(store, folder.Resource(), 18));  // uses itself and an unknown name
    ExpectLookups(&store, {{18, "\x21", 9, 1}, {18, "\x22", 0, 1}});

    EXPECT_FALSE(LoadPredefinedCMap(store, folder.Resource(), 2));   // no file
    EXPECT_FALSE(LoadPredefinedCMap(store, folder.Resource(), 3));   // no row
    EXPECT_FALSE(LoadPredefinedCMap(store, folder.Resource(), 54));
    EXPECT_FALSE(LoadPredefinedCMap(store, folder.Resource(), -2));
}

TEST(CMapTest, PredefinedFolderWithTrailingSeparator)
{
    CMapFolder folder;
    folder.Write("V", "1 begincidrange\n<21> <21> 3\nendcidrange\n%%EOF\n");
    for (const std::string& suffix : {"/"s, "\\"s}) {
        SCOPED_TRACE(suffix);
        PredefinedCMapStore store;
        EXPECT_TRUE(LoadPredefinedCMap(store, folder.Resource() + suffix, 19));
    }
}

TEST(CMapTest, UCS2FileNames)
{
    struct Case {
        // Both become part of a file name, so path parts such as ../ or a leading slash, spaces, a
        // NUL inside and an empty registry are refused, while an underscore passes. Japan1 and GB1
        // get the ending UCS2 where Identity and Custom_2 get the supplement.
        std::string registry, ordering;
        int supplement;
        const char* name;  // null: no file may be opened
    } cases[] = {
        {"Adobe", "Japan1", 4, "Adobe-Japan1-UCS2"},
        {"Adobe", "GB1", 0, "Adobe-GB1-UCS2"},
        {"Adobe", "Identity", 0, "Adobe-Identity-0"},
        {"Adobe", "Custom_2", 9, "Adobe-Custom_2-9"},
        {"Adobe", "Japan1", 10, nullptr},
        {"Adobe", "Japan1", -1, nullptr},
        {"../../etc", "x", 0, nullptr},
        {"/abs", "x", 0, nullptr},
        {"Adobe", "Ja\0pan1"s, 0, nullptr},
        {"Adobe", "a b", 0, nullptr},
        {"", "Japan1", 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.registry + "/" + c.ordering);
        std::string name;
        EXPECT_EQ(UCS2CMapFileName(c.registry, c.ordering, c.supplement, name), c.name != nullptr);
        if (c.name) {
            EXPECT_EQ(name, c.name);
        }
    }
}

// The value 10041 is wider than 16 bits and keeps its low part, 0041. The good range maps CIDs 16
// to 18 to 3042, 3043 and 3044.
const char* const kJapanUCS2 =
    "%!PS-Adobe-3.0 Resource-CMap\n"
    "2 beginbfchar\n<0001> <0020>\n<0002> <10041>\nendbfchar\n"
    "1 beginbfrange\n<0010> <0012> <3042>\nendbfrange\n"
    "1 beginbfrange\n<0030> <0020> <3000>\nendbfrange\n"  // last below first: nothing
    "%%EndResource\n%%EOF\n";

TEST(CMapTest, UCS2FileFillsTheCIDMap)
{
    CMapFolder folder;
    folder.Write("Adobe-Japan1-UCS2", kJapanUCS2);
    CIDInfoMap map;
    // Entries already present keep their width and get only the Unicode value; CIDs the file adds
    // take the default width passed in, 1000.
    map[1] = {0xFFFF, 500};
    map[17] = {0xFFFF, 250};
    LoadUCS2CMapFile(map, 1000, "Adobe", "Japan1", 4, folder.Resource());
    const CIDInfoMap want = {
        {1, {0x20, 500}}, {2, {0x41, 1000}}, {16, {0x3042, 1000}}, {17, {0x3043, 250}},
        {18, {0x3044, 1000}},
    };
    ASSERT_EQ(map.size(), want.size());
    for (const auto& [cid, info] : want) {
        SCOPED_TRACE(cid);
        // Checked first because map[cid] below would insert a missing entry.
        ASSERT_TRUE(map.count(cid));
        EXPECT_EQ(map[cid].unicode, info.unicode);
        EXPECT_EQ(map[cid].width, info.width);
    }
}

TEST(CMapTest, SharedCIDMapCopiesPartOnChange)
{
    SharedCIDInfoMap empty;
    EXPECT_TRUE(empty.empty());
    EXPECT_EQ(empty.find(1), empty.end());

    SharedCIDInfoMap kept;
    kept.try_emplace(1, {0x41, 500});
    SharedCIDInfoMap bound = kept;
    // The same address shows that copying a holder shares one map until a change.
    EXPECT_EQ(&bound.Get(), &kept.Get());
    // Each way of changing a copy leaves the other as it was.
    bound[2] = {0x42, 600};
    bound.try_emplace(3, {0x43, 700});
    // Edit() hands out a map that is bound's own to write to. With an empty folder name the loader
    // leaves it as it is, so bound keeps its three entries.
    LoadUCS2CMapFile(bound.Edit(), 1000, "Adobe", "Identity", 0, "");
    bound[1].width = 1;
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept.find(1)->second.width, 500);
    EXPECT_EQ(bound.size(), 3u);
    EXPECT_EQ(bound.find(1)->second.width, 1);
    EXPECT_EQ(bound.rbegin()->first, 3);

    // A copy of an empty holder gets a map of its own when first changed.
    SharedCIDInfoMap other = empty;
    other[7] = {0x47, 1};
    EXPECT_TRUE(empty.empty());
    EXPECT_EQ(other.count(7), 1u);
}

TEST(CMapTest, UCS2FileOutcomes)
{
    CMapFolder folder;
    folder.Write("Adobe-Identity-0", "1 beginbfchar\n<0005> <0041>\nendbfchar\n%%EOF\n");
    folder.Write("Adobe-Identity-1", "1 beginbfchar\n<0005> <0041>\nendbfchar\n");  // no EOF line
    folder.Write("Adobe-Korea1-UCS2", "1 beginbfrange\n<0000> <ffffff> <0000>\nendbfrange\n%%EOF\n");
    // The colon follows 9 in ASCII: a supplement of 10 added to the digit 0 would name this file,
    // and its valid content would then show up at CID 5.
    folder.Write("Adobe-X-:", "1 beginbfchar\n<0005> <0041>\nendbfchar\n%%EOF\n");
    // Placed where the registry ../secret would lead from Resource. The content is complete, so
    // reading it would set CID 5 to 0x41.
    std::ofstream(folder.Root() / "secret-x-0") << "1 beginbfchar\n<0005> <0041>\nendbfchar\n%%EOF\n";

    struct Case {
        const char* name;
        std::string registry, ordering;
        int supplement;
        std::string resource;
        std::map<int, uint16_t> want;  // Unicode values after the call
    } cases[] = {
        {"identity: every CID its own value", "Adobe", "Identity", 0, folder.Resource(),
         {{5, 5}, {9, 9}}},
        {"identity without a file", "Adobe", "Identity", 2, folder.Resource(), {{5, 5}, {9, 9}}},
        {"identity file without EOF", "Adobe", "Identity", 1, folder.Resource(), {{5, 0x41}, {9, 0xFFFF}}},
        {"no folder", "Adobe", "Identity", 0, "", {{5, 0xFFFF}, {9, 0xFFFF}}},
        {"supplement out of range", "Adobe", "X", 10, folder.Resource(), {{5, 0xFFFF}, {9, 0xFFFF}}},
        {"registry leaving the folder", "../secret", "x", 0, folder.Resource(), {{5, 0xFFFF}, {9, 0xFFFF}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both values start at 0xFFFF, so an untouched entry is visible. With Identity, 5 and 9
        // get their own numbers when the file is complete or absent, even though the complete file
        // says 0x41 for 5; an incomplete file leaves 0x41 at 5 and 9 unset.
        CIDInfoMap map = {{5, {0xFFFF, 1}}, {9, {0xFFFF, 1}}};
        LoadUCS2CMapFile(map, 0, c.registry, c.ordering, c.supplement, c.resource);
        ASSERT_EQ(map.size(), c.want.size());
        for (const auto& [cid, unicode] : c.want)
            EXPECT_EQ(map[cid].unicode, unicode) << cid;
    }

    // One range inserts at most 65,536 CIDs.
    CIDInfoMap map;
    LoadUCS2CMapFile(map, 0, "Adobe", "Korea1", 0, folder.Resource());
    EXPECT_EQ(map.size(), 65536u);
    EXPECT_EQ(map.rbegin()->first, 65535);
}

// The data folder that scripts/install-cmaps.sh lays out from the distribution's CMap package.
fs::path InstalledResourceFolder()
{
    // An empty XDG_CACHE_HOME counts as unset and the .cache folder under HOME is used; without
    // HOME the path is relative to the working directory.
    const char* cache = std::getenv("XDG_CACHE_HOME");
    const char* home = std::getenv("HOME");
    fs::path base = cache && *cache ? fs::path(cache) : fs::path(home ? home : "") / ".cache";
    return base / "tideway-data" / "Resource";
}

// An independent reading of the cidrange lines of an installed CMap file.
std::map<uint32_t, std::pair<int, int>> CidRanges(const fs::path& file)
{
    std::map<uint32_t, std::pair<int, int>> codes;  // code -> (CID, length)
    std::ifstream in(file);
    std::string line;
    bool inRange = false;
    // Matches two hex codes and a decimal CID at the start of a line. Lines count only between the
    // begin and end markers, since those of a notdefrange section look the same.
    const std::regex entry(R"(^<([0-9a-fA-F]+)>\s*<([0-9a-fA-F]+)>\s*(\d+))");
    while (std::getline(in, line)) {
        if (line.find("begincidrange") != std::string::npos) {
            inRange = true;
            continue;
        }
        if (line.find("endcidrange") != std::string::npos) {
            inRange = false;
            continue;
        }
        std::smatch m;
        if (!inRange || !std::regex_search(line, m, entry))
            continue;
        const uint32_t low = std::stoul(m[1], nullptr, 16), high = std::stoul(m[2], nullptr, 16);
        int cid = std::stoi(m[3]);
        for (uint32_t code = low; code <= high; ++code)
            codes[code] = {cid++, static_cast<int>(m[1].length() / 2)};
    }
    return codes;
}

TEST(CMapTest, InstalledCMapsOfTheCJKSample)
{
    const fs::path resource = InstalledResourceFolder();
    if (!fs::exists(resource / "UniGB-UCS2-H"))
        GTEST_SKIP() << "CMap data not installed (scripts/install-cmaps.sh)";
    CMapCache cache(resource.string());
    for (const char* name : {"UniGB-UCS2-H", "UniCNS-UCS2-H", "UniJIS-UCS2-H", "UniKS-UCS2-H", "Identity-H"}) {
        SCOPED_TRACE(name);
        const int id = FindPredefinedCMapId(name);
        ASSERT_TRUE(cache.EnsureLoaded(id));
        const auto codes = CidRanges(resource / name);
        // Guards the loop below: with no codes read there would be no mismatches and the test
        // would pass without checking.
        ASSERT_GT(codes.size(), 1000u);
        int mismatches = 0;
        for (const auto& [code, expected] : codes) {
            const auto [cid, length] = expected;
            // Codes go in with the high byte first: 0x4E2D of length 2 becomes 4E 2D. Four bytes
            // hold the longest code a CMap has.
            unsigned char bytes[4];
            for (int i = 0; i < length; ++i)
                bytes[i] = static_cast<unsigned char>(code >> (8 * (length - 1 - i)));
            int taken = 0;
            const int got = PredefinedCMapStore::Lookup(cache.Store(), id, bytes, length, &taken);
            if (got != cid || taken != length)
                ++mismatches;
        }
        EXPECT_EQ(mismatches, 0);
    }
    // A vertical CMap answers its horizontal codes through usecmap.
    ASSERT_TRUE(cache.EnsureLoaded(FindPredefinedCMapId("UniGB-UCS2-V")));
    const unsigned char zhong[] = {0x4E, 0x2D};  // U+4E2D
    int a = 0, b = 0;
    EXPECT_EQ(PredefinedCMapStore::Lookup(cache.Store(), 43, zhong, 2, &a),
              PredefinedCMapStore::Lookup(cache.Store(), 42, zhong, 2, &b));
    // Rules out that both CMaps agreed only by missing, which gives 0.
    EXPECT_NE(PredefinedCMapStore::Lookup(cache.Store(), 43, zhong, 2, &a), 0);

    // The UCS2 file of a character collection.
    CIDInfoMap map;
    LoadUCS2CMapFile(map, 1000, "Adobe", "GB1", 0, resource.string());
    EXPECT_GT(map.size(), 20000u);
    EXPECT_EQ(map[34].unicode, 0x41);  // Latin capital A in Adobe-GB1
}

} // namespace
