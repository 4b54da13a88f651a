#pragma once
// OrelPage: one page of the page model: its resources (fonts, XObjects, shadings, patterns),
// its Annots, its content streams joined into one buffer, and the interpreter that runs them,
// which it owns. The constructor throws InvalidPage for a page handle without an object, a
// Contents array element that is neither a stream nor missing and a Contents stream of non-zero
// length without data, and lets through what loading the resources throws. A content stream
// whose data does not decode and an array element naming no object are left out, and
// LeftOutContents says so.
#include "engine/page/content/ContentInterpreter.h"
#include "engine/page/geometry/OrelException.h"
#include "engine/page/resources/OrelResources.h"

#include <memory>
#include <string>
#include <vector>

class OrelPage : public OrelResources {
public:
    class InvalidPage : public OrelException {
    public:
        const char* What() const override { return "Invalid page"; }
    };

    // resourceFolder: the CMap folder of the extraction, or null. A null `visited` gives the
    // page a guard of its own.
    OrelPage(CosObjRef page, const char* resourceFolder, VisitedXObjectSet* visited);
    ~OrelPage() override;

    void RunContents(ExtractionContext* context);
    // The page's widget annotations: each is offered to the form-field builder, and one it does
    // not take has its normal appearance run through the page's interpreter. The context's
    // appearance matrix is set while an appearance runs and put back afterwards. An appearance
    // that does not decode or parse is left out with a status note (running out of memory
    // passes on). Defined with the annotation code.
    void RunWidgetAppearances(ExtractionContext* context, CosObjRef catalog, int pageRotation);
    int GetAnnotCount() const;
    CosObjRef GetAnnot(int index) const;

    CosObjRef GetPageDict() const { return page_; }
    const std::vector<char>& GetContents() const { return contents_; }
    int GetContentsLength() const { return contentsLength_; }
    ContentInterpreter& GetPageInterpreter() { return interpreter_; }
    // A line for each content stream left out because its data does not decode or it is missing.
    const std::vector<std::string>& LeftOutContents() const { return leftOut_; }

private:
    void ReadContents();

    CosObjRef page_;
    CosObjRef annots_;
    // Resources of the widget pass. The interpreter's state carries over from one appearance
    // to the next (an appearance may show text in the font the one before it set), so they
    // live as long as the interpreter, not as long as their own appearance.
    std::vector<std::unique_ptr<OrelResources>> appearanceResources_;
    ContentInterpreter interpreter_;
    std::vector<char> contents_;
    int contentsLength_ = 0;
    std::vector<std::string> leftOut_;
};
