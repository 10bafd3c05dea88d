#pragma once

#include "kinemo/memory/UtMemory.h"

namespace kinemo {

// The general sum blends the 2^n corners of n parameters between pivots, for
// more parameters than the unrolled blends take, as a sum of weight x value.
// Key values of every kind (floats, points, rotation frames) use these pieces.

// Number of corners of n parameters, 2^n. n is at most
// PivotManager::MAX_INTERPOLATION_COUNT (6), so the shift gives exactly the
// power of two the sum is defined with.
inline int generalCornerCount(int n) {
    return 1 << n;
}

// Weight of a corner: (((1 * f0) * f1) * ...) * f(n-1), where f_j is t_j when
// the corner takes parameter j's upper pivot (bit j set), else 1 - t_j.
inline float generalCornerWeight(int corner, int n, const float* t) {
    float weight = 1.0f;
    for (int j = 0; j < n; ++j) weight = weight * (((corner >> j) & 1) ? t[j] : 1.0f - t[j]);
    return weight;
}

// Scratch arrays of the general sum from the temporary memory, freed on scope
// exit: cornerCount weights and cornerCount values of valueSize bytes each.
struct GeneralSumScratch {
    GeneralSumScratch(int cornerCount, unsigned int valueSize)
        : weights(static_cast<float*>(UtMemory::malloc_exe(nullptr, cornerCount * sizeof(float)))),
          values(UtMemory::malloc_exe(nullptr, cornerCount * valueSize)) {}
    ~GeneralSumScratch() {
        UtMemory::free_exe(values);
        UtMemory::free_exe(weights);
    }
    GeneralSumScratch(const GeneralSumScratch&) = delete;
    GeneralSumScratch& operator=(const GeneralSumScratch&) = delete;

    bool ok() const { return weights != nullptr && values != nullptr; }
    // The values as an array of T.
    template <class T>
    T* valuesAs() const {
        return static_cast<T*>(values);
    }

    float* weights;
    void* values;
};

}  // namespace kinemo
