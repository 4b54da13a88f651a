/*
 * Creates and tears down one page extraction's state, and keeps its status notes few and distinct.
 */
#include "engine/page/extract/ExtractionContext.h"

ExtractionContext::ExtractionContext(int options_, const std::string& resourceFolder, int imageLimit_)
    : options(options_), imageLimit(imageLimit_), cmapCache(resourceFolder), page_(new CEDOCPage)
{
}

ExtractionContext::~ExtractionContext()
{
    // Members are destroyed after this body, so without the reset the grid would outlive the
    // regions.
    grid.reset();
    while (!regions.IsEmpty())
        delete regions.RemoveTail();
    while (!objectStack.IsEmpty())
        delete objectStack.RemoveTail();
}

void ExtractionContext::AddStatusNote(const std::string& note)
{
    // A page that names many missing fonts says so a bounded number of times.
    constexpr std::size_t kMaxNotes = 32;
    if (statusNotes.size() >= kMaxNotes)
        return;
    // A repeat takes no slot; at most 31 notes are compared.
    for (const std::string& known : statusNotes)
        if (known == note)
            return;
    statusNotes.push_back(note);
}
