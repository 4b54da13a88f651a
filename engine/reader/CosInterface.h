#pragma once
// The flat object interface: the only way the page model, the writers and the engine interface
// read a document. Handle arguments are taken by value; results go to out-parameters.
// Nothing here throws for a wrong type, a missing key or an index out of range: the answer is
// 0, false, "", null or an empty handle. CosOpenDocument and the first access to a composite's
// entries (which read referenced objects) pass the reader's exceptions on.
#include "engine/reader/CosHandles.h"

#include <compare>
#include <string>
#include <vector>

// Type codes of CosGetType.
enum CosType {
    kCosTypeNone = 0,
    kCosTypeInteger = 1,
    kCosTypeReal = 2,
    kCosTypeBoolean = 3,
    kCosTypeName = 4,
    kCosTypeString = 5,
    kCosTypeDict = 6,
    kCosTypeArray = 7,
    kCosTypeStream = 8,
};

// Documents
void CosOpenDocument(CosDocRef& out, const char16_t* path, const char* password);
int CosDocGetPermissions(CosDocRef doc);
int CosDocGetPageCount(CosDocRef doc);
void CosDocGetPage(CosObjRef& out, CosDocRef doc, int index);
void CosDocGetRoot(CosObjRef& out, CosDocRef doc);
void CosDocGetInfo(CosObjRef& out, CosDocRef doc);
int CosDocGetNamedDestCount(CosDocRef doc);
void CosDocGetNamedDestName(CosObjRef& out, CosDocRef doc, int index);
void CosDocGetNamedDestValue(CosObjRef& out, CosDocRef doc, int index);
void CosObjGetDoc(CosDocRef& out, CosObjRef object);

// Objects
void CosMakeNull(CosObjRef& out);
int CosGetType(CosObjRef object);
bool CosGetBool(CosObjRef object);
double CosGetNumber(CosObjRef object);
int CosGetInt(CosObjRef object);
void CosGetName(std::string& out, CosObjRef object);
// A new buffer of *length + 1 bytes ending with NUL; the caller frees it with delete[].
char* CosGetString(CosObjRef object, int* length);
// Owned by the stream; valid while a handle to the stream lives.
const char* CosGetStreamData(CosObjRef object, int* length);
int CosGetObjNum(CosObjRef object);
bool CosObjEqual(CosObjRef a, CosObjRef b);
// Where an object's bytes sit in its document (file position, or holding object stream and
// position there): two handles with equal places read the same object, so what the layers
// above build from an object can be kept by its place. False for the null object and for
// objects that sit nowhere in a file.
struct CosObjPlace {
    const void* doc = nullptr;
    int offset = -1;
    int streamNumber = -1;
    int streamPosition = -1;
    auto operator<=>(const CosObjPlace&) const = default;
};
bool CosGetObjPlace(CosObjRef object, CosObjPlace& out);
void CosStreamGetDict(CosObjRef& out, CosObjRef stream);
void CosDictGet(CosObjRef& out, CosObjRef dict, std::string key);
// The value under key; a null object when the dictionary lacks it.
CosObjRef CosDictValue(CosObjRef dict, const std::string& key);
bool CosDictHasKey(CosObjRef dict, std::string key);
// The keys of a dictionary in their order, without reading the objects their values name.
std::vector<std::string> CosDictGetKeys(CosObjRef dict);
void CosArrayGet(CosObjRef& out, CosObjRef array, int index);
int CosArrayGetCount(CosObjRef array);
// The number of the object that element `index` of `array` refers to in `doc`, while that
// reference is still unread; 0 for any other element.
int CosArrayGetUnreadRef(CosObjRef array, int index, CosDocRef doc);

using CosEnumerateCallback = bool (*)(CosObjRef first, CosObjRef second, void* user1, void* user2);
bool CosEnumerate(CosObjRef object, CosEnumerateCallback callback, void* user1, void* user2);
