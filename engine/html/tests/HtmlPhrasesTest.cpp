// Text phrases as HTML: escaping of text and attribute values, links percent-encoded as UTF-8
// or to a page of the document, spans by class or inline style, plain mode's B, I and U.
#include "engine/html/HtmlLeaves.h"

#include "engine/layout/tests/kit/ModelFactory.h"
#include "engine/page/model/CEDOCHyperlink.h"

#include <gtest/gtest.h>

#include <string>

using namespace html;
using layout_test::ModelFactory;

TEST(HtmlPhrases, EscapingKeepsMarkupOutOfTextAndValues)
{
    struct Case {
        std::u16string text;
        std::string expected;
    };
    const Case cases[] = {
        {u"a<b & \"c\"", "a&lt;b &amp; &quot;c&quot;"},
        {u"caf\u00e9 \u4e2d", "caf\xC3\xA9 \xE4\xB8\xAD"},
        // A pair is one character; a half on its own stays visible as its reference.
        {u"\U0001D11E", "\xF0\x9D\x84\x9E"},
        {std::u16string(1, u'\xD834') + u"x", "&#55348;x"},
        {u"x" + std::u16string(1, u'\xDD1E'), "x&#56606;"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EscapeHtmlText(c.text), c.expected);
}

TEST(HtmlPhrases, LinksSpansAndPlainMarks)
{
    ModelFactory factory;
    CEDOCFont* boldItalic = factory.Font(0.5f, 0, 0, CEDOCFont::kTrueType, CEDOCFont::kBold | CEDOCFont::kItalic);
    struct Case {
        const char* name;
        int linkKind; // 0: no link
        std::u16string target;
        int targetPage;
        bool plain;
        int fontClass;
        bool inlineFont;
        std::string expected;
    };
    const Case cases[] = {
        {"url", CEDOCHyperlink::HL_URL, u"http://example.org/a b/caf\u00e9?x=1&y=\"2\"", -1, false, -1, false,
         "<A href=\"http://example.org/a%20b/caf%C3%A9?x=1&amp;y=%222%22\">Fish &amp; chips</A>"},
        // The target's bytes as the PDF string held them: UTF-8 stays UTF-8.
        {"url bytes", CEDOCHyperlink::HL_URL, u"http://example.org/caf\u00c3\u00a9", -1, false, -1, false,
         "<A href=\"http://example.org/caf%C3%A9\">Fish &amp; chips</A>"},
        {"file", CEDOCHyperlink::HL_FILE, u"notes 2.pdf", -1, false, 4, false,
         "<A href=\"notes%202.pdf\"><SPAN class=\"ft4\">Fish &amp; chips</SPAN></A>"},
        {"page", CEDOCHyperlink::HL_PDF, u"", 2, false, -1, true,
         "<A href=\"#page_3\"><SPAN style=\"line-height: 9px;\">Fish &amp; chips</SPAN></A>"},
        {"script", CEDOCHyperlink::HL_URL, u" JavaScript:alert(1)", -1, false, -1, false, "Fish &amp; chips"},
        {"plain", 0, u"", -1, true, 4, true, "<B><I>Fish &amp; chips</I></B>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CEDOCHyperlink link(c.linkKind, c.target.c_str(), c.targetPage, CEDOCRect(0, 10, 10, 0), 1);
        CPXPhrase phrase;
        phrase.source = factory.Phrase(u"Fish & chips", 100, 500, 10, c.plain ? boldItalic : nullptr);
        if (c.linkKind) {
            phrase.source->state = 10;
            phrase.source->linkedObject = &link;
        }
        phrase.fontClass = c.fontClass;
        if (c.inlineFont) {
            phrase.inlineFont = std::make_unique<CHTMLFontProps>();
            phrase.inlineFont->lineHeight = 9;
        }
        HTML4ConversionSettings settings;
        if (c.plain)
            settings.modeFlags = HTML4ConversionSettings::kPlainMode | HTML4ConversionSettings::kSemanticLists;
        TextSink html;
        WriteTextPhrase(html, settings, phrase);
        EXPECT_EQ(html, c.expected);
    }
}
