/*
 * Finds objects held in two places by noting the first holder of each pointer in a map and
 * reporting later ones. CheckSegments first records the lines and their objects segment by
 * segment, then compares the page's lists with that record. Problems are collected rather than
 * stopping at the first, so one misplaced line can give several messages.
 */
#include "engine/layout/tests/kit/OwnershipChecker.h"

#include "engine/layout/lists/BList.h"
#include "engine/layout/segments/BStructSegment.h"
#include "engine/layout/segments/BTextSegment.h"
#include "engine/layout/tables/BTable.h"
#include "engine/page/model/CEDOCPage.h"
#include "engine/page/model/CEDOCPhrase.h"

#include <map>
#include <sstream>

namespace layout_test {

std::string CheckSingleOwner(std::initializer_list<const CEDOCObList*> lists)
{
    std::ostringstream out;
    std::map<const CEDOCObject*, int> seen;
    int index = 0;
    for (const CEDOCObList* list : lists) {
        for (ListPosition p = list->GetHeadPosition(); p;) {
            const CEDOCObject* element = list->GetNextValue(p);
            if (!element)
                continue;
            // An existing entry is left as it is, so the message names the first list that held
            // the element. An element twice in one list is reported too, with the same index both
            // times.
            auto [it, fresh] = seen.emplace(element, index);
            if (!fresh)
                out << "an element of list " << index << " is also in list " << it->second << "\n";
        }
        ++index;
    }
    return out.str();
}

std::string CheckSegments(const CEDOCObList& segments, const CEDOCPage* page)
{
    std::ostringstream out;
    std::map<const CEDOCObject*, std::string> lineOwner;
    std::map<const CEDOCObject*, std::string> objectOwner;
    auto noteLines = [&](const CEDOCObList& lines, const std::string& where) {
        for (ListPosition p = lines.GetHeadPosition(); p;) {
            const auto* line = static_cast<const BLineBase*>(lines.GetNextValue(p));
            // A line seen before is still walked below, so its objects are reported as well: a
            // shared line with two objects and nothing else gives three messages.
            if (!lineOwner.emplace(line, where).second)
                out << where << ": a line also held by " << lineOwner[line] << "\n";
            CEDOCObList objects;
            line->ListObjects(objects);
            // Leaders and the marker count as held by the line. One that ListObjects also returns
            // is reported against its own segment.
            objects.AddTailList(line->leaders);
            if (const auto* hybrid = dynamic_cast<const BHybridLine*>(line); hybrid && hybrid->markerPhrase)
                objects.AddTail(hybrid->markerPhrase);
            for (ListPosition q = objects.GetHeadPosition(); q;) {
                const CEDOCObject* object = objects.GetNextValue(q);
                if (object && !objectOwner.emplace(object, where).second)
                    out << where << ": an object also held by " << objectOwner[object] << "\n";
            }
        }
    };
    int index = 0;
    for (ListPosition p = segments.GetHeadPosition(); p; ++index) {
        const CEDOCObject* element = segments.GetNextValue(p);
        const std::string where = "segment " + std::to_string(index);
        if (const auto* text = dynamic_cast<const BTextSegment*>(element)) {
            noteLines(text->lines, where);
        } else if (const auto* structured = dynamic_cast<const BStructSegment*>(element)) {
            noteLines(structured->lines, where);
            if (const auto* list = dynamic_cast<const BList*>(structured->structure))
                // The list may share the segment's lines until the segment is finalised.
                if (structured->lines.IsEmpty())
                    noteLines(list->lines, where + " list");
        }
        // Elements that are neither kind above still reach this cast, so the list must hold
        // nothing but BSegment objects. Graphics are looked up without being recorded, so the
        // holder named is a line's segment or list.
        for (ListPosition q = static_cast<const BSegment*>(element)->graphics.GetHeadPosition(); q;) {
            const CEDOCObject* object = static_cast<const BSegment*>(element)->graphics.GetNextValue(q);
            if (objectOwner.count(object))
                out << where << ": a graphic also held by " << objectOwner[object] << "\n";
        }
    }
    // The page comes after the loop because the record is complete only when every segment has
    // been walked.
    if (page) {
        for (const CEDOCObList* list : {&page->paths, &page->images})
            for (ListPosition p = list->GetHeadPosition(); p;) {
                const CEDOCObject* object = list->GetNextValue(p);
                if (objectOwner.count(object))
                    out << "page list: an object also held by " << objectOwner[object] << "\n";
            }
    }
    // With a single list given, this catches a segment that appears twice in it.
    const std::string single = CheckSingleOwner({&segments});
    return out.str() + single;
}

} // namespace layout_test
