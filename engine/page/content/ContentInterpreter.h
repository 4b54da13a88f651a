#pragma once
// ContentInterpreter: runs content streams (a page's, a form XObject's, a widget appearance's)
// and turns their operators into calls on the painters behind ContentHandlers. It owns the
// operand queue, the graphics and text states, the current path and the clip path with their
// q/Q stacks, and the pending ActualText; it borrows the resources of the content that runs,
// the extraction context and the handlers, which must outlive every Execute call. Its state
// carries over from one Execute to the next: a form runs on the state its Do left.
//
// Execute throws Tokenizer::InvalidPageContents (and StringIterator::EndOfString) when the
// first token is unreadable, and lets through whatever else a handler throws (the painters'
// exceptions); a bad token later on ends the content quietly. An operator whose own data does
// not parse (an inline image the content ends inside, a malformed text operand) ends the
// content there with a status note. Used on one thread.
#include "engine/page/content/GraphicsState.h"
#include "engine/page/content/TextState.h"
#include "engine/page/content/Tokenizer.h"
#include "engine/page/path/OrelPath.h"

#include <deque>
#include <functional>
#include <memory>
#include <string>

class ContentHandlers;
class ExtractionContext;
class OrelColorSpace;
class OrelFont;
class OrelPattern;
class OrelResources;
class OrelShading;
class OrelText;
class OrelXObject;

class ContentInterpreter {
public:
    // Saves, nested runs and form runs are bounded by PageLimits.
    // Colour inputs are passed in buffers this long, at least as many values as any colour
    // space reads.
    static constexpr int kColorInputs = 32;
    // sc and SC use at most this many operands.
    static constexpr int kMaxColorOperands = 8;

    using Handler = void (ContentInterpreter::*)();
    struct OperatorEntry {
        const char* name;
        Handler handler;
    };
    // The 69 operators in their fixed order, then a pair of nulls.
    static const OperatorEntry OperatorTable[];
    // The index of `name` in OperatorTable, or -1.
    static int FindOperator(const std::string& name);

    ContentInterpreter();
    ContentInterpreter(const ContentInterpreter&) = delete;
    ContentInterpreter& operator=(const ContentInterpreter&) = delete;
    ~ContentInterpreter();

    // Runs one content buffer; nothing when buffer is null or length is not positive. The
    // result carries no meaning.
    int Execute(const char* buffer, int length, OrelResources* resources, int ownerObjectNumber);

    // The painters; null restores the base that paints nothing.
    void SetHandlers(ContentHandlers* handlers);
    // The context that handlers report into when the resources of the content name none.
    void SetContext(ExtractionContext* context) { context_ = context; }
    ExtractionContext& Context();

    // 0x00BBGGRR by the render mode; 0x80000000 while no colour space has been set.
    unsigned int GetTextColor() const;
    // The base font of the current font (of its descendant for a Type 0 font) without a subset
    // tag, at most 63 characters; empty when there is no current font.
    std::string GetCurrentFontName() const;

    TextState& GetTextState() { return textState_; }
    const TextState& GetTextState() const { return textState_; }
    GraphicsState& GetGraphicsState() { return graphicsState_; }
    const GraphicsState& GetGraphicsState() const { return graphicsState_; }
    OrelPath& CurrentPath() { return currentPath_; }
    OrelPath& ClipPath() { return clipPath_; }
    const std::deque<Token>& Operands() const { return operands_; }
    std::deque<Token>& Operands() { return operands_; }
    OrelResources* Resources() const { return resources_; }
    int SaveDepth() const { return static_cast<int>(graphicsStack_.size()); }
    int CompatibilityDepth() const { return compatibilityDepth_; }
    const std::string& ActualText() const { return actualText_; }
    bool ActualTextPending() const { return actualTextFlag_ != 0; }

    int fillColorSource[4] = {0, 0, 0, 0};
    int ownerObjectNumber = 0;
    int stringPosition = 0;
    int operatorPosition = 0;

private:
    void Dispatch(const Token& op, Tokenizer& tokenizer);
    // Ends the content at `op`, whose data did not parse: the page is told what was left out.
    void LeaveOutRest(const Token& op, const char* why);
    // A fill whose paint resource (pattern, shading, function) fails is left out alone, and
    // the page says why; running out of memory passes on.
    void NoteLeftOutFill(const std::string& what, const std::string& why);
    void PaintOrLeaveOut(const std::string& what, const std::function<void()>& paint);
    void CloseMarkedContent();

