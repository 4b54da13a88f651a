/*
 * Turns a document's outline into a bookmark tree with a reader object that lives for one call. It
 * first loads the lookup tables, named destinations by name and page indexes by object number, and
 * only then walks the outline, because each item's target page is resolved the moment the item is
 * read. The walk recurses into children and loops over siblings. Problems inside the reader leave
 * it as exceptions of various types, and the entry function turns them all into one.
 */
#include "engine/page/outline/ExtractBookmarks.h"

#include "engine/page/outline/BookmarkDest.h"
#include "engine/page/outline/OutlineTitle.h"
#include "engine/reader/CosException.h"
#include "engine/reader/CosInterface.h"
#include "engine/reader/CosLimits.h"

#include <cstring>
#include <exception>
#include <map>
#include <memory>
#include <vector>
#include <string>

namespace {

// Carries no detail, since the catch-all in ExtractBookmarks replaces it with CBkmkException; it
// never reaches the caller.
struct Failure {};

// An integer entry; anything else counts as 0.
int IntegerEntry(CosObjRef dict, const char* key)
{
    CosObjRef value;
    CosDictGet(value, dict, key);
    return CosGetType(value) == kCosTypeInteger ? CosGetInt(value) : 0;
}

// Keeps zero bytes, unlike the reading of destination strings: a big-endian UTF-16 title "A" is FE
// FF 00 41 and would be lost if cut at its first zero.
std::string AllStringBytes(CosObjRef string)
{
    int length = 0;
    std::unique_ptr<char[]> bytes(CosGetString(string, &length));
    if (!bytes)
        return {};
    return std::string(bytes.get(), static_cast<size_t>(length));
}

// Objects already walked. Indirect objects are told apart by number; a direct dictionary
// shares the number of the object holding it, so equal numbers are compared by source too.
class VisitedObjects {
public:
    // False when `object` was inserted before.
    bool Insert(CosObjRef object)
    {
        std::vector<CosObjRef>& same = byNumber_[CosGetObjNum(object)];
        for (const CosObjRef& seen : same)
            if (CosObjEqual(seen, object))
                return false;
        same.push_back(object);
        return true;
    }

private:
    std::map<int, std::vector<CosObjRef>> byNumber_;
};

class OutlineReader {
public:
    explicit OutlineReader(CosDocRef doc) : doc_(doc) {}

    CEDOCBookmark* Read()
    {
        CosObjRef root;
        CosDocGetRoot(root, doc_);
        if (CosGetType(root) != kCosTypeDict)
            throw Failure();
        ReadCatalogDests(root);
        ReadNameTreeDests(root);
        ReadPageIndexes();

        CosObjRef outlines;
        CosDictGet(outlines, root, "Outlines");
        // Only 0 or a Count that is not an integer stops here; a negative one, such as -3, is read
        // like a positive one.
        if (IntegerEntry(outlines, "Count") == 0)
            return nullptr;
        // Held by a unique_ptr so that a throw during the walk frees the bookmarks already
        // attached.
        auto top = std::make_unique<CEDOCBookmark>(-1, CEDOCString(), 0, -1, 0.0, 0.0);
        CosObjRef first;
        CosDictGet(first, outlines, "First");
        // A bad item in the top-level chain fails the whole extraction, even after good ones were
        // read. Deeper levels are more lenient, see ReadLevel.
        if (!ReadLevel(first, 0, *top))
            throw Failure();
        return top.release();
    }

private:
    struct Item {
        CEDOCString title;
        int page = -1;
        double left = -1.0;
        double top = -1.0;
    };

    void AddNamedDest(const std::string& name, CosObjRef value)
    {
        // emplace keeps the first entry of a name. As the catalog's dictionary is read before the
        // name tree, its entry wins when both define the same name.
        namedDests_.emplace(name, ParseNamedDestinationValue(value));
    }

    void ReadCatalogDests(CosObjRef root)
    {
        if (!CosDictHasKey(root, "Dests"))
            return;
        CosObjRef dests;
        CosDictGet(dests, root, "Dests");
        if (CosGetType(dests) != kCosTypeDict)
            throw Failure();
        // The lambda captures nothing, so the reader reaches it through the user pointer.
        CosEnumerate(
            dests,
            [](CosObjRef key, CosObjRef value, void* self, void*) {
                std::string name;
                CosGetName(name, key);
                static_cast<OutlineReader*>(self)->AddNamedDest(name, value);
                return true;
            },
            this, nullptr);
    }

    void ReadNameTreeDests(CosObjRef root)
    {
        if (!CosDictHasKey(root, "Names"))
            return;
        CosObjRef names;
        CosDictGet(names, root, "Names");
        if (CosGetType(names) != kCosTypeDict)
            throw Failure();
        if (!CosDictHasKey(names, "Dests"))
            return;
        CosObjRef tree;
        CosDictGet(tree, names, "Dests");
        // Separate from visited_, which serves the outline walk alone.
        VisitedObjects seen;
        WalkNameTree(tree, 0, seen);
    }

