// Links and form fields: numbering, URI cleaning, kind codes, groups, borders, cycles.
#include "htmlengine/reader/pages/Document.h"
#include "htmlengine/reader/pages/tests/OpenedDocument.h"

#include "testsupport/PdfBuilder.h"

#include <gtest/gtest.h>

#include <string>

using namespace glean;
using testsupport::PdfBuilder;

namespace {

using Opened = glean::testing::OpenedDocument;

// One page (3) whose Annots are objects 10 and up, given as their bodies; the catalog's
// AcroForm lists `fields` when not empty.
PdfBuilder WithAnnots(const std::vector<std::string>& annots, const std::string& fields = "")
{
    PdfBuilder pdf;
    std::string refs;
    for (std::size_t i = 0; i < annots.size(); ++i) {
        // Annotation i becomes object 10 + i, and refs lists them in the same order, which is the
        // order in which links are expected to be numbered.
        pdf.Object(10 + static_cast<int>(i), annots[i]);
        refs += std::to_string(10 + i) + " 0 R ";
    }
    // Without fields the catalog has no AcroForm entry at all, rather than one with an empty list.
    pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R" + (fields.empty() ? "" : " /AcroForm << /Fields [" + fields + "] >>") +
                      " >>");
    pdf.Object(2, "<< /Type /Pages /Count 1 /Kids [3 0 R] >>");
    pdf.Object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [" + refs + "] >>");
    return pdf;
}

std::string Links(CConvDocument& document)
{
    CPdfPage* page = document.LoadPageWithResources(1, false);
    std::string out;
    for (int32_t n = 0; n < page->annotList->LinkCount(); ++n) {
        float x1, y1, x2, y2;
        // Only the left edge goes into the text, cut to a whole number: 10.5 appears as 10. That
        // is enough to tell which annotation a link came from.
        page->annotList->GetLinkRect(n, &x1, &y1, &x2, &y2);
        out += std::to_string(n) + ":" + page->annotList->GetLinkUri(n) + "@" + std::to_string(int(x1)) + ";";
    }
    return out;
}

