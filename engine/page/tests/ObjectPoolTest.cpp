#include "engine/page/model/CEDOCConstruct.h"
#include "engine/page/model/CEDOCLetter.h"
#include "engine/page/model/CEDOCPhrase.h"
#include "platform/memory/ObjectPool.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <thread>
#include <vector>

namespace {

// A layout class that adds fields to a letter: it must not be carved from the letters' pool.
struct WideLetter : CEDOCLetter {
    double extra[8] = {};
};

// Likewise for the plain constructs' pool.
struct WideConstruct : CEDOCConstruct {
    double extra[8] = {};
};

TEST(ObjectPoolTest, FreedBlocksAreHandedOutAgainAndNeverTwiceAtOnce)
{
    using Pool = ObjectPool<40>;
    std::vector<void*> live;
    for (int i = 0; i < 600; ++i)  // more than one chunk
        live.push_back(Pool::Allocate());
    EXPECT_EQ(std::set<void*>(live.begin(), live.end()).size(), live.size());
    for (void* block : live)
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % alignof(std::max_align_t), 0u);
    void* last = live.back();
    Pool::Release(last);
    live.back() = Pool::Allocate();
#if TIDE_POOLED_OBJECTS
    EXPECT_EQ(live.back(), last);  // with the sanitizers every block is its own allocation
#endif
    for (void* block : live)
        Pool::Release(block);
}

// Blocks handed back a run at a time, with a plain return and taking while the run lets the pool
// go, come out again last in first, as returned one by one they would.
TEST(ObjectPoolTest, ARunOfReturnsLeavesTheFreeStackAsSingleReturnsWould)
{
    using Pool = ObjectPool<88>;
    std::vector<void*> live;
    for (int i = 0; i < 4; ++i)
        live.push_back(Pool::Allocate());
    void* taken = nullptr;
    {
        Pool::Returns run;
        run.Release(live[0]);
        run.Release(nullptr);
        run.Release(live[1]);
        run.Let();
        Pool::Release(live[2]);
        taken = Pool::Allocate();
        run.Hold();
        run.Release(live[3]);
    }
    std::vector<void*> again;
    for (int i = 0; i < 3; ++i)
        again.push_back(Pool::Allocate());
#if TIDE_POOLED_OBJECTS
    EXPECT_EQ(taken, live[2]);
    EXPECT_EQ(again, (std::vector<void*>{live[3], live[1], live[0]}));
#endif
    Pool::Release(taken);
    for (void* block : again)
        Pool::Release(block);
}

TEST(ObjectPoolTest, OnlyAnIdlePoolGivesItsChunksBack)
{
    using Pool = ObjectPool<48>;
    std::vector<void*> live;
    for (int i = 0; i < 600; ++i)
        live.push_back(Pool::Allocate());
    void* kept = live.front();
    for (size_t i = 1; i < live.size(); ++i)
        Pool::Release(live[i]);
    // A block in use keeps every chunk: the freed blocks are handed out again.
    ReleaseIdleObjectPools();
    void* again = Pool::Allocate();
#if TIDE_POOLED_OBJECTS
    EXPECT_EQ(again, live.back());
#endif
    Pool::Release(again);
    Pool::Release(kept);
    // Idle now: its chunks go, and later blocks come from new ones that hold values.
    ReleaseIdleObjectPools();
    ReleaseIdleObjectPools();
    std::vector<std::uint64_t*> fresh;
    for (int i = 0; i < 300; ++i) {
        fresh.push_back(static_cast<std::uint64_t*>(Pool::Allocate()));
        *fresh.back() = static_cast<std::uint64_t>(i);
    }
    EXPECT_EQ(std::set<std::uint64_t*>(fresh.begin(), fresh.end()).size(), fresh.size());
    for (int i = 0; i < 300; ++i)
        EXPECT_EQ(*fresh[static_cast<size_t>(i)], static_cast<std::uint64_t>(i));
    for (std::uint64_t* block : fresh)
        Pool::Release(block);
}

