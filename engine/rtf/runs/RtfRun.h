#pragma once
// RtfRun: one item of a group of lines on its way to RTF. A text run holds its own copy of a
// phrase whose text becomes an RTF fragment (control words, groups and escaped characters,
// still UTF-16); a run without a font is a tab separator. Pictures, paths and form fields
// placed among the words pass through as items the run does not own. Beside the phrase a run
// carries what the page model keeps elsewhere: its direction, whether it follows a dot leader,
// the bookmark titles anchored at it and the link covering it. Throws only on allocation
// failure.
#include "engine/page/model/CEDOCPhrase.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CEDOCHyperlink;

// Phrase directions.
constexpr int kDirectionNone = 0;
constexpr int kDirectionLeftToRight = 1;
constexpr int kDirectionRightToLeft = 2;
// The leader kind of a run that follows a dot leader (written as "\tldot" before its tab).
constexpr int kLeaderDots = 7;

struct RtfRun {
    std::unique_ptr<CEDOCPhrase> phrase;
    CEDOCConstruct* item = nullptr;
    int direction = kDirectionNone;
    int leaderKind = 0;
    std::vector<std::u16string> bookmarks;
    const CEDOCHyperlink* link = nullptr;

    RtfRun() = default;
    // A copy of `phrase`, or a pass-through item when `object` is no phrase.
    static RtfRun From(CEDOCConstruct& object);
    static RtfRun TabSeparator(const CEDOCRect& box);

    bool IsText() const { return phrase != nullptr; }
    bool IsTextWithFont() const { return phrase && phrase->font; }
    bool IsTab() const { return phrase && !phrase->font; }
    const CEDOCRect& Box() const;
    CEDOCRect& Box();
    std::u16string Text() const;
    void SetText(std::u16string_view text);
};

using RunLine = std::vector<RtfRun>;

std::u16string_view TextView(const CEDOCPhrase& phrase);
void SetPhraseText(CEDOCPhrase& phrase, std::u16string_view text);
