#pragma once
// ObjectPool: free lists of fixed-size blocks for the objects made by the thousand (letters,
// phrases, COS objects), so that building and clearing a page costs no heap call per
// object. Blocks are carved from chunks that live until ReleaseIdleObjectPools finds every block
// of their pool free; a freed block goes back on top of its free stack, so that the objects made
// and dropped within a page reuse warm memory. Once a pool is idle, RewindIdleObjectPools has it
// carve its chunks again from the first, so that the next page's objects lie in the order they
// are made rather than in the order the last page's were freed.
// The pools are shared by every thread behind one spin lock per size, held for a few
// instructions only, and taken only once the process has more than one thread. Under
// AddressSanitizer each block is an ordinary heap allocation, so that a use after free is still
// reported. Throws std::bad_alloc only.
#include "platform/memory/PoolChunks.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <new>
#include <sys/single_threaded.h>
#include <thread>

#if defined(__SANITIZE_ADDRESS__)
#define TIDE_POOLED_OBJECTS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TIDE_POOLED_OBJECTS 0
#endif
#endif
#ifndef TIDE_POOLED_OBJECTS
#define TIDE_POOLED_OBJECTS 1
#endif

// The hold of a pool's spin lock for one scope. While the process has a single thread the lock is
// not taken: its atomic exchange costs more than the rest of an allocation from the pool, and the
// C library clears the flag before a second thread can start.
class PoolLockHold {
public:
    explicit PoolLockHold(std::atomic<bool>& busy) : busy_(__libc_single_threaded ? nullptr : &busy)
    {
        if (busy_)
            while (busy_->exchange(true, std::memory_order_acquire))
                std::this_thread::yield();
    }
    ~PoolLockHold()
    {
        if (busy_)
            busy_->store(false, std::memory_order_release);
    }
    PoolLockHold(const PoolLockHold&) = delete;
    PoolLockHold& operator=(const PoolLockHold&) = delete;

private:
    std::atomic<bool>* busy_;
};

// Every pool made so far, so that idle ones can give their chunks back.
class ObjectPoolBase {
public:
    ObjectPoolBase(const ObjectPoolBase&) = delete;
    ObjectPoolBase& operator=(const ObjectPoolBase&) = delete;

protected:
    ObjectPoolBase()
    {
        next_ = first_.load(std::memory_order_relaxed);
        while (!first_.compare_exchange_weak(next_, this, std::memory_order_release, std::memory_order_relaxed)) {
        }
    }
    ~ObjectPoolBase() = default;
    virtual void ReleaseIfIdle() noexcept = 0;
    virtual void RewindIfIdle() noexcept = 0;

private:
    friend void ReleaseIdleObjectPools() noexcept;
    friend void RewindIdleObjectPools() noexcept;
    inline static std::atomic<ObjectPoolBase*> first_{nullptr};
    ObjectPoolBase* next_ = nullptr;
};

// Frees the chunks of each pool none of whose blocks is in use. Called between pages: a page
// larger than the next would otherwise keep its chunks for the rest of the document, out of
// reach of every other allocation.
inline void ReleaseIdleObjectPools() noexcept
{
    for (ObjectPoolBase* pool = ObjectPoolBase::first_.load(std::memory_order_acquire); pool; pool = pool->next_)
        pool->ReleaseIfIdle();
}

// Has each pool none of whose blocks is in use hand out its blocks from the start of its first
// chunk again, in address order. Called before a page is made: a walk over the new page's
// objects in the order they were made then runs through memory in order, where the order the
// last page freed them in would scatter it.
inline void RewindIdleObjectPools() noexcept
{
    for (ObjectPoolBase* pool = ObjectPoolBase::first_.load(std::memory_order_acquire); pool; pool = pool->next_)
        pool->RewindIfIdle();
}

// Pools are one per size; objects that outlive a page name a `Tag` of their own, so that a
// pool a page fills can still go idle between pages.
template <std::size_t Size, class Tag = void>
class ObjectPool final : public ObjectPoolBase {
public:
    static void* Allocate()
    {
#if TIDE_POOLED_OBJECTS
        ObjectPool& pool = Instance();
        // While the process has a single thread the lock is not taken, and the usual paths take
        // no call, so that they save no registers.
        if (__libc_single_threaded) {
            // Freed blocks are kept on a stack of their addresses rather than chained through
            // themselves: they lie scattered, and reading the link out of a cold one stalled.
            if (pool.freeCount_ > 0)
                return pool.free_[--pool.freeCount_];
            if (pool.carve_ != pool.chunkEnd_) {
                void* block = pool.carve_;
                pool.carve_ += kBlock;
                return block;
            }
        }
        return pool.AllocateHeld();
#else
        return ::operator new(Size);
#endif
    }

    static void Release(void* memory) noexcept
    {
        if (!memory)
            return;
#if TIDE_POOLED_OBJECTS
        ObjectPool& pool = Instance();
        if (__libc_single_threaded)
            pool.free_[pool.freeCount_++] = memory; // AddChunk made room for every block
        else
            pool.ReleaseHeld(memory);
#else
        ::operator delete(memory);
#endif
    }

    // Hands blocks back as Release does, by the thousand: the thread test is made, the pool found
    // and its free stack held once for a run, not for every block. Nothing else may take or hand
    // back a block of this pool while it is held: Let it go first, Hold it again after.
    class Returns {
    public:
        Returns() noexcept { Hold(); }
        ~Returns() { Let(); }
        Returns(const Returns&) = delete;
        Returns& operator=(const Returns&) = delete;

