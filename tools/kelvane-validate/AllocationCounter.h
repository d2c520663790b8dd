#pragma once

#include <cstdint>

/** Counts heap allocations made by the calling thread while a Scope is alive.

    The counting versions of malloc and operator new live in this executable, so a
    plug-in loaded with dlopen resolves its allocations to them as well. */
namespace AllocationCounter
{
class Scope
{
public:
    Scope() noexcept;
    ~Scope();
    Scope (const Scope&) = delete;
    Scope& operator= (const Scope&) = delete;
};

/** Allocations counted so far in every Scope of every thread. */
std::int64_t total() noexcept;
} // namespace AllocationCounter
