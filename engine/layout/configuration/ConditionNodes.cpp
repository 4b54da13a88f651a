/*
 * Evaluates condition trees against the page objects of a paragraph. Inner nodes combine the
 * answers of their children and stop at the first one that settles the result. Keyword leaves join
 * the phrases into one text and match a pattern on it, while font leaves look at the phrases one
 * by one. Evaluation changes neither the tree nor the objects.
 */
#include "engine/layout/configuration/ConditionNodes.h"

#include "engine/layout/configuration/KeywordMatch.h"
#include "engine/layout/toolbox/LayoutObjects.h"
#include "engine/layout/toolbox/LayoutText.h"
#include "engine/page/model/CEDOCFont.h"
#include "engine/page/model/CEDOCObList.h"
#include "engine/page/model/CEDOCPhrase.h"

CInternalNode::~CInternalNode()
{
    // Deleting a child that is itself an inner node runs this destructor again, so the whole
    // subtree goes.
    for (CConditionNode* child : children)
        delete child;
}

void CInternalNode::AddChild(CConditionNode* child)
{
    child->parent = this;
    children.push_back(child);
}

bool CInternalNode::Evaluate(const CEDOCObList& objects) const
{
    switch (type) {
    case kRoot:
        // A root without conditions accepts everything; otherwise it behaves like OR, which is
        // false when empty.
        if (children.empty())
            return true;
        [[fallthrough]];
    case kOr:
        for (const CConditionNode* child : children)
            if (child->Evaluate(objects))
                return true;
        return false;
    case kAnd:
        for (const CConditionNode* child : children)
            if (!child->Evaluate(objects))
                return false;
        return true;
    case kNot:
        // NOT needs exactly one child; with none or several it is false and the children are not
        // asked.
        return children.size() == 1 && !children.front()->Evaluate(objects);
    default:
        return false;
    }
}

std::u16string JoinPhraseTexts(const CEDOCObList& objects)
{
    std::u16string text;
    const CEDOCPhrase* previous = nullptr;
    for (ListPosition p = objects.GetHeadPosition(); p;) {
        const CEDOCObject* object = objects.GetNextValue(p);
        const CEDOCPhrase* phrase = object ? AsPhrase(object) : nullptr;
        if (!phrase) {
            text += u' ';
            continue;
        }
        // A phrase ending at 125 is joined directly to one starting at 125.5, but one starting at
        // 126 gets a space between.
        if (!text.empty() && previous && phrase->left - previous->right >= 0.6f)
            text += u' ';
        text.append(phrase->text.GetBuffer(), static_cast<size_t>(phrase->text.GetLength()));
        previous = phrase;
    }
    return text;
}

bool CKeywordNode::Evaluate(const CEDOCObList& objects) const
{
    const std::u16string text = JoinPhraseTexts(objects);
    // The limit counts the words of the whole joined text: with a limit of 3, a text of four words
    // fails before any matching.
    if (maxPhraseLength >= 1 && CountWords(text) > maxPhraseLength)
        return false;
    return MatchKeyword(pattern, text, fullMatch, ignoreCase, store);
}

bool CFontNode::Evaluate(const CEDOCObList& objects) const
{
    bool seen = false;
    for (ListPosition p = objects.GetHeadPosition(); p;) {
        const CEDOCPhrase* phrase = AsPhrase(objects.GetNextValue(p));
        if (!phrase)
            continue;
        seen = true;
        // A phrase without a font counts as neither bold nor italic, so it passes a condition that
        // asks for not bold.
        const int style = phrase->font ? phrase->font->flags : 0;
        bool passes = true;
        // A style is compared only if the condition gave one; a given "false" demands that the
        // style be absent.
        if ((flags & kBoldGiven) && ((style & CEDOCFont::kBold) != 0) != ((flags & kBoldValue) != 0))
            passes = false;
        if ((flags & kItalicGiven) && ((style & CEDOCFont::kItalic) != 0) != ((flags & kItalicValue) != 0))
            passes = false;
        // With a minimum of 10, a phrase of size 10 passes only if the bound is inclusive.
        if ((flags & kMinGiven) && !((flags & kMinInclusive) ? phrase->size >= minSize : phrase->size > minSize))
            passes = false;
        if ((flags & kMaxGiven) && !((flags & kMaxInclusive) ? phrase->size <= maxSize : phrase->size < maxSize))
            passes = false;
        // With kFullMatch the first failing phrase decides; without it the first passing one does.
        if ((flags & kFullMatch) && !passes)
            return false;
        if (!(flags & kFullMatch) && passes)
            return true;
    }
    // Reached under kFullMatch when no phrase failed; objects without a single phrase still do not
    // match.
    return (flags & kFullMatch) && seen;
}
