#pragma once
// The condition trees of paragraph-tag mappings: inner nodes (the mapping's root, AND, OR,
// NOT) own their children; leaves test a paragraph's text against a keyword pattern or its
// phrases against font bounds. Evaluation reads the page objects only. Nothing here throws
// except on allocation failure.
#include <string>
#include <vector>

class CEDOCObList;
class CInternalNode;
class KeywordStore;

class CConditionNode {
public:
    enum Type { kRoot = 1, kAnd = 2, kOr = 3, kNot = 4, kKeyword = 5, kFont = 6 };

    explicit CConditionNode(int nodeType) : type(nodeType) {}
    CConditionNode(const CConditionNode&) = delete;
    CConditionNode& operator=(const CConditionNode&) = delete;
    virtual ~CConditionNode() = default;

    virtual bool Evaluate(const CEDOCObList& objects) const = 0;

    int type;
    CInternalNode* parent = nullptr;
};

class CInternalNode : public CConditionNode {
public:
    explicit CInternalNode(int nodeType) : CConditionNode(nodeType) {}
    ~CInternalNode() override;

    bool Evaluate(const CEDOCObList& objects) const override;
    // Takes ownership.
    void AddChild(CConditionNode* child);

    std::vector<CConditionNode*> children;
};

class CKeywordNode : public CConditionNode {
public:
    CKeywordNode() : CConditionNode(kKeyword) {}

    bool Evaluate(const CEDOCObList& objects) const override;

    std::u16string pattern;
    bool ignoreCase = false;
    bool fullMatch = false;
    // In words; below 1 no limit.
    int maxPhraseLength = 0;
    // The groups `{name}` refers to; not owned.
    const KeywordStore* store = nullptr;
};

class CFontNode : public CConditionNode {
public:
    enum Flags {
        kBoldGiven = 0x1,
        kBoldValue = 0x2,
        kItalicGiven = 0x4,
        kItalicValue = 0x8,
        kMinGiven = 0x10,
        kMinInclusive = 0x20,
        kMaxGiven = 0x40,
        kMaxInclusive = 0x80,
        kFullMatch = 0x100,
    };

    CFontNode() : CConditionNode(kFont) {}

    bool Evaluate(const CEDOCObList& objects) const override;

    float minSize = 0;
    float maxSize = 0;
    int flags = 0;
};

// The texts of the phrases in order; a gap of 0.6 or more between phrases, a null entry or an
// object that is no phrase reads as a space.
std::u16string JoinPhraseTexts(const CEDOCObList& objects);
