#include <gtest/gtest.h>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <thread>
#include <vector>
#include "core/Clock.h"
#include "core/CollectionSafeWaitable.h"
#include "core/Condition.h"
#include "core/CriticalSection.h"
#include "core/Semaphore.h"

TEST(ThreadsLock, TokensLeaveOnlyTheInnermostLevel) {
    ZRN_CriticalSection cs;
    int t1 = 0, t2 = 0;
    cs.Lock(t1);
    cs.Lock(t2);
    EXPECT_EQ(t1, 1);
    EXPECT_EQ(t2, 2);
    int stale = t1;
    cs.Unlock(stale);  // outer token while the inner is held: nothing happens
    EXPECT_EQ(cs.GetDepth(), 2);
    cs.Unlock(t2);
    cs.Unlock(t1);
    EXPECT_EQ(cs.GetDepth(), 0);
    int again = 1;
    cs.Unlock(again);  // a second unlock with a used token is harmless
    int zero = 0;
    cs.Unlock(zero);

    // Another thread can take it now, and a stale unlock from here does not release its hold.
    std::atomic<bool> held{false}, release{false};
    std::thread other([&] {
        int t = 0;
        cs.Lock(t);
        held = true;
        while (!release) std::this_thread::yield();
        cs.Unlock(t);
    });
    while (!held) std::this_thread::yield();
    int foreign = 1;
    cs.Unlock(foreign);
    EXPECT_EQ(cs.GetDepth(), 0);  // not ours
    release = true;
    other.join();
    int t = 0;
    cs.Lock(t);
    EXPECT_EQ(t, 1);
    cs.Unlock(t);
}

TEST(ThreadsLock, ExcludesOtherThreads) {
    ZRN_CriticalSection cs;
    long counter = 0;
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&] {
            for (int k = 0; k < 20000; ++k) {
                ZRN_Lock lock(cs);
                ++counter;
            }
        });
    for (auto& th : threads) th.join();
    EXPECT_EQ(counter, 80000);
}

TEST(ThreadsSemaphore, CountsTimeOutsAndTheMaximum) {
    ZRN_Semaphore sem(0, 2);
    EXPECT_EQ(sem.Wait(0), ZRN_STATUS_TIME_OUT);
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(sem.Wait(100), ZRN_STATUS_TIME_OUT);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(95));
    EXPECT_EQ(sem.Release(2), ZRN_STATUS_OK);
    EXPECT_EQ(sem.Release(1), ZRN_STATUS_INTERNAL_ERROR);
    EXPECT_EQ(sem.Wait(0), ZRN_STATUS_OK);
    EXPECT_EQ(sem.Wait(0), ZRN_STATUS_OK);
    EXPECT_EQ(sem.Wait(0), ZRN_STATUS_TIME_OUT);

    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        sem.Release(1);
    });
    EXPECT_EQ(sem.Wait(ZRN_INFINITE), ZRN_STATUS_OK);
    releaser.join();
}

