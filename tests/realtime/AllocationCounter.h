#pragma once

namespace test
{

/** Counts heap allocations (operator new and the malloc family) made by the calling
    thread while an instance is alive. Only the test binaries that link it replace the allocator. */
class AllocationCounter
{
public:
    AllocationCounter() noexcept;
    ~AllocationCounter();

    long count() const noexcept;

    AllocationCounter (const AllocationCounter&) = delete;
    AllocationCounter& operator= (const AllocationCounter&) = delete;
};

} // namespace test
