#pragma once
// ModelFactory: page objects for layout tests without the PDF pipeline. Fonts carry an
// average character width and glyph extents; a phrase gets one letter per code unit, its box
// from its position, size and font (width = length x size x average width, height = size).
// The factory owns everything it makes and deletes it when destroyed; tests hand out plain
// pointers (to lines, lists) that must not outlive it.
#include "engine/page/model/CEDOCFont.h"
#include "engine/page/model/CEDOCFormField.h"
#include "engine/page/model/CEDOCImage.h"
#include "engine/page/model/CEDOCObList.h"
#include "engine/page/model/CEDOCPath.h"
#include "engine/page/model/CEDOCPhrase.h"
#include "engine/page/model/CEDOCRect.h"

#include <initializer_list>
#include <string>

namespace layout_test {

class ModelFactory {
public:
    ModelFactory();
    ModelFactory(const ModelFactory&) = delete;
    ModelFactory& operator=(const ModelFactory&) = delete;
    ~ModelFactory();

    // The first font made is the default of Phrase.
    CEDOCFont* Font(float avgCharWidth = 0.5f, float extentAbove = 0, float extentBelow = 0,
                    int kind = CEDOCFont::kTrueType, int flags = 0, const char* face = "Body");
    CEDOCFont* DefaultFont();

    // A phrase whose baseline-box bottom is `bottom` and top is bottom + size.
    CEDOCPhrase* Phrase(const std::u16string& text, float left, float bottom, float size = 10,
                        CEDOCFont* font = nullptr);
    // A phrase with the given box.
    CEDOCPhrase* PhraseIn(const std::u16string& text, const CEDOCRect& box, float size = 10,
                          CEDOCFont* font = nullptr);

    // A straight line from (x1, y1) to (x2, y2), its box widened by the stroke width.
    CEDOCPath* Rule(float x1, float y1, float x2, float y2, float width = 1);
    // A rectangle outline, or a filled box.
    CEDOCPath* Box(const CEDOCRect& box, bool filled = false);
    // A compound path of the given sub-path boxes, stroked.
    CEDOCPath* CompoundPath(std::initializer_list<CEDOCRect> parts);
    CEDOCImage* Image(const CEDOCRect& box);
    CEDOCFormField* FormField(int fieldKind, const CEDOCRect& box);

    // Hands an object over to the test (or to the code under test): the factory no longer
    // deletes it.
    void Release(CEDOCObject* object);

    // Everything made so far, in order (fonts excluded).
    const CEDOCObList& Objects() const { return objects_; }

private:
    template <class T>
    T* Keep(T* object);

    CEDOCObList fonts_{10};
    CEDOCObList objects_{10};
    int nextId_ = 1;
};

} // namespace layout_test
