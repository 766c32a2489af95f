// Counts the heap allocations made by one thread of the test program. Counting is off unless a
// ScopedAllocationCounter is alive on that thread.
//
// In an ordinary build the program's global allocation functions are replaced: operator new and
// the malloc family count, then forward to the C library's own entry points. On Linux those are
// glibc's. On Windows the C library is a DLL whose functions cannot be replaced; the test
// program is linked with the malloc family wrapped instead (tests/CMakeLists.txt), which reaches
// every call from the program's code, the framework and the statically linked C++ library.
//
// A build with AddressSanitizer or ThreadSanitizer has its own allocator behind malloc and new,
// which memory from glibc's must never reach; there the counter listens to the sanitizer's
// allocation hook, which every kind of allocation passes through, and nothing is replaced.

#include "AllocationCounter.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
 #define QUENLOW_SANITIZER_ALLOCATOR 1
#elif defined(__has_feature)
 #if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
  #define QUENLOW_SANITIZER_ALLOCATOR 1
 #endif
#endif

#if defined(_WIN32)
 #include <windows.h>
 #define QUENLOW_REAL(name) __real_##name
 #define QUENLOW_REPLACED(name) __wrap_##name
#else
 #define QUENLOW_REAL(name) __libc_##name
 #define QUENLOW_REPLACED(name) name
#endif

namespace
{
#if defined(_WIN32)
    // mingw's thread_local storage is allocated with malloc on first use, which would come
    // back here; the two counters live in native thread-local slots instead, which allocate
    // nothing. The slots are claimed on first use without a guarded static (its guard can be
    // the one whose set-up is allocating). Reading a slot resets the thread's last error, so
    // it is restored.
    enum Slot
    {
        depthSlot,
        allocationsSlot
    };

    DWORD slotIndex (Slot slot) noexcept
    {
        static volatile LONG indices[] = { (LONG) TLS_OUT_OF_INDEXES, (LONG) TLS_OUT_OF_INDEXES };

        LONG index = indices[slot];
        if (index == (LONG) TLS_OUT_OF_INDEXES)
        {
            const auto claimed = (LONG) TlsAlloc();
            index = InterlockedCompareExchange (&indices[slot], claimed, (LONG) TLS_OUT_OF_INDEXES);

            if (index == (LONG) TLS_OUT_OF_INDEXES)
                index = claimed;
            else
                TlsFree ((DWORD) claimed);
        }

        return (DWORD) index;
    }

    long readSlot (Slot slot) noexcept
    {
        const DWORD lastError = GetLastError();
        const auto value = (long) (std::intptr_t) TlsGetValue (slotIndex (slot));
        SetLastError (lastError);
        return value;
    }

    void addToSlot (Slot slot, long amount) noexcept
    {
        const DWORD lastError = GetLastError();
        TlsSetValue (slotIndex (slot), (void*) (std::intptr_t) (readSlot (slot) + amount));
        SetLastError (lastError);
    }

    int countingDepth() noexcept { return (int) readSlot (depthSlot); }
    void changeCountingDepth (int change) noexcept { addToSlot (depthSlot, change); }
    long allocations() noexcept { return readSlot (allocationsSlot); }
    void countAllocation() noexcept { addToSlot (allocationsSlot, 1); }
#else
    thread_local int depth = 0;
    thread_local long allocationCount = 0;

    int countingDepth() noexcept { return depth; }
    void changeCountingDepth (int change) noexcept { depth += change; }
    long allocations() noexcept { return allocationCount; }
    void countAllocation() noexcept { ++allocationCount; }
#endif

    void noteAllocation() noexcept
    {
        if (countingDepth() > 0)
            countAllocation();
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
    void* QUENLOW_REAL (malloc) (std::size_t);
    void* QUENLOW_REAL (calloc) (std::size_t, std::size_t);
    void* QUENLOW_REAL (realloc) (void*, std::size_t);
    void QUENLOW_REAL (free) (void*);
}

namespace
{
    void* allocateOrThrow (std::size_t size)
    {
        noteAllocation();
        if (void* p = QUENLOW_REAL (malloc) (size == 0 ? 1 : size))
            return p;
        throw std::bad_alloc();
    }
}

extern "C"
{
    void* QUENLOW_REPLACED (malloc) (std::size_t size)
    {
        noteAllocation();
        return QUENLOW_REAL (malloc) (size);
    }

    void* QUENLOW_REPLACED (calloc) (std::size_t count, std::size_t size)
    {
        noteAllocation();
        return QUENLOW_REAL (calloc) (count, size);
    }

    void* QUENLOW_REPLACED (realloc) (void* p, std::size_t size)
    {
        noteAllocation();
        return QUENLOW_REAL (realloc) (p, size);
    }

    void QUENLOW_REPLACED (free) (void* p) { QUENLOW_REAL (free)
                                             (p); }
}

void* operator new (std::size_t size) { return allocateOrThrow (size); }
void* operator new[] (std::size_t size) { return allocateOrThrow (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    noteAllocation();
    return QUENLOW_REAL (malloc) (size == 0 ? 1 : size);
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    noteAllocation();
    return QUENLOW_REAL (malloc) (size == 0 ? 1 : size);
}
void operator delete (void* p) noexcept { QUENLOW_REAL (free)
                                          (p); }
void operator delete[] (void* p) noexcept { QUENLOW_REAL (free)
                                            (p); }
void operator delete (void* p, std::size_t) noexcept { QUENLOW_REAL (free)
                                                       (p); }
void operator delete[] (void* p, std::size_t) noexcept { QUENLOW_REAL (free)
                                                         (p); }

#endif

ScopedAllocationCounter::ScopedAllocationCounter() noexcept : countAtStart (allocations())
{
    changeCountingDepth (1);
}
ScopedAllocationCounter::~ScopedAllocationCounter() noexcept { changeCountingDepth (-1); }
long ScopedAllocationCounter::count() const noexcept { return allocations() - countAtStart; }
