#include "FastTanh.h"

#include <cstdint>
#include <cstring>

namespace sv
{
namespace
{
using Floats = float __attribute__ ((vector_size (16)));
using Ints = std::int32_t __attribute__ ((vector_size (16)));

constexpr int lanes = 4;

/** tanh of four floats. Below ln(3)/2 (where tanh = 0.5) an odd polynomial,
    x + x³ Q(x²), fitted on Chebyshev nodes (0.09 ulp before rounding); above it
    1 − 2 / (e^2x + 1) with e^2x from a degree-7 Taylor series on a Cody–Waite reduced
    argument. Error budget of the upper branch in ulp of the result, worst just above
    the switch where e^2x ≈ 3: e^2x off by 1 ulp moves the result 0.49, rounding e + 1
    0.5, the quotient 0.25, the difference 0.5: 1.74 in all (the test measures 1.41). */
inline Floats tanhOf (Floats u) noexcept
{
    const Ints bits = (Ints) u;
    const Ints sign = bits & (std::int32_t) 0x80000000u;
    const Floats a = (Floats) (bits & 0x7fffffff);

    const Floats s = a * a;
    Floats q = s * -6.614278536e-03f + 2.131154016e-02f;
    q = q * s - 5.390977859e-02f;
    q = q * s + 1.333311498e-01f;
    q = q * s - 3.333333135e-01f;
    const Floats nearZero = a + a * (s * q);

    // Beyond 2x = 40 the result is 1 in float; the cap keeps the exponent in range.
    Floats z = a + a;
    z = z < 40.0f ? z : 40.0f;
    const Ints k = __builtin_convertvector (z * 1.44269504f + 0.5f, Ints);
    const Floats kf = __builtin_convertvector (k, Floats);
    const Floats r = (z - kf * 0.693359375f) + kf * 2.12194440e-4f; // ln 2 = 0.693359375 − 2.12194440e-4
    Floats p = r * (1.0f / 5040.0f) + 1.0f / 720.0f;
    p = p * r + 1.0f / 120.0f;
    p = p * r + 1.0f / 24.0f;
    p = p * r + 1.0f / 6.0f;
    p = p * r + 0.5f;
    p = p * r + 1.0f;
    p = p * r + 1.0f;
    const Floats e = p * (Floats) ((k + 127) << 23);
    const Floats farFromZero = 1.0f - 2.0f / (e + 1.0f);

    const Floats t = a < 0.5493061f ? nearZero : farFromZero;
    const Floats signed_ = (Floats) ((Ints) t | sign);
    return a == a ? signed_ : u; // NaN passes through
}

} // namespace

void tanhInPlace (float* samples, int n) noexcept
{
    int i = 0;
    for (; i + lanes <= n; i += lanes)
    {
        Floats v;
        std::memcpy (&v, samples + i, sizeof (v));
        v = tanhOf (v);
        std::memcpy (samples + i, &v, sizeof (v));
    }
    if (i < n)
    {
        Floats v = {};
        std::memcpy (&v, samples + i, sizeof (float) * (size_t) (n - i));
        v = tanhOf (v);
        std::memcpy (samples + i, &v, sizeof (float) * (size_t) (n - i));
    }
}

} // namespace sv
