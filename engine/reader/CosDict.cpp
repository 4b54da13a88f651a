/*
 * Finds and builds dictionary entries by walking the raw text pair by pair on each request.
 * WalkPairs is the one parser: it measures key and value and hands their offsets to a visitor, and
 * Enumerate, Get and Write differ in what their visitor does with them. The free functions after
 * the class build on Get and turn a missing or mistyped entry into InvalidPDFFile, while damage in
 * the dictionary's own syntax surfaces as InvalidCosObject.
 */
#include "engine/reader/CosDict.h"

#include "engine/reader/CosArray.h"
#include "engine/reader/CosDoc.h"
#include "engine/reader/CosFactory.h"
#include "engine/reader/CosLexer.h"
#include "engine/reader/CosScalars.h"

#include <cstring>
#include <ostream>

namespace {

// Skips white space, NUL bytes and comments inside a dictionary.
int SkipFiller(const char* text, int length, int at)
{
    while (at < length) {
        auto c = static_cast<unsigned char>(text[at]);
        if (c == 0 || IsPdfWhitespace(c)) {
            ++at;
        } else if (c == '%') {
            // The line end itself is left to the white space branch of the outer loop.
            while (at < length && text[at] != '\r' && text[at] != '\n')
                ++at;
        } else {
            break;
        }
    }
    return at;
}

// Walks the pairs by their extents; `visit` gets the offsets and lengths of key and value and
// returns false to stop. True when ">>" was reached.
template <class Visit>
bool WalkPairs(const char* text, int length, Visit visit)
{
    // The walk starts behind the first "<<" in the text; whatever stands before it is ignored.
    const char* open = length >= 2 ? static_cast<const char*>(memmem(text, length, "<<", 2)) : nullptr;
    if (!open)
        throw CosObj::InvalidCosObject();
    int at = static_cast<int>(open - text) + 2;
    for (;;) {
        at = SkipFiller(text, length, at);
        if (at >= length)
            throw CosObj::InvalidCosObject();
        // Tested before anything is measured, so "<<>>" ends on the first round without a visit.
        if (at + 1 < length && text[at] == '>' && text[at + 1] == '>')
            return true;
        int keyLength = ScanObjectExtent(text + at, length - at);
        if (keyLength == 0)  // "endobj" inside a dictionary: no key can start there
            throw CosObj::InvalidCosObject();
        if (text[at] != '/') {
            // Only a name can be a key: a stray object in a key's place is passed over alone,
            // so that the pairs after it keep their keys.
            at += keyLength;
            continue;
        }
        int valueAt = at + keyLength;
        // A comment is not passed here: it stays at the front of the value's text.
        while (valueAt < length && (text[valueAt] == 0 || IsPdfWhitespace(static_cast<unsigned char>(text[valueAt]))))
            ++valueAt;
        int valueLength = ScanObjectExtent(text + valueAt, length - valueAt);
        if (valueLength == 0)
            throw CosObj::InvalidCosObject();
        if (!visit(at, keyLength, valueAt, valueLength))
            return false;
        at = valueAt + valueLength;
    }
}

} // namespace

CosDict::CosDict(const CosObjSource& source) : CosObj(source, true) {}

bool CosDict::Enumerate(Callback callback, void* user, bool resolve) const
{
    // Both objects of a pair are built before the callback runs. A false from it stops the walk
    // and becomes the return value.
    return WalkPairs(text_.get(), length_, [&](int keyAt, int keyLength, int valueAt, int valueLength) {
        CosObjOwner key = MakeMeasuredCosObj(SourceAt(keyAt, keyLength), resolve);
        CosObjOwner value = MakeMeasuredCosObj(SourceAt(valueAt, valueLength), resolve);
        return callback(std::move(key), std::move(value), user);
    });
}

CosObjOwner CosDict::Get(const char* key, bool resolve) const
{
    // Only the matching value is built: building the others would read every object they
    // refer to from the file.
    CosObjOwner found;
    // The walk's own result is not needed: `found` stays null when ">>" comes first.
    WalkPairs(text_.get(), length_, [&](int keyAt, int keyLength, int valueAt, int valueLength) {
        int skip = SkipWhitespaceAndComments(text_.get() + keyAt, keyLength);
        if (keyAt + skip >= length_ || text_[keyAt + skip] != '/')
            return true;
        // The name starts at the "/", so blanks or a comment in front of it do not reach the
        // comparison.
        CosName name(SourceAt(keyAt + skip, keyLength - skip));
        if (std::strcmp(name.GetName(), key) != 0)
            return true;
        found = MakeMeasuredCosObj(SourceAt(valueAt, valueLength), resolve);
        return false;
    });
    return found;
}

bool CosDict::Contains(const char* key) const
{
    return Get(key, true) != nullptr;
}

void CosDict::Write(std::ostream& out, CosModifier* modifier) const
{
    out << "<<\n";
    // Nothing is resolved here: references go out as references, and the objects behind them are
    // not pulled into the output.
    WalkPairs(text_.get(), length_, [&](int keyAt, int keyLength, int valueAt, int valueLength) {
        CosObjOwner key = MakeMeasuredCosObj(SourceAt(keyAt, keyLength), false);
        CosObjOwner value = MakeMeasuredCosObj(SourceAt(valueAt, valueLength), false);
        // The modifier takes each object over and returns the one to write. If it returns null,
        // that side is left empty, but the blank and the line end are still written.
        if (modifier) {
            key = modifier->Modify(std::move(key));
            value = modifier->Modify(std::move(value));
        }
        if (key)
            key->Write(out, modifier);
        out << ' ';
        if (value)
            value->Write(out, modifier);
        out << '\n';
        return true;
    });
    out << ">>";
}

bool DictHasEntry(const CosDict& dict, const char* key)
{
    return dict.Get(key, true) != nullptr;
}

CosObjOwner GetRequiredEntry(const CosDict& dict, const char* key)
{
    CosObjOwner value = dict.Get(key, true);
    if (!value)
        throw CosDoc::InvalidPDFFile();
    return value;
}

namespace {

// A dynamic_cast of null gives null, so a missing key fails like a wrong type. The check runs
// while `value` still owns the object, so the throw frees it; ownership moves to the narrower type
// only afterwards.
template <class T>
std::unique_ptr<T> RequireClass(const CosDict& dict, const char* key)
{
    CosObjOwner value = dict.Get(key, true);
    if (!dynamic_cast<T*>(value.get()))
        throw CosDoc::InvalidPDFFile();
    return std::unique_ptr<T>(static_cast<T*>(value.release()));
}

} // namespace

std::unique_ptr<CosName> GetRequiredName(const CosDict& dict, const char* key)
{
    return RequireClass<CosName>(dict, key);
}

std::unique_ptr<CosInteger> GetRequiredInteger(const CosDict& dict, const char* key)
{
    return RequireClass<CosInteger>(dict, key);
}

std::unique_ptr<CosArray> GetRequiredArray(const CosDict& dict, const char* key)
{
    return RequireClass<CosArray>(dict, key);
}
