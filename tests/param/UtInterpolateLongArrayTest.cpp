#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "kinemo/param/UtInterpolate.h"
#include "kinemo/util/UtSimd.h"
#include "support/PivotFixture.h"

namespace {

using kinemo::UtInterpolate;
using UtInterpolateLongArrayTest = kinemo::test::PivotFixture;

void mix(std::uint64_t& hash, const void* bytes, std::size_t size) {
    const unsigned char* byte = static_cast<const unsigned char*>(bytes);
    for (std::size_t i = 0; i < size; ++i) hash = (hash ^ byte[i]) * 1099511628211ull;
}

// Key-form values of mixed sign and magnitude, from integers only.
float keyValue(int keyForm, int index) {
    int mixed = (index * 37 + keyForm * 101) % 211 - 105;
    return static_cast<float>(mixed) * ((index % 3 == 0) ? 0.013f : 7.5f) +
           0.1f * static_cast<float>(keyForm);
}

// Arrays of 37 points through every blend (0 to 6 parameters between pivots)
// into a separate array, into one of its own key forms and into a strided
// destination: the bits are the ones the element-by-element loops gave (hash
// pinned from them), whatever loop shape computes them now, in the plain
// loops' form and, where the processor has it, the AVX2 form.
TEST_F(UtInterpolateLongArrayTest, LongPointArraysKeepTheirBitsInEveryDestination) {
    const int POINTS = 37;
    const float fractions[] = {0.3f, 0.7f, 0.1f, 0.9f, 0.45f, 0.6f};
    const std::uint64_t pinned[] = {3517856553389515578ull, 16561790289370351565ull, 169784500531497944ull,
                                    2007870685565057029ull, 5639951215795224137ull,  12412296629118616082ull,
                                    5568784083704200016ull};
    for (int run = 0; run < 14; ++run) {
        const int n = run % 7;
        const bool wide = run >= 7;
        if (wide && !kinemo::UtSimd::hasAvx2()) break;
        kinemo::UtSimd::allowAvx2(wide);
        SCOPED_TRACE(testing::Message() << n << (wide ? " parameters, AVX2" : " parameters, plain"));
        startOver();
        addUnitParams(std::vector<float>(fractions, fractions + n));
        const int keyForms = 1 << n;
        std::uint64_t hash = 14695981039346656037ull;
        for (int destination = 0; destination < 3; ++destination) {
            std::vector<std::vector<float>> forms(keyForms, std::vector<float>(2 * POINTS));
            for (int k = 0; k < keyForms; ++k)
                for (int i = 0; i < 2 * POINTS; ++i) forms[k][i] = keyValue(k, i);
            kinemo::LDVector<float*> pointers(nullptr);
            for (std::vector<float>& form : forms) pointers.push_back(form.data());
            std::vector<float> separate(3 * POINTS + 1, -1.0f);
            float* dst = destination == 0   ? separate.data()
                         : destination == 1 ? forms[0].data()
                                            : separate.data();
            const int offset = destination == 2 ? 1 : 0;
            const int step = destination == 2 ? 3 : 2;
            bool outOfRange = false;
            UtInterpolate::interpolatePoints(*ctx, *manager, &outOfRange, POINTS, pointers, dst, offset,
                                             step);
            const std::vector<float>& result = destination == 1 ? forms[0] : separate;
            mix(hash, result.data(), result.size() * sizeof(float));
        }
        EXPECT_EQ(hash, pinned[n]);
    }
    kinemo::UtSimd::allowAvx2(true);
}

}  // namespace
