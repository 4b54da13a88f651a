#pragma once
// The documents pagerender holds open, by handle, and the lock that serialises its engine.
//
// The engine (the reader's caches, decoders and font tables) is not safe to enter from two
// threads, and callers open and count from one thread while another exports: every call that
// touches a document holds EngineLock(). The table has a lock of its own, taken inside the
// engine lock, so handles are given out and looked up consistently. Handles count from 1 and
// are never reused.
#include "htmlengine/reader/fonts/InstalledFonts.h"
#include "htmlengine/reader/pages/ViewerDocument.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace pagerender {

// OpenPDF's answers besides a handle.
inline constexpr int kNeedsPassword = -1;
inline constexpr int kUnreadable = -2;

// One open document and the font table its caches borrow. The table stays empty until the
// first page is drawn: opening and counting need no installed faces.
struct OpenDocument {
    std::unique_ptr<glean::CInstalledFonts> fonts;
    bool fontsLoaded = false;
    std::unique_ptr<glean::CViewerDocument> viewer;
    // 36 when the last export drew a page whose contents did not decode, whole or in part.
    int exportWarning = 0;

    glean::CConvDocument& Document() { return viewer->Document(); }
};

std::mutex& EngineLock();

// Opens `path` for viewing with `password`; a handle-less answer (kNeedsPassword or
// kUnreadable) leaves `opened` null. Call with the engine lock held.
int OpenForViewing(const std::string& path, const std::string& password, std::shared_ptr<OpenDocument>& opened);

// The installed faces for drawing, read from the system once per process.
const glean::CInstalledFonts& SystemFonts();
// Gives `document` the system's faces before its first page is drawn.
void LoadFonts(OpenDocument& document);

class DocumentTable {
public:
    static DocumentTable& Instance();

    // The new handle, or kUnreadable when no handle is left.
    int Add(std::shared_ptr<OpenDocument> document);
    // Null for an unknown handle.
    std::shared_ptr<OpenDocument> Find(int handle);
    // The document taken out of the table, or null for an unknown handle.
    std::shared_ptr<OpenDocument> Remove(int handle);

private:
    std::mutex lock_;
    std::map<int, std::shared_ptr<OpenDocument>> open_;
    int next_ = 1;
};

} // namespace pagerender
