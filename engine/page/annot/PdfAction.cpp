/*
 * Sorts an action dictionary into a kind once, at construction, and looks up its other entries on
 * request.
 */
#include "engine/page/annot/PdfAction.h"

#include "engine/reader/CosInterface.h"

#include <string>

namespace {

int KindOf(CosObjRef action)
{
    // The index is returned as the kind, so this order must follow the Kind enum: "URI" at 3 is
    // kURI. A new name also needs a higher loop bound.
    static const char* const names[] = {"GoTo", "GoToR", "Launch", "URI", "Named", "Sound", "Movie"};
    CosObjRef s = CosDictValue(action, "S");
    if (CosGetType(s) != kCosTypeName)
        return PdfAction::kOther;
    std::string name;
    CosGetName(name, s);
    for (int i = 0; i < 7; ++i)
        if (name == names[i])
            return i;
    return PdfAction::kOther;
}

} // namespace

PdfAction::PdfAction(CosObjRef action) : action_(action), kind_(KindOf(action)) {}

CosObjRef PdfAction::GetDestination() const
{
    return CosDictValue(action_, "D");
}

CosObjRef PdfAction::GetFileSpec() const
{
    CosObjRef f = CosDictValue(action_, "F");
    if (CosGetType(f) == kCosTypeDict)
        return CosDictValue(f, "F");
    return f;
}

CosObjRef PdfAction::GetURI() const
{
    return CosDictValue(action_, "URI");
}
