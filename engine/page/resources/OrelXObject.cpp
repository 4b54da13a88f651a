/*
 * Builds an image or form XObject from its stream and runs a form's content. The constructor takes
 * the load path and the page's cache from the parent, loads the resources through the base class,
 * checks the stream, and then builds the SMask and Mask images with the same constructor. The
 * stream data stays unread until GetData or RunContents first needs it, and is then a view into
 * memory the stream holds. RunContents picks this object's resources or its parent's, so the
 * parent must outlive it.
 */
#include "engine/page/resources/OrelXObject.h"

#include "engine/page/content/ContentInterpreter.h"
#include "engine/page/content/StringIterator.h"
#include "engine/page/content/Tokenizer.h"
#include "engine/page/failure/PageFailure.h"
#include "engine/reader/CosInterface.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

double Float(CosObjRef array, int index)
{
    CosObjRef element;
    CosArrayGet(element, array, index);
    return static_cast<float>(CosGetNumber(element));
}

bool StartsWithToken(std::string_view data)
{
    // Building the Tokenizer is the whole test: it is dropped at once, and only whether its
    // construction failed counts.
    return SpoilsOnlyItself([&] {
        StringIterator it(data.data(), data.size());
        Tokenizer first(it);
    });
}

} // namespace

OrelXObject::OrelXObject(const char* name, CosObjRef stream, ContentInterpreter* interpreter,
                         OrelResources* parent, VisitedXObjectSet* visited)
    : stream_(stream)
{
    VisitedXObjectSet local;
    if (parent) {
        // The forms under this one see the XObject dictionaries on the way here.
        xobjectPath_ = parent->xobjectPath_;
        xobjectPath_.push_back(CosGetObjNum(parent->xobjectDict_));
        // Without a visited set from the caller the cache still comes from the parent, so what the
        // page has built is shared.
        local.cache = parent->cache_;
    }
    if (!visited)
        visited = &local;
    Load(stream, interpreter, nullptr, visited, false);
    parent_ = parent;
    parentIsForm_ = dynamic_cast<OrelXObject*>(parent) != nullptr;
    xobjectName_ = name ? name : "";
    CosMakeNull(dictionary_);
    if (CosGetType(stream) != kCosTypeStream)
        throw InvalidXObject();
    CosStreamGetDict(dictionary_, stream);
    if (CosGetType(dictionary_) != kCosTypeDict)
        throw InvalidXObject();
    CosGetName(subtype_, CosDictValue(dictionary_, "Subtype"));

    const int number = CosGetObjNum(stream);
    std::vector<int>& path = visited->masksOnPath;
    // Image 7 with SMask 8 whose SMask is 7 again: the path is 7, 8 when the inner 7 gets here,
    // and it stays without masks.
    if (std::find(path.begin(), path.end(), number) != path.end())
        return;
    path.push_back(number);
    // Pops on a throw too, since building a mask can throw. The return above comes before the
    // push, so it leaves nothing to pop.
    struct PathGuard {
        std::vector<int>& path;
        ~PathGuard() { path.pop_back(); }
    } guard{path};
    CosObjRef smask = CosDictValue(dictionary_, "SMask");
    if (CosGetType(smask) == kCosTypeStream)
        smask_ = std::make_unique<OrelXObject>("SMask", smask, interpreter, parent, visited);
    // A Mask may also be an array of colour key ranges; only a stream makes an image.
    CosObjRef mask = CosDictValue(dictionary_, "Mask");
    if (CosGetType(mask) == kCosTypeStream)
        mask_ = std::make_unique<OrelXObject>("Mask", mask, interpreter, parent, visited);
}

OrelXObject::~OrelXObject()
{
    smask_.reset();
    mask_.reset();
}

void OrelXObject::LoadStreamData()
{
    if (dataLoaded_)
        return;
    int length = 0;
    const char* data = CosGetStreamData(stream_, &length);
    if (data && length > 0)
        data_ = std::string_view(data, static_cast<std::size_t>(length));
    dataLength_ = static_cast<int>(data_.size());
    // Set last, so a read that throws is tried again on the next call.
    dataLoaded_ = true;
}

void OrelXObject::GetData(char* out, unsigned n)
{
    LoadStreamData();
    // When n is larger than the data, the rest of out keeps what it held.
    const std::size_t count = std::min<std::size_t>(n, data_.size());
    if (count > 0)
        std::memcpy(out, data_.data(), count);
}

std::string_view OrelXObject::GetData()
{
    LoadStreamData();
    return data_;
}

OrelMatrix OrelXObject::GetMatrix() const
{
    if (!CosDictHasKey(dictionary_, "Matrix"))
        return OrelMatrix();
    CosObjRef m = CosDictValue(dictionary_, "Matrix");
    return OrelMatrix(Float(m, 0), Float(m, 1), Float(m, 2), Float(m, 3), Float(m, 4), Float(m, 5));
}

OrelRect OrelXObject::GetBounds() const
{
    if (parentIsForm_) {
        const double big = std::numeric_limits<float>::max();
        return OrelRect(-big, -big, big, big);
    }
    if (subtype_ == "Image" || !CosDictHasKey(dictionary_, "BBox"))
        return OrelRect();
    CosObjRef box = CosDictValue(dictionary_, "BBox");
    OrelRect r(Float(box, 0), Float(box, 1), Float(box, 2), Float(box, 3));
    // BBox [0 0 10 10] under Matrix [1 0 0 1 5 6] gives the corners (5, 6) and (15, 16).
    r.Transform(GetMatrix(), r);
    return r;
}

bool OrelXObject::HasOwnResources()
{
    // HasFonts and HasXObjects may have to build entries to answer, so they are asked last.
    return !shadings_.empty() || !patterns_.empty() || CosGetType(GetColorSpaceResources(*this)) != kCosTypeNone ||
           HasFonts() || HasXObjects();
}

bool OrelXObject::IsFormWithOwnResources()
{
    return subtype_ == "Form" && HasOwnResources();
}

void OrelXObject::RunContents(ExtractionContext* context)
{
    context_ = context;
    // A form whose content does not decode, or does not start with a token, is left out; the
    // page goes on without it.
    if (!SpoilsOnlyItself([this] { LoadStreamData(); }) || !StartsWithToken(data_))
        return;
    if (!interpreter_)
        return;
    OrelResources* resources = HasOwnResources() ? this : parent_;
    interpreter_->Execute(data_.data(), dataLength_, resources, CosGetObjNum(dictionary_));
}
