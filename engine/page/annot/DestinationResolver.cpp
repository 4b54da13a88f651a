#include "engine/page/annot/DestinationResolver.h"

#include "engine/reader/CosInterface.h"

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// The string's bytes up to the first zero byte, as the names are compared.
std::string ZeroTerminated(CosObjRef string)
{
    int length = 0;
    std::unique_ptr<char[]> bytes(CosGetString(string, &length));
    if (!bytes || length <= 0)
        return {};
    return std::string(bytes.get(), strnlen(bytes.get(), static_cast<std::size_t>(length)));
}

// A named destination's value: the array itself, or the D of a dictionary.
CosObjRef NamedValue(CosObjRef value)
{
    if (CosGetType(value) == kCosTypeArray)
        return value;
    if (CosGetType(value) == kCosTypeDict)
        return CosDictValue(value, "D");
    return CosObjRef();
}

CosObjRef ResolveName(CosDocRef doc, CosObjRef name)
{
    CosObjRef root;
    CosDocGetRoot(root, doc);
    std::string key;
    CosGetName(key, name);
    return NamedValue(CosDictValue(CosDictValue(root, "Dests"), key));
}

// The document's named destinations by name, each name at its first place, made on the
// first string destination: a document of many links would otherwise read every name per link.
struct NamedDestIndex {
    bool built = false;
    std::unordered_map<std::string, int> first;
};

const char kNamedDestTag = 0;

CosObjRef ResolveString(CosDocRef doc, CosObjRef string)
{
    const std::string wanted = ZeroTerminated(string);
    CosDocContext* context = doc.Context();
    if (!context)
        return CosObjRef();
    auto& index = context->LayerCache<NamedDestIndex>(&kNamedDestTag);
    if (!index.built) {
        const int count = CosDocGetNamedDestCount(doc);
        for (int i = 0; i < count; ++i) {
            CosObjRef name;
            CosDocGetNamedDestName(name, doc, i);
            index.first.emplace(ZeroTerminated(name), i);
        }
        index.built = true;
    }
    const auto found = index.first.find(wanted);
    if (found == index.first.end())
        return CosObjRef();
    CosObjRef value;
    CosDocGetNamedDestValue(value, doc, found->second);
    return NamedValue(value);
}

// The document's pages by place in the file, each place with its pages in page order, made on
// the first page destination: a document of many links would otherwise scan the pages per link.
struct PageIndex {
    bool built = false;
    std::map<CosObjPlace, std::vector<int>> byPlace;
};

const char kPageIndexTag = 0;

int FindPage(CosDocRef doc, CosObjRef first)
{
    const int count = CosDocGetPageCount(doc);
    CosObjPlace place;
    CosDocContext* context = doc.Context();
    if (!context || !CosGetObjPlace(first, place)) {
        for (int i = 0; i < count; ++i) {
            CosObjRef page;
            CosDocGetPage(page, doc, i);
            if (CosObjEqual(page, first))
                return i;
        }
        return -1;
    }
    auto& index = context->LayerCache<PageIndex>(&kPageIndexTag);
    if (!index.built) {
        for (int i = 0; i < count; ++i) {
            CosObjRef page;
            CosDocGetPage(page, doc, i);
            CosObjPlace pagePlace;
            if (CosGetObjPlace(page, pagePlace))
                index.byPlace[pagePlace].push_back(i);
        }
        index.built = true;
    }
    // A page without a place cannot equal an object with one; those with the place are
    // compared in full, in page order.
    const auto found = index.byPlace.find(place);
    if (found == index.byPlace.end())
        return -1;
    for (const int i : found->second) {
        CosObjRef page;
        CosDocGetPage(page, doc, i);
        if (CosObjEqual(page, first))
            return i;
    }
    return -1;
}

// The page each reference to a dictionary found, by object number: the links of a document
// mostly point at a few pages, and reading a page object only to match it is most of a link's cost.
struct PageRefIndex {
    std::unordered_map<int, int> pageOf;
};

const char kPageRefTag = 0;

} // namespace

DestinationResolver::DestinationResolver(CosDocRef doc, CosObjRef destination) : doc_(doc)
{
    switch (CosGetType(destination)) {
    case kCosTypeArray:
        destination_ = destination;
        break;
    case kCosTypeName:
        destination_ = ResolveName(doc, destination);
        break;
    case kCosTypeString:
        destination_ = ResolveString(doc, destination);
        break;
    default:
        break;
    }
    firstRef_ = CosArrayGetUnreadRef(destination_, 0, doc);
    if (firstRef_ != 0) {
        const auto& known = doc.Context()->LayerCache<PageRefIndex>(&kPageRefTag).pageOf;
        const auto found = known.find(firstRef_);
        if (found != known.end()) {
            firstIsPage_ = true;
            knownPage_ = found->second;
            return;
        }
    }
    CosObjRef first;
    CosArrayGet(first, destination_, 0);
    firstIsPage_ = CosGetType(first) == kCosTypeDict;
}

int DestinationResolver::GetPageIndex() const
{
    if (CosGetType(destination_) != kCosTypeArray)
        return -1;
    if (knownPage_ != -2)
        return knownPage_;
    CosObjRef first;
    CosArrayGet(first, destination_, 0);
    if (!firstIsPage_)
        return CosGetInt(first);
    const int page = FindPage(doc_, first);
    if (firstRef_ != 0)
        doc_.Context()->LayerCache<PageRefIndex>(&kPageRefTag).pageOf.emplace(firstRef_, page);
    return page;
}
