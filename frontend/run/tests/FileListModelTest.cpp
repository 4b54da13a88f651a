/*
 * Exercises the file list through its public calls on small fake PDFs: paths are chosen or
 * dropped, rows are edited, removed and switched between output kinds, and whole columns or single
 * rows are then compared with what a user should see. GoogleTest builds a new fixture for each
 * test, so the scratch folder, log and model start fresh. Where one test runs several cases, it
 * makes a local list on the shared manager so that no row carries over. The two range tests need
 * no fixture, as they only pass text to free functions.
 */
#include "frontend/run/FileListModel.h"

#include "frontend/run/tests/RunFixtures.h"

#include <gtest/gtest.h>

using namespace quillbox;
using namespace quillbox::testing;

namespace {

// Members are built in the order they stand here, which the fixture relies on: the scratch folder
// must exist before documents are written into it, and the log and manager before the model that
// uses them. Destruction runs backwards, so the model goes first and the folder last.
struct ListFixture : ::testing::Test {
    ScratchFolder scratch;
    LogLines log;
    PdfConvMgr manager{kFakeLibraries, {}};
    FileListModel model{manager, log.Function()};
    std::string plain = WriteDocument(scratch.path() / "plain.pdf", "pages=10");
    std::string locked = WriteDocument(scratch.path() / "locked.pdf", "pages=4 password=pw");
    std::string damaged = WriteDocument(scratch.path() / "damaged.pdf", "damaged");
};

// Reads one text column from top to bottom. The pointer to member picks the field, so a test can
// compare a column in one go and a failure prints all its cells.
std::vector<std::string> Column(const FileListModel& model, std::string FileRow::*field) {
    std::vector<std::string> values;
    for (const FileRow& row : model.Rows()) values.push_back(row.*field);
    return values;
}

}  // namespace

TEST_F(ListFixture, AddingListsEachPathStringOnce) {
    model.SetOutputKind(OutputKind::Word);
    const std::string other = scratch.path().string() + "/./plain.pdf";  // the same file, written otherwise
    // Three of the five paths are added: the second plain is a repeat and missing.pdf was never
    // written. The path in other counts, because paths are compared as strings and not by the file
    // they reach.
    EXPECT_EQ(model.AddChosen({plain, plain, scratch / "missing.pdf", other, locked}), 3);
    EXPECT_EQ(Column(model, &FileRow::path), (std::vector<std::string>{plain, other, locked}));
    EXPECT_EQ(Column(model, &FileRow::name), (std::vector<std::string>{"plain", "plain", "locked"}));
    // The fake documents are a few bytes long, so their size in KB reads 0.
    EXPECT_EQ(Column(model, &FileRow::sizeText), (std::vector<std::string>{"0 KB", "0 KB", "0 KB"}));
    EXPECT_TRUE(log.Has("Drop FilePath:" + plain));
    EXPECT_TRUE(log.Has("Drop FileName:" + other + " cl:3"));
    EXPECT_EQ(model.AddChosen({plain}), 0);

    // Only the last drop is taken. The first is listed already, UP.PDF exists but has its
    // extension in capitals, and the third is a folder.
    struct Case {
        std::string path;
        bool added;
    } drops[] = {{plain, false}, {WriteDocument(scratch.path() / "UP.PDF", "pages=1"), false},
                 {scratch.path().string(), false}, {WriteDocument(scratch.path() / "new.pdf", "pages=1"), true}};
    for (const Case& c : drops) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(model.AddDropped(c.path), c.added);
    }
    // Three chosen rows and the one accepted drop make four.
    EXPECT_EQ(model.RowCount(), 4);
}

