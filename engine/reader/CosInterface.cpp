/*
 * Answers questions about a document by going from a handle to its container and on to the object
 * inside, which is then tested for the class the question needs. Entries of arrays and
 * dictionaries come from the container's child list: FillChildren builds it, and ResolveChild then
 * replaces a reference with the object it names. Resolved children stay in the container, so
 * handles that share one also share what was read. Pages, catalog, Info and destinations belong to
 * the document context and are handed out in holders that do not own them.
 */
#include "engine/reader/CosInterface.h"

#include "engine/reader/CosArray.h"
#include "engine/reader/CosDict.h"
#include "engine/reader/CosDoc.h"
#include "engine/reader/CosScalars.h"
#include "engine/reader/CosStream.h"
#include "engine/reader/CosString.h"

#include <cstring>
#include <typeinfo>

namespace {

// Relies on a handle having a container even when it is empty; what may be null is the object
// inside.
CosObj* ObjectOf(const CosObjRef& handle) { return handle.Container()->object; }

template <class T>
T* As(const CosObjRef& handle)
{
    // Most objects asked for are of the class itself, and comparing type ids costs a fraction
    // of the cast, which stays for the others.
    CosObj* object = ObjectOf(handle);
    if (object && typeid(*object) == typeid(T))
        return static_cast<T*>(object);
    // A null object passes through the cast as null, so callers test one pointer for both an empty
    // handle and a wrong type.
    return dynamic_cast<T*>(object);
}

// A dictionary that is no stream. One of the class itself is told by type id alone; the casts
// stay for any other class.
bool IsPlainDict(const CosObjRef& handle)
{
    CosObj* object = ObjectOf(handle);
    if (object && typeid(*object) == typeid(CosDict))
        return true;
    return dynamic_cast<CosDict*>(object) && !dynamic_cast<CosStream*>(object);
}

// The holder clears its pointer before the base destructor runs, so dropping the last handle to a
// page leaves the page in the context. A plain CosObjectContainer must not be used for such
// borrowed objects.
void MakeHolder(CosObjRef& out, CosObj* borrowed, const CosDocRef& doc)
{
    out = CosObjRef(new CosObjectHolder(borrowed, doc));
}

} // namespace

void CosOpenDocument(CosDocRef& out, const char16_t* path, const char* password)
{
    // `out` is assigned after both constructions have succeeded; when either throws, the caller's
    // handle still refers to what it held before.
    auto* reader = new CosDoc(path, password);
    // The context owns the reader from here on and destroys it when its construction throws.
    out = CosDocRef(new CosDocContext(reader));
}

int CosDocGetPermissions(CosDocRef doc)
{
    CosDoc* reader = doc.Context()->doc;
    // A context without a reader, such as that of an empty handle, gets the fixed answer -4.
    return reader ? reader->Decryptor().GetPermissions() : -4;
}

int CosDocGetPageCount(CosDocRef doc) { return static_cast<int>(doc.Context()->pages.size()); }

void CosDocGetPage(CosObjRef& out, CosDocRef doc, int index)
{
    const auto& pages = doc.Context()->pages;
    if (index < 0 || index >= static_cast<int>(pages.size())) {
        CosMakeNull(out);
        return;
    }
    MakeHolder(out, pages[index], doc);
}

void CosDocGetRoot(CosObjRef& out, CosDocRef doc)
{
    if (!doc.Context()->catalog) {
        CosMakeNull(out);
        return;
    }
    MakeHolder(out, doc.Context()->catalog, doc);
}

void CosDocGetInfo(CosObjRef& out, CosDocRef doc)
{
    if (!doc.Context()->info) {
        CosMakeNull(out);
        return;
    }
    MakeHolder(out, doc.Context()->info, doc);
}

int CosDocGetNamedDestCount(CosDocRef doc) { return static_cast<int>(doc.Context()->namedDests.size() / 2); }

void CosDocGetNamedDestName(CosObjRef& out, CosDocRef doc, int index)
{
    const auto& dests = doc.Context()->namedDests;
    // Names sit at even positions and values at odd ones, so destination 1 is entries 2 and 3.
    // Widening before the doubling keeps a large index from overflowing in this test.
    if (index < 0 || 2 * static_cast<size_t>(index) >= dests.size()) {
        CosMakeNull(out);
        return;
    }
    MakeHolder(out, dests[2 * index], doc);
}

void CosDocGetNamedDestValue(CosObjRef& out, CosDocRef doc, int index)
{
    const auto& dests = doc.Context()->namedDests;
    if (index < 0 || 2 * static_cast<size_t>(index) + 1 >= dests.size()) {
        CosMakeNull(out);
        return;
    }
    MakeHolder(out, dests[2 * index + 1], doc);
}

void CosObjGetDoc(CosDocRef& out, CosObjRef object) { out = object.Container()->doc; }

// The fresh handle brings its own empty context, so a null result does not keep the document it
// was asked from alive.
void CosMakeNull(CosObjRef& out) { out = CosObjRef(); }