// Producers and consumers hand counts over at full speed, consumers both sleeping and taking with
// a time-out: a lost wake-up leaves a consumer asleep with counts waiting (its wait times out),
// and every count released is taken exactly once.
TEST(ThreadsSemaphore, EveryReleaseReachesAWaiter) {
    constexpr int kThreads = 3;
    constexpr int kPerThread = 20000;
    ZRN_Semaphore sem(0, 0x7FFFFFFF);
    std::atomic<int> taken{0};
    std::atomic<int> timedOut{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&, i] {
            // The first producer releases two at a time, which wakes every sleeper.
            if (i == 0)
                for (int k = 0; k < kPerThread / 2; ++k) sem.Release(2);
            else
                for (int k = 0; k < kPerThread; ++k) sem.Release(1);
        });
        threads.emplace_back([&, i] {
            for (int k = 0; k < kPerThread; ++k) {
                const ZRN_Status st = sem.Wait(i == 0 ? ZRN_INFINITE : 10000);
                if (st == ZRN_STATUS_OK) ++taken;
                else ++timedOut;
            }
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_EQ(taken.load(), kThreads * kPerThread);
    EXPECT_EQ(timedOut.load(), 0);
    EXPECT_EQ(sem.GetCount(), 0);
}

// A waiter may end the semaphore's life as soon as its wait returns (a message's completion is
// waited for on the stack); the release that woke it must not touch it afterwards.
TEST(ThreadsSemaphore, AWokenWaiterMayDestroyItAtOnce) {
    for (int i = 0; i < 2000; ++i) {
        auto* sem = new ZRN_Semaphore(0, 1);
        std::thread releaser([sem] { sem->Release(1); });
        EXPECT_EQ(sem->Wait(10000), ZRN_STATUS_OK);
        delete sem;
        releaser.join();
    }
}

TEST(ThreadsSemaphore, WaitsFollowTheClockScale) {
    ZRN_Clock::SetScale(1000);
    ZRN_Semaphore sem(0, 1);
    uint32_t before = ZRN_Clock::GetTickCount();
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(sem.Wait(60000), ZRN_STATUS_TIME_OUT);  // a minute of clock time
    auto real = std::chrono::steady_clock::now() - start;
    uint32_t elapsed = ZRN_Clock::GetTickCount() - before;
    ZRN_Clock::Reset();
    EXPECT_LT(real, std::chrono::seconds(5));
    EXPECT_GE(elapsed, 59000u);
}

TEST(ThreadsCondition, ManualResetEvent) {
    ZRN_Condition c;
    EXPECT_EQ(c.Wait(0), ZRN_STATUS_TIME_OUT);
    EXPECT_EQ(c.Wait(10), ZRN_STATUS_TIME_OUT);
    c.Set();
    EXPECT_EQ(c.Wait(0), ZRN_STATUS_OK);
    EXPECT_EQ(c.Wait(0), ZRN_STATUS_OK);  // stays set
    c.Reset();
    EXPECT_EQ(c.Wait(0), ZRN_STATUS_TIME_OUT);
    std::thread setter([&] { c.Set(); });
    EXPECT_EQ(c.Wait(5000), ZRN_STATUS_OK);
    setter.join();
}

TEST(ThreadsQueue, OrderFrontInsertionAndRemoval) {
    ZRN_CollectionSafeWaitable<int*> q;
    int a = 1, b = 2, c = 3;
    int* out = &a;
    EXPECT_EQ(q.WaitPop(0, out), ZRN_STATUS_TIME_OUT);
    EXPECT_EQ(out, nullptr);
    q.Push(&a);
    q.Push(&b);
    q.PushFront(&c);
    EXPECT_EQ(q.GetCount(), 3u);
    EXPECT_TRUE(q.Remove(&a));
    EXPECT_FALSE(q.Remove(&a));
    // The count given back by a failed removal keeps counts and elements equal.
    ASSERT_EQ(q.WaitPop(0, out), ZRN_STATUS_OK);
    EXPECT_EQ(out, &c);
    ASSERT_EQ(q.WaitPop(0, out), ZRN_STATUS_OK);
    EXPECT_EQ(out, &b);
    EXPECT_EQ(q.WaitPop(0, out), ZRN_STATUS_TIME_OUT);
}

TEST(ThreadsQueue, ManyProducersAndConsumersLoseNothing) {
    ZRN_CollectionSafeWaitable<intptr_t> q;
    constexpr int kPerProducer = 5000;
    std::atomic<long long> sum{0};
    std::atomic<int> taken{0};
    std::vector<std::thread> threads;
    for (int p = 0; p < 3; ++p)
        threads.emplace_back([&q, p] {
            for (int i = 1; i <= kPerProducer; ++i) {
                if (i % 2) q.Push(i + p * kPerProducer);
                else q.PushFront(i + p * kPerProducer);
            }
        });
    for (int c = 0; c < 3; ++c)
        threads.emplace_back([&] {
            intptr_t v;
            while (taken.load() < 3 * kPerProducer) {
                if (q.WaitPop(50, v) == ZRN_STATUS_OK) {
                    sum += v;
                    ++taken;
                }
            }
        });
    for (auto& th : threads) th.join();
    long long n = 3 * kPerProducer;
    EXPECT_EQ(sum.load(), n * (n + 1) / 2);
    EXPECT_EQ(q.GetCount(), 0u);
}

TEST(ThreadsQueue, RemovalsRacingWaitersNeitherLoseNorDuplicateElements) {
    ZRN_CollectionSafeWaitable<intptr_t> q;
    constexpr intptr_t kCount = 20000;
    std::atomic<long long> popped{0}, removed{0};
    std::atomic<bool> done{false};
    std::vector<std::thread> threads;
    for (int c = 0; c < 2; ++c)
        threads.emplace_back([&] {
            intptr_t v;
            while (!done.load()) {
                if (q.WaitPop(5, v) == ZRN_STATUS_OK) popped += v;
            }
        });
    threads.emplace_back([&] {
        for (intptr_t i = 1; i <= kCount; ++i) {
            q.Push(i);
            if (q.Remove(i)) removed += i;
        }
    });
    threads.back().join();
    threads.pop_back();
    intptr_t v;
    while (q.GetCount() > 0)
        if (q.WaitPop(0, v) == ZRN_STATUS_OK) popped += v;
    done = true;
    for (auto& th : threads) th.join();
    EXPECT_EQ(popped.load() + removed.load(), static_cast<long long>(kCount) * (kCount + 1) / 2);
    EXPECT_EQ(q.WaitPop(0, v), ZRN_STATUS_TIME_OUT);
}

// A count is released after the lock is left, so a taking of everything may meet an element whose
// count is still to come or already held by a waiter: it takes the element all the same, and the
// waiter finds the queue empty and waits on for the next one.
TEST(ThreadsQueue, TakeAllTakesAnElementWhoseCountAWaiterHolds) {
    ZRN_CollectionSafeWaitable<intptr_t> q;
    std::atomic<intptr_t> got{0};
    std::thread waiter([&] {
        intptr_t v = 0;
        if (q.WaitPop(ZRN_INFINITE, v) == ZRN_STATUS_OK) got = v;
    });
    std::deque<intptr_t> taken;
    {
        ZRN_Lock lock(q.GetLock());
        // Push until the waiter, not this thread, holds the element's count.
        for (;;) {
            q.Push(7);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            intptr_t v = 0;
            if (q.WaitPop(0, v) != ZRN_STATUS_OK) break;
        }
        taken = q.TakeAll();
    }
    q.Push(8);
    waiter.join();
    EXPECT_EQ(taken, std::deque<intptr_t>{7});
    EXPECT_EQ(got.load(), 8);
    EXPECT_EQ(q.GetCount(), 0u);
}

TEST(CoreClock, FrozenTickMovesOnlyWhenAdvanced) {
    ZRN_Clock::SetTickCount(1000);
    ZRN_Clock::Freeze();
    const uint32_t frozen = ZRN_Clock::GetTickCount();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(ZRN_Clock::GetTickCount(), frozen);
    ZRN_Clock::AdvanceTick(250);
    EXPECT_EQ(ZRN_Clock::GetTickCount(), frozen + 250);
    ZRN_Clock::Reset();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_NE(ZRN_Clock::GetTickCount(), frozen + 250);
}

// A test that changes the clock while the code under test runs (speeds it up, freezes it, moves
// it) must never show another thread a change half made: a new base with an old one read as a
// tick hours away, and every time-out running then ended at once.
TEST(ThreadsClock, ChangesAreNeverSeenHalfMade) {
    ZRN_Clock::Reset();
    std::atomic<bool> stop{false};
    std::atomic<uint32_t> reads{0};
    std::atomic<int64_t> worstStep{0};
    std::vector<std::thread> readers;
    for (int r = 0; r < 3; ++r) {
        readers.emplace_back([&] {
            uint32_t last = ZRN_Clock::GetTickCount();
            while (!stop.load(std::memory_order_relaxed)) {
                const uint32_t now = ZRN_Clock::GetTickCount();
                const int64_t step = std::abs(static_cast<int64_t>(static_cast<int32_t>(now - last)));
                int64_t worst = worstStep.load();
                while (step > worst && !worstStep.compare_exchange_weak(worst, step)) {
                }
                last = now;
                reads.fetch_add(1, std::memory_order_relaxed);
            }
        });
    }
    while (reads.load() < 1000) std::this_thread::yield();
    // Each change moves the tick by a few milliseconds at most: the run takes a second or two.
    for (int i = 0; i < 20000; ++i) {
        ZRN_Clock::SetScale(2);
        ZRN_Clock::Freeze();
        ZRN_Clock::AdvanceTick(3);
        ZRN_Clock::SetScale(1);
        ZRN_Clock::Reset();
    }
    stop = true;
    for (auto& t : readers) t.join();
    ZRN_Clock::Reset();
    EXPECT_LT(worstStep.load(), 10000);
}

// A waiter whose element a removal took waits only for what is left of its time-out. The clock is
// frozen: the whole time-out passes through the seam while the waiter is held at the queue's lock,
// so that it must give up at once when it finds the queue empty.
TEST(ThreadsQueue, AWaiterRobbedByARemovalWaitsOnlyForTheRestOfItsTime) {
    ZRN_Clock::Freeze();
    ZRN_CollectionSafeWaitable<intptr_t> q;
    std::atomic<bool> done{false};
    std::atomic<ZRN_Status> status{ZRN_STATUS_OK};
    const uint32_t kTimeout = 600000;  // ten minutes of clock time
    std::thread waiter([&] {
        intptr_t v = 0;
        status = q.WaitPop(kTimeout, v);
        done = true;
    });
    {
        ZRN_Lock lock(q.GetLock());
        // Push until the waiter, not this thread, holds the element's count.
        for (;;) {
            q.Push(7);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            intptr_t v = 0;
            if (q.WaitPop(0, v) != ZRN_STATUS_OK) break;  // the waiter has it
        }
        ASSERT_TRUE(q.Remove(7));
        ZRN_Clock::AdvanceTick(kTimeout);
    }
    for (int i = 0; i < 500 && !done.load(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const bool gaveUp = done.load();
    if (!gaveUp) q.Push(8);  // lets a waiter that waits its whole time again go
    waiter.join();
    ZRN_Clock::Reset();
    EXPECT_TRUE(gaveUp);
    EXPECT_EQ(status.load(), ZRN_STATUS_TIME_OUT);
}
