#pragma once

/** Counts heap allocations made by the current thread while an instance is alive:
    operator new in all its plain forms, and malloc, calloc and realloc (which the
    framework's own buffers use). */
class ScopedAllocationCounter
{
public:
    ScopedAllocationCounter() noexcept;
    ~ScopedAllocationCounter() noexcept;

    long count() const noexcept;

    ScopedAllocationCounter (const ScopedAllocationCounter&) = delete;
    ScopedAllocationCounter& operator= (const ScopedAllocationCounter&) = delete;

private:
    long countAtStart;
};