int CosGetType(CosObjRef object)
{
    CosObj* o = ObjectOf(object);
    if (!o)
        return kCosTypeNone;
    // Each object is one of these classes itself, and comparing type ids costs a fraction of
    // the casts below; these stay for a class derived from one of them.
    const std::type_info& type = typeid(*o);
    if (type == typeid(CosName))
        return kCosTypeName;
    if (type == typeid(CosDict))
        return kCosTypeDict;
    if (type == typeid(CosInteger))
        return kCosTypeInteger;
    if (type == typeid(CosArray))
        return kCosTypeArray;
    if (type == typeid(CosFixed))
        return kCosTypeReal;
    if (type == typeid(CosString))
        return kCosTypeString;
    if (type == typeid(CosStream))
        return kCosTypeStream;
    if (type == typeid(CosBoolean))
        return kCosTypeBoolean;
    // A reference still in place counts as no type; callers see the type of its target once
    // ResolveChild has swapped it in.
    if (type == typeid(CosNull) || type == typeid(CosRef))
        return kCosTypeNone;
    if (dynamic_cast<CosInteger*>(o))
        return kCosTypeInteger;
    if (dynamic_cast<CosFixed*>(o))
        return kCosTypeReal;
    if (dynamic_cast<CosBoolean*>(o))
        return kCosTypeBoolean;
    if (dynamic_cast<CosName*>(o))
        return kCosTypeName;
    if (dynamic_cast<CosString*>(o))
        return kCosTypeString;
    if (dynamic_cast<CosDict*>(o))
        return kCosTypeDict;
    if (dynamic_cast<CosArray*>(o))
        return kCosTypeArray;
    if (dynamic_cast<CosStream*>(o))
        return kCosTypeStream;
    return kCosTypeNone;
}

bool CosGetBool(CosObjRef object)
{
    auto* value = As<CosBoolean>(object);
    return value && value->GetValue();
}

double CosGetNumber(CosObjRef object)
{
    if (auto* integer = As<CosInteger>(object))
        return integer->GetValue();
    if (auto* real = As<CosFixed>(object))
        return real->GetValue();
    return 0;
}

int CosGetInt(CosObjRef object)
{
    if (auto* integer = As<CosInteger>(object))
        return integer->GetValue();
    if (auto* real = As<CosFixed>(object)) {
        double value = real->GetValue();
        // Out-of-range reals saturate instead of overflowing the conversion.
        if (value >= 2147483647.0)
            return 2147483647;
        if (value <= -2147483648.0)
            return -2147483647 - 1;
        // The conversion drops the fraction towards zero: 2.9 gives 2 and -2.9 gives -2.
        return static_cast<int>(value);
    }
    return 0;
}

void CosGetName(std::string& out, CosObjRef object)
{
    auto* name = As<CosName>(object);
    out = name ? name->GetName() : "";
}

char* CosGetString(CosObjRef object, int* length)
{
    auto* string = As<CosString>(object);
    if (!string) {
        *length = 0;
        return nullptr;
    }
    return string->GetBytes(length);
}

const char* CosGetStreamData(CosObjRef object, int* length)
{
    auto* stream = As<CosStream>(object);
    *length = 0;
    if (!stream)
        return nullptr;
    // The size is asked for after the decoded data, and a null result leaves the length at 0.
    const char* data = stream->GetDecodedData();
    *length = data ? stream->GetDecodedSize() : 0;
    return data;
}

int CosGetObjNum(CosObjRef object)
{
    CosObj* o = ObjectOf(object);
    return o ? o->GetObjectNumber() : 0;
}

// Compares places first and bytes second, so two containers made separately for the same object
// are equal. Two null objects are equal; a null and a real one are not.
bool CosObjEqual(CosObjRef a, CosObjRef b)
{
    CosObj* x = ObjectOf(a);
    CosObj* y = ObjectOf(b);
    if (!x || !y)
        return !x && !y;
    if (x->GetDoc() != y->GetDoc() || x->GetOffset() != y->GetOffset())
        return false;
    // Objects from object streams all have offset -1: their holding stream and position tell
    // them apart.
    if (x->GetStreamNumber() != y->GetStreamNumber() || x->GetStreamPosition() != y->GetStreamPosition())
        return false;
    // Bytes are compared when both objects have text; otherwise the equal place decides.
    if (x->GetText() && y->GetText())
        return x->GetLength() == y->GetLength() && std::memcmp(x->GetText(), y->GetText(), x->GetLength()) == 0;
    return true;
}

bool CosGetObjPlace(CosObjRef object, CosObjPlace& out)
{
    const CosObj* o = ObjectOf(object);
    // Reset before the checks, so a false return leaves the default place and not one from an
    // earlier call.
    out = CosObjPlace();
    // A place needs a file offset or a position in an object stream; an object with offset -1 and
    // stream position 3 still has one.
    if (!o || !o->GetDoc() || (o->GetOffset() < 0 && o->GetStreamPosition() < 0))
        return false;
    out.doc = o->GetDoc();
    out.offset = o->GetOffset();
    out.streamNumber = o->GetStreamNumber();
    out.streamPosition = o->GetStreamPosition();
    return true;
}

