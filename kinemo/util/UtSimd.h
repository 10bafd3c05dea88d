#pragma once

// The per-point loops of blending and of the rotation mapping have AVX2 forms
// on x86-64, chosen at run time when the processor has AVX2. Each lane does the
// operations of the plain loops in their order and nothing is fused (AVX2 does
// not bring FMA, and contraction is off), so both forms give the same bits.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define KINEMO_AVX2_FORMS 1
// Compiles one function for AVX2, with everything it calls inlined into it.
#define KINEMO_AVX2_FUNCTION __attribute__((target("avx2"), flatten))
#else
#define KINEMO_AVX2_FORMS 0
#endif

// Before a loop whose iterations depend on no earlier one (each reads and
// writes only its own elements), so that it is vectorised without overlap checks.
#if defined(__clang__)
#if __has_feature(address_sanitizer)
// The sanitizer's checks keep such loops scalar, and clang would warn that it did not vectorise.
#define KINEMO_INDEPENDENT_ITERATIONS
#else
#define KINEMO_INDEPENDENT_ITERATIONS _Pragma("clang loop vectorize(assume_safety)")
#endif
#elif defined(__GNUC__)
#define KINEMO_INDEPENDENT_ITERATIONS _Pragma("GCC ivdep")
#else
#define KINEMO_INDEPENDENT_ITERATIONS
#endif

namespace kinemo {

class UtSimd {
public:
    // True when the AVX2 forms are built in and the processor has AVX2 (and
    // the system keeps its registers).
    static bool hasAvx2();
    // True when the loops take their AVX2 forms: the processor has AVX2 and
    // they are allowed.
    static bool useAvx2() { return avx2Allowed && hasAvx2(); }
    // false makes every loop take its SSE2 or plain form, so that tests can
    // compare both; allowed by default.
    static void allowAvx2(bool allowed) { avx2Allowed = allowed; }

private:
    static bool avx2Allowed;
};

}  // namespace kinemo