// Checks the same three files under each output kind. Word and Image let the user type a password
// into the locked row's status cell and show a range for every row. Text and Html show NA for the
// locked file and have no ranges at all.
TEST_F(ListFixture, RowsShowWhatTheDocumentNeeds) {
    struct Case {
        OutputKind kind;
        std::vector<std::string> status, pages, range;
        bool lockedEditable;
    } cases[] = {
        {OutputKind::Word, {"Ready", "Need Password", "Error"}, {"10", "", ""}, {"All", "All", "All"}, true},
        {OutputKind::Image, {"Ready", "Need Password", "Error"}, {"10", "", ""}, {"All", "All", "All"}, true},
        {OutputKind::Text, {"Ready", "NA", "Error"}, {"10", "", ""}, {"NA", "NA", "NA"}, false},
        {OutputKind::Html, {"Ready", "NA", "Error"}, {"10", "", ""}, {"NA", "NA", "NA"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.kind));
        FileListModel list(manager);
        // The kind is set before the files are added, so this covers rows made for that kind.
        // OutputKindSwitches covers rows that change kind later.
        list.SetOutputKind(c.kind);
        list.AddChosen({plain, locked, damaged});
        EXPECT_EQ(Column(list, &FileRow::status), c.status);
        EXPECT_EQ(Column(list, &FileRow::pageCount), c.pages);
        EXPECT_EQ(Column(list, &FileRow::range), c.range);
        const auto rows = list.Rows();
        EXPECT_EQ(rows[1].statusEditable, c.lockedEditable);
        // Holds for all four kinds: under Text and Html the status reads NA, yet the row still
        // records that the file is locked.
        EXPECT_TRUE(rows[1].needsPassword);
        // A file that cannot be read never asks for a password.
        EXPECT_TRUE(rows[2].unreadable);
        EXPECT_FALSE(rows[2].needsPassword);
        EXPECT_FALSE(rows[2].statusEditable);
        EXPECT_FALSE(rows[2].unreadableReason.empty());
    }
    // Each list is gone by now, so 0 means that reading the files left no document open in the
    // renderer. OpenHandles also gives 0 when the renderer library is not loaded, and -1 when it
    // has no counter.
    EXPECT_EQ(OpenHandles(), 0);
}

// An empty list has two states, both with a row count of 0. The placeholder shows at the start and
// after Clear, but not after the last row is removed one by one.
TEST_F(ListFixture, PlaceholderComesAndGoes) {
    EXPECT_TRUE(model.ShowsPlaceholder());
    model.Remove(0);  // nothing to remove while only the placeholder shows
    EXPECT_TRUE(model.ShowsPlaceholder());
    model.AddChosen({plain});
    EXPECT_FALSE(model.ShowsPlaceholder());
    model.Remove(0);
    EXPECT_FALSE(model.ShowsPlaceholder());
    EXPECT_EQ(model.RowCount(), 0);
    model.AddChosen({plain, locked});
    model.Clear();
    EXPECT_TRUE(model.ShowsPlaceholder());
    EXPECT_EQ(model.RowCount(), 0);
    model.AddChosen({locked});
    bool needs = false;
    EXPECT_EQ(model.GetRowPassword(0, needs), "");  // Clear forgot the stored passwords
    EXPECT_TRUE(needs);
}

// Everything typed into or stored for a row has to move up with it. Row 2 gets a password, a range
// and a link, row 1 is removed, and all of these must then be found at index 1.
TEST_F(ListFixture, RemovingAMiddleRowKeepsLaterRowsWhole) {
    model.SetOutputKind(OutputKind::Word);
    const std::string second = WriteDocument(scratch.path() / "second.pdf", "pages=2 password=two");
    model.AddChosen({plain, locked, second});
    ASSERT_TRUE(model.EditPassword(2, "two"));
    // A refused password must leave no trace on the row below once this row is removed.
    EXPECT_FALSE(model.EditPassword(1, "wrong"));
    model.EditRange(2, "1-1");
    model.SetLink(2, "second", "/out/second.rtf");
    model.Remove(1);
    ASSERT_EQ(model.RowCount(), 2);
    const FileRow row = *model.Row(1);
    EXPECT_EQ(row.path, second);
    // The "-" stands for no password at all, so a lost password fails differently from an empty
    // one.
    EXPECT_EQ(row.password.value_or("-"), "two");
    EXPECT_EQ(row.pageCount, "2");
    EXPECT_EQ(row.range, "1-1");
    EXPECT_TRUE(row.rangeEditable);
    // Once its password is accepted, the row no longer offers the status cell for typing.
    EXPECT_FALSE(row.statusEditable);
    EXPECT_EQ(row.linkTarget, "/out/second.rtf");
    bool needs = false;
    EXPECT_EQ(model.GetRowPassword(1, needs), "two");
    // The flag tells whether the file is locked, not whether a password is still missing, so it
    // stays true with "two" stored.
    EXPECT_TRUE(needs);
    EXPECT_EQ(model.GetRowPassword(0, needs), "");
    EXPECT_FALSE(needs);
}

