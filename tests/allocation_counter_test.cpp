#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

// The audio-thread tests rely on this counter; it must see every kind of heap allocation
// made by its own thread, and nothing of other threads.
TEST (AllocationCounter, SeesNewAndMallocOnItsOwnThreadOnly)
{
    std::atomic<int> phase { 0 };
    std::thread other ([&] {
        while (phase.load() == 0)
            std::this_thread::yield();
        std::vector<std::unique_ptr<int>> elsewhere;
        for (int i = 0; i < 100; ++i)
            elsewhere.push_back (std::make_unique<int> (i));
        phase = 2;
    });

    {
        ScopedAllocationCounter allocations;

        auto object = std::make_unique<int> (1);
        std::vector<float> vector (100);
        void* block = std::malloc (64);
        block = std::realloc (block, 4096);
        std::free (block);

        phase = 1;
        while (phase.load() != 2)
            std::this_thread::yield();

        EXPECT_EQ (allocations.count(), 4);
    }

    other.join();
}
