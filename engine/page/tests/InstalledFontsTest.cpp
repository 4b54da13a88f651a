/*
 * Checks how font names from PDF files are matched to installed faces through the PostScript names
 * in each face's 'name' table. The helpers build tables and faces by hand, so the plain tests need
 * no installed fonts, while the fixture tests run on pinned fonts and skip without them.
 * CSysFontMap and InstalledFontTable are given the same input but keep different rules: an unknown
 * name comes back unchanged from the first and as an empty string from the second. Those
 * differences are expected values here, so a change that makes the two agree will fail.
 */
#include "engine/page/model/CSysFontMap.h"
#include "engine/page/model/InstalledFontTable.h"
#include "platform/tests/PinnedFonts.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using platform::InstalledFace;
using platform::InstalledStyle;

// The four numbers stand in the order in which NameTable writes them. The bytes are stored as
// given, so the caller must encode them for the platform first.
struct NameRecord {
    uint16_t platformId, encoding, language, nameId;
    std::string bytes;
};

// A 'name' table whose string storage follows the records directly.
std::vector<uint8_t> NameTable(const std::vector<NameRecord>& records)
{
    // Values go in high byte first: 0x0409 becomes 04 09.
    auto put = [](std::vector<uint8_t>& out, uint16_t v) {
        out.push_back(static_cast<uint8_t>(v >> 8));
        out.push_back(static_cast<uint8_t>(v & 0xFF));
    };
    std::vector<uint8_t> table;
    put(table, 0);
    put(table, static_cast<uint16_t>(records.size()));
    // The strings start after the 6-byte header and 12 bytes for each record, so with one record
    // they start at byte 18.
    put(table, static_cast<uint16_t>(6 + 12 * records.size()));
    std::string storage;
    for (const auto& r : records) {
        put(table, r.platformId);
        put(table, r.encoding);
        put(table, r.language);
        put(table, r.nameId);
        put(table, static_cast<uint16_t>(r.bytes.size()));
        // The offset counts from the start of the string storage and must be taken before this
        // record's bytes are appended. The first record gets 0, and a second one after a 14-byte
        // string gets 14.
        put(table, static_cast<uint16_t>(storage.size()));
        storage += r.bytes;
    }
    table.insert(table.end(), storage.begin(), storage.end());
    return table;
}

// Good for ASCII only, because the high byte of each unit is fixed at zero. Cases that need other
// units spell out their bytes.
std::string Utf16Be(const std::string& ascii)
{
    std::string out;
    for (char c : ascii) {
        out += '\0';
        out += c;
    }
    return out;
}

InstalledStyle Style(bool bold, bool italic, const std::string& postScriptName)
{
    InstalledStyle s;
    s.bold = bold;
    s.italic = italic;
    // An empty name leaves the style with no table at all, which is how "MS Sans Serif" comes to
    // be keyed by its face name without the spaces.
    if (!postScriptName.empty())
        s.nameTable = NameTable({{3, 1, 0x409, 6, Utf16Be(postScriptName)}});
    return s;
}

InstalledFace Face(const std::string& name, std::vector<InstalledStyle> styles, std::vector<int> charsets = {0})
{
    InstalledFace f;
    f.faceName = name;
    f.family = name;
    f.styles = std::move(styles);
    f.charsets = std::move(charsets);
    return f;
}

// "Arial" is listed twice on purpose, with another PostScript name and only charset 0 the second
// time, to show what each implementation does with a repeated face.
std::vector<InstalledFace> WindowsLikeFaces()
{
    return {
        Face("Arial",
             {Style(false, false, "ArialMT"), Style(true, false, "Arial-BoldMT"), Style(false, true, "Arial-ItalicMT"),
              Style(true, true, "Arial-BoldItalicMT")},
             {0, 161, 204}),
        Face("Arial Black", {Style(false, false, "Arial-Black")}),
        Face("MS Sans Serif", {Style(false, false, "")}),
        Face("Arial", {Style(false, false, "Other")}), // reported again: skipped
    };
}

