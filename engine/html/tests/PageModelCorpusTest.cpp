// Every page of the generated corpus loads as the HTML conversion loads it, is analysed and
// builds its page model, in positioned mode and with semantic lists; the checks are the
// sanitizers' and the model's own: no empty text phrase, every zone inside its block, rows
// downwards. Absent files make the test skip.
#include "engine/html/PageBuilder.h"

#include "engine/layout/segments/BSegment.h"
#include "engine/layout/subpages/BSubpage.h"
#include "engine/page/model/CEDOCDocument.h"
#include "engine/page/model/CEDOCPage.h"
#include "engine/page/model/CEDOCPhrase.h"
#include "engine/page/model/InstalledFontTable.h"
#include "engine/reader/CosInterface.h"
#include "engine/rtf/loader/ConversionSettings.h"
#include "engine/rtf/loader/PdfConverter.h"
#include "platform/text/TextCodec.h"
#include "testsupport/CorpusFiles.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace html;

namespace {

std::vector<std::string> GeneratedCorpus()
{
    std::vector<std::string> files = testsupport::OpenableCorpusFiles();
    std::erase_if(files, [](const std::string& file) { return file.rfind(TIDE_CORPUS_DIR, 0) != 0; });
    if (files.empty())
        files.push_back("");
    return files;
}

struct Counts {
    int emptyPhrases = 0;
    int zonesOutside = 0;
    int rowsUpwards = 0;
    int zones = 0;
};

void CheckPhrases(const Owned<CPXPhraseBase>& phrases, Counts& counts)
{
    for (const auto& phrase : phrases)
        if (phrase->kind == CPXPhraseBase::kText && static_cast<const CPXPhrase&>(*phrase).source->text.IsEmpty())
            ++counts.emptyPhrases;
}

bool Inside(const CPXRect& inner, const CPXRect& outer)
{
    return inner.IsEmpty() || (inner.left >= outer.left && inner.right <= outer.right && inner.top <= outer.top &&
                               inner.bottom >= outer.bottom);
}

void CheckBlock(const CPXBlock& block, Counts& counts)
{
    for (const auto& child : block.children) {
        if (!Inside(*child, block))
            ++counts.zonesOutside;
        if (const auto* inner = dynamic_cast<const CPXBlock*>(child.get())) {
            CheckBlock(*inner, counts);
            continue;
        }
        ++counts.zones;
        if (const auto* para = dynamic_cast<const CPXParaBlock*>(child.get()))
            CheckPhrases(para->phrases, counts);
        else if (const auto* lines = dynamic_cast<const CPXListBlock*>(child.get()))
            for (const auto& line : lines->lines)
                CheckPhrases(line->phrases, counts);
        else if (const auto* table = dynamic_cast<const CPXTableBlock*>(child.get()))
            for (size_t i = 0; i < table->rows.size(); ++i) {
                if (i > 0 && table->rows[i]->top > table->rows[i - 1]->top)
                    ++counts.rowsUpwards;
                for (const auto& cell : table->rows[i]->cells)
                    CheckPhrases(cell->phrases, counts);
            }
    }
}

class PageModelCorpus : public testing::TestWithParam<std::string> {};

TEST_P(PageModelCorpus, EveryPageBuildsItsModel)
{
    if (GetParam().empty())
        GTEST_SKIP() << "no corpus folder";
    static const InstalledFontTable installed;
    for (const int modeFlags : {0, HTML4ConversionSettings::kSemanticLists}) {
        SCOPED_TRACE(modeFlags);
        CosDocRef doc;
        CosOpenDocument(doc, platform::Utf8ToUtf16(GetParam()).c_str(), "\0");
        ConversionSettings loading;
        loading.buildFormFields = true;
        PdfConverter converter;
        HTML4ConversionSettings settings;
        settings.modeFlags = modeFlags;
        HtmlStyleSheet sheet;
        Counts counts;
        for (int i = 0; i < CosDocGetPageCount(doc); ++i) {
            SCOPED_TRACE(testing::Message() << "page " << i + 1);
            std::vector<std::string> messages;
            const auto document = converter.LoadPage(doc, i, loading, "", &messages, u"", &installed);
            if (!document)
                continue;
            for (ListPosition p = document->pages.GetHeadPosition(); p;) {
                CEDOCPage& page = *static_cast<CEDOCPage*>(document->pages.GetNextValue(p));
                BSubpage root;
                CEDOCObList boxes(10);
                {
                    CPXPage model(&page);
                    EXPECT_EQ(BuildHtmlPage(sheet, root, boxes, page, model, settings), 1);
                    CheckBlock(model.root, counts);
                    for (const auto& box : model.textBoxes)
                        CheckPhrases(box->phrases, counts);
                }
                root.ReleaseSegments();
                while (!boxes.IsEmpty())
                    delete static_cast<BSegment*>(boxes.RemoveHead());
            }
        }
        EXPECT_EQ(counts.emptyPhrases, 0);
        EXPECT_EQ(counts.zonesOutside, 0);
        EXPECT_EQ(counts.rowsUpwards, 0);
        EXPECT_LE(settings.ruleBudget, 4094);
    }
}

INSTANTIATE_TEST_SUITE_P(Corpus, PageModelCorpus, testing::ValuesIn(GeneratedCorpus()), testsupport::CorpusCaseName);

} // namespace
