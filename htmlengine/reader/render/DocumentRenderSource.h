#pragma once
// The renderer's view of an open document: pages from its page tree, display lists from a
// content parser kept here, colour spaces, graphics states and form XObjects from the
// document's caches, looked up in the resources of the page or of the form being replayed.
#include "htmlengine/reader/content/ContentParser.h"
#include "htmlengine/reader/render/PageRenderer.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace glean {

class CConvDocument;
struct CImageRecord;

class CDocumentRenderSource : public CRenderSource {
public:
    explicit CDocumentRenderSource(CConvDocument& document);
    ~CDocumentRenderSource() override;

    CRenderPage* LoadPage(int32_t pageNumber) override;
    CDisplayList* GetDisplayList(int32_t pageNumber) override;
    CColorSpaceEntry* FindColorSpace(const std::string& name) override;
    bool FindExtGState(const std::string& name) override;
    bool ReadExtGState(const std::string& name, ExtGStateParams& params) override;
    const RenderForm* FindForm(const std::string& name) override;
    // Looked up in the current resources, then in those of the forms around them and the
    // page's, then in those of the forms and Type 3 fonts the current resources name. A name
    // defined nowhere shows nothing (null), and the text it loses is noticed.
    CPdfFont* FindFont(const std::string& name) override;
    const CImageRecord* FindImage(const std::string& name) override;
    const CImageRecord* SoftMaskOf(const CImageRecord& image) override;
    void EnterGlyphProcedure(const CPdfFont& font) override;
    CTextPage* TextPage(int32_t pageNumber) override;
    void ReleaseTextPage(int32_t pageNumber) override;
    void EnterForm(const RenderForm& form) override;
    void LeaveForm() override;
    bool Purge() override;
    void Notice(const std::string& message) override;

    // Drops the page's display list once it is drawn.
    void ReleasePage(int32_t pageNumber);

private:
    // The entry `name` of the resource category `category` in the current resources.
    std::unique_ptr<CPdfObject> ResourceEntry(const char* category, const std::string& name);
    // The same in the innermost resources that define it: the current ones, then the forms'
    // around them outward, then the page's; `scope` gets the resources it was found in.
    std::unique_ptr<CPdfObject> ScopedEntry(const char* category, const std::string& name,
                                            std::shared_ptr<CPdfObject>* scope);
    std::unique_ptr<CPdfObject> EntryIn(const CPdfObject* resources, const char* category, const std::string& name);
    // The font `name` in the resources of a form or Type 3 font that the current resources name.
    std::unique_ptr<CPdfObject> NestedFontEntry(const std::string& name);
    const CPdfObject* CurrentResources() const;

    struct Form {
        RenderForm render;
        std::shared_ptr<CPdfObject> resources;
    };

    CConvDocument& document_;
    CContentParser parser_;
    std::map<int32_t, std::unique_ptr<CRenderPage>> pages_;
    std::shared_ptr<CPdfObject> pageResources_;
    // The resources of each form being replayed, innermost last.
    std::vector<std::shared_ptr<CPdfObject>> formResources_;
    // Forms by their record in the XObject cache; dropped when the cache is purged.
    std::map<const CImageRecord*, std::unique_ptr<Form>> forms_;
    // Fonts by the resources that named them and the name, for one page's drawing; dropped
    // when the caches are purged.
    std::map<std::pair<const CPdfObject*, std::string>, CPdfFont*> fonts_;
    // The resources of Type 3 fonts' glyph procedures, kept so the keys above stay unique.
    std::map<const CPdfFont*, std::shared_ptr<CPdfObject>> glyphResources_;
    std::map<int32_t, std::unique_ptr<CTextPage>> textPages_;
    // Graphics-state parameter sets read, by the resources that named them and the name.
    std::map<std::pair<const CPdfObject*, std::string>, std::optional<ExtGStateParams>> extGStates_;
};

} // namespace glean