TEST(ReadPostScriptName, BothReaders)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> table;
        std::string sysFontMap;
        std::string installedFontTable;
    };
    std::vector<uint8_t> cut = NameTable({{3, 1, 0x409, 6, Utf16Be("LongName")}});
    // The record still claims 16 bytes from byte 18, which end at 34, but the table now has 31.
    // The name must be refused, not returned shortened.
    cut.resize(cut.size() - 3);
    std::vector<uint8_t> tooManyRecords = NameTable({});
    // Byte 3 is the low byte of the record count, so a bare 6-byte header now claims five records
    // that would need 60 more bytes.
    tooManyRecords[3] = 5;
    // Where the expected columns differ, the first reader drops zero bytes, spaces, delimiters and
    // non-ASCII units, and moves on to the next record if nothing remains. The second does not
    // move on: an empty first record gives an empty answer though "Second" follows. "Ab", a zero
    // byte, "cd" reads as "Abcd" in the first and "Ab" in the second.
    const Case cases[] = {
        {"windows record", NameTable({{3, 1, 0x409, 6, Utf16Be("ArialMT")}}), "ArialMT", "ArialMT"},
        {"mac record", NameTable({{1, 0, 0, 6, "Times-Roman"}}), "Times-Roman", "Times-Roman"},
        {"mac record with a zero byte", NameTable({{1, 0, 0, 6, std::string("Ab\0cd", 5)}}), "Abcd", "Ab"},
        {"cleaning", NameTable({{3, 1, 0, 6, Utf16Be("A [b](c){d}<e>/f%g h")}}), "Abcdefgh", "A"},
        {"non-ASCII unit", NameTable({{3, 1, 0, 6, std::string("\x04\x16\0X", 4)}}), "X", ""},
        {"other ids and platforms are skipped",
         NameTable({{3, 1, 0x409, 1, Utf16Be("Family")}, {3, 0, 0, 6, Utf16Be("Sym")}, {1, 0, 0, 6, "Real"}}),
         "Real", "Real"},
        {"mac record in another language", NameTable({{1, 0, 5, 6, "Nope"}, {3, 1, 7, 6, Utf16Be("Yes")}}), "Yes",
         "Yes"},
        {"an empty first record", NameTable({{3, 1, 0, 6, ""}, {3, 1, 0x409, 6, Utf16Be("Second")}}), "Second", ""},
        {"a record that cleans to nothing", NameTable({{1, 0, 0, 6, "[ ]"}, {1, 0, 0, 6, "Next"}}), "Next", "[ ]"},
        {"string beyond the table", cut, "", ""},
        {"records beyond the table", tooManyRecords, "", ""},
        {"short header", {0, 0, 0}, "", ""},
        {"no table", {}, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CSysFontMap::ReadPostScriptName(c.table), c.sysFontMap);
        EXPECT_EQ(InstalledFontTable::ReadPostScriptName(c.table), c.installedFontTable);
        // The enumeration keeps only the name ID 6 records; both readers answer alike from them.
        const std::vector<uint8_t> kept = platform::PostScriptNameRecords(c.table);
        // Filtering may never enlarge a table, so an empty one must stay empty.
        EXPECT_LE(kept.size(), c.table.size());
        EXPECT_EQ(CSysFontMap::ReadPostScriptName(kept), c.sysFontMap);
        EXPECT_EQ(InstalledFontTable::ReadPostScriptName(kept), c.installedFontTable);
    }
}

TEST(PrefixFontMap, InsertionOrderAndPrefixesInBothDirections)
{
    PrefixFontMap map;
    EXPECT_TRUE(map.Insert("ArialMT", "Arial"));
    EXPECT_FALSE(map.Insert("Arial", "Other")) << "a prefix of a stored key is the same key";
    EXPECT_FALSE(map.Insert("ArialMT-Bold", "Other")) << "so is a name the stored key is a prefix of";
    EXPECT_TRUE(map.Insert("Arimo", "Arimo"));
    // "A" begins both stored keys, so it counts as already present. The empty name is refused as
    // well.
    EXPECT_FALSE(map.Insert("A", "Letter"));
    EXPECT_FALSE(map.Insert("", "Nothing"));
    // "Ari" begins both "ArialMT" and "Arimo", so only insertion order decides the answer. The
    // assertion ends the test before a null result could be dereferenced.
    ASSERT_NE(map.Find("Ari"), nullptr);
    EXPECT_EQ(*map.Find("Ari"), "Arial") << "the first inserted of two matching keys";
    EXPECT_EQ(*map.Find("Arimo-Bold"), "Arimo");
    EXPECT_EQ(*map.Find("ArialMT,Bold"), "Arial");
    // "Arial,Bold" and "ArialMT" part at the sixth character, so neither is a prefix of the other.
    EXPECT_EQ(map.Find("Arial,Bold"), nullptr);
    EXPECT_EQ(map.Find(""), nullptr);
    // Only "ArialMT" and "Arimo" were accepted; a refused insert leaves nothing behind.
    EXPECT_EQ(map.size(), 2u);
}

