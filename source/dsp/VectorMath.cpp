#include "VectorMath.h"

#include <initializer_list>

namespace sv
{
namespace generic { extern const VectorKernels kernels; }
#if KELVANE_X86_KERNELS
namespace avx2 { extern const VectorKernels kernels; }
namespace avx512 { extern const VectorKernels kernels; }
#endif

bool isSupported (InstructionSet set) noexcept
{
#if KELVANE_X86_KERNELS
    // Cheap once done; needed if called before the library's constructors. The checks
    // include that the system saves the wider registers.
    __builtin_cpu_init();
    switch (set)
    {
        case InstructionSet::generic: return true;
        case InstructionSet::avx2: return __builtin_cpu_supports ("avx2") != 0;
        case InstructionSet::avx512:
            return __builtin_cpu_supports ("avx512f") && __builtin_cpu_supports ("avx512dq")
                && __builtin_cpu_supports ("avx512vl") && __builtin_cpu_supports ("avx512bw");
    }
    return false;
#else
    return set == InstructionSet::generic;
#endif
}

const VectorKernels& vectorKernels (InstructionSet set) noexcept
{
#if KELVANE_X86_KERNELS
    if (set == InstructionSet::avx2)
        return avx2::kernels;
    if (set == InstructionSet::avx512)
        return avx512::kernels;
#endif
    (void) set;
    return generic::kernels;
}

namespace
{
InstructionSet fastestSupported() noexcept
{
    for (auto set : { InstructionSet::avx512, InstructionSet::avx2 })
        if (isSupported (set))
            return set;
    return InstructionSet::generic;
}

// Chosen once, as the library loads, so the audio thread never asks the processor again.
const VectorKernels& fastest = vectorKernels (fastestSupported());
} // namespace

const VectorKernels& vectorKernels() noexcept
{
    return fastest;
}

} // namespace sv