TEST(ObjectPoolTest, AnIdlePoolRewoundCutsItsChunksInOrderAgainWithoutGrowing)
{
    // Freed in a scattered order, a page's blocks would come back in that order; once all are
    // back, a rewind hands them out from the first chunk on, in the order first cut, and the
    // pool takes no new chunk while its own still have room. A pool with a block in use is
    // left as it is.
    struct Rewound;
    using Pool = ObjectPool<56, Rewound>;
    std::vector<void*> first;
    for (int i = 0; i < 600; ++i) // three chunks, the last one partly cut
        first.push_back(Pool::Allocate());
    for (std::size_t i = 0; i < first.size(); i += 2)
        Pool::Release(first[i]);
    for (std::size_t i = 1; i < first.size(); i += 2)
        Pool::Release(first[i]);
    RewindIdleObjectPools();
    RewindIdleObjectPools();
    std::vector<void*> second;
    for (int i = 0; i < 700; ++i)
        second.push_back(Pool::Allocate());
#if TIDE_POOLED_OBJECTS
    for (std::size_t i = 0; i < first.size(); ++i)
        ASSERT_EQ(second[i], first[i]) << i;
    // The rest of the third chunk follows on, where a new chunk would lie elsewhere.
    for (std::size_t i = first.size(); i < second.size(); ++i)
        ASSERT_EQ(static_cast<char*>(second[i]), static_cast<char*>(second[i - 1]) + 64) << i;
#endif
    EXPECT_EQ(std::set<void*>(second.begin(), second.end()).size(), second.size());
    // Not idle: the freed block comes off the free stack, not from the first chunk.
    Pool::Release(second[650]);
    RewindIdleObjectPools();
    void* again = Pool::Allocate();
#if TIDE_POOLED_OBJECTS
    EXPECT_EQ(again, second[650]);
#endif
    second[650] = again;
    for (void* block : second)
        Pool::Release(block);
    // Rewound, then emptied: the chunks still go back as an idle pool's do.
    RewindIdleObjectPools();
    ReleaseIdleObjectPools();
    void* fresh = Pool::Allocate();
    *static_cast<std::uint64_t*>(fresh) = 7;
    EXPECT_EQ(*static_cast<std::uint64_t*>(fresh), 7u);
    Pool::Release(fresh);
}

TEST(ObjectPoolTest, ABlockKeptUnderAnotherTagLeavesThePoolOfItsSizeIdle)
{
    struct LongLived;
    using Pool = ObjectPool<32>;
    using Tagged = ObjectPool<32, LongLived>;
    void* kept = Tagged::Allocate();
    void* first = Pool::Allocate();
    void* second = Pool::Allocate();
    EXPECT_NE(kept, first);
    EXPECT_NE(kept, second);
    Pool::Release(first);
    Pool::Release(second);
    // Idle, though a block of its size is in use: the next block is carved from a new chunk
    // rather than taken off the free stack.
    ReleaseIdleObjectPools();
    void* next = Pool::Allocate();
#if TIDE_POOLED_OBJECTS
    EXPECT_NE(next, second);
#endif
    Pool::Release(next);
    Tagged::Release(kept);
}

TEST(ObjectPoolTest, ThreadsSharingAPoolNeverGetTheSameBlock)
{
    // The lock is skipped while the process has one thread; once workers run it must hold.
    using Pool = ObjectPool<72>;
    constexpr int kThreads = 4;
    constexpr int kBlocks = 3000;
    std::vector<std::vector<void*>> kept(kThreads);
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t)
        workers.emplace_back([&kept, t] {
            for (int i = 0; i < kBlocks; ++i) {
                void* churn = Pool::Allocate();
                kept[t].push_back(Pool::Allocate());
                Pool::Release(churn);
            }
        });
    for (std::thread& worker : workers)
        worker.join();
    std::set<void*> distinct;
    for (const auto& blocks : kept)
        distinct.insert(blocks.begin(), blocks.end());
    EXPECT_EQ(distinct.size(), static_cast<std::size_t>(kThreads * kBlocks));
    for (const auto& blocks : kept)
        for (void* block : blocks)
            Pool::Release(block);
}