TEST(CSysFontMap, EnumerationTablesAndLookups)
{
    SysFontTables tables;
    CSysFontMap::AddFaces(tables, WindowsLikeFaces());
    EXPECT_EQ(tables.seenFaces, (std::set<std::string>{"Arial", "Arial Black", "MS Sans Serif"}));
    EXPECT_EQ(tables.exactMap.at("Arial"), "Arial");
    EXPECT_EQ(tables.exactMap.at("MSSansSerif"), "MS Sans Serif") << "a face without a 'name' table";
    // The second "Arial" report is passed over whole, so its PostScript name never becomes a key.
    EXPECT_EQ(tables.exactMap.count("Other"), 0u);
    // Styles are asked bold-italic first. "Arial" is a prefix of "Arial-BoldItalicMT", so only
    // the exact map holds it.
    std::vector<std::string> prefixKeys;
    for (const auto& [key, face] : tables.prefixMap.Entries())
        prefixKeys.push_back(key);
    // The order is part of the contract, because the first inserted match wins a prefix lookup.
    // "Arial-Black" gets its own entry since it parts from "Arial-BoldMT" after "Arial-B".
    EXPECT_EQ(prefixKeys, (std::vector<std::string>{"Arial-BoldItalicMT", "Arial-ItalicMT", "Arial-BoldMT", "ArialMT",
                                                    "Arial-Black", "MSSansSerif"}));

    CSysFontMap map(tables);
    struct Case {
        const char* name;
        const char* face;
    };
    // "ArialMT-Identity" is found because the stored "ArialMT" is its prefix. "Arial,Bold" is
    // neither an exact key nor in a prefix relation with a stored one, so it comes back as it was
    // given, like "Garamond".
    const Case cases[] = {
        {"ArialMT", "Arial"},
        {"Arial", "Arial"},
        {"ArialMT-Identity", "Arial"},
        {"ArialMT,Bold", "Arial"},
        {"Arial-BoldMT", "Arial"},
        {"Arial-Black", "Arial Black"},
        {"Arial-Black-Identity-H", "Arial Black"},
        {"Arial,Bold", "Arial,Bold"},
        {"MSSansSerif", "MS Sans Serif"},
        {"Garamond", "Garamond"},
        {"-Arial", "-Arial"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(map.FindFaceName(c.name), c.face);
    }
}

TEST(InstalledFontTable, KeysAndCharsetsFromFaces)
{
    InstalledFontTable table(WindowsLikeFaces());
    EXPECT_EQ(table.Lookup("ArialMT"), "Arial");
    EXPECT_EQ(table.Lookup("Arial-BoldItalicMT"), "Arial");
    EXPECT_EQ(table.Lookup("MSSansSerif"), "MS Sans Serif");
    EXPECT_EQ(table.Lookup("Arial"), "");
    // A face name that is no PostScript key is read again at its next report; keys it already
    // has are not replaced.
    EXPECT_EQ(table.Lookup("Other"), "Arial");
    ASSERT_NE(table.FindCharsets("Arial"), nullptr);
    // The second report of "Arial" carries only charset 0, yet the charsets of the first one are
    // still there.
    EXPECT_EQ(*table.FindCharsets("Arial"), (std::set<int>{0, 161, 204}));
    EXPECT_EQ(table.FindCharsets("Helvetica"), nullptr);
    // A list that is given but empty yields an empty table; it does not fall back to the installed
    // faces.
    EXPECT_TRUE(InstalledFontTable(std::vector<InstalledFace>{}).PostScriptMap().empty());
}

class InstalledFontsPinned : public testing::Test {
protected:
    void SetUp() override
    {
        // Pinning has to come before the test body builds a map or table, since the installed
        // faces are enumerated once per process.
        testfonts::PinTestFonts();
        if (!testfonts::PinnedFontsInstalled())
            GTEST_SKIP() << "the pinned font packages are not installed";
    }
};

TEST_F(InstalledFontsPinned, TwoThreadsGetTheSameTables)
{
    std::unique_ptr<CSysFontMap> maps[2];
    // Each thread writes its own slot, so the slots need no lock. Both joins must come before the
    // slots are read.
    std::thread a([&] { maps[0] = std::make_unique<CSysFontMap>(true); });
    std::thread b([&] { maps[1] = std::make_unique<CSysFontMap>(true); });
    a.join();
    b.join();
    const SysFontTables& first = maps[0]->Tables();
    const SysFontTables& second = maps[1]->Tables();
    // Without this check, two empty results would compare equal and the test would pass without
    // showing anything.
    EXPECT_FALSE(first.seenFaces.empty());
    EXPECT_EQ(first.seenFaces, second.seenFaces);
    EXPECT_EQ(first.exactMap, second.exactMap);
    EXPECT_TRUE(first.prefixMap == second.prefixMap);

    CSysFontMap later(true);
    EXPECT_EQ(later.Tables().exactMap, first.exactMap) << "no second enumeration in the same process";
}

TEST_F(InstalledFontsPinned, PdfNamesMapToTheAliasFaces)
{
    CSysFontMap map(true);
    struct Case {
        const char* name;
        const char* face;
    };
    // Unlike the hand-built tables above, the installed ones do resolve "Arial,Bold". The last
    // case keeps the rule that an unknown name is returned unchanged.
    const Case cases[] = {
        {"ArialMT", "Arial"},
        {"Arial,Bold", "Arial"},
        {"Arial-BoldItalicMT", "Arial"},
        {"TimesNewRomanPSMT", "Times New Roman"},
        {"TimesNewRomanPS-BoldMT", "Times New Roman"},
        {"Courier", "Courier New"},
        {"CourierNewPSMT", "Courier New"},
        {"SymbolMT", "Symbol"},
        {"LiberationSans-Bold", "Liberation Sans"},
        {"NimbusRoman-Regular", "Nimbus Roman"},
        {"NoSuchFontAtAll", "NoSuchFontAtAll"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(map.FindFaceName(c.name), c.face);
    }

    InstalledFontTable table;
    ASSERT_NE(table.FindCharsets("Symbol"), nullptr);
    EXPECT_EQ(*table.FindCharsets("Symbol"), std::set<int>{2});
    ASSERT_NE(table.FindCharsets("Arial"), nullptr);
    // Only the presence of 204 is checked, so further charsets do not matter here, while "Symbol"
    // must have exactly its one.
    EXPECT_EQ(table.FindCharsets("Arial")->count(204), 1u);
    EXPECT_EQ(table.Lookup("LiberationSans-Bold"), "Liberation Sans");
    EXPECT_EQ(table.Lookup("TimesNewRoman"), "Times New Roman");
}

TEST_F(InstalledFontsPinned, TableReadAtItsFirstQuestionFromAnyThread)
{
    // Built without faces and not queried here, so that the four threads compete to trigger the
    // first read.
    const InstalledFontTable table;
    std::string keys[4];
    std::set<int> symbol[4];
    std::vector<std::thread> threads;
    // The index is captured by value because the loop goes on changing it while the threads run;
    // the arrays are shared by reference, one slot per thread.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            keys[t] = table.Lookup("LiberationSans-Bold");
            // A missing face leaves the slot empty, and the comparison after the joins reports it.
            if (const std::set<int>* charsets = table.FindCharsets("Symbol"))
                symbol[t] = *charsets;
        });
    for (auto& thread : threads)
        thread.join();
    for (int t = 0; t < 4; ++t) {
        EXPECT_EQ(keys[t], "Liberation Sans");
        EXPECT_EQ(symbol[t], std::set<int>{2});
    }
    // A table handed the shared faces directly must hold the same maps as the one that fetched
    // them on demand.
    const InstalledFontTable given(*platform::SharedInstalledFaces());
    EXPECT_EQ(table.PostScriptMap(), given.PostScriptMap());
    EXPECT_EQ(table.CharsetMap(), given.CharsetMap());
}

} // namespace
