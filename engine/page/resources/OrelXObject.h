#pragma once
// OrelXObject: one image or form XObject: its stream dictionary, its decoded data (read on first
// use), its own resources (loaded recursively when it is built), its Matrix and BBox, and its
// SMask and Mask images, which it owns. The parent is borrowed: the page or form whose resources
// named it. The constructor throws InvalidXObject when the entry is not a stream with a
// dictionary, and lets through what loading its resources throws. A mask chain that leads back
// to an image on the path being built is cut there.
#include "engine/page/geometry/OrelException.h"
#include "engine/page/geometry/OrelMatrix.h"
#include "engine/page/geometry/OrelRect.h"
#include "engine/page/resources/OrelResources.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class OrelXObject : public OrelResources {
public:
    class Exception : public OrelException {};
    class InvalidXObject : public Exception {
    public:
        const char* What() const override { return "Invalid XObject"; }
    };

    OrelXObject(const char* name, CosObjRef stream, ContentInterpreter* interpreter, OrelResources* parent,
                VisitedXObjectSet* visited);
    ~OrelXObject() override;

    // Decodes the stream data on the first call; later calls do nothing.
    void LoadStreamData();
    // Copies up to n bytes of the data into out.
    void GetData(char* out, unsigned n);
    // The decoded data, held by the stream (not copied); valid while the XObject lives.
    std::string_view GetData();
    int GetDataLength() const { return dataLength_; }

    // /Matrix with each value rounded to single precision; the identity when absent.
    OrelMatrix GetMatrix() const;
    OrelRect GetBounds() const;
    class OrelImageAttributes* GetImageAttributes(class OrelImageAttributes* out, ExtractionContext* context);
    // Runs a form's content with the given context: with its own resources, or with the
    // parent's when it has no fonts, XObjects and colour spaces of its own.
    void RunContents(ExtractionContext* context);
    // A form with fonts, XObjects, shadings, patterns or colour spaces of its own: it runs
    // with them rather than with its parent's.
    bool IsFormWithOwnResources();

    CosObjRef GetDictionary() const { return dictionary_; }
    CosObjRef GetStream() const { return stream_; }
    OrelResources* GetParent() const { return parent_; }
    const std::string& GetXObjectName() const { return xobjectName_; }
    const std::string& GetSubtype() const { return subtype_; }
    OrelXObject* GetSMask() const { return smask_.get(); }
    OrelXObject* GetMask() const { return mask_.get(); }

private:
    bool HasOwnResources();

    CosObjRef dictionary_;
    CosObjRef stream_;
    OrelResources* parent_ = nullptr;
    bool parentIsForm_ = false;
    std::string_view data_;
    int dataLength_ = 0;
    bool dataLoaded_ = false;
    std::string xobjectName_;
    std::string subtype_;
    std::unique_ptr<OrelXObject> smask_;
    std::unique_ptr<OrelXObject> mask_;
};
