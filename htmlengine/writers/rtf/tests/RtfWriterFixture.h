#pragma once
// Pages for the RTF writer's tests: text pages made of runs, handed to the writer through a
// page source that also lets a test act when a page is asked for.
#include "htmlengine/reader/fonts/FontList.h"
#include "htmlengine/reader/fonts/PdfFont.h"
#include "htmlengine/writers/layout/tests/TextPageFixture.h"
#include "htmlengine/writers/rtf/RtfDxfWriter.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace glean::testing {

struct FakePage {
    HtmlPageBox box{612, 792, 0};
    std::unique_ptr<CTextPage> text;
};

class FakePageSource : public CHtmlPageSource {
public:
    std::vector<FakePage> pages;
    std::function<void(int32_t)> onTextPage;

    bool PageBox(int32_t n, HtmlPageBox& box) override
    {
        if (n < 1 || n > static_cast<int32_t>(pages.size())) return false;
        box = pages[static_cast<size_t>(n - 1)].box;
        return true;
    }
    CTextPage* TextPage(int32_t n) override
    {
        if (onTextPage) onTextPage(n);
        return pages[static_cast<size_t>(n - 1)].text.get();
    }
    void DrawPicture(int32_t, gp::RasterTarget&, double, double, double, bool, bool) override {}

    FakePage& Add(const std::vector<TextRun>& runs)
    {
        pages.push_back({});
        if (!runs.empty()) pages.back().text = MakeTextPage(runs);
        return pages.back();
    }
};

// A font list whose ids 2, 3, ... are the given faces at the given sizes.
inline std::unique_ptr<CFontList> Fonts(const std::vector<std::pair<std::string, double>>& faces)
{
    auto list = std::make_unique<CFontList>();
    for (const auto& [face, size] : faces) {
        CPdfFont font;
        font.faceName = face;
        font.faceMatched = true;
        list->FindOrAdd(font, 0, size, u'a');
    }
    return list;
}

// The body the writer builds for `source` (no file is written).
inline std::string WriteBody(FakePageSource& source, const CFontList* fonts, RtfDxfParameters parameters = {})
{
    CRtfDxfWriter writer(source, fonts, "", parameters);
    if (!writer.Run()) return "failed: " + writer.Failure();
    return writer.Text();
}

} // namespace glean::testing
