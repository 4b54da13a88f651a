// Form fields of real forms, extracted page by page with form fields on: the generated form
// with its known names, kinds and values, and the LibreOffice forms of the real-world corpus.
#include "engine/page/extract/ExtractPage.h"
#include "engine/page/model/CEDOCDocument.h"
#include "engine/page/model/CEDOCFormField.h"
#include "engine/page/model/CEDOCPage.h"
#include "engine/reader/CosHandles.h"
#include "engine/reader/CosInterface.h"
#include "platform/text/TextCodec.h"
#include "testsupport/CorpusFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Runs page extraction over PDF files on disk and compares the form fields it leaves in the
// document model with known lists. FieldsOf extracts all pages of a file into one document and
// copies what the tests need into these plain values, which stay valid after the document is gone.
// TypeOf and ValueOf then translate them into the words of the truth file. Fields are grouped by
// name first, since a radio group arrives as one field per widget. Tests skip themselves when
// their files are not there.
struct Field {
    std::string name;
    int kind;
    int flags;
    std::string value;
    std::string onState;
};

// Keeps only the low byte of each unit, which is enough for ASCII names and values. A unit above
// 0xFF would lose its high part.
std::string Bytes(const CEDOCString& text)
{
    std::string out;
    for (int i = 0; i < text.GetLength(); ++i)
        out.push_back(static_cast<char>(text.GetAt(i)));
    return out;
}

// Every field that page extraction makes on every page with option 0x1000.
std::vector<Field> FieldsOf(const std::string& path)
{
    CosDocRef doc;
    const std::u16string wide = platform::Utf8ToUtf16(path);
    CosOpenDocument(doc, wide.c_str(), "\0");
    CosObjRef catalog;
    CosDocGetRoot(catalog, doc);
    CEDOCDocument document;
    std::vector<Field> fields;
    for (int i = 0; i < CosDocGetPageCount(doc); ++i) {
        CosObjRef page;
        CosDocGetPage(page, doc, i);
        // The function returns a value, so ASSERT cannot be used here. A page that fails is
        // reported and the others are still extracted.
        EXPECT_EQ(ExtractPage(page, catalog, &document, 0x1000, "", 50000, nullptr, nullptr), 0);
    }
    // GetNextValue moves the position on as it returns the element, and a null position ends the
    // loop.
    for (auto pages = document.pages.GetHeadPosition(); pages;) {
        const auto* page = static_cast<const CEDOCPage*>(document.pages.GetNextValue(pages));
        for (auto position = page->formFields.GetHeadPosition(); position;) {
            const auto* f = static_cast<const CEDOCFormField*>(page->formFields.GetNextValue(position));
            fields.push_back({Bytes(f->name), f->fieldKind, f->flags, Bytes(f->value), Bytes(f->text2)});
        }
    }
    return fields;
}

// What the truth file calls a field's type and value, from one or more widgets of one name.
std::string TypeOf(const Field& f)
{
    switch (f.kind) {
    case CEDOCFormField::kTextField:
        return (f.flags & CEDOCFormField::kMultiLine) ? "text-multiline" : "text";
    case CEDOCFormField::kCheckBox:
        return "checkbox";
    case CEDOCFormField::kRadioButton:
        return "radio";
    case CEDOCFormField::kChoice:
        return "choice";
    default:
        return "button";
    }
}

// The list must not be empty, because front() is read first. A check box or radio group takes the
// state name of its first widget that is on, or Off if there is none.
std::string ValueOf(const std::vector<Field>& widgets)
{
    const Field& first = widgets.front();
    if (first.kind != CEDOCFormField::kCheckBox && first.kind != CEDOCFormField::kRadioButton)
        return first.value;
    for (const Field& w : widgets)
        if (w.flags & CEDOCFormField::kOn)
            return w.onState;
    return "Off";
}

TEST(FormFieldCorpusTest, GeneratedFormGivesItsFields)
{
    const std::string path = testsupport::CorpusPdf("form-acroform.pdf");
    const std::string truthPath = std::filesystem::path(path).parent_path().parent_path() / "truth/form-acroform.fields.tsv";
    if (!std::filesystem::exists(path) || !std::filesystem::exists(truthPath))
        GTEST_SKIP() << "corpus not present";
    std::map<std::string, std::vector<Field>> byName;
    // Widgets of one name end up in one vector, in the order of extraction.
    for (const Field& f : FieldsOf(path))
        byName[f.name].push_back(f);

    std::ifstream truth(truthPath);
    std::string line;
    std::getline(truth, line); // header
    int rows = 0;
    while (std::getline(truth, line)) {
        if (line.empty())
            continue;
        ++rows;
        std::istringstream cells(line);
        std::string name, type, value;
        std::getline(cells, name, '\t');
        std::getline(cells, type, '\t');
        std::getline(cells, value, '\t');
        SCOPED_TRACE(name);
        // Must come before byName[name], which would insert an empty vector for a missing name and
        // leave front() with nothing to read.
        ASSERT_EQ(byName.count(name), 1u);
        const std::vector<Field>& widgets = byName[name];
        // Extraction has a single kind for combo and list boxes, so both words are mapped to
        // choice.
        const std::string expectedType = type == "combo" || type == "listbox" ? "choice" : type;
        EXPECT_EQ(TypeOf(widgets.front()), expectedType);
        EXPECT_EQ(ValueOf(widgets), value);
    }
    // Guards against a truth file without rows, which would let the loop pass unchecked. Together
    // with the next count it also shows that no field was found beyond those listed.
    EXPECT_EQ(rows, 7);
    EXPECT_EQ(byName.size(), 7u);
    // One field per widget of the radio group, each marked as sharing its name.
    ASSERT_EQ(byName["speed"].size(), 3u);
    for (const Field& f : byName["speed"])
        EXPECT_TRUE(f.flags & 0x400);
}

// The cups-filters banner forms: seventeen text fields, as the forms' AcroForm lists them.
TEST(FormFieldCorpusTest, LibreOfficeFormsGiveTheirFieldsByFullName)
{
    const std::set<std::string> expected = {
        "job-id", "job-title", "user", "printer-name", "printer-info", "time-at-creation", "time-at-processing",
        "job-originating-host-name", "banner-font", "banner-font-size", "job-uuid", "driver", "driver-version",
        "make-and-model", "security-context-user", "security-context-range-cur", "security-context-type",
    };
    int found = 0;
    for (const char* name : {"form_english.pdf", "form_russian.pdf"}) {
        const std::string path = std::string(TIDE_DEBIAN_CORPUS_DIR "/pdf/cups-filters/usr/share/cups/data/") + name;
        // One missing file is passed over, and the test is skipped only when neither was found.
        if (!std::filesystem::exists(path))
            continue;
        ++found;
        SCOPED_TRACE(name);
        std::set<std::string> names;
        for (const Field& f : FieldsOf(path)) {
            names.insert(f.name);
            EXPECT_EQ(f.kind, CEDOCFormField::kTextField);
        }
        // Comparing whole sets catches missing names as well as extra ones, though not a name that
        // occurs twice.
        EXPECT_EQ(names, expected);
    }
    if (found == 0)
        GTEST_SKIP() << "real-world corpus not present";
}

} // namespace
