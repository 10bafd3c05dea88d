#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>

#include "kinemo/memory/MHPageHeaderFixed.h"
#include "kinemo/motion/KinemoMotion.h"
#include "kinemo/motion/MotionQueueEnt.h"
#include "kinemo/type/LDString.h"
#include "kinemo/util/SerialNumber.h"
#include "support/LibraryTest.h"

namespace {

using namespace kinemo;

// A process-wide serial counter and a way to make one numbered object and
// answer its number.
struct SerialCounter {
    std::string name;
    int* counter;
    std::function<int()> numberOfNewObject;
};

class SerialNumbers : public kinemo::test::LibraryTest, public testing::WithParamInterface<SerialCounter> {};

// A process runs long enough to number 2^31 objects: the counter goes on at
// INT_MIN, as 32-bit arithmetic wraps, instead of overflowing a signed int.
TEST_P(SerialNumbers, GoOnAtIntMinAfterIntMax) {
    const SerialCounter& serial = GetParam();
    *serial.counter = INT_MAX;
    EXPECT_EQ(serial.numberOfNewObject(), INT_MAX);
    EXPECT_EQ(*serial.counter, INT_MIN);
    EXPECT_EQ(serial.numberOfNewObject(), INT_MIN);
    EXPECT_EQ(serial.numberOfNewObject(), INT_MIN + 1);
}

INSTANTIATE_TEST_SUITE_P(
    Counters, SerialNumbers,
    testing::Values(
        SerialCounter{"string", &LDString::totalInstanceNo, [] { return LDString("s").getInstanceNo(); }},
        SerialCounter{"fixedPage", &MHPageHeaderFixed::pageAmount, [] { return MHPageHeaderFixed().pageNo; }},
        SerialCounter{"motion", &KinemoMotion::totalMotionNo, [] { return KinemoMotion().getMotionNo(); }},
        SerialCounter{"motionQueueEntry", &MotionQueueEnt::static_motionQueueEntNo,
                      [] { return MotionQueueEnt().motionQueueEntNo; }}),
    [](const testing::TestParamInfo<SerialCounter>& info) { return info.param.name; });

TEST(SerialNumber, TakesTheValueAndAdvances) {
    int counter = -1;
    EXPECT_EQ(takeSerialNumber(counter), -1);
    EXPECT_EQ(takeSerialNumber(counter), 0);
    EXPECT_EQ(counter, 1);
}

}  // namespace