TEST(Annotations, LinksAreNumberedAndCleaned)
{
    struct Case {
        const char* name;
        std::vector<std::string> annots;
        const char* links;
    };
    // Left open after the URI key: each case adds the value and the two closing brackets, for the
    // action and for the annotation.
    const std::string link = "<< /Subtype /Link /Rect [10.5 20 30 40] /A << /S /URI /URI ";
    // Expected numbers count only the links that are kept. Text and widget annotations take none,
    // and a URI made up solely of braces and line breaks is dropped, so the link after it becomes
    // 0. One bad annotation or missing object must not cost its neighbours.
    const Case cases[] = {
        {"text, link, widget",
         {"<< /Subtype /Text >>", link + "(http://a.example/) >> >>", "<< /Subtype /Widget /FT /Tx >>"},
         "0:http://a.example/@10;"},
        {"line break and braces", {link + "(http://b.example/{x}\\n) >> >>"}, "0:http://b.example/x@10;"},
        {"only such characters", {link + "({}\\r) >> >>", link + "(http://c/) >> >>"}, "0:http://c/@10;"},
        {"action by reference", {"<< /Subtype /Link /Rect [5 0 9 9] /A 20 0 R >>"}, "0:http://e/@5;"},
        {"URI by reference", {link + "21 0 R >> >>"}, "0:http://f/@10;"},
        {"a damaged annotation is lost alone",
         {"<< /Subtype /Link 12 /A << /URI (http://x/) >> >>", link + "(http://a.example/) >> >>"},
         "0:http://a.example/@10;"},
        {"an annotation that is not there", {"<< /Subtype /Link /A 99 0 R >>", link + "(http://g/) >> >>"},
         "0:http://g/@10;"},
        {"UTF-16 URI", {link + "<FEFF0068007400740070003A002F002F0064002F> >> >>"}, "0:http://d/@10;"},
        {"no URI", {"<< /Subtype /Link /Dest [3 0 R /Fit] >>"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PdfBuilder pdf = WithAnnots(c.annots);
        // Objects 20 and 21 are in every case's file, though only the two by-reference cases point
        // to them. They leave numbers 10 to 19 for annotations.
        pdf.Object(20, "<< /S /URI /URI (http://e/) >>");
        pdf.Object(21, "(http://f/)");
        Opened opened(pdf);
        EXPECT_EQ(Links(*opened.document), c.links);
    }
    PdfBuilder pdf = WithAnnots({});
    Opened opened(pdf);
    CPdfPage* page = opened.document->LoadPageWithResources(1, false);
    // Starts at 1 so that the zeros checked below prove that GetLinkRect writes all four values
    // for an index with no link.
    float r[4] = {1, 1, 1, 1};
    page->annotList->GetLinkRect(5, &r[0], &r[1], &r[2], &r[3]);
    EXPECT_EQ(r[0] + r[1] + r[2] + r[3], 0.0f);
    EXPECT_EQ(page->annotList->GetLinkUri(5), "");
}

// "name kind group [kids]" of a field tree.
std::string Describe(const std::vector<std::unique_ptr<CPdfFormField>>& fields)
{
    // Kids are described by the same function inside brackets. A field without a name still prints
    // the blank after it, hence "[ 12 1; " in the radio case.
    std::string out;
    for (const auto& field : fields) {
        out += field->name + " " + std::to_string(field->kind) + " " + std::to_string(field->groupIndex);
        if (field->hasBorder) out += " border";
        if (!field->kids.empty()) out += " [" + Describe(field->kids) + "]";
        out += "; ";
    }
    return out;
}

TEST(Annotations, FieldKinds)
{
    struct Case {
        const char* name;
        std::vector<std::string> fields;
        const char* tree;
        bool textFields;
    };
    // Each field's flags select its kind: a text field gives 22 with none, 21 with 4096 and 23
    // with 4097 or 1. Kids without an FT of their own take their parent's kind. Radio kids get the
    // group number, which goes on from one field to the next: 1 under r, 2 under s, while the
    // parents show 0. A border width of 0 means no border. hasTextFields is true only for the case
    // holding kinds 21 and 22; 23 and 5 do not set it.
    const Case cases[] = {
        {"text kinds",
         {"<< /T (a) /FT /Tx >>", "<< /T (b) /FT /Tx /Ff 4096 >>", "<< /T (c) /FT /Tx /Ff 4097 >>"},
         "a 22 0; b 21 0; c 23 0; ", true},
        {"choices and buttons",
         {"<< /T (a) /FT /Ch >>", "<< /T (b) /FT /Ch /Ff 131072 >>", "<< /T (c) /FT /Ch /Ff 393216 >>",
          "<< /T (d) /FT /Btn /Ff 65536 >>", "<< /T (e) /FT /Btn >>", "<< /T (f) /FT /Sig >>", "<< /T (g) >>"},
         "a 33 0; b 32 0; c 31 0; d 11 0; e 13 0; f 4 0; g 0 0; ", false},
        {"radio group",
         {"<< /T (r) /FT /Btn /Ff 32768 /Kids [<< /F 4 >> << >>] >>", "<< /T (s) /FT /Btn /Ff 32768 /Kids [<< >>] >>"},
         "r 12 0 [ 12 1;  12 1; ]; s 12 0 [ 12 2; ]; ", false},
        {"hidden with kids", {"<< /T (h) /FT /Tx /F 2 /Kids [<< /T (k) >>] >>"}, "h 5 0 [k 5 0; ]; ", false},
        {"borders",
         {"<< /T (a) /FT /Tx /Ff 1 /BS << /W 0 >> >>", "<< /T (b) /FT /Tx /Ff 1 /BS << /S /U >> /MK << /BC [0 0 0] >> >>",
          "<< /T (c) /FT /Tx /Ff 1 /BS << /W 1 >> >>"},
         "a 23 0; b 23 0 border; c 23 0 border; ", false},
        {"UTF-16 name", {"<< /T <FEFF00E9> /FT /Tx /Ff 1 >>"}, "\xC3\xA9 23 0; ", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string refs;
        // Fields are objects 30 and up, clear of the page objects and the annotations. The catalog
        // needs the references first; the bodies are added afterwards.
        for (std::size_t i = 0; i < c.fields.size(); ++i) refs += std::to_string(30 + i) + " 0 R ";
        PdfBuilder pdf = WithAnnots({}, refs);
        for (std::size_t i = 0; i < c.fields.size(); ++i) pdf.Object(30 + static_cast<int>(i), c.fields[i]);
        Opened opened(pdf);
        // An assertion that stops the test, because the next line goes through this pointer.
        ASSERT_NE(opened.document->AcroForm().fieldList, nullptr);
        EXPECT_EQ(Describe(opened.document->AcroForm().fieldList->Fields()), c.tree);
        EXPECT_EQ(opened.document->hasTextFields, c.textFields);
    }
}

TEST(Annotations, FieldTreeCyclesEnd)
{
    PdfBuilder pdf = WithAnnots({}, "30 0 R");
    pdf.Object(30, "<< /T (a) /FT /Tx /Kids [31 0 R] >>");
    // Object 31 names both its parent and itself, so the tree holds a loop of two and a loop of
    // one.
    pdf.Object(31, "<< /T (b) /Kids [30 0 R 31 0 R] >>");
    Opened opened(pdf);
    // Each field appears once, and both references back are dropped. Field b has no FT, so its 22
    // comes from a.
    EXPECT_EQ(Describe(opened.document->AcroForm().fieldList->Fields()), "a 22 0 [b 22 0; ]; ");
}

} // namespace
