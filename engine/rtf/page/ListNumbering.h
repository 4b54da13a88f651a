#pragma once
// The list definitions a document's list paragraphs refer to: one ListDefinition (of the
// document's list table) per list, and a new one whenever an item cannot go on with the
// definition it would fall under (another level text, or a number that does not follow).
// Every "\ls" number handed out refers to an entry that the table holds from then on.
// Throws only on allocation failure.
#include "engine/page/model/CEDOCObList.h"

#include <string>
#include <string_view>
#include <vector>

class ListDefinition;

// Number formats of a list level: 0 a symbol bullet, 1 a bullet written with the marker's own
// characters, 2 decimal, 3 a b c, 4 A B C, 5 i ii iii, 6 I II III.
struct ListLevelFormat {
    int format = 1;
    std::u16string marker;      // a bullet level's marker characters
};

struct LevelText {
    std::u16string text;        // the "\leveltext" content
    std::string numbers;        // the "\levelnumbers" content
    int number = 1;             // the item's number (numbered formats)
};

// A bullet's level text: its length as \' and two hex digits, then at most ten characters.
LevelText BulletLevelText(std::u16string_view marker);
// A symbol bullet's level text (a round bullet).
LevelText SymbolBulletLevelText();
// A numbered marker's level text: prefix, the placeholder of level `levelIndex` (1-based) and
// suffix, the text's length in front; the numbers point at the placeholder.
LevelText NumberedLevelText(std::u16string_view marker, int levelIndex, int format);

class ListNumbering {
public:
    explicit ListNumbering(CEDOCObList& lists) : lists_(lists) {}

    // Starts a list whose levels (by depth) have these formats: a new definition.
    void BeginList(std::vector<ListLevelFormat> levels);
    // A list goes on with the newest definition: levels deeper than it has are added to it.
    void GoOn(const std::vector<ListLevelFormat>& levels);
    // A run of items at `depth` begins: the level counts again from its start.
    void EnterLevel(int depth);
    // An item at `depth` whose marker reads `marker` in `format`, in the character formatting
    // `markerFormat` (control words); returns the "\ls" number of the definition it belongs to.
    // A level keeps the formatting of its first marker.
    int Item(int depth, int format, std::u16string_view marker, std::string_view markerFormat = {});
    // The newest definition's "\ls" number (1-based).
    int Current() const { return lists_.GetCount(); }

    static constexpr int kMaxLevels = 9;

private:
    void NewDefinition();
    void AddLevel(ListDefinition& list, size_t index) const;

    CEDOCObList& lists_;
    std::vector<ListLevelFormat> formats_;
};
