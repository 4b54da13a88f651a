/*
 * Records what a content interpreter asks of its handlers, so that tests can compare the calls
 * with expected strings. InterpreterFixture ties a recorder to a real interpreter and context, and
 * its Run executes a piece of content. The recorder then holds operators, call lines, text
 * positions and paths in the order they arrived. Nothing clears these lists, so a second Run adds
 * to them. Box numbers use the default stream format, which rounds to six significant digits.
 */
#pragma once
// Content handlers for tests: every call that reaches a painter becomes one line of text.
#include "engine/page/content/ContentHandlers.h"
#include "engine/page/content/ContentInterpreter.h"
#include "engine/page/content/OrelText.h"
#include "engine/page/extract/ExtractionContext.h"
#include "engine/page/path/OrelPath.h"

#include <sstream>
#include <string>
#include <vector>

namespace testsupport {

inline std::string DescribeBox(const OrelRect& r)
{
    std::ostringstream out;
    out << '{' << r.left << ' ' << r.top << ' ' << r.right << ' ' << r.bottom << '}';
    return out.str();
}

// "PaintPath mode=8 segs=1 box={0 50 100 0} reset=0".
inline std::string DescribePath(const char* what, const OrelPath& path)
{
    std::ostringstream out;
    out << what << " mode=" << path.paintMode << " segs=" << path.SegmentCount()
        << " box=" << DescribeBox(path.box) << " reset=" << int(path.clipReset);
    return out.str();
}

class RecordingHandlers : public ContentHandlers {
public:
    void OperatorReached(const Token& op, const ContentInterpreter&) override { operators.push_back(op.text); }
    void ShowText(OrelText& text, ExtractionContext&, OrelText* actualText) override
    {
        std::string line = "ShowText";
        for (const auto& s : text.strings)
            line += " " + s;
        // A null actualText adds nothing, while one without strings adds " actual=" with an empty
        // value, so the two stay apart in the log.
        if (actualText)
            line += " actual=" + (actualText->strings.empty() ? std::string() : actualText->strings[0]);
        calls.push_back(line);
        texts.push_back({text.stringPosition, text.operatorPosition, text.ownerObjectNumber});
    }
    void PaintPath(OrelPath& path, ExtractionContext&) override
    {
        calls.push_back(DescribePath("PaintPath", path));
        // Kept as a copy, since the path is only lent by reference for the call.
        paths.push_back(path);
    }
    void SaveClip(ExtractionContext&) override { calls.push_back("SaveClip"); }
    void RestoreClip(OrelPath& clip, ExtractionContext&) override
    {
        calls.push_back(DescribePath("RestoreClip", clip));
    }
    void ReadInlineImage(ContentInterpreter&, Tokenizer&) override { calls.push_back("ReadInlineImage"); }
    void FillWithPattern(OrelPath& path, ExtractionContext&, GraphicsState& state) override
    {
        calls.push_back(DescribePath("FillWithPattern", path) + " device=" + DescribeBox(path.GetDeviceBox()) +
                        (state.fillPattern ? " pattern" : " no-pattern"));
    }
    void FillShading(OrelShading&, OrelPath& clip, ExtractionContext&, GraphicsState&) override
    {
        calls.push_back(DescribePath("FillShading", clip));
    }

    struct TextCall {
        int stringPosition;
        int operatorPosition;
        int owner;
    };
    std::vector<std::string> operators;
    std::vector<std::string> calls;
    std::vector<TextCall> texts;
    std::vector<OrelPath> paths;
};

// An interpreter wired to recording handlers and its own context.
struct InterpreterFixture {
    explicit InterpreterFixture(int options = 0) : context(options, "", 50000)
    {
        interpreter.SetHandlers(&handlers);
        interpreter.SetContext(&context);
    }
    void Run(const std::string& content, int owner = 0)
    {
        interpreter.Execute(content.data(), static_cast<int>(content.size()), nullptr, owner);
    }

    // The interpreter holds plain pointers to the two members before it. Members are destroyed in
    // reverse order, so declaring it last makes it go first. A copied fixture would still point
    // into the original.
    ExtractionContext context;
    RecordingHandlers handlers;
    ContentInterpreter interpreter;
};

} // namespace testsupport