TEST_F(ListFixture, OutputKindSwitches) {
    // A change of kind rebuilds the rows: the range goes back to All or NA and the link is
    // dropped. Setting the same kind again changes nothing, so Word to Word keeps the range "2-3"
    // and the link, whose text "plain" fills the status cell.
    struct Case {
        OutputKind from, to;
        bool typedPassword;
        std::vector<std::string> status, range;
        bool rangeEditable, lockedStatusEditable, linkKept;
    } cases[] = {
        {OutputKind::Html, OutputKind::Word, false, {"Ready", "Need Password"}, {"All", "All"}, true, true, false},
        {OutputKind::Html, OutputKind::Image, true, {"Ready", "Ready"}, {"All", "All"}, true, false, false},
        {OutputKind::Word, OutputKind::Word, false, {"plain", "Need Password"}, {"2-3", "All"}, true, true, true},
        {OutputKind::Word, OutputKind::Text, false, {"Ready", "NA"}, {"NA", "NA"}, false, false, false},
        {OutputKind::Image, OutputKind::Html, true, {"Ready", "NA"}, {"NA", "NA"}, false, false, false},
        {OutputKind::Text, OutputKind::Text, false, {"plain", "NA"}, {"NA", "NA"}, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(int(c.from)) + " to " + std::to_string(int(c.to)));
        FileListModel list(manager);
        list.SetOutputKind(c.from);
        list.AddChosen({plain, locked});
        // The password is typed under the old kind. From Html to Image it still counts and the
        // locked file reads Ready; from Image to Html the row reads NA even so.
        if (c.typedPassword) list.EditPassword(1, "pw");
        // Has no effect on lists without ranges: Text to Text still shows NA afterwards.
        list.EditRange(0, "2-3");
        list.SetLink(0, "plain", "/out/plain");
        list.SetOutputKind(c.to);
        EXPECT_EQ(list.Kind(), c.to);
        EXPECT_EQ(Column(list, &FileRow::status), c.status);
        EXPECT_EQ(Column(list, &FileRow::range), c.range);
        const auto rows = list.Rows();
        EXPECT_EQ(rows[0].rangeEditable, c.rangeEditable);
        EXPECT_EQ(rows[1].statusEditable, c.lockedStatusEditable);
        EXPECT_EQ(rows[0].linkTarget.empty(), !c.linkKept);
    }
}

// Both ends are held within the page count and the end never falls below the start: of 10 pages,
// "3-200" gives 3-10, "7-3" gives 7-7 and "12-5" gives 10-10. Text without two numbers around a
// dash becomes the fallback passed last, here "All". With no page count, "3-5" shrinks to its
// start, 3-3.
TEST(RangeCellTest, TypedRangesAreCorrected) {
    struct Case {
        const char* typed;
        const char* pages;
        const char* cell;
    } cases[] = {
        {"3-200", "10", "3-10"}, {"7-3", "10", "7-7"},  {"-4", "10", "All"},  {"4-", "10", "All"},
        {"", "10", "All"},       {"5", "10", "All"},    {"2-4", "10", "2-4"}, {"12-200", "10", "10-10"},
        {"12-5", "10", "10-10"}, {"3-5", "", "3-3"},    {"1-10", "10", "1-10"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(CorrectRangeText(c.typed, c.pages, "All"), c.cell);
    }
}

// A cell without numbers gives 0 and 0, and a single page gives both ends. "e.g 1-4" does not
// begin with a number, so only its end is read. The end is capped at the page count: "2-9" of 5
// pages ends at 5, and without a count it ends at 0.
TEST(RangeCellTest, RangesReadAsTheRunReadsThem) {
    struct Case {
        const char* cell;
        const char* pages;
        int first, last;
    } cases[] = {{"All", "5", 0, 0}, {"e.g 1-4", "5", 0, 4}, {"2-3", "5", 2, 3},
                 {"2-9", "5", 2, 5}, {" 4", "5", 4, 4},      {"2-3", "", 2, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cell);
        // Starting from -1 proves that both results are written, since 0 is a valid answer.
        int first = -1, last = -1;
        ReadPageRange(c.cell, c.pages, first, last);
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(last, c.last);
    }
}

// Rows 0 and 2 both get the range "2-3", but only row 0 has a link. The refresh leaves the linked
// row alone and puts the others back to their plain status and "All".
TEST_F(ListFixture, LanguageRefreshResetsRowsThatAreNoLinks) {
    model.SetOutputKind(OutputKind::Word);
    const std::string other = WriteDocument(scratch.path() / "other.pdf", "pages=3");
    model.AddChosen({plain, locked, other});
    model.EditRange(0, "2-3");
    model.EditRange(2, "2-3");
    model.SetLink(0, "plain", "/out/plain.rtf");
    model.RefreshRowStatus();
    EXPECT_EQ(Column(model, &FileRow::status), (std::vector<std::string>{"plain", "Need Password", "Ready"}));
    EXPECT_EQ(Column(model, &FileRow::range), (std::vector<std::string>{"2-3", "All", "All"}));
}
