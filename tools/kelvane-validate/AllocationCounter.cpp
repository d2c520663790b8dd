/*
 * Replaces the malloc family and the global operator new and delete with versions that forward to
 * glibc's internal entry points. While a Scope is alive on the calling thread, each allocation
 * also adds one to a shared atomic count. A Scope only sets a thread-local flag, so with nested
 * Scopes on one thread counting stops at the first destructor. total sums the counts from all
 * threads.
 */
#include "AllocationCounter.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <new>

extern "C"
{
// glibc's exported internal allocators, called directly so the overrides below do not call
// themselves.
void* __libc_malloc (size_t);
void* __libc_calloc (size_t, size_t);
void* __libc_realloc (void*, size_t);
void* __libc_memalign (size_t, size_t);
}

namespace
{
// Updated with relaxed adds, since only the sum matters.
std::atomic<std::int64_t> counted { 0 };
thread_local bool counting = false; // trivially initialised: touching it never allocates

void note() noexcept
{
    if (counting)
        counted.fetch_add (1, std::memory_order_relaxed);
}
} // namespace

namespace AllocationCounter
{
Scope::Scope() noexcept { counting = true; }
Scope::~Scope() { counting = false; }
std::int64_t total() noexcept { return counted.load(); }
} // namespace AllocationCounter

// glibc's own entry points do the work; these only count. Every other allocator
// (operator new, strdup, the C++ runtime) ends up here.
extern "C"
{
void* malloc (size_t size)
{
    note();
    return __libc_malloc (size);
}

void* calloc (size_t count, size_t size)
{
    note();
    return __libc_calloc (count, size);
}

void* realloc (void* p, size_t size)
{
    note();
    return __libc_realloc (p, size);
}

void* memalign (size_t alignment, size_t size)
{
    note();
    return __libc_memalign (alignment, size);
}

// Counted once, through memalign.
void* aligned_alloc (size_t alignment, size_t size) { return memalign (alignment, size); }

// On failure *out is null and ENOMEM is returned, as posix_memalign reports it.
int posix_memalign (void** out, size_t alignment, size_t size)
{
    *out = memalign (alignment, size);
    return *out != nullptr ? 0 : ENOMEM;
}
}

void* operator new (size_t size)
{
    // A zero size is raised to 1 so that each new returns a distinct non-null pointer.
    if (void* p = malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* operator new[] (size_t size) { return operator new (size); }
void* operator new (size_t size, const std::nothrow_t&) noexcept { return malloc (size == 0 ? 1 : size); }
void* operator new[] (size_t size, const std::nothrow_t&) noexcept { return malloc (size == 0 ? 1 : size); }
// Deletes go straight to free and are never counted; only acquisitions are.
void operator delete (void* p) noexcept { free (p); }
void operator delete[] (void* p) noexcept { free (p); }
void operator delete (void* p, size_t) noexcept { free (p); }
void operator delete[] (void* p, size_t) noexcept { free (p); }
