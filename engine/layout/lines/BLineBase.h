#pragma once
// BLineBase: what a text line and a table row share: the objects from left to right, the
// leader phrases taken out of them, and the stored top and bottom. Neither list owns its
// objects (they belong to the page or to whatever holds the line); derived classes state
// what they own. Nothing here throws except on allocation failure.
#include "engine/page/model/CEDOCObList.h"

class CEDOCPhrase;
class CEDOCRect;

class BLineBase : public CEDOCObject {
public:
    BLineBase() = default;
    BLineBase(const BLineBase& other);
    BLineBase& operator=(const BLineBase&) = delete;
    ~BLineBase() override = default;

    // Fills `out` with the line's objects.
    virtual void ListObjects(CEDOCObList& out) const = 0;
    // Empties `out` and appends the objects list; true.
    bool CopyObjects(CEDOCObList& out) const;

    float GetTop() const { return top; }
    float GetBottom() const { return bottom; }
    void SetTop(float value) { top = value; }
    void SetBottom(float value) { bottom = value; }
    float GetHeight() const { return top - bottom; }
    // -1 for an empty line.
    float GetFirstObjectLeft() const;
    float GetLastObjectRight() const;
    // The union of the objects' boxes; false for an empty line.
    bool GetBounds(CEDOCRect& bounds) const;
    // First code unit of the first object, last of the last object, when it is a phrase.
    char16_t GetFirstChar() const;
    char16_t GetLastChar() const;
    CEDOCPhrase* GetFirstPhrase() const;
    CEDOCPhrase* GetLastPhrase() const;
    int MaxPhraseLength() const;
    // Takes the first `count` objects out of the line and joins them into the first, which
    // is returned; the others are deleted, or, when `pieces` is given, handed there (their
    // letters and text stay with the first). Null when the line has fewer objects.
    CEDOCPhrase* MergeFirstPhrases(int count, CEDOCObList* pieces = nullptr);
    // Appends the objects by type; a null list is passed over.
    void CollectObjectsByType(CEDOCObList* phrases, CEDOCObList* paths, CEDOCObList* images,
                              CEDOCObList* fields) const;
    // Whether every object of the line is a phrase (true for an empty line).
    bool HoldsPhrasesOnly() const;
    // Moves the line's paths and images out of it.
    void TakeGraphics(CEDOCObList& paths, CEDOCObList& images);
    // Moves runs of `unit` into the leaders; the number of characters moved.
    int ExtractLeaders(char16_t unit);

    // Measures and tests of the line's text.
    bool HasEvenGaps() const;
    float AverageGap() const;
    int CountWords() const;
    int CountPlainWords() const;
    bool IsStreetLine() const;
    bool IsZipLine() const;
    bool IsAddressLine() const;
    bool HasDotLeader() const; // the last object is a phrase that EndsInDotLeader
    static bool EndsInDotLeader(const CEDOCObject* object);

    CEDOCObList objects{10};
    CEDOCObList leaders{10};
    float top = 0;
    float bottom = 0;
};
