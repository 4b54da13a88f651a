#include "engine/page/outline/BookmarkDest.h"

#include "engine/reader/CosInterface.h"

#include <cstring>
#include <memory>

namespace {

// A position element: a number, or -1.0 for null and anything else.
double Position(CosObjRef array, int index)
{
    CosObjRef element;
    CosArrayGet(element, array, index);
    const int type = CosGetType(element);
    return type == kCosTypeInteger || type == kCosTypeReal ? CosGetNumber(element) : -1.0;
}

// The bytes of a string up to its first zero byte.
std::string StringBytes(CosObjRef string)
{
    int length = 0;
    std::unique_ptr<char[]> bytes(CosGetString(string, &length));
    if (!bytes)
        return {};
    return std::string(bytes.get(), strnlen(bytes.get(), static_cast<size_t>(length)));
}

void ReadArray(CosObjRef array, BookmarkDest& dest)
{
    CosObjRef first;
    CosArrayGet(first, array, 0);
    // References arrive resolved: an element taken from a reference carries the number of the
    // object it names, a direct element (a page number, say) that of the array's own object.
    if (CosGetType(first) != kCosTypeNone && CosGetObjNum(first) != CosGetObjNum(array)) {
        dest.kind = BookmarkDest::kExplicit;
        dest.pageObjectNumber = CosGetObjNum(first);
    }
    const int count = CosArrayGetCount(array);
    if (count <= 2)
        return;
    CosObjRef fit;
    CosArrayGet(fit, array, 1);
    if (CosGetType(fit) != kCosTypeName)
        return;
    std::string mode;
    CosGetName(mode, fit);
    if (mode == "XYZ" && count == 5) {
        dest.left = Position(array, 2);
        dest.top = Position(array, 3);
    } else if ((mode == "FitH" || mode == "FitBH") && count == 3) {
        dest.top = Position(array, 2);
    } else if ((mode == "FitV" || mode == "FitBV") && count == 3) {
        dest.left = Position(array, 2);
    } else if (mode == "FitR" && count == 6) {
        dest.left = Position(array, 2);
        dest.top = Position(array, 5);
    }
}

} // namespace

BookmarkDest ParseDestination(CosObjRef destination)
{
    BookmarkDest dest;
    switch (CosGetType(destination)) {
    case kCosTypeArray:
        ReadArray(destination, dest);
        break;
    case kCosTypeName:
        dest.kind = BookmarkDest::kName;
        CosGetName(dest.name, destination);
        break;
    case kCosTypeString:
        dest.kind = BookmarkDest::kString;
        dest.name = StringBytes(destination);
        break;
    default:
        break;
    }
    return dest;
}

BookmarkDest ParseActionDestination(CosObjRef action)
{
    if (CosGetType(action) != kCosTypeDict)
        return {};
    CosObjRef d;
    CosDictGet(d, action, "D");
    return ParseDestination(d);
}

BookmarkDest ParseNamedDestinationValue(CosObjRef value)
{
    BookmarkDest dest = ParseDestination(value);
    if (dest.kind == BookmarkDest::kNone)
        dest = ParseActionDestination(value);
    return dest;
}
