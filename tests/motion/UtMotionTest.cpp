/*
 * Pins the sine easing curve bit for bit at its ends, at quarter steps and outside its range.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "kinemo/motion/UtMotion.h"

namespace {

std::uint32_t bitsOf(float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

// Exact bits matter because the motion tests derive their weights from this curve: replacing
// 3.1415 with a closer pi would move the midpoint, now about 0.0000232 short of 0.5, and break
// them too.
TEST(UtMotion, SineEasingUsesTheShortHalfTurnAndClampsOutsideZeroToOne) {
    struct Case {
        float t;
        std::uint32_t expectedBits;
    };
    const Case cases[] = {
        {-0.5f, 0x00000000u},                        // below 0: 0
        {0.0f, 0x00000000u},  {0.25f, 0x3e15f3f4u},  // 0.14643842
        {0.5f, 0x3efffcf7u},                         // 0.4999768, not 0.5: the constant is 3.1415, not pi
        {0.75f, 0x3f5a80ddu},                        // 0.8535288
        {1.0f, 0x3f800000u},                         // rounds to exactly 1
        {2.0f, 0x3f800000u},                         // above 1: 1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        EXPECT_EQ(bitsOf(kinemo::UtMotion::getEasingSine(c.t)), c.expectedBits);
    }
}

}  // namespace
