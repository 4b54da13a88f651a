#pragma once
// ContentHandlers: where the interpreter hands what it draws. Each operation is one call that
// the text, path, shading, image and inline-image painters answer; this base does nothing
// (ReadInlineImage leaves the tokenizer where it is, so the image's dictionary and data are
// read as ordinary tokens). Painters and tests derive from it and give the interpreter their
// object, which must outlive its use. The interpreter keeps ownership of every argument; an
// exception thrown here leaves ContentInterpreter::Execute.
class ContentInterpreter;
class ExtractionContext;
class GraphicsState;
class OrelPath;
class OrelShading;
class OrelText;
class OrelXObject;
class Tokenizer;
struct Token;

class ContentHandlers {
public:
    ContentHandlers() = default;
    ContentHandlers(const ContentHandlers&) = default;
    ContentHandlers& operator=(const ContentHandlers&) = default;
    virtual ~ContentHandlers() = default;

    // Every operator that reaches a handler (BI included), before the handler runs: the
    // interpreter's operands and state are as the operator finds them. For traces.
    virtual void OperatorReached(const Token& op, const ContentInterpreter& interpreter);
    // Tj, TJ, ' and ": `actualText` is the pending replacement text of a Span, or null.
    virtual void ShowText(OrelText& text, ExtractionContext& context, OrelText* actualText);
    // S, f, B and the others, and n (which hands over the clip path when a clip is pending).
    virtual void PaintPath(OrelPath& path, ExtractionContext& context);
    // q, after the copies are pushed.
    virtual void SaveClip(ExtractionContext& context);
    // Q, after the clip path is restored.
    virtual void RestoreClip(OrelPath& clipPath, ExtractionContext& context);
    // f, F, f* with a Pattern fill space.
    virtual void FillWithPattern(OrelPath& path, ExtractionContext& context, GraphicsState& state);
    // sh.
    virtual void FillShading(OrelShading& shading, OrelPath& clipPath, ExtractionContext& context,
                             GraphicsState& state);
    // Do, after the XObject's Matrix is concatenated onto the CTM. A form runs its content
    // through the same interpreter from here.
    virtual void PaintXObject(OrelXObject& xobject, ExtractionContext& context, GraphicsState& state);
    // BI, with the tokenizer after it; returns with the tokenizer after EI.
    virtual void ReadInlineImage(ContentInterpreter& interpreter, Tokenizer& tokenizer);
};