        void Release(void* memory) noexcept
        {
            if (stack_) {
                if (memory)
                    stack_[count_++] = memory; // AddChunk made room for every block
            } else {
                ObjectPool::Release(memory);
            }
        }
        void Hold() noexcept
        {
#if TIDE_POOLED_OBJECTS
            if (__libc_single_threaded) {
                pool_ = &Instance();
                stack_ = pool_->free_;
                count_ = pool_->freeCount_;
            }
#endif
        }
        void Let() noexcept
        {
            if (stack_) {
                pool_->freeCount_ = count_;
                stack_ = nullptr;
            }
        }

    private:
        ObjectPool* pool_ = nullptr;
        void** stack_ = nullptr; // null while not held
        std::size_t count_ = 0;
    };

private:
    ObjectPool() = default;

    [[gnu::noinline]] void* AllocateHeld()
    {
        PoolLockHold hold(busy_);
        if (freeCount_ > 0)
            return free_[--freeCount_];
        // Fresh blocks are cut from the chunk in order only when asked for, so a chunk's memory
        // is first touched by its first user.
        if (carve_ == chunkEnd_) {
            if (nextChunk_ < chunkCount_)
                CarveFrom(nextChunk_);
            else
                AddChunk();
        }
        void* block = carve_;
        carve_ += kBlock;
        return block;
    }

    [[gnu::noinline]] void ReleaseHeld(void* memory) noexcept
    {
        PoolLockHold hold(busy_);
        free_[freeCount_++] = memory;
    }

    // The blocks cut so far, handed out or back on the free stack.
    std::size_t CutSoFar() const
    {
        return (nextChunk_ - 1) * kBlocksPerChunk + static_cast<std::size_t>(carve_ - chunks_[nextChunk_ - 1]) / kBlock;
    }

    void CarveFrom(std::size_t chunk)
    {
        carve_ = chunks_[chunk];
        chunkEnd_ = carve_ + kBlock * kBlocksPerChunk;
        nextChunk_ = chunk + 1;
    }

    void RewindIfIdle() noexcept override
    {
        PoolLockHold hold(busy_);
        if (chunks_ == nullptr || freeCount_ != CutSoFar())
            return;
        freeCount_ = 0;
        CarveFrom(0);
    }

    void ReleaseIfIdle() noexcept override
    {
        PoolLockHold hold(busy_);
        if (chunks_ == nullptr || freeCount_ != CutSoFar())
            return;
        for (std::size_t i = 0; i < chunkCount_; ++i)
            GivePoolChunk(chunks_[i], kBlock * kBlocksPerChunk);
        ::operator delete(chunks_);
        chunks_ = nullptr;
        chunkCount_ = chunkRoom_ = 0;
        ::operator delete(free_);
        free_ = nullptr;
        freeCount_ = freeRoom_ = carved_ = 0;
        carve_ = chunkEnd_ = nullptr;
        nextChunk_ = 0;
    }

    static constexpr std::size_t kAlign = alignof(std::max_align_t);
    static constexpr std::size_t kBlock = (Size + kAlign - 1) / kAlign * kAlign;
    static constexpr std::size_t kBlocksPerChunk = 256;

    // Never destroyed: objects may still be freed while the process exits. Once made, it is
    // found by one load, without the guard of a local static and the call its first use needs.
    static ObjectPool& Instance()
    {
        ObjectPool* pool = instance_.load(std::memory_order_acquire);
        return pool ? *pool : MakeInstance();
    }
    [[gnu::noinline]] static ObjectPool& MakeInstance()
    {
        static ObjectPool* pool = new ObjectPool;
        instance_.store(pool, std::memory_order_release);
        return *pool;
    }
    inline static std::atomic<ObjectPool*> instance_{nullptr};

    void AddChunk()
    {
        // The free stack first gets room for every block carved so far, so that Release never
        // allocates; it grows by doubling.
        const std::size_t needed = carved_ + kBlocksPerChunk;
        if (needed > freeRoom_) {
            const std::size_t room = needed > 2 * freeRoom_ ? needed : 2 * freeRoom_;
            auto** stack = static_cast<void**>(::operator new(room * sizeof(void*)));
            std::copy(free_, free_ + freeCount_, stack);
            ::operator delete(free_);
            free_ = stack;
            freeRoom_ = room;
        }
        // The chunks' addresses are kept apart from them: writing into a chunk before its
        // blocks are asked for would touch its memory early.
        if (chunkCount_ == chunkRoom_) {
            const std::size_t room = chunkRoom_ == 0 ? 16 : 2 * chunkRoom_;
            auto** chunks = static_cast<unsigned char**>(::operator new(room * sizeof(unsigned char*)));
            std::copy(chunks_, chunks_ + chunkCount_, chunks);
            ::operator delete(chunks_);
            chunks_ = chunks;
            chunkRoom_ = room;
        }
        chunks_[chunkCount_] = static_cast<unsigned char*>(TakePoolChunk(kBlock * kBlocksPerChunk));
        CarveFrom(chunkCount_++);
        carved_ += kBlocksPerChunk;
    }

    std::atomic<bool> busy_{false};
    void** free_ = nullptr;
    std::size_t freeCount_ = 0;
    std::size_t freeRoom_ = 0;
    std::size_t carved_ = 0; // blocks of every chunk so far
    unsigned char* carve_ = nullptr;    // the next block not cut since the last rewind
    unsigned char* chunkEnd_ = nullptr;
    unsigned char** chunks_ = nullptr;
    std::size_t chunkCount_ = 0;
    std::size_t chunkRoom_ = 0;
    std::size_t nextChunk_ = 0; // the chunk carved once the current one is used up
};
