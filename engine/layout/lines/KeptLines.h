#pragma once
// KeptLines: the lines one build made of a list of phrases, copied when it ended, for a later
// build of the same list to take instead of joining the phrases again. The page analysis
// builds many lists twice, with passes between them that change nothing the join reads; what
// the join reads of each object is noted before the build, and a later list that differs in
// any of it, or in its order, is built anew. Only builds that leave their phrases as they
// found them (no script sizes evened out, no underscore lines merged) may be kept, into an
// empty line list. A line is kept as its objects, leaders and extent, which is all a build
// sets on it; a line with more set is not kept. The objects stay the caller's. Nothing here
// throws except on allocation failure.
#include "engine/layout/lines/BHybridLine.h"
#include "engine/layout/toolbox/LayoutObjects.h"
#include "engine/page/model/CEDOCPhrase.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

class KeptLines {
public:
    KeptLines() = default;
    KeptLines(const KeptLines&) = delete;
    KeptLines& operator=(const KeptLines&) = delete;
    ~KeptLines() = default;

    // Notes what a build of `phrases` reads, before it runs; `build` tells the kinds of build
    // apart (its options), as the caller numbers them. Forgets what was kept before.
    void Note(const CEDOCObList& phrases, unsigned build);
    // Copies the lines the noted build made, leaving out the paths and images placed among
    // them since; `leaderCount` is what the build counted. Kept only when every line holds
    // no more than a build sets.
    void Keep(const BHybridLineList& lines, int leaderCount = 0);
    // Whether the kept lines are those a build of kind `build` would make of `phrases` now.
    bool Matches(const CEDOCObList& phrases, unsigned build) const;
    // The same two, for a list handed over one object at a time: Note is Start followed by
    // NoteNext for each object (`count` is how many are to come, or a bound on it); Matches
    // is Matches(build) and MatchesAt for each object, in order from 0, and
    // Matches(build, count) at the end.
    void Start(unsigned build, std::size_t count);
    void NoteNext(const CEDOCObject* object) { read_.push_back(ReadOf(object)); }
    bool Matches(unsigned build) const { return kept_ && build == build_; }
    bool MatchesAt(std::size_t index, const CEDOCObject* object) const
    {
        return index < read_.size() && ReadOf(object) == read_[index];
    }
    bool Matches(unsigned build, std::size_t count) const { return Matches(build) && count == read_.size(); }
    // Appends lines made as the kept ones to `lines` and forgets them; what the build gave
    // back.
    int HandOver(BHybridLineList& lines, int* leaderCount);
    void Clear();

private:
    // What the join reads of one object; for an object that is no phrase only its box.
    struct Read {
        const CEDOCObject* object = nullptr;
        const CEDOCFont* font = nullptr;
        std::uint32_t left = 0, right = 0, top = 0, bottom = 0, angle = 0, size = 0;
        int flags = 0, kind = 0, length = 0, letters = 0;
        bool operator==(const Read&) const = default;
    };
    static Read ReadOf(const CEDOCObject* object)
    {
        // Bits rather than values: a zero of the other sign, or a box that is no number, may
        // join differently, and then the lines are built anew.
        const CEDOCConstruct* c = AsConstruct(object);
        Read read;
        read.object = object;
        read.left = std::bit_cast<std::uint32_t>(c->left);
        read.right = std::bit_cast<std::uint32_t>(c->right);
        read.top = std::bit_cast<std::uint32_t>(c->top);
        read.bottom = std::bit_cast<std::uint32_t>(c->bottom);
        if (const CEDOCPhrase* phrase = AsPhrase(object)) {
            read.font = phrase->font;
            read.angle = std::bit_cast<std::uint32_t>(phrase->angle);
            read.size = std::bit_cast<std::uint32_t>(phrase->size);
            read.flags = phrase->flags;
            read.kind = phrase->kind;
            read.length = phrase->text.GetLength();
            read.letters = phrase->letters.GetCount();
        }
        return read;
    }

    // One kept line: its extent, then how many of `members_` are its objects and leaders.
    struct Line {
        float top, bottom, angle;
        std::uint32_t objects, leaders;
    };

    std::vector<Read> read_;
    std::vector<Line> lines_;
    std::vector<CEDOCObject*> members_;
    unsigned build_ = 0;
    int leaderCount_ = 0;
    bool kept_ = false;
};
