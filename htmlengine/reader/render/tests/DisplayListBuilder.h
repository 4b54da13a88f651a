/*
 * Lets a test feed the page renderer small hand-written pages without parsing a PDF.
 * BuildDisplayList turns a string into records, and AddPage and AddForm file its result under a
 * page number or form name. The CRenderSource overrides then answer from those maps, giving null
 * for an unknown page, list, form or colour space. The source owns what its lookups point to, so
 * it has to outlive their use. Its counters let a test check lookups and form nesting afterwards.
 */
#pragma once
// Display lists for renderer tests, written as content: "q 1 0 0 rg 10 10 80 40 re f Q".
// Numbers fill a record's number slots and /Names its name slots, in order; each operator word
// closes a record. A page source serves such lists, pages and named colour spaces.
#include "htmlengine/reader/content/DisplayRecord.h"
#include "htmlengine/reader/render/PageRenderer.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <map>
#include <memory>
#include <sstream>
#include <string>

namespace glean::test {

inline std::unique_ptr<CDisplayList> BuildDisplayList(const std::string& content)
{
    auto list = std::make_unique<CDisplayList>();
    std::istringstream in(content);
    std::string word;
    auto record = std::make_unique<CDisplayRecord>();
    int numbers = 0, names = 0;
    while (in >> word) {
        char* end = nullptr;
        // A word counts as a number only when strtod consumes it whole: "0.5" leaves end at the
        // terminator, while "re" leaves it on the first letter and becomes an operator.
        const double value = std::strtod(word.c_str(), &end);
        if (word[0] == '/') {
            record->SetName(names++, word.substr(1));
        } else if (end && *end == '\0') {
            record->number[static_cast<size_t>(numbers++)] = value;
        } else {
            record->code = OperatorCode(word);
            // release() gives the record up to the list, and a fresh one starts. Operands after
            // the last operator are dropped with their unfinished record.
            list->Append(record.release());
            record = std::make_unique<CDisplayRecord>();
            numbers = names = 0;
        }
    }
    return list;
}

class FakeSource : public CRenderSource {
public:
    CRenderPage& AddPage(int32_t number, int32_t width, int32_t height, const std::string& content,
                         int32_t rotation = 0)
    {
        // Map entries stay put, so the returned reference remains valid while further pages are
        // added.
        CRenderPage& page = pages[number];
        page.pageNumber = number;
        page.width = width;
        page.height = height;
        page.rotation = rotation;
        lists[number] = BuildDisplayList(content);
        return page;
    }
    CRenderPage* LoadPage(int32_t number) override
    {
        auto it = pages.find(number);
        return it == pages.end() ? nullptr : &it->second;
    }
    CDisplayList* GetDisplayList(int32_t number) override
    {
        ++listRequests;
        auto it = lists.find(number);
        return it == lists.end() ? nullptr : it->second.get();
    }
    CColorSpaceEntry* FindColorSpace(const std::string& name) override
    {
        auto it = colorSpaces.find(name);
        return it == colorSpaces.end() ? nullptr : it->second.get();
    }
    void AddForm(const std::string& name, const std::string& content, std::array<float, 6> matrix = {1, 0, 0, 1, 0, 0})
    {
        formLists[name] = BuildDisplayList(content);
        RenderForm& form = forms[name];
        std::copy(matrix.begin(), matrix.end(), form.matrix);
        // A raw pointer into the list held by formLists, so it is read only after that list is
        // stored; adding the same name again frees the old records and points here at the new
        // ones.
        form.records = formLists[name]->first;
    }
    const RenderForm* FindForm(const std::string& name) override
    {
        auto it = forms.find(name);
        return it == forms.end() ? nullptr : &it->second;
    }
    // The peak survives LeaveForm: a form drawn inside a form leaves maxFormDepth at 2 once
    // formDepth is back to 0.
    void EnterForm(const RenderForm&) override { maxFormDepth = std::max(maxFormDepth, ++formDepth); }
    void LeaveForm() override { --formDepth; }
    bool FindExtGState(const std::string& name) override
    {
        ++extGStateLookups;
        return name == "GS1";
    }

    std::map<int32_t, CRenderPage> pages;
    std::map<int32_t, std::unique_ptr<CDisplayList>> lists;
    std::map<std::string, std::unique_ptr<CColorSpaceEntry>> colorSpaces;
    std::map<std::string, std::unique_ptr<CDisplayList>> formLists;
    std::map<std::string, RenderForm> forms;
    int formDepth = 0;
    int maxFormDepth = 0;
    int extGStateLookups = 0;
    int listRequests = 0;
};

} // namespace glean::test