TEST(ObjectPoolTest, PooledModelObjectsKeepTheirValuesAndDeleteThroughTheBase)
{
    auto phrase = std::make_unique<CEDOCPhrase>(1.0f, 90.0f, 0x112233u, 0xFFFFFFu, u"ab", CEDOCPhrase::TYPE_TEXT, 0,
                                                nullptr, 12.0f, CEDOCRect(1, 20, 9, 8), 7);
    for (int i = 0; i < 2; ++i)
        phrase->letters.AddTail(new CEDOCLetter(1.0f, 90.0f, 0x112233u, 0xFFFFFFu, u"ab"[i], nullptr, 12.0f,
                                                CEDOCRect(1.0f + 4 * i, 20, 5.0f + 4 * i, 8), i));
    phrase->letters.AddTail(new WideLetter);
    const CEDOCPhrase copy(*phrase);
    EXPECT_EQ(copy.letters.GetCount(), 3);
    EXPECT_EQ(static_cast<CEDOCLetter*>(copy.letters.GetHead())->charCode, u'a');
    EXPECT_EQ(copy.id, 7);
    EXPECT_TRUE(copy.text == u"ab");
    // The wide letter goes back to the ordinary heap through the base's destructor.
    CEDOCObject* base = phrase.release();
    delete base;
}

TEST(ObjectPoolTest, LettersThatGetNeighbourListsFreeThemWithTheirPhrase)
{
    // Each way a letter comes by lists must be noted, or freeing the phrase leaks them (seen by
    // the leak checker; run alone, before any letter of a derived class is made).
    auto* phrase = new CEDOCPhrase();
    auto* linked = new CEDOCLetter();
    CEDOCConstruct other;
    linked->AddNeighbour(0, &other);
    phrase->letters.AddTail(linked);
    phrase->letters.AddTail(new CEDOCLetter(*linked));
    auto* taker = new CEDOCLetter();
    CEDOCConstruct giver;
    giver.AddNeighbour(2, &other);
    taker->TakeNeighbours(giver);
    phrase->letters.AddTail(taker);
    phrase->letters.AddTail(nullptr);
    EXPECT_TRUE(linked->HasNeighbours(0));
    EXPECT_TRUE(taker->HasNeighbours(2));
    delete phrase;
}

TEST(ObjectPoolTest, PooledConstructsAndTheirNeighbourListsDeleteThroughTheBase)
{
    // Plain and wider constructs linked to each other, deleted in turn through the base, then
    // made again from the freed blocks: none takes another's memory or a wrong pool's.
    for (int round = 0; round < 2; ++round) {
        std::vector<CEDOCObject*> made;
        for (int i = 0; i < 300; ++i) {
            CEDOCConstruct* c = i % 3 == 0 ? new WideConstruct : new CEDOCConstruct(CEDOCRect(0, 10, 5, 0), i);
            c->id = i;
            if (!made.empty()) {
                auto* previous = static_cast<CEDOCConstruct*>(made.back());
                c->AddNeighbour(4, previous);
                previous->AddNeighbour(1, c);
            }
            made.push_back(c);
        }
        for (size_t i = 0; i < made.size(); ++i) {
            const auto* c = static_cast<const CEDOCConstruct*>(made[i]);
            ASSERT_EQ(c->id, static_cast<int>(i));
            ASSERT_EQ(c->HasNeighbours(4), i > 0);
            ASSERT_EQ(c->HasNeighbours(1), i + 1 < made.size());
            if (i > 0) {
                ASSERT_EQ(c->NeighbourList(4)->GetHead(), made[i - 1]);
            }
        }
        for (CEDOCObject* object : made)
            delete object;
    }
}

} // namespace
