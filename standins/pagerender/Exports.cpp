// The exported functions: each runs its body through Trap, so that no exception crosses the C
// boundary; a failure answers the function's own failure value.
#include "standins/pagerender/PageRender.h"

#include "standins/pagerender/DocumentTable.h"
#include "standins/pagerender/PageDrawing.h"
#include "standins/pagerender/PictureExport.h"

#include <mutex>
#include <string>

namespace {

using namespace pagerender;

// Locks and documents held by `body` are released by unwinding before `failure` is answered, so a
// failed call does not leave the engine locked.
template <typename Body>
int Trap(int failure, Body&& body)
{
    try {
        return body();
    } catch (...) {
        return failure;
    }
}

// Building a std::string from null is undefined, so null becomes the empty string here. A null
// password is thereby the same as an empty one.
std::string Text(const char* text) { return text ? std::string(text) : std::string(); }

// Looks up the whole box and picks one side of it, so width and height come from the same rotated
// box.
int PageSide(int handle, int page, bool width)
{
    return Trap(0, [&] {
        std::lock_guard<std::mutex> engine(EngineLock());
        auto document = DocumentTable::Instance().Find(handle);
        PageBox box;
        if (!document || !UprightPageBox(*document->viewer, page, box)) return 0;
        return width ? box.width : box.height;
    });
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) int OpenPDF(const char* path, const char* password)
{
    return Trap(kUnreadable, [&] {
        if (!path || !*path) return kUnreadable;
        std::lock_guard<std::mutex> engine(EngineLock());
        std::shared_ptr<OpenDocument> document;
        const int result = OpenForViewing(path, Text(password), document);
        // Success is told by the document, not by `result`: OpenForViewing answers 1 then, which
        // is no handle. The handle comes from Add, which can itself still answer kUnreadable.
        if (!document) return result;
        return DocumentTable::Instance().Add(std::move(document));
    });
}

__attribute__((visibility("default"))) int ClosePDF(int handle)
{
    return Trap(0, [&] {
        // The document is destroyed inside the engine lock, never beside a page being drawn.
        std::lock_guard<std::mutex> engine(EngineLock());
        // Remove hands over the table's reference as a temporary, which dies at the end of this
        // statement while `engine` is still held.
        return DocumentTable::Instance().Remove(handle) ? 1 : 0;
    });
}

__attribute__((visibility("default"))) int GetPageNum(int handle)
{
    // The failure value is -1 because 0 would read as a page count.
    return Trap(-1, [&] {
        std::lock_guard<std::mutex> engine(EngineLock());
        auto document = DocumentTable::Instance().Find(handle);
        return document ? document->Document().pageCount : -1;
    });
}

__attribute__((visibility("default"))) int GetPageWidth(int handle, int page) { return PageSide(handle, page, true); }

__attribute__((visibility("default"))) int GetPageHeight(int handle, int page) { return PageSide(handle, page, false); }

__attribute__((visibility("default"))) int ExportIMG(int handle, const char* folder, const char* prefix, int format,
                                                     int resolution, int depth, int first, int last, int reserved)
{
    (void)reserved;
    // No lock is taken here: ExportPictures locks the engine itself, page by page, and std::mutex
    // cannot be locked twice by one thread. If it throws, its undo object removes the pictures
    // during unwinding, before Trap answers 0.
    return Trap(0, [&] {
        ExportRequest request;
        request.handle = handle;
        request.folder = Text(folder);
        request.prefix = Text(prefix);
        request.format = format;
        request.resolution = resolution;
        request.depth = depth;
        request.first = first;
        request.last = last;
        return ExportPictures(request);
    });
}

__attribute__((visibility("default"))) int ExportIMG_Warning(int handle)
{
    // ExportWarning also takes the engine lock itself.
    return Trap(0, [&] { return ExportWarning(handle); });
}

} // extern "C"
