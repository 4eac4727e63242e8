#pragma once

// Counts every heap allocation of the program that includes this file (once, in its only source
// file): it replaces operator new and the C allocator (JUCE's buffers use malloc). Count between
// counting = true and false (every thread), or countingOnThisThread = true and false (the
// calling thread only); a program whose helper threads may allocate sets isUncountedThread.
// FERVALINE_TRAP_ALLOCATION=1 stops in a debugger at the allocation instead.

#include <atomic>
#include <cstdlib>
#include <new>

static std::atomic<bool> counting { false };   // set while the code under test runs
static thread_local bool countingOnThisThread = false;
static std::atomic<long> allocations { 0 };
static bool (*isUncountedThread)() noexcept = nullptr;

// A program that hosts code it does not answer for (a plug-in module) can set this to leave that
// code's own allocations out; it runs inside the allocator, so it must not allocate.
static bool (*isUncountedAllocation)() noexcept = nullptr;

static const bool trapOnAllocation = std::getenv ("FERVALINE_TRAP_ALLOCATION") != nullptr;

// JUCE's buffers allocate with malloc, not operator new, so the C allocator is counted too.
extern "C"
{
    void* __libc_malloc (std::size_t);
    void* __libc_calloc (std::size_t, std::size_t);
    void* __libc_realloc (void*, std::size_t);
    void* __libc_memalign (std::size_t, std::size_t);

    static void countAllocation()
    {
        if ((counting.load (std::memory_order_relaxed) || countingOnThisThread)
             && (isUncountedThread == nullptr || ! isUncountedThread())
             && (isUncountedAllocation == nullptr || ! isUncountedAllocation()))
        {
            ++allocations;

            if (trapOnAllocation)   // for finding the culprit in a debugger
                __builtin_trap();
        }
    }

    void* malloc (std::size_t size)                     { countAllocation(); return __libc_malloc (size); }
    void* calloc (std::size_t n, std::size_t size)      { countAllocation(); return __libc_calloc (n, size); }
    void* realloc (void* p, std::size_t size)           { countAllocation(); return __libc_realloc (p, size); }
    void* memalign (std::size_t a, std::size_t size)    { countAllocation(); return __libc_memalign (a, size); }
    void* aligned_alloc (std::size_t a, std::size_t size) { countAllocation(); return __libc_memalign (a, size); }

    int posix_memalign (void** result, std::size_t a, std::size_t size)
    {
        countAllocation();
        *result = __libc_memalign (a, size);
        return *result != nullptr ? 0 : 12;   // ENOMEM
    }
}

// operator new ends in malloc, which counts; the pairs below match, whatever the compiler sees.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

// operator new ends in malloc, which counts.
void* operator new (std::size_t size)
{
    if (auto* p = std::malloc (size == 0 ? 1 : size))
        return p;

    throw std::bad_alloc();
}

void* operator new[] (std::size_t size)                 { return operator new (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept   { return std::malloc (size == 0 ? 1 : size); }
void* operator new[] (std::size_t size, const std::nothrow_t& t) noexcept  { return operator new (size, t); }
void operator delete (void* p) noexcept                 { std::free (p); }
void operator delete[] (void* p) noexcept               { std::free (p); }
void operator delete (void* p, std::size_t) noexcept    { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept  { std::free (p); }
