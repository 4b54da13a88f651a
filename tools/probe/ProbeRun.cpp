// probe run: runs the content of one page (--page N, from 1) or of every page through the
// interpreter and prints each operator that reaches a handler, with its operands and the CTM
// it finds, one line each. Form XObjects run where they are painted, their lines indented.
#include "tools/probe/ProbeCommand.h"

#include "engine/page/content/ContentHandlers.h"
#include "engine/page/content/ContentInterpreter.h"
#include "engine/page/extract/ExtractionContext.h"
#include "engine/page/resources/OrelPage.h"
#include "engine/page/resources/OrelXObject.h"
#include "engine/reader/CosHandles.h"
#include "engine/reader/CosInterface.h"
#include "platform/text/TextCodec.h"

#include <charconv>
#include <cstdio>
#include <stdexcept>
#include <string>

namespace {

std::string FormatRun(double value)
{
    // to_chars without a format gives the shortest digits that read back as the same double, so
    // 0.1 prints as 0.1. It writes no terminating null, which is why the string is built from the
    // range up to result.ptr.
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// Raw operand text with line ends and other control or high bytes escaped, so one operator
// stays on one line.
std::string Printable(const std::string& text)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        // The backslash is escaped too, so a backslash in the output starts an escape. A line
        // feed, 0x0A, gives the digits at 0 and 10 and becomes \x0A. The unsigned char keeps both
        // indexes within 0 to 15 for high bytes.
        if (c >= 0x20 && c < 0x7F && c != '\\') {
            out.push_back(static_cast<char>(c));
        } else {
            out += "\\x";
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 15]);
        }
    }
    return out;
}

class TracingHandlers : public ContentHandlers {
public:
    void OperatorReached(const Token& op, const ContentInterpreter& interpreter) override
    {
        // Two spaces per level: an operator in a form painted by another form has depth_ 2 and
        // starts after four spaces. The operator comes first, then its operands, so 12 and 0.5
        // before Td print as "Td 12 0.5".
        std::string line(static_cast<std::size_t>(2 * depth_), ' ');
        line += Printable(op.text);
        for (const Token& operand : interpreter.Operands()) {
            line.push_back(' ');
            if (operand.kind == kTokenNumber)
                line += FormatRun(operand.number);
            else if (operand.kind == kTokenName)
                line += "/" + Printable(operand.text);
            else
                line += Printable(operand.text);
        }
        const OrelMatrix& m = interpreter.GetGraphicsState().ctm;
        line += " ctm=[" + FormatRun(m.a) + " " + FormatRun(m.b) + " " + FormatRun(m.c) + " " + FormatRun(m.d) + " " +
                FormatRun(m.e) + " " + FormatRun(m.f) + "]";
        std::printf("%s\n", line.c_str());
    }

    void PaintXObject(OrelXObject& xobject, ExtractionContext& context, GraphicsState&) override
    {
        // Other subtypes, such as images, are left alone here and add no lines of their own.
        if (xobject.GetSubtype() != "Form")
            return;
        ++depth_;
        // The level is taken back on both ways out. Without the catch, an exception handled
        // further out would leave later lines indented too far.
        try {
            xobject.RunContents(&context);
        } catch (...) {
            --depth_;
            throw;
        }
        --depth_;
    }

private:
    // Number of forms being run at the moment; 0 while the page's own content runs.
    int depth_ = 0;
};

// Takes the page index counted from 0. The handlers are set before RunContents, as the trace is
// printed while the content runs, and visited is declared before the page that is given its
// address so that it outlives it.
void RunPage(CosDocRef doc, int index)
{
    CosObjRef page;
    CosDocGetPage(page, doc, index);
    ExtractionContext context(0, "", 50000);
    VisitedXObjectSet visited;
    OrelPage orelPage(page, nullptr, &visited);
    TracingHandlers handlers;
    orelPage.GetPageInterpreter().SetHandlers(&handlers);
    orelPage.RunContents(&context);
    std::printf("status %d\n", context.status);
}

int RunRun(const ProbeArgs& args)
{
    if (args.positional.size() != 1)
        throw std::invalid_argument("usage: run FILE [--page N]");
    std::u16string path = platform::Utf8ToUtf16(args.positional[0]);
    std::string password = ProbePasswordList(args);
    CosDocRef doc;
    CosOpenDocument(doc, path.c_str(), password.data());
    const int count = CosDocGetPageCount(doc);
    // The default range is the whole document, and ProbePageRange may change it through first and
    // last. Page numbers count from 1 here and in the output, so page 3 is run as index 2.
    int first = 1;
    int last = count;
    if (!ProbePageRange(args, count, first, last))
        return kProbeUsage;
    for (int n = first; n <= last; ++n) {
        std::printf("page %d\n", n);
        RunPage(doc, n - 1);
    }
    return kProbeOk;
}

ProbeRegistration probeRunRegistration("run", "FILE [--page N] [--password P]", &RunRun);

} // namespace
