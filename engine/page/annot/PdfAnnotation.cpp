/*
 * Reads the entries of an annotation dictionary on request and, for form fields, climbs the chain
 * of Parent dictionaries. The plain getters look only at the annotation itself. GetFieldAttribute
 * climbs until a node has the key, while GetFullNameParts gathers the T of the nodes it passes and
 * GetFullName joins those parts with dots.
 */
#include "engine/page/annot/PdfAnnotation.h"
#include "engine/page/limits/PageLimits.h"

#include "engine/page/annot/VisitedDicts.h"
#include "engine/page/resources/OrelResources.h"
#include "engine/reader/CosInterface.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// The bytes of T of a node; empty unless T is a string.
std::string FieldPart(CosObjRef node)
{
    CosObjRef t = CosDictValue(node, "T");
    if (CosGetType(t) != kCosTypeString)
        return {};
    int length = 0;
    std::unique_ptr<char[]> bytes(CosGetString(t, &length));
    if (!bytes || length <= 0)
        return {};
    return std::string(bytes.get(), static_cast<std::size_t>(length));
}

} // namespace

bool PdfAnnotation::IsDictionary() const
{
    return CosGetType(annotation_) == kCosTypeDict;
}

int PdfAnnotation::GetSubtype() const
{
    // In the order of their numbers; Widget stands apart as 17.
    static const char* const names[] = {
        "Text",   "Link",      "Movie",     "Sound",     "FreeText", "Stamp",          "Line",  "Square",
        "Circle", "StrikeOut", "Highlight", "Underline", "Ink",      "FileAttachment", "Popup", "TrapNet",
    };
    CosObjRef subtype = CosDictValue(annotation_, "Subtype");
    if (CosGetType(subtype) != kCosTypeName)
        return kOther;
    std::string name;
    CosGetName(name, subtype);
    // The index is the subtype's number, so "Movie" gives 2 and "Ink" 12; the bound must match the
    // table's length.
    for (int i = 0; i < 16; ++i)
        if (name == names[i])
            return i;
    return name == "Widget" ? kWidget : kOther;
}

CosObjRef PdfAnnotation::GetRect() const
{
    return CosDictValue(annotation_, "Rect");
}

CosObjRef PdfAnnotation::GetAction() const
{
    return CosDictValue(annotation_, "A");
}

CosObjRef PdfAnnotation::GetDest() const
{
    return CosDictValue(annotation_, "Dest");
}

CosObjRef PdfAnnotation::GetAppearance() const
{
    return CosDictValue(annotation_, "AP");
}

// Tests only that the key is there, not that its value leads anywhere.
bool PdfAnnotation::HasNoDest() const
{
    return !CosDictHasKey(annotation_, "Dest");
}

CosObjRef PdfAnnotation::GetMovie() const
{
    return CosDictValue(annotation_, "Movie");
}

// Both walks stop at a dictionary met before and past PageLimits::maxParentDepth ancestors, so that a
// chain that loops, or one made very long on purpose, costs little for every entry read.
CosObjRef PdfAnnotation::GetFieldAttribute(const std::string& key, bool inherit) const
{
    CosObjRef node = annotation_;
    VisitedDicts visited;
    // Depth 0 is the annotation itself, so a limit of 2 reads it and two ancestors. The type is
    // checked before Insert, so only dictionaries are recorded as visited.
    for (int depth = 0; depth <= PageLimitsInForce().maxParentDepth && CosGetType(node) == kCosTypeDict && visited.Insert(node);
         ++depth) {
        // The nearest node with the key wins, whatever its value, so a field's own entry hides its
        // parent's.
        if (CosDictHasKey(node, key))
            return CosDictValue(node, key);
        if (!inherit)
            break;
        node = CosDictValue(node, "Parent");
    }
    return CosObjRef();
}

std::vector<std::string> PdfAnnotation::GetFullNameParts() const
{
    std::vector<std::string> parts;
    CosObjRef node = annotation_;
    VisitedDicts visited;
    for (int depth = 0; depth <= PageLimitsInForce().maxParentDepth && CosGetType(node) == kCosTypeDict && visited.Insert(node);
         ++depth) {
        std::string part = FieldPart(node);
        // A node without a T, or with an empty one, adds no part, but the climb goes on past it.
        if (!part.empty())
            parts.push_back(std::move(part));
        node = CosDictValue(node, "Parent");
    }
    // The climb meets the innermost name first: "city", then "address" becomes "address", "city",
    // which GetFullName joins as "address.city".
    std::reverse(parts.begin(), parts.end());
    return parts;
}

std::string PdfAnnotation::GetFullName() const
{
    std::string name;
    for (const std::string& part : GetFullNameParts()) {
        // Parts keep any bytes after a zero byte, and the cut is made only here. A part that
        // begins with a zero byte is skipped, so it leaves no doubled dot.
        const std::size_t length = strnlen(part.c_str(), part.size());
        if (length == 0)
            continue;
        if (!name.empty())
            name += '.';
        name.append(part, 0, length);
    }
    return name;
}
