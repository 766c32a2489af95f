// Replaces the global allocation functions of the test program so that a test can count the
// heap allocations made by one thread. Counting is off unless a ScopedAllocationCounter is
// alive on that thread. The malloc family forwards to glibc's own entry points.

#include "AllocationCounter.h"

#include <cstddef>
#include <cstdlib>
#include <new>

extern "C"
{
    void* __libc_malloc (std::size_t);
    void* __libc_calloc (std::size_t, std::size_t);
    void* __libc_realloc (void*, std::size_t);
    void __libc_free (void*);
}

namespace
{
    thread_local int countingDepth = 0;
    thread_local long allocations = 0;

    void noteAllocation() noexcept
    {
        if (countingDepth > 0)
            ++allocations;
    }

    void* allocateOrThrow (std::size_t size)
    {
        noteAllocation();
        if (void* p = __libc_malloc (size == 0 ? 1 : size))
            return p;
        throw std::bad_alloc();
    }
}

extern "C"
{
    void* malloc (std::size_t size)
    {
        noteAllocation();
        return __libc_malloc (size);
    }

    void* calloc (std::size_t count, std::size_t size)
    {
        noteAllocation();
        return __libc_calloc (count, size);
    }

    void* realloc (void* p, std::size_t size)
    {
        noteAllocation();
        return __libc_realloc (p, size);
    }

    void free (void* p) { __libc_free (p); }
}

void* operator new (std::size_t size) { return allocateOrThrow (size); }
void* operator new[] (std::size_t size) { return allocateOrThrow (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept { noteAllocation(); return __libc_malloc (size == 0 ? 1 : size); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { noteAllocation(); return __libc_malloc (size == 0 ? 1 : size); }
void operator delete (void* p) noexcept { __libc_free (p); }
void operator delete[] (void* p) noexcept { __libc_free (p); }
void operator delete (void* p, std::size_t) noexcept { __libc_free (p); }
void operator delete[] (void* p, std::size_t) noexcept { __libc_free (p); }

ScopedAllocationCounter::ScopedAllocationCounter() noexcept : countAtStart (allocations) { ++countingDepth; }
ScopedAllocationCounter::~ScopedAllocationCounter() noexcept { --countingDepth; }
long ScopedAllocationCounter::count() const noexcept { return allocations - countAtStart; }
