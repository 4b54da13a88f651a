/*
 * Settles phrase kinds, drops blank phrases and finds or adds fonts, working on the lists in
 * place. Both list passes share one walk, which hands each phrase the one before it, since a blank
 * pair may inherit a flag. The single-phrase variant lets another walk do the same work and
 * reports the one case it must leave.
 */
#include "engine/rtf/loader/PhraseKinds.h"

#include "engine/layout/toolbox/LayoutObjects.h"
#include "engine/page/model/CEDOCFont.h"
#include "engine/page/model/CEDOCPhrase.h"

namespace {

[[gnu::always_inline]] inline void NormalizeKind(CEDOCPhrase& phrase, const CEDOCPhrase* previous)
{
    const int length = phrase.text.GetLength();
    switch (phrase.kind) {
    case CEDOCPhrase::TYPE_DOT:
        // Three dots become text, four stay a leader.
        if (length < 4)
            phrase.kind = CEDOCPhrase::TYPE_TEXT;
        break;
    case CEDOCPhrase::TYPE_DASH:
        if (length < 3)
            phrase.kind = CEDOCPhrase::TYPE_TEXT;
        break;
    case CEDOCPhrase::TYPE_UNDERSCORE:
    case CEDOCPhrase::TYPE_SPACE:
        // One or two underscores qualify, but only exactly two blanks: a single blank or a run of
        // three stays a gap.
        if (phrase.kind == CEDOCPhrase::TYPE_UNDERSCORE ? length < 3 : length == 2) {
            phrase.kind = CEDOCPhrase::TYPE_TEXT;
            if (previous && (previous->flags & CEDOCPhrase::kEastAsian))
                phrase.flags |= CEDOCPhrase::kEastAsian;
        }
        break;
    default:
        break;
    }
}

// With `kUnderscoresToText`, underscore runs of any length become text first, in the same walk.
template <bool kUnderscoresToText>
void NormalizeKinds(CEDOCObList& phrases)
{
    const CEDOCPhrase* previous = nullptr;
    for (ListPosition p = phrases.GetHeadPosition(); p;) {
        CEDOCPhrase* phrase = AsPhrase(phrases.GetNextValue(p));
        if (!phrase)
            continue;
        // Underscores turned into text here do not take the East Asian flag from their neighbour.
        if (kUnderscoresToText && phrase->kind == CEDOCPhrase::TYPE_UNDERSCORE)
            phrase->kind = CEDOCPhrase::TYPE_TEXT;
        else
            NormalizeKind(*phrase, previous);
        // The phrase before has already been treated, so the flag can pass along several blank
        // pairs in a row. Entries that are no phrases do not break the chain.
        previous = phrase;
    }
}

} // namespace

void NormalizePhraseKinds(CEDOCObList& phrases)
{
    NormalizeKinds<false>(phrases);
}

void UnderscoresToTextAndNormalizeKinds(CEDOCObList& phrases)
{
    NormalizeKinds<true>(phrases);
}

bool UnderscoresToTextAndNormalizeKindLeavingSpaces(CEDOCPhrase& phrase)
{
    if (phrase.kind == CEDOCPhrase::TYPE_SPACE)
        return phrase.text.GetLength() == 2;
    // NormalizeKind reads the previous phrase only for underscores and blanks, both dealt with by
    // now, so null is enough.
    if (phrase.kind == CEDOCPhrase::TYPE_UNDERSCORE)
        phrase.kind = CEDOCPhrase::TYPE_TEXT;
    else
        NormalizeKind(phrase, nullptr);
    return false;
}

void RemoveBlankPhrases(CEDOCObList& objects)
{
    for (ListPosition p = objects.GetHeadPosition(); p;) {
        ListPosition at = p;
        CEDOCPhrase* phrase = AsPhrase(objects.GetNextValue(p));
        if (!phrase || !phrase->font)
            continue;
        // Starts true, so an empty text counts as blank.
        bool blank = true;
        for (int i = 0; i < phrase->text.GetLength() && blank; ++i)
            blank = phrase->text.GetAt(i) == u' ';
        if (blank) {
            objects.RemoveAt(at);
            delete phrase;
        }
    }
}

int FindOrAddFont(CEDOCObList& fonts, const CEDOCFontExt& format)
{
    int index = 0;
    // Entries that are no fonts count towards the index too, so after the loop it is the place the
    // appended copy takes.
    for (ListPosition p = fonts.GetHeadPosition(); p; ++index)
        if (const auto* font = dynamic_cast<const CEDOCFont*>(fonts.GetNextValue(p)); font && font->IsEqual(format))
            return index;
    fonts.AddTail(new CEDOCFontExt(format));
    return index;
}
