/*
 * Renders layout objects as bracketed text so that tests can compare whole lines as strings.
 * PrintLine and PrintLeaders run different lists of a line through the same helper, and PrintLines
 * joins the lines of a list.
 */
#include "engine/layout/tests/kit/LinePrinter.h"

#include "engine/layout/lines/BLineBase.h"
#include "engine/layout/toolbox/LayoutObjects.h"
#include "engine/page/model/CEDOCPhrase.h"
#include "platform/text/TextCodec.h"

namespace layout_test {

std::string PrintObject(const CEDOCObject* object)
{
    switch (ObjectType(object)) {
    case kTypePhrase: {
        const auto* phrase = static_cast<const CEDOCPhrase*>(object);
        // The length is passed explicitly, so the conversion does not depend on a terminator.
        return "[" +
               platform::Utf16ToUtf8(std::u16string_view(phrase->text.GetBuffer(),
                                                         static_cast<size_t>(phrase->text.GetLength()))) +
               "]";
    }
    case kTypeImage:
        return "[#image]";
    case kTypePath:
        return "[#path]";
    case kTypeFormField:
        return "[#field]";
    default:
        // An object of a type not handled above still leaves a mark, so it shows up in a
        // comparison.
        return "[#other]";
    }
}

namespace {

std::string PrintList(const CEDOCObList& list)
{
    std::string out;
    for (ListPosition p = list.GetHeadPosition(); p;)
        out += PrintObject(list.GetNextValue(p));
    return out;
}

} // namespace

std::string PrintLine(const BLineBase& line)
{
    return PrintList(line.objects);
}

std::string PrintLeaders(const BLineBase& line)
{
    // PrintLine does not read this list, so leaders have to be asserted separately.
    return PrintList(line.leaders);
}

std::string PrintLines(const CEDOCObList& lines)
{
    std::string out;
    for (ListPosition p = lines.GetHeadPosition(); p;) {
        if (!out.empty())
            out += '\n';
        out += PrintLine(*static_cast<const BLineBase*>(lines.GetNextValue(p)));
    }
    return out;
}

} // namespace layout_test
