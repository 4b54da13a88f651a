/*
 * Runs a page's content stream and turns it into calls on the handlers. Execute reads tokens one
 * by one: operands pile up in operands_, and an operator goes to Dispatch, which finds its member
 * function in a table, runs it and empties the pile. The member functions change the text state,
 * graphics state and current path, or hand a text, path, shading or XObject to the handlers. Save
 * and Restore move graphics state, clip path and text state together on three parallel stacks. A
 * form can call Execute again from inside Do, so depth and form budgets are counted from the
 * outermost call.
 */
#include "engine/page/content/ContentInterpreter.h"
#include "engine/page/limits/PageLimits.h"

#include "engine/page/content/ContentHandlers.h"
#include "engine/page/content/OrelText.h"
#include "engine/page/extract/ExtractionContext.h"
#include "engine/page/failure/PageFailure.h"
#include "engine/page/geometry/NumberCuts.h"
#include "engine/page/model/CEDOCMarkedContent.h"
#include "engine/page/pattern/OrelPattern.h"
#include "engine/page/resources/OrelResources.h"
#include "engine/reader/CosObj.h"
#include "engine/reader/CosScalars.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <locale>
#include <sstream>
#include <string_view>

namespace {

// One object that does nothing, shared by interpreters without handlers, so handlers_ is never
// null and the calls through it need no test.
ContentHandlers& NoHandlers()
{
    static ContentHandlers handlers;
    return handlers;
}


// The added half makes the cut round to the nearest step: 0.5 gives 127.5 + 0.5 = 128. The mask
// keeps the result to one byte, so it can't spill into a neighbouring channel of PackedRGB.
unsigned int Channel(double value)
{
    return static_cast<unsigned int>(CutToInt(value * 255 + 0.5)) & 0xFFu;
}

// Red goes in the low byte and blue in the third: {1, 0, 0} gives 0x0000FF and {0, 0, 1} gives
// 0xFF0000.
unsigned int PackedRGB(const double* rgb)
{
    return Channel(rgb[0]) | (Channel(rgb[1]) << 8) | (Channel(rgb[2]) << 16);
}

// A text shorter than the prefix compares unequal; position 0 is valid even for an empty text, so
// compare doesn't throw.
bool StartsWith(const std::string& text, const char* prefix)
{
    return text.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

} // namespace

// The null name at the end stops the loop that builds the lookup in FindOperator, so it must stay
// last. BI is absent because it needs the tokenizer, which these member functions don't get;
// Dispatch runs it. EMC is listed as doing nothing so that it still reaches OperatorReached; its
// work is also in Dispatch. A name longer than three bytes added here would not be found.
const ContentInterpreter::OperatorEntry ContentInterpreter::OperatorTable[] = {
    {"'", &ContentInterpreter::OpQuote},
    {"\"", &ContentInterpreter::OpDoubleQuote},
    {"b", &ContentInterpreter::OpCloseFillStroke},
    {"b*", &ContentInterpreter::OpCloseEoFillStroke},
    {"B", &ContentInterpreter::OpFillStroke},
    {"B*", &ContentInterpreter::OpEoFillStroke},
    {"BDC", &ContentInterpreter::OpBDC},
    {"BMC", &ContentInterpreter::OpNothing},
    {"BT", &ContentInterpreter::OpBT},
    {"BX", &ContentInterpreter::OpBX},
    {"c", &ContentInterpreter::OpCurve},
    {"cm", &ContentInterpreter::OpConcat},
    {"cs", &ContentInterpreter::OpFillSpace},
    {"CS", &ContentInterpreter::OpStrokeSpace},
    {"d", &ContentInterpreter::OpDash},
    {"Do", &ContentInterpreter::OpDo},
    {"DP", &ContentInterpreter::OpNothing},
    {"EMC", &ContentInterpreter::OpNothing},
    {"ET", &ContentInterpreter::OpNothing},
    {"EX", &ContentInterpreter::OpEX},
    {"f", &ContentInterpreter::OpFill},
    {"f*", &ContentInterpreter::OpEoFill},
    {"F", &ContentInterpreter::OpFill},
    {"g", &ContentInterpreter::OpFillGray},
    {"gs", &ContentInterpreter::OpGraphicsStateParameters},
    {"G", &ContentInterpreter::OpStrokeGray},
    {"h", &ContentInterpreter::OpClosePath},
    {"i", &ContentInterpreter::OpFlatness},
    {"j", &ContentInterpreter::OpLineJoin},
    {"J", &ContentInterpreter::OpLineCap},
    {"k", &ContentInterpreter::OpFillCMYK},
    {"K", &ContentInterpreter::OpStrokeCMYK},
    {"l", &ContentInterpreter::OpLineTo},
    {"m", &ContentInterpreter::OpMoveTo},
    {"M", &ContentInterpreter::OpMiterLimit},
    {"MP", &ContentInterpreter::OpNothing},
    {"n", &ContentInterpreter::OpEndPath},
    {"q", &ContentInterpreter::OpSave},
    {"Q", &ContentInterpreter::OpRestore},
    {"Qq", &ContentInterpreter::OpRestoreSave},
    {"re", &ContentInterpreter::OpRectangle},
    {"rg", &ContentInterpreter::OpFillRGB},
    {"ri", &ContentInterpreter::OpNothing},
    {"RG", &ContentInterpreter::OpStrokeRGB},
    {"s", &ContentInterpreter::OpCloseStroke},
    {"sc", &ContentInterpreter::OpFillComponents},
    {"scn", &ContentInterpreter::OpFillComponentsN},
    {"S", &ContentInterpreter::OpStroke},
    {"SC", &ContentInterpreter::OpStrokeComponents},
    {"SCN", &ContentInterpreter::OpStrokeComponentsN},
    {"sh", &ContentInterpreter::OpShading},
    {"T*", &ContentInterpreter::OpNextLine},
    {"Tc", &ContentInterpreter::OpCharSpacing},
    {"Td", &ContentInterpreter::OpMoveText},
    {"Tf", &ContentInterpreter::OpFont},
    {"Tj", &ContentInterpreter::OpShowText},
    {"Tm", &ContentInterpreter::OpTextMatrix},
    {"Tr", &ContentInterpreter::OpRenderMode},
    {"Ts", &ContentInterpreter::OpRise},
    {"Tw", &ContentInterpreter::OpWordSpacing},
    {"Tz", &ContentInterpreter::OpHorizontalScaling},
    {"TD", &ContentInterpreter::OpMoveTextLeading},
    {"TJ", &ContentInterpreter::OpShowArray},
    {"TL", &ContentInterpreter::OpLeading},
    {"v", &ContentInterpreter::OpCurveV},
    {"w", &ContentInterpreter::OpLineWidth},
    {"W", &ContentInterpreter::OpClip},
    {"W*", &ContentInterpreter::OpEoClip},
    {"y", &ContentInterpreter::OpCurveY},
    {nullptr, nullptr},
};

namespace {

// An operator name of up to three bytes with its length in one number; 0 for a longer name.
uint32_t OperatorKey(std::string_view name)
{
    // Four bytes would not fit beside the length in 32 bits.
    if (name.size() > 3)
        return 0;
    // The length takes the low byte and the characters follow: "Tj" becomes 0x006A5402. An empty
    // name also gives 0, so 0 can stand for "no operator" throughout.
    uint32_t key = static_cast<uint32_t>(name.size());
    for (std::size_t i = 0; i < name.size(); ++i)
        key |= static_cast<uint32_t>(static_cast<unsigned char>(name[i])) << (8 * (i + 1));
    return key;
}

// Matches the eight bits that OperatorSlot returns; change the two together. It must also stay
// above the number of operators, or the probing loops of FindOperator would not end.
constexpr std::size_t kOperatorSlots = 256;

// The product wraps modulo 2^32, which is defined for unsigned numbers, and its top byte gives a
// slot from 0 to 255.
std::size_t OperatorSlot(uint32_t key)
{
    return static_cast<std::size_t>((key * 0x9E3779B1u) >> 24);
}

} // namespace

// Returns the index in OperatorTable, or -1 for a name that isn't there.
int ContentInterpreter::FindOperator(const std::string& name)
{
    // Every operator of a content stream is looked up: by its name's key in an open-addressed
    // table with room to spare, where the first entry of a name is the one kept.
    struct Slot {
        uint32_t key = 0;
        int index = -1;  // none: an empty slot
    };
    // Built on the first call and only read afterwards; initialisation of a local static is done
    // once even when threads meet here.
    static const std::array<Slot, kOperatorSlots> slots = [] {
        std::array<Slot, kOperatorSlots> table{};
        for (int i = 0; OperatorTable[i].name; ++i) {
            const uint32_t key = OperatorKey(OperatorTable[i].name);
            if (key == 0)
                continue;
            std::size_t at = OperatorSlot(key);
            // Steps over slots held by other names, wrapping from 255 to 0, until it meets an
            // empty slot or this same name.
            while (table[at].index >= 0 && table[at].key != key)
                at = (at + 1) % kOperatorSlots;
            if (table[at].index < 0)
                table[at] = {key, i};
        }
        return table;
    }();
    const uint32_t key = OperatorKey(name);
    if (key == 0)
        return -1;
    // Entries are never removed, so the first empty slot on the way proves that the name is
    // absent.
    for (std::size_t at = OperatorSlot(key); slots[at].index >= 0; at = (at + 1) % kOperatorSlots) {
        if (slots[at].key == key)
            return slots[at].index;
    }
    return -1;
}

// Both paths are given the address of graphicsState_. Save and Restore copy values out of and into
// that one object, so the address holds for the interpreter's life.
ContentInterpreter::ContentInterpreter()
    : currentPath_(&graphicsState_), clipPath_(&graphicsState_), handlers_(&NoHandlers())
{
}

ContentInterpreter::~ContentInterpreter() = default;

void ContentInterpreter::SetHandlers(ContentHandlers* handlers)
{
    // Null puts the do-nothing handlers back. The object passed in is not owned.
    handlers_ = handlers ? handlers : &NoHandlers();
}

// The context of the resources goes before the one set on the interpreter. Since resources_
// changes from one content to the next, the answer can change too, which is why callers ask again
// instead of keeping it.
ExtractionContext& ContentInterpreter::Context()
{
    if (ExtractionContext* context = ContextOfResources())
        return *context;
    if (context_)
        return *context_;
    // Content run without a context (a caller that wants only the state) still needs one to
    // report into; it is private and never handed back.
    if (!fallbackContext_)
        fallbackContext_ = std::make_unique<ExtractionContext>(0, std::string(), 0);
    return *fallbackContext_;
}

// Returns 0 however the content ends; what was left out is told by the context's status bits and
// notes. Null or empty input changes nothing. Failures that are not about the content's own data
// leave as exceptions.
int ContentInterpreter::Execute(const char* buffer, int length, OrelResources* resources, int owner)
{
    if (!buffer || length <= 0)
        return 0;
    // Replaced, not put back at the end: OpDo keeps the old pointer around nested content.
    resources_ = resources;
    ownerObjectNumber = owner;
    compatibilityDepth_ = 0;
    StringIterator it(buffer, static_cast<std::size_t>(length));
    Tokenizer tokenizer(it);
    // Replacement text left open by earlier content must not attach itself to the first string of
    // this one.
    actualTextFlag_ = 0;
    actualText_.clear();
    Context().actualTextSpan.End();
    // Content without a single token, such as blanks only, ends here and drops waiting operands,
    // so it doesn't raise the leftover status.
    if (tokenizer.AtEnd()) {
        operands_.clear();
        return 0;
    }

    // Only the outermost call resets the form budget. If nested runs did so, forms painting forms
    // could go on without limit.
    if (executeDepth_ == 0) {
        formRuns_ = 0;
        formBytes_ = 0;
    }
    // Lowers the depth on every way out, exceptions included. A depth left too high would make the
    // next page look nested: its budgets would not be reset, and AdmitXObject would refuse
    // XObjects too early.
    struct DepthGuard {
        int& depth;
        explicit DepthGuard(int& d) : depth(d) { ++depth; }
        ~DepthGuard() { --depth; }
    } guard(executeDepth_);

    for (;;) {
        // A copy: the handlers of BI and Do move the tokenizer or run nested content.
        Token token = tokenizer.Current();
        if (token.kind == kTokenOperator) {
            // An operator whose data does not parse (the content ends inside an inline image, a
            // truncated text operand) ends this content there: what was drawn so far stays, and
            // the page says what was left out.
            try {
                Dispatch(token, tokenizer);
            } catch (const Tokenizer::Exception& e) {
                LeaveOutRest(token, e.What());
                return 0;
            } catch (const StringIterator::Exception& e) {
                LeaveOutRest(token, e.What());
                return 0;
            } catch (...) {
                // The data of an inline image is the content's own: when it does not decode,
                // the content ends there too.
                const PageFailure failure = CurrentPageFailure();
                // Only stream data that fails to decode inside BI is taken as the end of the
                // content. Other failures, such as running out of memory, go on to the caller.
                if (token.text != "BI" || failure.kind != PageFailureKind::kStreamData)
                    throw;
                LeaveOutRest(token, failure.message.c_str());
                return 0;
            }
        } else {
            // The token can be moved because this pass doesn't use it again.
            operands_.push_back(std::move(token));
        }
        try {
            tokenizer.NextToken();
        } catch (...) {
            // A damaged tail ends the content; what was drawn so far stays.
            return 0;
        }
        if (tokenizer.AtEnd())
            break;
    }
    // Dispatch empties the list after each operator, so what remains here are operands that no
    // operator followed, as in content ending with "1 0 0".
    if (!operands_.empty())
        Context().status |= kStatusOperandsLeftOrFontUnusable;
    return 0;
}

// The exception skipped the clearing at the end of Dispatch, so the operands are dropped here. The
// note reads like "content of object 12 left out from its BI at byte 340: ...".
void ContentInterpreter::LeaveOutRest(const Token& op, const char* why)
{
    operands_.clear();
    Context().status |= kStatusContentLeftOut;
    Context().AddStatusNote("content of object " + std::to_string(ownerObjectNumber) + " left out from its " + op.text +
                            " at byte " + std::to_string(op.position) + ": " + why);
}

// Sets the same status bit as LeaveOutRest, but only one fill is lost and the content goes on.
void ContentInterpreter::NoteLeftOutFill(const std::string& what, const std::string& why)
{
    Context().status |= kStatusContentLeftOut;
    Context().AddStatusNote("fill with " + what + " left out: " + why);
}

// Confines a painter's failure to the one fill it was drawing: it is noted and the caller goes on
// as after a normal return, which lets it pop its stacks. Out of memory is not particular to this
// fill and is thrown on.
void ContentInterpreter::PaintOrLeaveOut(const std::string& what, const std::function<void()>& paint)
{
    try {
        paint();
    } catch (...) {
        // Asked for inside the catch block, while the exception is still the current one.
        const PageFailure failure = CurrentPageFailure();
        if (failure.kind == PageFailureKind::kOutOfMemory)
            throw;
        NoteLeftOutFill(what, failure.message);
    }
}

// Operands are cleared after every operator, unknown ones included, so that theirs don't slip
// under those of the next operator.
void ContentInterpreter::Dispatch(const Token& op, Tokenizer& tokenizer)
{
    const int index = FindOperator(op.text);
    // Done before OperatorReached, so a trace of EMC already sees the marked content closed.
    if (op.text == "EMC")
        CloseMarkedContent();
    if (index >= 0 && OperatorTable[index].handler) {
        // Set before the handler runs, since the text and colour operators record it as the place
        // they came from.
        operatorPosition = op.position;
        handlers_->OperatorReached(op, *this);
        (this->*OperatorTable[index].handler)();
    } else if (op.text == "BI") {
        handlers_->OperatorReached(op, *this);
        handlers_->ReadInlineImage(*this, tokenizer);
    }
    operands_.clear();
}

// Any EMC ends the pending replacement text, used or not, even when there is no page to record on.
void ContentInterpreter::CloseMarkedContent()
{
    actualTextFlag_ = 0;
    actualText_.clear();
    ExtractionContext& context = Context();
    context.actualTextSpan.End();
    if (!context.Page())
        return;
    CEDOCObList& list = context.Page()->markedContent;
    if (list.IsEmpty())
        return;
    auto* last = dynamic_cast<CEDOCMarkedContent*>(list.GetTail());
    // Negative end counts mark a record that is still open, so a further EMC doesn't overwrite
    // them: closed at object count 7, the record keeps 7 when another EMC comes at 9.
    if (last && last->objectCounterAtEnd < 0 && last->phraseCounterAtEnd < 0) {
        last->objectCounterAtEnd = context.objectCounter;
        last->phraseCounterAtEnd = context.phraseCounter;
    }
}

// Counts back from the last operand: for "10 20 m", Number(0) is 20 and Number(1) is 10, and
// surplus operands in front are ignored. Callers must test Has first, because with too few
// operands the unsigned subtraction wraps and the index is out of bounds.
double ContentInterpreter::Number(std::size_t fromTop) const
{
    return operands_[operands_.size() - 1 - fromTop].number;
}

// Has the precondition of Number. The reference holds only until operands_ is changed.
const Token& ContentInterpreter::Operand(std::size_t fromTop) const
{
    return operands_[operands_.size() - 1 - fromTop];
}

// Gives one colour for text that may be filled, stroked or both, packed as in PackedRGB.
unsigned int ContentInterpreter::GetTextColor() const
{
    const GraphicsState& gs = graphicsState_;
    // This value lies above the 24 bits of a packed colour, so "no colour set" can't be confused
    // with a real one.
    if (!gs.fillColorSpace && !gs.strokeColorSpace)
        return 0x80000000u;
    static const double kBlack[3] = {0, 0, 0};
    // When only one of the two spaces is set, the other colour counts as black.
    const double* fill = gs.fillColorSpace ? gs.fillRGB : kBlack;
    const double* stroke = gs.strokeColorSpace ? gs.strokeRGB : kBlack;
    switch (textState_.renderMode) {
    case 0:
    case 4:
        return PackedRGB(fill);
    case 1:
    case 5:
        return PackedRGB(stroke);
    case 2:
    case 3:
    case 6: {
        // When both colours may matter, the darker wins: fill (1, 0, 0) has luma 0.3, stroke (0,
        // 0, 1) has 0.11, so the stroke is returned. Equal lumas keep the fill.
        const double fillLuma = 0.3 * fill[0] + 0.59 * fill[1] + 0.11 * fill[2];
        const double strokeLuma = 0.3 * stroke[0] + 0.59 * stroke[1] + 0.11 * stroke[2];
        return PackedRGB(strokeLuma < fillLuma ? stroke : fill);
    }
    default:
        // White for mode 7 and for numbers outside the known modes, which OpRenderMode stores
        // unchecked.
        return 0xFFFFFFu;
    }
}

// ---- Text showing ----

void ContentInterpreter::ShowTopOperand()
{
    if (!Has(1))
        return;
    const Token& top = Operand(0);
    // Held here while it is shown: text shown meanwhile (by a handler) takes a record of its own.
    std::unique_ptr<OrelText> held = std::move(shownText_);
    // The first show makes the record and later ones reuse it. A show nested inside a handler
    // finds shownText_ empty and makes its own.
    if (!held)
        held = std::make_unique<OrelText>();
    OrelText& text = *held;
    text.Reread(top.text, &textState_, &graphicsState_);
    // The positions and colour sources tell where in the content the text came from;
    // stringPosition must have been set by the calling operator.
    text.ownerObjectNumber = ownerObjectNumber;
    text.stringPosition = stringPosition;
    text.operatorPosition = operatorPosition;
    for (int i = 0; i < 4; ++i)
        text.fillColorSource[i] = fillColorSource[i];
    std::unique_ptr<OrelText> actual;
    // The replacement goes with the first string shown in its Span. The flag is dropped before the
    // handler runs, so further strings of the Span don't repeat it.
    if (actualTextFlag_ && !actualText_.empty()) {
        actual = std::make_unique<OrelText>(actualText_, &textState_, &graphicsState_, true);
        actualTextFlag_ = 0;
    }
    handlers_->ShowText(text, Context(), actual.get());
    // Kept for the next show, in place of any record a nested show left. If the handler throws,
    // the record is freed and the next show makes a new one.
    shownText_ = std::move(held);
}

void ContentInterpreter::OpShowText()
{
    if (!Has(1))
        return;
    stringPosition = Operand(0).position;
    ShowTopOperand();
}

// An array arrives as a single operand token, so it takes the same way as a string.
void ContentInterpreter::OpShowArray()
{
    OpShowText();
}

// The line moves before the string is shown, and it moves even when the string is missing.
void ContentInterpreter::OpQuote()
{
    OpNextLine();
    OpShowText();
}

void ContentInterpreter::OpDoubleQuote()
{
    if (!Has(3))
        return;
    // In `2 1 (Hi) "` the word spacing becomes 2 and the character spacing 1. Both stay in force
    // for later strings. They are set before the show because the text reads textState_.
    textState_.wordSpacing = Number(2);
    textState_.characterSpacing = Number(1);
    OpNextLine();
    stringPosition = Operand(0).position;
    ShowTopOperand();
}

// ---- Text state ----

void ContentInterpreter::OpBT()
{
    textState_.tm = OrelMatrix();
    textState_.tlm = OrelMatrix();
}

// Starts from the line matrix, not the text matrix, so what was shown on the line doesn't shift
// the next one. With leading 12 and an unscaled line at (72, 700), the new line starts at (72,
// 688). The line matrix is both a factor and the result of Multiply.
void ContentInterpreter::OpNextLine()
{
    OrelMatrix(1, 0, 0, 1, 0, -textState_.leading).Multiply(textState_.tlm, textState_.tlm);
    textState_.tm = textState_.tlm;
}

void ContentInterpreter::OpMoveText()
{
    if (!Has(2))
        return;
    // The shift is multiplied in front of the line matrix, so it is measured in the scaled and
    // turned units of the text.
    OrelMatrix(1, 0, 0, 1, Number(1), Number(0)).Multiply(textState_.tlm, textState_.tlm);
    textState_.tm = textState_.tlm;
}

// A downward move gives a positive leading: after "0 -14 TD" the leading is 14, and T* goes down
// by the same step again.
void ContentInterpreter::OpMoveTextLeading()
{
    if (!Has(2))
        return;
    const double ty = Number(0);
    OpMoveText();
    textState_.leading = -ty;
}

// Replaces both matrices instead of multiplying onto them. The first number written is deepest,
// hence Number(5) for the first entry.
void ContentInterpreter::OpTextMatrix()
{
    if (!Has(6))
        return;
    textState_.tm = OrelMatrix(Number(5), Number(4), Number(3), Number(2), Number(1), Number(0));
    textState_.tlm = textState_.tm;
}

void ContentInterpreter::OpFont()
{
    if (!Has(2))
        return;
    // In "/F1 12 Tf" the size is on top and the name below it. The size changes even when the font
    // isn't found.
    textState_.fontSize = Number(0);
    // A name that gives no font leaves none in force: its runs are not drawn in the font before.
    textState_.font = FindFont(Operand(1).text);
    if (!textState_.font)
        NoteMissingFont(Operand(1).text);
}

void ContentInterpreter::OpCharSpacing()
{
    if (Has(1))
        textState_.characterSpacing = Number(0);
}

void ContentInterpreter::OpWordSpacing()
{
    if (Has(1))
        textState_.wordSpacing = Number(0);
}

void ContentInterpreter::OpHorizontalScaling()
{
    // The operand is a percentage: 80 is stored as 0.8.
    if (Has(1))
        textState_.horizontalScaling = Number(0) / 100;
}

void ContentInterpreter::OpLeading()
{
    if (Has(1))
        textState_.leading = Number(0);
}

void ContentInterpreter::OpRise()
{
    if (Has(1))
        textState_.rise = Number(0);
}

void ContentInterpreter::OpRenderMode()
{
    if (Has(1))
        textState_.renderMode = CutToInt(Number(0));
}

// ---- Graphics state ----

void ContentInterpreter::OpNothing() {}

void ContentInterpreter::OpBX()
{
    ++compatibilityDepth_;
}

void ContentInterpreter::OpEX()
{
    --compatibilityDepth_;
}

// The new matrix goes in front of the CTM, so it works in the units already in force: after a
// scale by 2, a shift by 10 moves things by 20.
void ContentInterpreter::OpConcat()
{
    if (!Has(6))
        return;
    const OrelMatrix m(Number(5), Number(4), Number(3), Number(2), Number(1), Number(0));
    m.Multiply(graphicsState_.ctm, graphicsState_.ctm);
}

void ContentInterpreter::OpFlatness()
{
    if (Has(1))
        graphicsState_.flatness = Number(0);
}

void ContentInterpreter::OpLineJoin()
{
    if (Has(1))
        graphicsState_.lineJoin = CutToInt(Number(0));
}

void ContentInterpreter::OpLineCap()
{
    if (Has(1))
        graphicsState_.lineCap = CutToInt(Number(0));
}

void ContentInterpreter::OpMiterLimit()
{
    if (Has(1))
        graphicsState_.miterLimit = Number(0);
}

void ContentInterpreter::OpLineWidth()
{
    if (Has(1))
        graphicsState_.lineWidth = Number(0);
}

// For "[3 2] 1 d" the phase becomes 1, dashArray starts with 3 and 2, and dashCount is 2.
void ContentInterpreter::OpDash()
{
    if (!Has(2))
        return;
    GraphicsState& gs = graphicsState_;
    gs.dashPhase = Number(0);
    const std::string& text = Operand(1).text;
    // Zeroed before the length test, so "[]" leaves no dashes at all instead of the earlier ones.
    gs.dashCount = 0;
    if (text.size() < 3)
        return;
    // Drops the brackets, which are the first and last byte of the token.
    std::istringstream in(text.substr(1, text.size() - 2));
    // Keeps the point as decimal sign whatever global locale the program has set.
    in.imbue(std::locale::classic());
    double value = 0;
    // Stops at kMaxDashes, so a long array can't write past dashArray, and at the first thing that
    // isn't a number.
    while (gs.dashCount < GraphicsState::kMaxDashes && in >> value)
        gs.dashArray[gs.dashCount++] = value;
}

void ContentInterpreter::Save()
{
    // A hostile stream of q's would grow the stacks without end; past the cap a q is dropped
    // and so is the Q that closes it.
    if (graphicsStack_.size() >= static_cast<std::size_t>(PageLimitsInForce().maxSaveDepth)) {
        // With a cap of 100, the 101st and 102nd q are only counted, and the next two Q's use up
        // that count before a real level is popped.
        ++ignoredSaves_;
        return;
    }
    // The three stacks grow and shrink together, one entry each per level; Restore relies on it.
    graphicsStack_.push_back(graphicsState_);
    clipStack_.push_back(clipPath_);
    textStack_.push_back(textState_);
    handlers_->SaveClip(Context());
}

// A Q without a matching q finds the stacks empty and changes nothing.
void ContentInterpreter::Restore()
{
    // Dropped q's are the innermost ones, so the first Q's to come belong to them.
    if (ignoredSaves_ > 0) {
        --ignoredSaves_;
        return;
    }
    if (!textStack_.empty()) {
        textState_ = textStack_.back();
        textStack_.pop_back();
    }
    if (graphicsStack_.empty())
        return;
    graphicsState_ = graphicsStack_.back();
    graphicsStack_.pop_back();
    if (!clipStack_.empty()) {
        clipPath_ = clipStack_.back();
        clipStack_.pop_back();
    }
    // RestoreClip is called with clipReset at 1 in every case. If it was 0 in the restored path,
    // it goes back to 0 afterwards, here and in the graphics state.
    const unsigned char wasReset = clipPath_.clipReset;
    if (!wasReset)
        clipPath_.clipReset = 1;
    handlers_->RestoreClip(clipPath_, Context());
    if (!wasReset) {
        clipPath_.clipReset = 0;
        graphicsState_.clipReset = 0;
    }
    // An empty clip path means no clip is in force. The flags record that until OpEndPath sets the
    // next clip and lowers them.
    if (clipPath_.SegmentCount() == 0) {
        currentPath_.clipReset = 1;
        graphicsState_.clipReset = 1;
    }
}

void ContentInterpreter::OpSave()
{
    Save();
}

void ContentInterpreter::OpRestore()
{
    Restore();
}

// "Qq" is what the tokenizer gives when the two operators are written without a blank between
// them.
void ContentInterpreter::OpRestoreSave()
{
    Restore();
    Save();
}

// ---- Colour ----

void ContentInterpreter::SetFillColor(const char* family, std::size_t count)
{
    // With too few operands the former colour and space stay as they were.
    if (!Has(count))
        return;
    GraphicsState& gs = graphicsState_;
    gs.fillColorSpaceName = family;
    gs.fillColorSpace = MakeColorSpace(family, false);
    double in[kColorInputs] = {};
    // Puts the components back in written order: for "0.1 0.2 0.3 rg", in[0] is Number(2), which
    // is 0.1. Inputs beyond count stay zero.
    for (std::size_t i = 0; i < count; ++i)
        in[i] = Number(count - 1 - i);
    if (gs.fillColorSpace)
        ToRGB(*gs.fillColorSpace, in, gs.fillRGB);
    // The first pair holds where the colour space was set, operand and operator; the second pair
    // is for components given separately by sc or scn. Operators such as rg set both at once, so
    // the second pair is zero.
    fillColorSource[0] = Operand(count - 1).position;
    fillColorSource[1] = operatorPosition;
    fillColorSource[2] = 0;
    fillColorSource[3] = 0;
}

// Works as SetFillColor does, but keeps no source positions.
void ContentInterpreter::SetStrokeColor(const char* family, std::size_t count)
{
    if (!Has(count))
        return;
    GraphicsState& gs = graphicsState_;
    gs.strokeColorSpaceName = family;
    gs.strokeColorSpace = MakeColorSpace(family, false);
    double in[kColorInputs] = {};
    for (std::size_t i = 0; i < count; ++i)
        in[i] = Number(count - 1 - i);
    if (gs.strokeColorSpace)
        ToRGB(*gs.strokeColorSpace, in, gs.strokeRGB);
}

void ContentInterpreter::OpFillGray()
{
    SetFillColor("DeviceGray", 1);
}

void ContentInterpreter::OpStrokeGray()
{
    SetStrokeColor("DeviceGray", 1);
}

void ContentInterpreter::OpFillRGB()
{
    SetFillColor("DeviceRGB", 3);
}

void ContentInterpreter::OpStrokeRGB()
{
    SetStrokeColor("DeviceRGB", 3);
}

void ContentInterpreter::OpFillCMYK()
{
    SetFillColor("DeviceCMYK", 4);
}

void ContentInterpreter::OpStrokeCMYK()
{
    SetStrokeColor("DeviceCMYK", 4);
}

void ContentInterpreter::OpFillSpace()
{
    if (!Has(1))
        return;
    // Clears the component positions as well, since those of an earlier sc belong to the former
    // space.
    fillColorSource[0] = Operand(0).position;
    fillColorSource[1] = operatorPosition;
    fillColorSource[2] = 0;
    fillColorSource[3] = 0;
    GraphicsState& gs = graphicsState_;
    gs.fillColorSpace = MakeColorSpace(Operand(0).text, true);
    // The name follows only when the space could be made.
    if (gs.fillColorSpace)
        gs.fillColorSpaceName = FamilyName(*gs.fillColorSpace);
}

void ContentInterpreter::OpStrokeSpace()
{
    if (!Has(1))
        return;
    GraphicsState& gs = graphicsState_;
    gs.strokeColorSpace = MakeColorSpace(Operand(0).text, true);
    if (gs.strokeColorSpace)
        gs.strokeColorSpaceName = FamilyName(*gs.strokeColorSpace);
}

void ContentInterpreter::OpFillComponents()
{
    double in[kColorInputs] = {};
    // Reads from the first operand up, not from the top as Number does, because how many
    // components there are depends on the space. Operands beyond kMaxColorOperands are ignored,
    // and missing ones count as zero.
    const std::size_t used = std::min<std::size_t>(operands_.size(), kMaxColorOperands);
    for (std::size_t i = 0; i < used; ++i)
        in[i] = operands_[i].number;
    fillColorSource[2] = operands_.empty() ? 0 : operands_.front().position;
    fillColorSource[3] = operatorPosition;
    // Without a fill space the components can't be converted, and the former colour stays.
    if (graphicsState_.fillColorSpace)
        ToRGB(*graphicsState_.fillColorSpace, in, graphicsState_.fillRGB);
}

void ContentInterpreter::OpStrokeComponents()
{
    double in[kColorInputs] = {};
    const std::size_t used = std::min<std::size_t>(operands_.size(), kMaxColorOperands);
    for (std::size_t i = 0; i < used; ++i)
        in[i] = operands_[i].number;
    if (graphicsState_.strokeColorSpace)
        ToRGB(*graphicsState_.strokeColorSpace, in, graphicsState_.strokeRGB);
}

void ContentInterpreter::OpFillComponentsN()
{
    GraphicsState& gs = graphicsState_;
    // Only the Pattern space takes a name as operand; in the others scn works just like sc.
    if (gs.fillColorSpaceName != "Pattern") {
        OpFillComponents();
        return;
    }
    if (!Has(1))
        return;
    if (gs.fillColorSpace) {
        // The pattern's name is the last operand. Components written in front of it are not read
        // here.
        if (OrelPattern* pattern = FindPattern(Operand(0).text)) {
            gs.fillPattern = pattern;
        } else {
            const double none[kColorInputs] = {};
            ToRGB(*gs.fillColorSpace, none, gs.fillRGB);
            // A pattern that does not build paints nothing: the fills that use it are left out.
            if (const std::string* why = resources_ ? resources_->PatternFailure(Operand(0).text) : nullptr) {
                gs.fillPattern = nullptr;
                NoteLeftOutFill("pattern /" + Operand(0).text, *why);
            }
        }
    }
    // The first operand, not the name, so the source covers components written before it. Has(1)
    // above ensures there is one.
    fillColorSource[2] = operands_.front().position;
    fillColorSource[3] = operatorPosition;
}

void ContentInterpreter::OpStrokeComponentsN()
{
    GraphicsState& gs = graphicsState_;
    if (gs.strokeColorSpaceName != "Pattern") {
        OpStrokeComponents();
        return;
    }
    // The pattern's name is not looked up for strokes; the stroke colour becomes what the space
    // gives for zero components.
    if (gs.strokeColorSpace) {
        const double none[kColorInputs] = {};
        ToRGB(*gs.strokeColorSpace, none, gs.strokeRGB);
    }
}

// ---- Marked content ----

void ContentInterpreter::OpBDC()
{
    if (!Has(2))
        return;
    std::string text = Operand(0).text;
    const std::string& tag = Operand(1).text;
    // Counts the opening brackets, 2 for a dictionary written in place, so that the matching
    // closing ones can be taken off below.
    std::size_t opened = 0;
    while (opened < text.size() && text[opened] == '<')
        ++opened;
    text.erase(0, opened);

    // Looks only at the first key of the dictionary. A property list given by name, such as /MC0,
    // matches neither key and is passed over.
    if (!StartsWith(text, "/MCID")) {
        if (tag != "Span" || !StartsWith(text, "/ActualText"))
            return;
        // 11 is the length of "/ActualText".
        text.erase(0, 11);
        std::size_t at = 0;
        while (at < text.size() && text[at] == ' ')
            ++at;
        if (at < text.size() && (text[at] == '<' || text[at] == '('))
            ++at;
        text.erase(0, at);
        // Takes off the string's own closing mark and those of the dictionary: "fi)>>" with two
        // opened loses three and leaves "fi". The limit keeps a bracket that belongs to the text,
        // so "x))>>" leaves "x)".
        std::size_t closed = 0;
        while (!text.empty() && closed < opened + 1) {
            const char last = text.back();
            if (last == ' ') {
                text.pop_back();
            } else if (last == ')' || last == '>') {
                text.pop_back();
                ++closed;
            } else {
                break;
            }
        }
        // Waits for the next string shown; EMC or a new Execute drops it.
        actualText_ = text;
        actualTextFlag_ = 1;
        return;
    }

    ExtractionContext& context = Context();
    // Records are kept only when the option asks for them and there is a page to hold them.
    if (!(context.options & kOptionMarkedContent) || !context.Page())
        return;
    // 5 is the length of "/MCID".
    std::size_t at = 5;
    while (at < text.size() && text[at] == ' ')
        ++at;
    long long mcid = 0;
    // First tells whether there is a sign at all; the next step moves past it and keeps only
    // whether it was a minus.
    bool negative = at < text.size() && (text[at] == '-' || text[at] == '+');
    if (negative)
        negative = text[at++] == '-';
    // Stops as soon as the number passes the int range, so mcid can't overflow: 99999999999 is
    // left after ten digits and then cut to 2147483647. Text without digits gives 0.
    while (at < text.size() && text[at] >= '0' && text[at] <= '9' && mcid <= std::numeric_limits<int>::max())
        mcid = mcid * 10 + (text[at++] - '0');
    if (mcid > std::numeric_limits<int>::max())
        mcid = std::numeric_limits<int>::max();
    const int value = static_cast<int>(negative ? -mcid : mcid);
    // Notes the counts at the start of the marked content; CloseMarkedContent fills in those at
    // its end.
    context.Page()->markedContent.AddTail(
        new CEDOCMarkedContent(value, context.objectCounter, context.phraseCounter));
}

// ---- XObjects and shadings ----

void ContentInterpreter::OpDo()
{
    if (!Has(1))
        return;
    // A form's Execute replaces resources_ with its own, so the pointer is put back once the form
    // is painted.
    OrelResources* saved = resources_;
    // Comes before the Matrix is applied, so that Restore undoes it along with whatever the form
    // changed.
    Save();
    // The tokenizer has decoded any #xx escapes of the name, as the resource keys are.
    OrelXObject* xobject = FindXObject(Operand(0).text);
    // An unknown or refused XObject is skipped, but the Restore below still runs to balance the
    // Save.
    if (xobject && AdmitXObject(*xobject)) {
        XObjectMatrix(*xobject).Multiply(graphicsState_.ctm, graphicsState_.ctm);
        handlers_->PaintXObject(*xobject, Context(), graphicsState_);
    }
    Restore();
    resources_ = saved;
}

// Charges the budget as well as testing it, so it must be asked once per painting.
bool ContentInterpreter::AdmitXObject(OrelXObject& xobject)
{
    // Forms run their content through this interpreter again: a chain of forms is cut off at
    // the depth cap, and forms painted over and over at the budget.
    if (executeDepth_ >= PageLimitsInForce().maxExecuteDepth)
        return false;
    const long long size = FormContentSize(xobject);
    // A negative size marks an XObject that has no form content; it is let through without using
    // the budget, though the depth cap above applies to it too.
    if (size < 0)
        return true;
    // Tested before anything is added, so a refused form costs nothing: with 80 of 100 bytes used,
    // a form of 30 is refused and a later one of 20 still fits.
    if (formRuns_ >= PageLimitsInForce().maxFormRuns || formBytes_ + size > PageLimitsInForce().maxFormBytes)
        return false;
    ++formRuns_;
    formBytes_ += size;
    return true;
}

void ContentInterpreter::OpShading()
{
    if (!Has(1))
        return;
    OrelResources* saved = resources_;
    // Pushes the state by hand instead of through Save, so no SaveClip or RestoreClip reaches the
    // handlers. The clip stack carries currentPath_ here, and the matching pop below must put it
    // back there.
    graphicsStack_.push_back(graphicsState_);
    clipStack_.push_back(currentPath_);
    textStack_.push_back(textState_);
    if (OrelShading* shading = FindShading(Operand(0).text)) {
        // The painter gets a copy, so its changes don't reach the saved path, and stacks that grow
        // meanwhile can't leave it with a dangling reference.
        OrelPath clip(clipStack_.back());
        PaintOrLeaveOut("shading /" + Operand(0).text,
                        [&] { handlers_->FillShading(*shading, clip, Context(), graphicsState_); });
    } else if (const std::string* why = resources_ ? resources_->ShadingFailure(Operand(0).text) : nullptr) {
        // A shading that was found but could not be built is noted with its reason.
        NoteLeftOutFill("shading /" + Operand(0).text, *why);
    }
    // Undoes whatever the painter changed in the states, also after a failure that PaintOrLeaveOut
    // noted.
    graphicsState_ = graphicsStack_.back();
    graphicsStack_.pop_back();
    currentPath_ = clipStack_.back();
    clipStack_.pop_back();
    textState_ = textStack_.back();
    textStack_.pop_back();
    resources_ = saved;
}

// ---- Path construction ----

void ContentInterpreter::OpMoveTo()
{
    // x is written before y, so it lies one below the top. As in the other path operators, too few
    // operands leave the path unchanged.
    if (Has(2))
        currentPath_.MoveTo(Number(1), Number(0));
}

void ContentInterpreter::OpLineTo()
{
    if (Has(2))
        currentPath_.LineTo(Number(1), Number(0));
}

void ContentInterpreter::OpCurve()
{
    if (Has(6))
        currentPath_.CurveTo(Number(5), Number(4), Number(3), Number(2), Number(1), Number(0));
}

void ContentInterpreter::OpCurveV()
{
    // Takes two points, not three: the current point serves as the first control point.
    if (Has(4))
        currentPath_.CurveFromCurrent(Number(3), Number(2), Number(1), Number(0));
}

void ContentInterpreter::OpCurveY()
{
    // Here the end point serves as the second control point as well.
    if (Has(4))
        currentPath_.CurveToEnd(Number(3), Number(2), Number(1), Number(0));
}

void ContentInterpreter::OpRectangle()
{
    if (Has(4))
        currentPath_.Rectangle(Number(3), Number(2), Number(1), Number(0));
}

void ContentInterpreter::OpClosePath()
{
    currentPath_.ClosePath();
}

// ---- Path painting ----

void ContentInterpreter::OpStroke()
{
    // The mode is set before the call because the handler learns from the path how it is to be
    // painted.
    currentPath_.paintMode = kPaintStroke;
    handlers_->PaintPath(currentPath_, Context());
    currentPath_.Clear();
}

void ContentInterpreter::OpCloseStroke()
{
    OpClosePath();
    OpStroke();
}

// Shared by all filling operators. The path is empty afterwards, so a caller that still needs it
// must keep a copy.
void ContentInterpreter::FillPath(int mode)
{
    currentPath_.paintMode = mode;
    GraphicsState& gs = graphicsState_;
    if (gs.fillColorSpace && IsPatternSpace(*gs.fillColorSpace)) {
        // These copies are held while the pattern is painted and then dropped, not assigned back
        // as in OpShading.
        graphicsStack_.push_back(gs);
        clipStack_.push_back(currentPath_);
        textStack_.push_back(textState_);
        currentPath_.ComputeDeviceBox();
        // The handler is called even when no pattern is set; a failure is then noted without a
        // name.
        PaintOrLeaveOut(gs.fillPattern ? "pattern /" + gs.fillPattern->name : std::string("pattern"),
                        [&] { handlers_->FillWithPattern(currentPath_, Context(), gs); });
        graphicsStack_.pop_back();
        clipStack_.pop_back();
        textStack_.pop_back();
    } else {
        handlers_->PaintPath(currentPath_, Context());
    }
    currentPath_.Clear();
}

void ContentInterpreter::OpFill()
{
    FillPath(kPaintFillNonZero);
}

void ContentInterpreter::OpEoFill()
{
    FillPath(kPaintFillEvenOdd);
}

void ContentInterpreter::PaintWithBoth(int fillMode)
{
    // FillPath clears the path, so the stroke needs this copy. The fill goes first and the stroke
    // is drawn over it.
    const OrelPath copy(currentPath_);
    FillPath(fillMode);
    currentPath_ = copy;
    OpStroke();
}

void ContentInterpreter::OpFillStroke()
{
    PaintWithBoth(kPaintFillNonZero);
}

void ContentInterpreter::OpEoFillStroke()
{
    PaintWithBoth(kPaintFillEvenOdd);
}

// Closed before the copy in PaintWithBoth is taken, so the stroke has the closing line too.
void ContentInterpreter::OpCloseFillStroke()
{
    OpClosePath();
    OpFillStroke();
}

void ContentInterpreter::OpCloseEoFillStroke()
{
    OpClosePath();
    OpEoFillStroke();
}

// Only marks the path; the clip path itself is replaced when n finds the mark. The device box is
// worked out now, with the CTM in force at W.
void ContentInterpreter::OpClip()
{
    currentPath_.ComputeDeviceBox();
    currentPath_.paintMode = kPaintClipNonZero;
}

void ContentInterpreter::OpEoClip()
{
    currentPath_.ComputeDeviceBox();
    currentPath_.paintMode = kPaintClipEvenOdd;
}

void ContentInterpreter::OpEndPath()
{
    if (currentPath_.paintMode == kPaintClipNonZero || currentPath_.paintMode == kPaintClipEvenOdd) {
        // Read before clipPath_ is overwritten. When there was no clip before, the new path goes
        // to the handler with clipReset at 1.
        const bool hadClip = clipPath_.SegmentCount() > 0;
        clipPath_ = currentPath_;
        if (!hadClip)
            clipPath_.clipReset = 1;
        handlers_->PaintPath(clipPath_, Context());
        // A clip is in force from here on, so the flags that Restore may have raised are lowered.
        currentPath_.clipReset = 0;
        graphicsState_.clipReset = 0;
    } else {
        // Without a pending clip the path is still handed over, with a mode that says nothing is
        // to be painted.
        currentPath_.paintMode = kPaintNone;
        handlers_->PaintPath(currentPath_, Context());
    }
    currentPath_.Clear();
}
