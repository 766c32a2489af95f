// Counts the heap allocations made by one thread of the test program. Counting is off unless a
// ScopedAllocationCounter is alive on that thread.
//
// In an ordinary build the program's global allocation functions are replaced: operator new and
// the malloc family count, then forward to glibc's own entry points. A build with
// AddressSanitizer or ThreadSanitizer has its own allocator behind malloc and new, which memory
// from glibc's must never reach; there the counter listens to the sanitizer's allocation hook,
// which every kind of allocation passes through, and nothing is replaced.

#include "AllocationCounter.h"

#include <cstddef>
#include <cstdlib>
#include <new>

#if defined (__SANITIZE_ADDRESS__) || defined (__SANITIZE_THREAD__)
 #define QUENLOW_SANITIZER_ALLOCATOR 1
#elif defined (__has_feature)
 #if __has_feature (address_sanitizer) || __has_feature (thread_sanitizer)
  #define QUENLOW_SANITIZER_ALLOCATOR 1
 #endif
#endif

namespace
{
    thread_local int countingDepth = 0;
    thread_local long allocations = 0;

    void noteAllocation() noexcept
    {
        if (countingDepth > 0)
            ++allocations;
    }
}

#if QUENLOW_SANITIZER_ALLOCATOR

extern "C" int __sanitizer_install_malloc_and_free_hooks (void (*) (const volatile void*, std::size_t),
                                                          void (*) (const volatile void*));

namespace
{
    void onSanitizerMalloc (const volatile void*, std::size_t) { noteAllocation(); }
    void onSanitizerFree (const volatile void*) {}

    const int hooksInstalled = __sanitizer_install_malloc_and_free_hooks (onSanitizerMalloc, onSanitizerFree);
}

#else

extern "C"
{
    void* __libc_malloc (std::size_t);
    void* __libc_calloc (std::size_t, std::size_t);
    void* __libc_realloc (void*, std::size_t);
    void __libc_free (void*);
}

namespace
{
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

#endif

ScopedAllocationCounter::ScopedAllocationCounter() noexcept : countAtStart (allocations) { ++countingDepth; }
ScopedAllocationCounter::~ScopedAllocationCounter() noexcept { --countingDepth; }
long ScopedAllocationCounter::count() const noexcept { return allocations - countAtStart; }
