/*
 * Turns page objects into runs and gives one way to reach a run's text and box, whichever of
 * phrase or item it carries.
 */
#include "engine/rtf/runs/RtfRun.h"

#include "engine/page/model/CEDOCHyperlink.h"

RtfRun RtfRun::From(CEDOCConstruct& object)
{
    RtfRun run;
    if (auto* phrase = dynamic_cast<CEDOCPhrase*>(&object)) {
        // The copy lets later steps rewrite the text while the page's phrase stays as it was.
        run.phrase.reset(new CEDOCPhrase(*phrase));
        // The link is borrowed, and the cast leaves it null when the linked object is no
        // hyperlink.
        if (phrase->state == 10 || phrase->state == 11)
            run.link = dynamic_cast<const CEDOCHyperlink*>(phrase->linkedObject);
    } else {
        run.item = &object;
    }
    return run;
}

RtfRun RtfRun::TabSeparator(const CEDOCRect& box)
{
    RtfRun run;
    // The null font is what makes IsTab true for this run.
    run.phrase.reset(new CEDOCPhrase(1, 0, 0, 0xFFFFFF, u"", CEDOCPhrase::TYPE_TEXT, 0, nullptr, 0, box, -1));
    return run;
}

const CEDOCRect& RtfRun::Box() const
{
    if (phrase)
        return *phrase;
    // Needs a phrase or an item: a default-built run has neither, so its box must not be asked
    // for.
    return *item;
}

CEDOCRect& RtfRun::Box()
{
    if (phrase)
        return *phrase;
    return *item;
}

std::u16string RtfRun::Text() const { return phrase ? std::u16string(TextView(*phrase)) : std::u16string(); }

void RtfRun::SetText(std::u16string_view text)
{
    if (phrase)
        SetPhraseText(*phrase, text);
}

std::u16string_view TextView(const CEDOCPhrase& phrase)
{
    const char16_t* data = phrase.text.GetData();
    return data ? std::u16string_view(data, static_cast<size_t>(phrase.text.GetLength())) : std::u16string_view();
}

void SetPhraseText(CEDOCPhrase& phrase, std::u16string_view text)
{
    phrase.text = CEDOCString(text.data(), static_cast<int>(text.size()));
}
