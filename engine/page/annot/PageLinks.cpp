/*
 * Turns a page's link and movie annotations into areas with a target, then ties page objects to
 * the areas they match. ExtractPageLinks resolves each target to a URL, a file or a page index and
 * appends a hyperlink in the turned page's coordinates. AssignHyperlinksToPhrases expects a list
 * filled that way and compares each object with each link by overlap. The outcome is left in the
 * state and linkedObject fields; linkedObject is a plain pointer to a link of the list, so the
 * links must live as long as it is followed.
 */
#include "engine/page/annot/PageLinks.h"

#include "engine/page/annot/DestinationResolver.h"
#include "engine/page/annot/PdfAction.h"
#include "engine/page/annot/PdfAnnotation.h"
#include "engine/page/model/CEDOCFont.h"
#include "engine/page/model/CEDOCHyperlink.h"
#include "engine/page/model/CEDOCImage.h"
#include "engine/page/model/CEDOCObList.h"
#include "engine/page/model/CEDOCPath.h"
#include "engine/page/model/CEDOCPhrase.h"
#include "engine/page/model/CEDOCRect.h"
#include "engine/page/resources/OrelResources.h"
#include "engine/reader/CosInterface.h"

#include <algorithm>
#include <memory>
#include <string>

namespace {

// The firm match. In MatchPicture it also keeps a link or picture from falling back to the weaker
// state below.
constexpr int kStateLinked = 10;
// A picture with one or more links held as children of the first link that matched it, and the
// state of those links.
constexpr int kStateHoldsLinks = 11;

// A string's bytes as code units, one to one, without leading and trailing spaces; empty
// unless the object is a string.
std::u16string TrimmedTarget(CosObjRef string)
{
    if (CosGetType(string) != kCosTypeString)
        return {};
    int length = 0;
    std::unique_ptr<char[]> bytes(CosGetString(string, &length));
    std::u16string units;
    // Stops at the first zero byte. The step through unsigned char keeps bytes from 0x80 up from
    // being sign-extended where char is signed: 0xE9 becomes U+00E9, not U+FFE9.
    for (int i = 0; bytes && i < length && bytes[i] != 0; ++i)
        units.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i])));
    const std::size_t first = units.find_first_not_of(u' ');
    if (first == std::u16string::npos)
        return {};
    // For " a b " the first non-space is at 1 and the last at 3, so 3 units are kept: "a b".
    return units.substr(first, units.find_last_not_of(u' ') - first + 1);
}

// Kind decides which field counts: text for a URL or a file, page for HL_PDF. HL_NONE makes
// ExtractPageLinks pass over the annotation.
struct LinkTarget {
    int kind = CEDOCHyperlink::HL_NONE;
    std::u16string text;
    int page = -1;
};

// A URI action's address, or the file any other action names.
LinkTarget ReadActionTarget(const PdfAction& action)
{
    LinkTarget target;
    if (action.GetKind() == PdfAction::kURI) {
        target.kind = CEDOCHyperlink::HL_URL;
        target.text = TrimmedTarget(action.GetURI());
    } else {
        target.kind = CEDOCHyperlink::HL_FILE;
        target.text = TrimmedTarget(action.GetFileSpec());
    }
    // An action without a usable string, such as one with no F, is dropped here rather than giving
    // a link to nowhere.
    if (target.text.empty())
        target.kind = CEDOCHyperlink::HL_NONE;
    return target;
}

LinkTarget PageTarget(CosDocRef doc, CosObjRef destination)
{
    LinkTarget target;
    target.page = DestinationResolver(doc, destination).GetPageIndex();
    if (target.page != -1)
        target.kind = CEDOCHyperlink::HL_PDF;
    return target;
}

// Dest takes precedence over A: once the key is present the action is not read, even if the
// destination leads to no page.
LinkTarget ReadLinkTarget(CosDocRef doc, const PdfAnnotation& annotation)
{
    if (!annotation.HasNoDest())
        return PageTarget(doc, annotation.GetDest());
    const PdfAction action(annotation.GetAction());
    if (action.GetKind() == PdfAction::kGoTo)
        return PageTarget(doc, action.GetDestination());
    return ReadActionTarget(action);
}

