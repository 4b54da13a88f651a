#include "engine/page/extract/StructureTreePass.h"

#include "engine/page/extract/ExtractionContext.h"
#include "engine/page/model/CEDOCMarkedContent.h"
#include "engine/reader/CosInterface.h"
#include "engine/reader/CosObj.h"

#include <memory>
#include <set>
#include <tuple>
#include <vector>

namespace {

// Real structure trees are a few levels deep; anything deeper is damage or a trap.
constexpr int kMaxDepth = 256;

struct Step {
    CosObjRef object;
    CosObjRef parent;  // the element whose K holds the object; none for the root
    CosObjRef page;    // the element's own or inherited /Pg; none when no element names one
    int depth;
};

// Where an object's text lies in the file (or in its object stream): the same for every
// reference to one object, different for distinct direct objects, which share the number of
// the object they sit in.
using Position = std::tuple<int, int, int>;

Position PositionOf(CosObjRef object)
{
    const CosObj* o = object.Object();
    return o ? Position(o->GetOffset(), o->GetStreamNumber(), o->GetStreamPosition()) : Position(-1, -1, -1);
}

CEDOCMarkedContent* FindMarkedContent(CEDOCObList& list, int mcid)
{
    for (ListPosition p = list.GetHeadPosition(); p;) {
        auto* content = static_cast<CEDOCMarkedContent*>(list.GetNextValue(p));
        if (content->mcid == mcid)
            return content;
    }
    return nullptr;
}

// The Alt string's bytes, one code unit each, up to the first 0.
void TakeAlternateText(CosObjRef element, CEDOCMarkedContent& content)
{
    CosObjRef alt;
    CosDictGet(alt, element, "Alt");
    if (CosGetType(alt) != kCosTypeString)
        return;
    int length = 0;
    std::unique_ptr<char[]> bytes(CosGetString(alt, &length));
    std::u16string text;
    for (int i = 0; bytes && i < length && bytes[static_cast<size_t>(i)] != 0; ++i)
        text.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[static_cast<size_t>(i)])));
    content.text = text.c_str();
}

} // namespace

void StructureTreePass(ExtractionContext& context, CosObjRef catalog, CosObjRef page)
{
    CEDOCObList& marked = context.Page()->markedContent;
    if (marked.IsEmpty())
        return;
    CosObjRef root;
    CosDictGet(root, catalog, "StructTreeRoot");
    if (CosGetType(root) != kCosTypeDict)
        return;
    std::set<Position> visited;
    std::vector<Step> pending;
    pending.push_back({root, CosObjRef(), CosObjRef(), 0});
    while (!pending.empty()) {
        Step step = std::move(pending.back());
        pending.pop_back();
        const int type = CosGetType(step.object);
        if (type == kCosTypeInteger) {
            if (CosGetType(step.parent) != kCosTypeDict || CosGetType(step.page) == kCosTypeNone ||
                !CosObjEqual(step.page, page))
                continue;
            if (CEDOCMarkedContent* content = FindMarkedContent(marked, CosGetInt(step.object)))
                TakeAlternateText(step.parent, *content);
            continue;
        }
        if (type != kCosTypeDict && type != kCosTypeArray)
            continue;
        if (step.depth >= kMaxDepth)
            continue;
        if (!visited.insert(PositionOf(step.object)).second)
            continue;
        if (type == kCosTypeDict) {
            CosObjRef kids;
            CosObjRef ownPage;
            CosDictGet(kids, step.object, "K");
            CosDictGet(ownPage, step.object, "Pg");
            if (CosGetType(ownPage) == kCosTypeNone)
                ownPage = step.page;
            pending.push_back({kids, step.object, ownPage, step.depth + 1});
            continue;
        }
        // Pushed last first, so that the kids are walked in their order.
        for (int i = CosArrayGetCount(step.object) - 1; i >= 0; --i) {
            CosObjRef kid;
            CosArrayGet(kid, step.object, i);
            pending.push_back({kid, step.parent, step.page, step.depth + 1});
        }
    }
}
