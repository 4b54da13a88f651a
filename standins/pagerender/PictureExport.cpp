#include "standins/pagerender/PictureExport.h"

#include "standins/pagerender/DocumentTable.h"
#include "standins/pagerender/PageDrawing.h"

#include "standins/pagerender/writers/PagePicture.h"

#include "htmlengine/reader/pages/Document.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <system_error>
#include <vector>

namespace pagerender {

namespace {

namespace fs = std::filesystem;

bool WritePicture(const gp::RasterTarget& raster, int format, int depth, const std::string& path)
{
    RgbRaster view;
    view.width = raster.Width();
    view.height = raster.Height();
    view.data = raster.Data();
    view.stride = raster.Stride();
    view.xrgb32 = true;
    return WritePagePicture(view, format, depth, path);
}

// What one call made, taken back when it fails: its pictures, then the folders it created,
// innermost first and only while empty.
class ExportUndo {
public:
    ~ExportUndo()
    {
        if (kept_) return;
        std::error_code ec;
        for (const auto& file : files_) fs::remove(file, ec);
        for (auto it = folders_.rbegin(); it != folders_.rend(); ++it) fs::remove(*it, ec);
    }

    // Makes `folder` and the folders above it that are missing; false when it is not a folder
    // afterwards.
    bool MakeFolder(const fs::path& folder)
    {
        std::error_code ec;
        std::vector<fs::path> missing;
        for (fs::path p = folder; !p.empty() && !fs::exists(p, ec); p = p.parent_path()) {
            missing.push_back(p);
            if (p == p.parent_path()) break;
        }
        for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
            if (!fs::create_directory(*it, ec) || ec) return fs::is_directory(folder, ec);
            folders_.push_back(*it);
        }
        return fs::is_directory(folder, ec);
    }

    void AddFile(const fs::path& file) { files_.push_back(file); }
    void Keep() { kept_ = true; }

private:
    std::vector<fs::path> files_;
    std::vector<fs::path> folders_;
    bool kept_ = false;
};

// Named by the page, whatever the range: a name always holds the same page, so a later export
// into the same folder never leaves another run's pages under names that pass for its own.
fs::path PicturePath(const ExportRequest& request, int page)
{
    char number[16];
    std::snprintf(number, sizeof number, "%04d", page);
    return fs::u8path(request.folder) / fs::u8path(request.prefix + number + FormatExtension(request.format));
}

} // namespace

const char* FormatExtension(int format)
{
    const char* extension = PictureExtension(format);
    return extension && *extension ? extension : nullptr;
}

bool ExportRange(int pageCount, int& first, int& last)
{
    if (first < 1) first = 1;
    if (last < 1 || last > pageCount) last = pageCount;
    return first <= last;
}

int ExportPictures(const ExportRequest& request)
{
    if (!FormatExtension(request.format) || request.resolution < 1 || request.folder.empty()) return 0;
    // The prefix names files inside the folder, never a way out of it.
    if (request.prefix.find('/') != std::string::npos) return 0;
    if (request.depth != 24 && request.depth != 8 && request.depth != 1) return 0;
    int first = request.first;
    int last = request.last;
    {
        std::lock_guard<std::mutex> engine(EngineLock());
        auto document = DocumentTable::Instance().Find(request.handle);
        if (!document || !ExportRange(document->Document().pageCount, first, last)) return 0;
    }
    // Every page fits before anything is written: a call that cannot finish makes nothing.
    for (int page = first; page <= last; ++page) {
        std::lock_guard<std::mutex> engine(EngineLock());
        auto document = DocumentTable::Instance().Find(request.handle);
        PageBox box;
        int width = 0;
        int height = 0;
        if (!document || !UprightPageBox(*document->viewer, page, box) ||
            !PictureSize(box, request.resolution, width, height))
            return 0;
    }
    ExportUndo undo;
    if (!undo.MakeFolder(fs::u8path(request.folder))) return 0;
    int written = 0;
    bool leftOut = false;
    for (int page = first; page <= last; ++page) {
        std::unique_ptr<gp::RasterTarget> raster;
        {
            std::lock_guard<std::mutex> engine(EngineLock());
            auto document = DocumentTable::Instance().Find(request.handle);
            if (!document) return 0;
            raster = DrawPage(*document, page, request.resolution);
            const glean::CPdfPage* drawn = document->Document().LoadPage(page, false);
            if (drawn && drawn->contentLeftOut) leftOut = true;
        }
        // The picture is the call's own: others may use the engine while it is encoded.
        if (!raster) return 0;
        const fs::path path = PicturePath(request, page);
        undo.AddFile(path);
        if (!WritePicture(*raster, request.format, request.depth, path.string())) return 0;
        ++written;
    }
    undo.Keep();
    {
        std::lock_guard<std::mutex> engine(EngineLock());
        if (auto document = DocumentTable::Instance().Find(request.handle)) document->exportWarning = leftOut ? 36 : 0;
    }
    return written;
}

int ExportWarning(int handle)
{
    std::lock_guard<std::mutex> engine(EngineLock());
    auto document = DocumentTable::Instance().Find(handle);
    return document ? document->exportWarning : 0;
}

} // namespace pagerender
