// The reasons a Home page row gives for a file the page renderer cannot open, and the encryption
// check behind them.
#include <gtest/gtest.h>

#include "frontend/pages/PageMain.h"

#include "engine/api/tideconv/PdfEncryption.h"
#include "frontend/controls/DragListCtrl.h"
#include "frontend/converters/PdfConvMgr.h"
#include "frontend/pages/tests/WidgetFixtures.h"

#include <QTableWidgetItem>

namespace quillbox::testing {

namespace {

// Which encryption dictionaries the converters cannot read, as the reason of an unreadable row
// tells them; every other file reads as damaged.
TEST(UnsupportedEncryption, ReadsTheDictionaryTheTrailerNames) {
    // Each case feeds raw bytes, not a whole valid document, so one parsing rule is tested at a
    // time. In the case "referenced, revision 5" the text "52 0 obj" also occurs inside "152 0
    // obj", whose /V 4 would give an empty answer; the object number has to match as a whole. In
    // "the last update's dictionary" object 4 is defined twice, and the later /V 2 counts, not the
    // earlier /V 5.
    struct Case {
        const char* name;
        std::string bytes;
        // The exact text expected back. Empty means there is nothing to report: the encryption is
        // one the converters read, or no complete encryption dictionary was found.
        std::string found;
    } cases[] = {
        {"inline AES-256", "%PDF-1.7\ntrailer << /Size 3 /Encrypt << /Filter /Standard /V 5 /R 6 >> >>", "AES-256"},
        {"referenced, revision 5",
         "%PDF-1.7\n152 0 obj << /V 4 >> endobj\n52 0 obj\n<< /Filter/Standard/R 5/V 5>>\nendobj\n"
         "trailer << /Encrypt 52 0 R /Root 1 0 R >>",
         "AES-256"},
        {"strings with brackets before the version",
         "%PDF-1.4\n7 0 obj << /O (a>>b\\)c(d)) /U <3e3e> /CF << /StdCF << /CFM /AESV3 >> >> /V 5 >> endobj\n"
         "trailer << /Encrypt 7 0 R >>",
         "AES-256"},
        {"the last update's dictionary",
         "%PDF-1.7\n4 0 obj << /V 5 /R 6 >> endobj\n4 0 obj << /V 2 /R 3 >> endobj\ntrailer << /Encrypt 4 0 R >>", ""},
        {"another handler", "%PDF-1.5\ntrailer << /Encrypt << /Filter /PubSec /V 4 >> >>",
         "the /PubSec security handler"},
        {"an unknown version", "%PDF-1.5\ntrailer << /Encrypt << /Filter /Standard /V 3 /R 4 >> >>",
         "an unknown method (version 3)"},
        {"a version too large", "%PDF-1.5\ntrailer << /Encrypt << /V 99999999999999999999 >> >>", "an unknown method"},
        {"AES-128", "%PDF-1.6\ntrailer << /Encrypt << /Filter /Standard /V 4 /R 4 /CF << /StdCF << /CFM /AESV2 >> >> >> >>",
         ""},
        {"RC4", "%PDF-1.4\ntrailer << /Encrypt << /Filter /Standard /V 2 /R 3 >> >>", ""},
        {"only /EncryptMetadata", "%PDF-1.7\n<< /EncryptMetadata false /V 5 >>", ""},
        {"no header", "trailer << /Encrypt << /Filter /Standard /V 5 >> >>", ""},
        {"a dictionary cut short", "%PDF-1.7\ntrailer << /Encrypt << /Filter /Standard /V", ""},
        {"a missing object", "%PDF-1.7\ntrailer << /Encrypt 9 0 R >>", ""},
    };
    // EXPECT rather than ASSERT lets the remaining cases run after a mismatch, and the name tells
    // which one failed.
    for (const Case& c : cases) EXPECT_EQ(tideconv::UnsupportedEncryption(c.bytes), c.found) << c.name;
}

// Drives the page through the list's drop signal, so the reason travels the real path from
// UnreadableReason to the tooltip.
TEST(UnreadableRow, TheTooltipSaysWhy) {
    ScratchFolder scratch;
    ScriptedDialogs dialogs;
    CPageMain page(std::make_unique<PdfConvMgr>(kFakeLibraries, nullptr), dialogs);
    page.SelectKind(OutputKind::Word);
    const std::string aes =
        WriteDocument(scratch.path() / "aes.pdf", "damaged\ntrailer << /Encrypt << /Filter /Standard /V 5 /R 6 >> >>");
    emit page.List().FileDropped(QString::fromStdString(WriteDocument(scratch.path() / "bad.pdf", "damaged")));
    emit page.List().FileDropped(QString::fromStdString(aes));
    // An ASSERT, because the checks below dereference items of rows 0 and 1, which would be null
    // if a drop had been refused.
    ASSERT_EQ(page.List().rowCount(), 2);
    EXPECT_EQ(page.List().CellText(1, 4), "Error");
    // Both tooltips are compared word for word with the texts built in UnreadableReason, so a
    // change of wording there has to be made here too.
    EXPECT_EQ(page.List().item(0, 4)->toolTip(), "the file cannot be read as a PDF document");
    EXPECT_EQ(page.List().item(1, 4)->toolTip(),
              "the file is a PDF document encrypted with AES-256, which the converters do not support");
    // The real AES-256 files of the corpus.
    for (const char* name : {"enc-aes-256", "enc-aes-256-r5", "enc-aes-256-utf8", "enc-owner-only-aes-256"}) {
        const fs::path file = fs::path(TIDE_CORPUS_DIR) / "pdf" / (std::string(name) + ".pdf");
        // A corpus file that is not present is passed over, so the test also runs without the
        // corpus.
        if (fs::exists(file)) {
            EXPECT_EQ(tideconv::UnsupportedEncryptionOfFile(file.string()), "AES-256") << name;
        }
    }
    // For these the answer must be empty, which makes UnreadableReason fall back to its general
    // text instead of blaming the encryption.
    for (const char* name : {"enc-aes-128", "enc-rc4-40", "text-multipage", "broken-xref"}) {
        const fs::path file = fs::path(TIDE_CORPUS_DIR) / "pdf" / (std::string(name) + ".pdf");
        if (fs::exists(file)) {
            EXPECT_EQ(tideconv::UnsupportedEncryptionOfFile(file.string()), "") << name;
        }
    }
}

}  // namespace

}  // namespace quillbox::testing