// Only a string F counts here, whereas PdfAction::GetFileSpec also looks inside a file dictionary.
LinkTarget ReadMovieTarget(const PdfAnnotation& annotation)
{
    LinkTarget target;
    CosObjRef file;
    CosDictGet(file, annotation.GetMovie(), "F");
    target.text = TrimmedTarget(file);
    if (!target.text.empty())
        target.kind = CEDOCHyperlink::HL_FILE;
    return target;
}

// The object's box for matching against links; phrases reach as far as their glyphs do.
CEDOCRect MatchBox(const CEDOCConstruct& object)
{
    // Y grows upwards, so the extents are added to the top and taken from the bottom: a phrase
    // from 100 to 100 with extents 9 and 3 is matched as 109 to 97.
    CEDOCRect box(object.left, object.top, object.right, object.bottom);
    if (object.GetType() == CEDOCPhrase::kType) {
        const auto& phrase = static_cast<const CEDOCPhrase&>(object);
        if (phrase.font) {
            box.top += phrase.font->extentAbove;
            box.bottom -= phrase.font->extentBelow;
        }
    }
    return box;
}

// Object and link boxes must both pass through here with the same angle, or their overlap would be
// measured between different orientations.
CEDOCRect TurnedByRotation(const CEDOCRect& rect, int rotation)
{
    CEDOCRect turned(rect);
    turned.Rotate(static_cast<float>(-rotation));
    return turned;
}

// The link's own fields without its children: copying a link with its children into a list
// that the link itself heads would double the copies at every object it covers.
void AddLinkCopy(CEDOCHyperlink2& holder, const CEDOCHyperlink2& link)
{
    const CEDOCHyperlink plain(link);
    holder.AddChild(plain);
}

// Tries a firm match first, which replaces any earlier linkedObject. Failing that, the test with
// the roles swapped lets the picture hold the link, unless either is already firmly linked. If
// links A, B and C match one fresh picture only in the second way, linkedObject stays A and A
// gains copies of A, B and C as children. Since link.state outlasts the call, a link firmly tied
// to one picture is not held by a later one.
void MatchPicture(CEDOCConstruct& object, const CEDOCRect& box, CEDOCHyperlink2& link, const CEDOCRect& linkBox)
{
    if (linkBox.OverlapsMoreThan(box, 0.7f)) {
        link.state = kStateLinked;
        object.state = kStateLinked;
        object.linkedObject = &link;
        return;
    }
    if (!box.OverlapsMoreThan(linkBox, 0.7f) || link.state == kStateLinked || object.state == kStateLinked)
        return;
    link.state = kStateHoldsLinks;
    if (object.linkedObject) {
        if (auto* holder = dynamic_cast<CEDOCHyperlink2*>(object.linkedObject))
            AddLinkCopy(*holder, link);
        return;
    }
    object.state = kStateHoldsLinks;
    // The first link becomes the holder and its own first child, so its children alone list the
    // links held by the picture.
    AddLinkCopy(link, link);
    object.linkedObject = &link;
}

} // namespace

void RotateBoxForPage(int rotation, double box[4], const CEDOCRect& pageRect)
{
    // These are the sizes of the page after turning. With rotation 90 and a height of 600, box
    // (10, 20, 110, 40) has its corners moved to (20, 590) and (40, 490).
    const double w = pageRect.Width();
    const double h = pageRect.Height();
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
    switch (rotation) {
    case 90:
        a = 0, b = -1, c = 1, d = 0, e = 0, f = h;
        break;
    case 180:
        a = -1, b = 0, c = 0, d = -1, e = w, f = h;
        break;
    case 270:
    case -90:
        a = 0, b = 1, c = -1, d = 0, e = w, f = 0;
        break;
    default:
        break;
    }
    const double x0 = a * box[0] + c * box[1] + e;
    const double y0 = b * box[0] + d * box[1] + f;
    const double x1 = a * box[2] + c * box[3] + e;
    const double y1 = b * box[2] + d * box[3] + f;
    // Turning can swap the corners' order, as 590 and 490 do above; sorting gives (20, 490, 40,
    // 590).
    box[0] = std::min(x0, x1);
    box[1] = std::min(y0, y1);
    box[2] = std::max(x0, x1);
    box[3] = std::max(y0, y1);
}

