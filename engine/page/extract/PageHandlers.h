#pragma once
// PageHandlers: the painters of a page extraction. The interpreter hands every drawing
// operation here and each one reports into the extraction context it is given: text showing,
// path painting and clipping, shading fills, XObjects and inline images. The definitions live
// beside the code they call (one source file per area). Stateless; what the painters throw
// leaves ContentInterpreter::Execute.
#include "engine/page/content/ContentHandlers.h"

class PageHandlers : public ContentHandlers {
public:
    void ShowText(OrelText& text, ExtractionContext& context, OrelText* actualText) override;
    void PaintPath(OrelPath& path, ExtractionContext& context) override;
    void SaveClip(ExtractionContext& context) override;
    void RestoreClip(OrelPath& clipPath, ExtractionContext& context) override;
    void FillWithPattern(OrelPath& path, ExtractionContext& context, GraphicsState& state) override;
    void FillShading(OrelShading& shading, OrelPath& clipPath, ExtractionContext& context,
                     GraphicsState& state) override;
    void PaintXObject(OrelXObject& xobject, ExtractionContext& context, GraphicsState& state) override;
    void ReadInlineImage(ContentInterpreter& interpreter, Tokenizer& tokenizer) override;
};