    // Operand access from the top: Number(0) is the last pushed.
    bool Has(std::size_t n) const { return operands_.size() >= n; }
    double Number(std::size_t fromTop) const;
    const Token& Operand(std::size_t fromTop) const;

    void ShowTopOperand();
    void SetFillColor(const char* family, std::size_t count);
    void SetStrokeColor(const char* family, std::size_t count);
    void FillPath(int mode);
    void PaintWithBoth(int fillMode);
    void Save();
    void Restore();

    // Lookups in the resources of the content that runs.
    ExtractionContext* ContextOfResources() const;
    OrelFont* FindFont(const std::string& name) const;
    // Tells the page why a Tf found no font.
    void NoteMissingFont(const std::string& name);
    OrelXObject* FindXObject(const std::string& name) const;
    OrelMatrix XObjectMatrix(OrelXObject& xobject) const;
    // For a form: its decoded content size; -1 for any other XObject.
    static long long FormContentSize(OrelXObject& xobject);
    // Whether the XObject may be painted now (the depth cap and the form budget).
    bool AdmitXObject(OrelXObject& xobject);
    OrelShading* FindShading(const std::string& name) const;
    OrelPattern* FindPattern(const std::string& name) const;
    // A colour space by name: a device family, or (fromResources) an entry of the ColorSpace
    // resources. Null when none can be built.
    std::shared_ptr<OrelColorSpace> MakeColorSpace(const std::string& name, bool fromResources) const;
    static const char* FamilyName(const OrelColorSpace& space);
    static bool IsPatternSpace(const OrelColorSpace& space);
    static void ToRGB(const OrelColorSpace& space, const double* in, double* rgb);

    // Operator handlers, in table order.
    void OpQuote();
    void OpDoubleQuote();
    void OpCloseFillStroke();
    void OpCloseEoFillStroke();
    void OpFillStroke();
    void OpEoFillStroke();
    void OpBDC();
    void OpNothing();
    void OpGraphicsStateParameters();
    void OpBT();
    void OpBX();
    void OpCurve();
    void OpConcat();
    void OpFillSpace();
    void OpStrokeSpace();
    void OpDash();
    void OpDo();
    void OpEX();
    void OpFill();
    void OpEoFill();
    void OpFillGray();
    void OpStrokeGray();
    void OpClosePath();
    void OpFlatness();
    void OpLineJoin();
    void OpLineCap();
    void OpFillCMYK();
    void OpStrokeCMYK();
    void OpLineTo();
    void OpMoveTo();
    void OpMiterLimit();
    void OpEndPath();
    void OpSave();
    void OpRestore();
    void OpRestoreSave();
    void OpRectangle();
    void OpFillRGB();
    void OpStrokeRGB();
    void OpCloseStroke();
    void OpFillComponents();
    void OpFillComponentsN();
    void OpStroke();
    void OpStrokeComponents();
    void OpStrokeComponentsN();
    void OpShading();
    void OpNextLine();
    void OpCharSpacing();
    void OpMoveText();
    void OpFont();
    void OpShowText();
    void OpTextMatrix();
    void OpRenderMode();
    void OpRise();
    void OpWordSpacing();
    void OpHorizontalScaling();
    void OpMoveTextLeading();
    void OpShowArray();
    void OpLeading();
    void OpCurveV();
    void OpLineWidth();
    void OpClip();
    void OpEoClip();
    void OpCurveY();

    OrelResources* resources_ = nullptr;
    std::deque<Token> operands_;
    TextState textState_;
    GraphicsState graphicsState_;
    std::deque<GraphicsState> graphicsStack_;
    std::deque<OrelPath> clipStack_;
    std::deque<TextState> textStack_;
    OrelPath currentPath_;
    OrelPath clipPath_;
    int compatibilityDepth_ = 0;
    unsigned char actualTextFlag_ = 0;
    std::string actualText_;
    // The record of the last operand shown, kept for its buffers.
    std::unique_ptr<OrelText> shownText_;

    ContentHandlers* handlers_;
    ExtractionContext* context_ = nullptr;
    std::unique_ptr<ExtractionContext> fallbackContext_;
    int ignoredSaves_ = 0;
    int executeDepth_ = 0;
    int formRuns_ = 0;
    long long formBytes_ = 0;
};
