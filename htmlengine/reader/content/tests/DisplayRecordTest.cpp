// Display records: the operator codes, the printer's lines and the release of chains.
#include "htmlengine/reader/content/DisplayRecord.h"
#include "htmlengine/reader/objects/ByteSource.h"
#include "htmlengine/reader/objects/PdfLexer.h"

#include <gtest/gtest.h>

#include <functional>

using namespace glean;

// Checks the table from word to code, and the way back for a code that several words share.
TEST(DisplayRecord, OperatorCodes)
{
    // Code 0 stands for words that make no record: Qq, ID and the empty word. EX, MC, BML, BMD and
    // MCD share 1602.
    const std::pair<const char*, int> cases[] = {
        {"w", 101}, {"gs", 108}, {"cm", 203}, {"re", 307}, {"n", 410}, {"W*", 502}, {"ET", 602}, {"Ts", 707},
        {"T*", 804}, {"'", 902}, {"\"", 903}, {"TJ", 904}, {"d1", 1002}, {"scn", 1106}, {"k", 1112},
        {"sh", 1201}, {"BI", 1301}, {"Do", 1401}, {"EMC", 1505}, {"EX", 1602}, {"MC", 1602}, {"BML", 1602},
        {"BMD", 1602}, {"MCD", 1602}, {"Qq", 0}, {"ID", 0}, {"", 0},
    };
    for (const auto& [word, code] : cases) {
        SCOPED_TRACE(word);
        EXPECT_EQ(OperatorCode(word), code);
    }
    // Going back from a shared code gives one name, EX, so the printed form does not keep the word
    // that was read. A code outside the table gives null.
    EXPECT_STREQ(OperatorName(1602), "EX");
    EXPECT_EQ(OperatorName(999), nullptr);
}

TEST(DisplayRecord, PrintsItsSlots)
{
    // `fill` sets up a fresh record, so slots it leaves alone show their initial values: Tf prints
    // -1 for number 0. In the re case -1 is a real operand and prints just the same.
    struct Case {
        const char* name;
        std::function<void(CDisplayRecord&)> fill;
        const char* line;
    };
    const Case cases[] = {
        {"Tf keeps number 0 empty", [](CDisplayRecord& r) {
             r.code = 705;
             r.SetName(0, "F1");
             r.number[1] = 12;
         }, "705 Tf -1 12 0:/F1"},
        {"Tj with a zero byte", [](CDisplayRecord& r) {
             r.code = 901;
             // The length is passed because the text holds a zero byte, at which a C string would
             // end.
             r.SetString(0, "a\0b", 3);
         }, "901 Tj 0:<610062>"},
        {"empty string", [](CDisplayRecord& r) {
             r.code = 902;
             r.SetString(0, "", 0);
         }, "902 ' 0:<>"},
        {"re with negative operands", [](CDisplayRecord& r) {
             r.code = 307;
             r.number = {-1, -1, 20.5, 30, -1, -1};
         }, "307 re -1 -1 20.5 30"},
        {"scn with a pattern name after three numbers", [](CDisplayRecord& r) {
             r.code = 1106;
             r.number[0] = 0.1;
             r.number[1] = 0.2;
             r.number[2] = 0.3;
             r.SetName(3, "P0");
         }, "1106 scn 0.1 0.2 0.3 3:/P0"},
        {"d carries nothing", [](CDisplayRecord& r) { r.code = 105; }, "105 d"},
        {"TJ array", [](CDisplayRecord& r) {
             r.code = 904;
             const std::string text = "[(A) -120 (B)]";
             CMemoryByteSource source(text.data(), static_cast<int32_t>(text.size()));
             // The source and the lexer are gone when the lambda returns; the record keeps only
             // the parsed object.
             CPdfLexer lexer(&source);
             r.object = std::make_unique<CPdfObject>();
             lexer.ParseObject(r.object.get(), false, false);
         }, "904 TJ [ (A) -120 (B) ]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDisplayRecord record;
        c.fill(record);
        EXPECT_EQ(FormatDisplayRecord(record), c.line);
    }
}

TEST(DisplayRecord, ChainsAreReleasedWhole)
{
    // Freeing the first record releases the records behind it; a long chain needs no deep stack.
    auto* first = new CDisplayRecord;
    CDisplayRecord* tail = first;
    // The assignment runs from right to left: the new record is linked behind the old tail, then
    // becomes the tail.
    for (int i = 0; i < 200000; ++i) tail = tail->next = new CDisplayRecord;
    // Free releases what follows and leaves the record itself, which is why it is deleted
    // separately.
    first->Free();
    EXPECT_EQ(first->next, nullptr);
    delete first;

    // Lists: destroying the first of a cache destroys those behind; a detached one only itself.
    auto* list = new CDisplayList;
    for (int i = 0; i < 3; ++i) list->Append(new CDisplayRecord);
    ASSERT_NE(list->first, list->last);
    list->next = new CDisplayList;
    list->next->next = new CDisplayList;
    CDisplayList* second = list->next;
    // Unlinking before the delete is what saves the lists behind, since a list takes its followers
    // with it.
    list->next = nullptr;
    delete list; // the second and third stay
    // Appending shows that the second list is still usable; deleting it then also frees the third.
    second->Append(new CDisplayRecord);
    delete second;

    CDisplayList taken;
    taken.Append(new CDisplayRecord);
    // The records change owner here. The list forgets them, so they must be deleted by hand and
    // are not freed again when `taken` goes out of scope.
    CDisplayRecord* records = taken.TakeRecords();
    EXPECT_EQ(taken.first, nullptr);
    EXPECT_EQ(taken.last, nullptr);
    delete records;
}
