#include "VectorMath.h"

namespace sv
{
namespace generic { extern const VectorKernels kernels; }
#if KELVANE_AVX2_KERNELS
namespace avx2 { extern const VectorKernels kernels; }
#endif

bool isSupported (InstructionSet set) noexcept
{
    switch (set)
    {
        case InstructionSet::generic: return true;
        case InstructionSet::avx2:
#if KELVANE_AVX2_KERNELS
            __builtin_cpu_init(); // cheap once done; needed if called before the library's constructors
            return __builtin_cpu_supports ("avx2") != 0; // also checks that the system saves the registers
#else
            return false;
#endif
    }
    return false;
}

const VectorKernels& vectorKernels (InstructionSet set) noexcept
{
#if KELVANE_AVX2_KERNELS
    if (set == InstructionSet::avx2)
        return avx2::kernels;
#endif
    (void) set;
    return generic::kernels;
}

namespace
{
// Chosen once, as the library loads, so the audio thread never asks the processor again.
const VectorKernels& fastest = vectorKernels (isSupported (InstructionSet::avx2) ? InstructionSet::avx2 : InstructionSet::generic);
} // namespace

const VectorKernels& vectorKernels() noexcept
{
    return fastest;
}

} // namespace sv