void CosStreamGetDict(CosObjRef& out, CosObjRef stream)
{
    auto* s = As<CosStream>(stream);
    if (!s) {
        CosMakeNull(out);
        return;
    }
    // release() hands the dictionary over to the new container. A new container is made at each
    // call, so entries resolved through one result are not shared with the next; keep the handle
    // when reading several keys.
    out = CosObjRef(new CosObjectContainer(s->GetDict().release(), stream.Container()->doc));
}

CosObjRef CosDictValue(CosObjRef dict, const std::string& key)
{
    CosObjRef value;
    CosDictGet(value, dict, key);
    return value;
}

// Takes the first matching key, so a later duplicate is not seen. A stream gives null here: get
// its dictionary with CosStreamGetDict first. As `dict` is a copy, it holds the container while
// `out` is overwritten, even when the caller passes the same handle for both.
void CosDictGet(CosObjRef& out, CosObjRef dict, std::string key)
{
    if (!IsPlainDict(dict)) {
        CosMakeNull(out);
        return;
    }
    CosObjectContainer* container = dict.Container();
    container->FillChildren();
    // Children alternate key and value. For /Type /Page /Parent 7 0 R, the key "Parent" matches at
    // i = 2 and child 3 is resolved; the other values stay unread. The bound i + 1 skips a last
    // key without a value.
    for (size_t i = 0; i + 1 < container->children.size(); i += 2) {
        // Compared in place, as CosGetName would give it: a key that is no name reads as empty.
        const auto* name = As<CosName>(container->children[i]);
        if (key == (name ? name->GetName() : "")) {
            out = container->ResolveChild(i + 1);
            return;
        }
    }
    CosMakeNull(out);
}

std::vector<std::string> CosDictGetKeys(CosObjRef dict)
{
    std::vector<std::string> keys;
    if (!IsPlainDict(dict))
        return keys;
    CosObjectContainer* container = dict.Container();
    container->FillChildren();
    for (size_t i = 0; i + 1 < container->children.size(); i += 2) {
        // A key that is no name still adds an empty string, so the result has one entry per pair,
        // duplicates included.
        keys.emplace_back();
        CosGetName(keys.back(), container->children[i]);
    }
    return keys;
}

// Looks the value up in full, so asking for a key may read the object it refers to and pass on a
// reader failure.
bool CosDictHasKey(CosObjRef dict, std::string key)
{
    CosObjRef value;
    CosDictGet(value, dict, std::move(key));
    return value.Object() != nullptr;
}

void CosArrayGet(CosObjRef& out, CosObjRef array, int index)
{
    if (!As<CosArray>(array) || index < 0) {
        CosMakeNull(out);
        return;
    }
    CosObjectContainer* container = array.Container();
    // The list must be filled before the index is checked against it, as its size is 0 until then.
    container->FillChildren();
    if (index >= static_cast<int>(container->children.size())) {
        CosMakeNull(out);
        return;
    }
    out = container->ResolveChild(static_cast<size_t>(index));
}

int CosArrayGetUnreadRef(CosObjRef array, int index, CosDocRef doc)
{
    if (!As<CosArray>(array) || index < 0 || !doc.Context() || !doc.Context()->doc)
        return 0;
    CosObjectContainer* container = array.Container();
    container->FillChildren();
    if (index >= static_cast<int>(container->children.size()))
        return 0;
    // Looks at the child without resolving it. In [12 0 R 5], element 0 gives 12 until CosArrayGet
    // reads it, and 0 afterwards; element 1 gives 0. An object number has meaning within its own
    // document alone, hence the comparison of readers.
    const auto* reference = As<CosRef>(container->children[static_cast<size_t>(index)]);
    return reference && reference->GetDoc() == doc.Context()->doc ? reference->GetRefNumber() : 0;
}

int CosArrayGetCount(CosObjRef array)
{
    if (!As<CosArray>(array))
        return 0;
    array.Container()->FillChildren();
    return static_cast<int>(array.Container()->children.size());
}

// A stream gives one call with its dictionary, an array one call per element with an empty second
// handle, a dictionary one call per key and value. Other objects give no call and return true. A
// callback that returns false ends the walk, and that false is the result. Entries are resolved
// one by one, so stopping early leaves the rest unread.
bool CosEnumerate(CosObjRef object, CosEnumerateCallback callback, void* user1, void* user2)
{
    CosObj* o = ObjectOf(object);
    if (auto* stream = dynamic_cast<CosStream*>(o)) {
        CosObjRef dict(new CosObjectContainer(stream->GetDict().release(), object.Container()->doc));
        return callback(dict, CosObjRef(), user1, user2);
    }
    CosObjectContainer* container = object.Container();
    if (dynamic_cast<CosArray*>(o)) {
        container->FillChildren();
        for (size_t i = 0; i < container->children.size(); ++i)
            if (!callback(container->ResolveChild(i), CosObjRef(), user1, user2))
                return false;
        return true;
    }
    if (dynamic_cast<CosDict*>(o)) {
        container->FillChildren();
        for (size_t i = 0; i + 1 < container->children.size(); i += 2)
            if (!callback(container->children[i], container->ResolveChild(i + 1), user1, user2))
                return false;
    }
    return true;
}
