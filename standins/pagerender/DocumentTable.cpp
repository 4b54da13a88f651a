#include "standins/pagerender/DocumentTable.h"

#include "htmlengine/reader/streams/ImageDecoders.h"

#include <climits>
#include <vector>

namespace pagerender {

namespace {

// A library has no console of its own: what the reader leaves out of a page is not reported.
void IgnoreNotice(void*, const char*) {}

} // namespace

std::mutex& EngineLock()
{
    static std::mutex lock;
    return lock;
}

int OpenForViewing(const std::string& path, const std::string& password, std::shared_ptr<OpenDocument>& opened)
{
    opened.reset();
    glean::CConversionContext conversion;
    glean::PlugImageDecoders(conversion.decoders);
    conversion.notice = IgnoreNotice;
    auto document = std::make_shared<OpenDocument>();
    document->fonts = std::make_unique<glean::CInstalledFonts>(std::vector<platform::InstalledFace>{});
    const int result = glean::CViewerDocument::Open(path, password, conversion, *document->fonts, document->viewer);
    if (result != glean::kViewerOpened) return result == glean::kViewerPassword ? kNeedsPassword : kUnreadable;
    opened = std::move(document);
    return 1;
}

const glean::CInstalledFonts& SystemFonts()
{
    // A function-local static is built once, under the initialisation lock the language gives it.
    static const glean::CInstalledFonts fonts = glean::CInstalledFonts::FromSystem();
    return fonts;
}

void LoadFonts(OpenDocument& document)
{
    if (document.fontsLoaded) return;
    // The caches hold a reference to this table: it is filled in place, not replaced.
    *document.fonts = SystemFonts();
    document.fontsLoaded = true;
}

DocumentTable& DocumentTable::Instance()
{
    static DocumentTable table;
    return table;
}

int DocumentTable::Add(std::shared_ptr<OpenDocument> document)
{
    std::lock_guard<std::mutex> hold(lock_);
    if (next_ == INT_MAX) return kUnreadable;
    const int handle = next_++;
    open_[handle] = std::move(document);
    return handle;
}

std::shared_ptr<OpenDocument> DocumentTable::Find(int handle)
{
    std::lock_guard<std::mutex> hold(lock_);
    auto found = open_.find(handle);
    return found == open_.end() ? nullptr : found->second;
}

std::shared_ptr<OpenDocument> DocumentTable::Remove(int handle)
{
    std::lock_guard<std::mutex> hold(lock_);
    auto found = open_.find(handle);
    if (found == open_.end()) return nullptr;
    auto document = std::move(found->second);
    open_.erase(found);
    return document;
}

} // namespace pagerender