    // A node reached again through Kids contributes nothing the second time.
    void WalkNameTree(CosObjRef node, int depth, VisitedObjects& seen)
    {
        // The root has depth 0 and a node at exactly the limit is still read: with a limit of 2,
        // depths 0 to 2 pass and 3 fails the extraction. This bounds the recursion.
        if (CosGetType(node) != kCosTypeDict || depth > ReaderLimitsInForce().maxTreeDepth)
            throw Failure();
        if (!seen.Insert(node))
            return;
        CosObjRef pairs;
        CosDictGet(pairs, node, "Names");
        // A node with a Names array is treated as a leaf, and its Kids, if it has them, are not
        // looked at.
        if (CosGetType(pairs) == kCosTypeArray) {
            const int count = CosArrayGetCount(pairs);
            // Names holds key and value in turn, so an odd count would leave a key without its
            // value.
            if (count % 2 != 0)
                throw Failure();
            for (int i = 0; i < count; i += 2) {
                CosObjRef key;
                CosObjRef value;
                CosArrayGet(key, pairs, i);
                CosArrayGet(value, pairs, i + 1);
                if (CosGetType(key) != kCosTypeString)
                    throw Failure();
                const std::string bytes = AllStringBytes(key);
                // Cut at the first zero byte, just as ParseDestination cuts a string destination.
                // Both sides must be cut alike or the lookup in PageOf would miss: a key of "ab",
                // zero, "c" is stored as "ab".
                AddNamedDest(bytes.substr(0, strnlen(bytes.c_str(), bytes.size())), value);
            }
            return;
        }
        CosObjRef kids;
        CosDictGet(kids, node, "Kids");
        if (CosGetType(kids) != kCosTypeArray)
            throw Failure();
        const int count = CosArrayGetCount(kids);
        for (int i = 0; i < count; ++i) {
            CosObjRef kid;
            CosArrayGet(kid, kids, i);
            WalkNameTree(kid, depth + 1, seen);
        }
    }

    void ReadPageIndexes()
    {
        const int count = CosDocGetPageCount(doc_);
        for (int i = 0; i < count; ++i) {
            CosObjRef page;
            CosDocGetPage(page, doc_, i);
            // If two pages share an object number, the lower index stays.
            pageIndex_.emplace(CosGetObjNum(page), i);
        }
    }

    int PageIndex(int objectNumber) const
    {
        auto it = pageIndex_.find(objectNumber);
        return it == pageIndex_.end() ? -1 : it->second;
    }

    // Follows a name one step only: a named destination whose value is itself a name or string
    // gives -1, which also rules out endless chains of names.
    int PageOf(const BookmarkDest& dest) const
    {
        if (dest.kind == BookmarkDest::kExplicit)
            return PageIndex(dest.pageObjectNumber);
        if (dest.kind == BookmarkDest::kName || dest.kind == BookmarkDest::kString) {
            auto it = namedDests_.find(dest.name);
            if (it != namedDests_.end() && it->second.kind == BookmarkDest::kExplicit)
                return PageIndex(it->second.pageObjectNumber);
        }
        return -1;
    }

    bool ReadItem(CosObjRef item, Item& out) const
    {
        if (CosGetType(item) != kCosTypeDict)
            return false;
        BookmarkDest dest;
        // The action is consulted only when the Dest key is absent; a Dest that yields no
        // destination does not fall back to A.
        if (CosDictHasKey(item, "Dest")) {
            CosObjRef d;
            CosDictGet(d, item, "Dest");
            dest = ParseDestination(d);
        } else if (CosDictHasKey(item, "A")) {
            CosObjRef a;
            CosDictGet(a, item, "A");
            dest = ParseActionDestination(a);
        }
        CosObjRef title;
        CosDictGet(title, item, "Title");
        // The title is the one entry an item must have; without a destination it is still kept,
        // with page -1.
        if (CosGetType(title) != kCosTypeString)
            return false;
        out.title = OutlineTitleText(AllStringBytes(title));
        out.page = PageOf(dest);
        out.left = dest.left;
        out.top = dest.top;
        return true;
    }

    // Reads the chain of `item` and its Next siblings into `parent`. An item met before ends
    // the chain as if it had no successor: its first reading already stands in the tree.
    bool ReadLevel(CosObjRef item, int level, CEDOCBookmark& parent)
    {
        // Siblings are handled by this loop and not by recursion, so a long chain does not deepen
        // the stack.
        while (true) {
            // A non-dictionary is let through here so that ReadItem rejects it and the level
            // reports failure.
            if (CosGetType(item) == kCosTypeDict && !visited_.Insert(item))
                return true;
            Item read;
            if (!ReadItem(item, read))
                return false;
            auto* bookmark = new CEDOCBookmark(nextId_, read.title, level, read.page, read.left, read.top);
            parent.children.AddTail(bookmark);
            // Ids follow reading order, a parent before its children: item A with child B, then
            // sibling C, get 0, 1 and 2.
            ++nextId_;
            // A negative Count also leads into the children. At the depth limit the item itself is
            // kept but its children are skipped.
            if (IntegerEntry(item, "Count") != 0 && level < ReaderLimitsInForce().maxTreeDepth) {
                CosObjRef first;
                CosDictGet(first, item, "First");
                // The result is dropped on purpose: a bad child ends its own level, the children
                // read before it stay, and this chain goes on with Next.
                ReadLevel(first, level + 1, *bookmark);
            }
            CosObjRef next;
            CosDictGet(next, item, "Next");
            if (CosGetType(next) == kCosTypeNone)
                return true;
            item = next;
        }
    }

    CosDocRef doc_;
    std::map<std::string, BookmarkDest> namedDests_;
    std::map<int, int> pageIndex_;
    // Shared by all levels, so an outline dictionary enters the tree at most once, wherever it is
    // linked from.
    VisitedObjects visited_;
    int nextId_ = 0;
};

} // namespace

CEDOCBookmark* ExtractBookmarks(CosDocRef doc)
{
    try {
        OutlineReader reader(doc);
        return reader.Read();
    } catch (...) {
        // Every failure of the outline, whatever raised it, is this one.
    }
    // Reached only through the handler, as the try block otherwise returns. The reader and any
    // partial tree are gone by then.
    throw CBkmkException();
}