void ExtractPageLinks(CosDocRef doc, CEDOCObList& links, CosObjRef page, const CEDOCRect& pageRect)
{
    const int rotation = PageRotation(page);
    const CosObjRef annots = CosDictValue(page, "Annots");
    const int count = CosGetType(annots) == kCosTypeArray ? CosArrayGetCount(annots) : 0;
    for (int i = 0; i < count; ++i) {
        CosObjRef entry;
        CosArrayGet(entry, annots, i);
        const PdfAnnotation annotation(entry);
        // The first entry that is not a dictionary ends the loop; links appended before it stay in
        // the list.
        if (!annotation.IsDictionary())
            break;
        LinkTarget target;
        switch (annotation.GetSubtype()) {
        case PdfAnnotation::kLink:
            target = ReadLinkTarget(doc, annotation);
            break;
        case PdfAnnotation::kMovie:
            target = ReadMovieTarget(annotation);
            break;
        default:
            break;
        }
        if (target.kind == CEDOCHyperlink::HL_NONE)
            continue;

        CosObjRef rect = annotation.GetRect();
        double box[4];
        for (int k = 0; k < 4; ++k) {
            CosObjRef number;
            CosArrayGet(number, rect, k);
            box[k] = CosGetNumber(number);
        }
        RotateBoxForPage(rotation, box, pageRect);
        CEDOCRect area(static_cast<float>(box[0]), static_cast<float>(box[1]), static_cast<float>(box[2]),
                       static_cast<float>(box[3]));
        // The box runs from low y to high y, but the rectangle takes its top before its bottom, so
        // the lower value has gone in as top. Normalising puts the edges right for the overlap
        // tests.
        area.Normalize();
        const int targetPage = target.kind == CEDOCHyperlink::HL_PDF ? target.page : -1;
        // The last argument is the annotation's index in Annots, not its place in the list, so
        // skipped annotations leave gaps in the numbers.
        links.AddTail(new CEDOCHyperlink2(target.kind, target.text.c_str(), targetPage, area, i));
    }
}

void AssignHyperlinksToPhrases(CEDOCObList& links, CEDOCObList& objects, int rotation)
{
    if (links.IsEmpty() || objects.IsEmpty())
        return;
    CEDOCObList::ListPosition position = objects.GetHeadPosition();
    while (position) {
        auto* object = dynamic_cast<CEDOCConstruct*>(objects.GetNextValue(position));
        if (!object)
            continue;
        const int type = object->GetType();
        if (type != CEDOCPhrase::kType && type != CEDOCImage::kType && type != 5)
            continue;
        const CEDOCRect box = TurnedByRotation(MatchBox(*object), rotation);
        const auto* path = dynamic_cast<const CEDOCPath*>(object);
        // Among paths only the general kind is matched as a picture; the others run through the
        // links unmarked.
        const bool picture = type == CEDOCImage::kType || (path && path->kind == CEDOCPath::kGeneralPath);

        CEDOCObList::ListPosition linkPosition = links.GetHeadPosition();
        while (linkPosition) {
            auto* link = dynamic_cast<CEDOCHyperlink2*>(links.GetNextValue(linkPosition));
            if (!link)
                continue;
            const CEDOCRect linkBox = TurnedByRotation(*link, rotation);
            if (type == CEDOCPhrase::kType) {
                // Either test is enough, and the loop goes on after a hit so that a later link
                // replaces an earlier one. The link's own state is left alone, so a picture can
                // still match the same link.
                if (linkBox.OverlapsMoreThan(box, 0.6f) || box.OverlapsMoreThan(linkBox, 0.9f)) {
                    object->state = kStateLinked;
                    object->linkedObject = link;
                }
            } else if (picture) {
                MatchPicture(*object, box, *link, linkBox);
            }
        }
    }
}
