#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "kinemo/model/AKinemoModel.h"
#include "kinemo/physics/PhysicsHair.h"
#include "support/LibraryTest.h"

namespace kinemo {
namespace {

const long long START_MSEC = 1000;
const long long STEP_MSEC = 2000;  // PARAM_X steps from 0 to 0.1 here
const long long RUN_MSEC = 5000;   // the run ends this long after the step
const float FIXED_STEP = 1.0f / 120.0f;

struct Sample {
    long long msecSinceStep;
    float angle;  // degrees
};

// A default strand whose root follows PARAM_X; frames at framesPerSecond on the
// millisecond clock. With longFrameAt >= 0 the frame due that long after the step
// comes a full second late (a stalled host), and the frames go on from there.
class PhysicsHairSwingTest : public kinemo::test::LibraryTest {
protected:
    std::vector<Sample> run(int framesPerSecond, float fixedStep, long long longFrameAt = -1) {
        AKinemoModel model;
        PhysicsHair hair;
        hair.setFixedStep(fixedStep);
        hair.addSrcParam(PhysicsHair::SOURCE_ANCHOR_X, "PARAM_X", 1.0f, 1.0f);
        std::vector<Sample> samples;
        long long delay = 0;
        for (long long frame = 0;; ++frame) {
            long long now = START_MSEC + frame * 1000 / framesPerSecond + delay;
            if (longFrameAt >= 0 && delay == 0 && now >= STEP_MSEC + longFrameAt) {
                delay = 1000;
                now += delay;
            }
            if (now >= STEP_MSEC) model.setParamFloat("PARAM_X", 0.1f);
            hair.update(&model, now);
            EXPECT_TRUE(std::isfinite(hair.getAngle()) && std::isfinite(hair.getAngularVelocity()) &&
                        std::isfinite(hair.getTip().x) && std::isfinite(hair.getTip().y))
                << "at " << now;
            if (now < STEP_MSEC) continue;
            if (now - STEP_MSEC > RUN_MSEC) break;
            samples.push_back({now - STEP_MSEC, hair.getAngle()});
        }
        return samples;
    }

    // The angle at msec, linear between the frames around it.
    static float angleAt(const std::vector<Sample>& samples, long long msec) {
        for (std::size_t i = 1; i < samples.size(); ++i) {
            if (samples[i].msecSinceStep < msec) continue;
            const Sample& a = samples[i - 1];
            const Sample& b = samples[i];
            const float f = static_cast<float>(msec - a.msecSinceStep) / (b.msecSinceStep - a.msecSinceStep);
            return a.angle + (b.angle - a.angle) * f;
        }
        return samples.back().angle;
    }

    // Sizes of the successive swings: the largest |angle| between two sign changes.
    static std::vector<float> swingSizes(const std::vector<Sample>& samples) {
        std::vector<float> sizes;
        float largest = 0.0f;
        for (std::size_t i = 0; i < samples.size(); ++i) {
            if (i > 0 && std::signbit(samples[i].angle) != std::signbit(samples[i - 1].angle)) {
                sizes.push_back(largest);
                largest = 0.0f;
            }
            largest = std::max(largest, std::fabs(samples[i].angle));
        }
        sizes.push_back(largest);
        return sizes;
    }

    static float largestAfter(const std::vector<Sample>& samples, long long msec) {
        float largest = 0.0f;
        for (const Sample& sample : samples) {
            if (sample.msecSinceStep >= msec) largest = std::max(largest, std::fabs(sample.angle));
        }
        return largest;
    }
};

// Swings and settles at every frame rate, with and without the fixed step, and
// when the step arrives with a frame of a whole second: the first swing is
// large, the second smaller, and 2.5 s after the swing began the strand is at
// rest.
TEST_F(PhysicsHairSwingTest, AStepOfTheSourceSwingsAndSettlesAtEveryFrameRate) {
    struct Case {
        int framesPerSecond;
        float fixedStep;
        long long longFrameAt;  // -1: none; 0: the frame that sees the step is late
    };
    const Case cases[] = {{30, 0.0f, -1},       {60, 0.0f, -1},        {144, 0.0f, -1}, {30, FIXED_STEP, -1},
                          {60, FIXED_STEP, -1}, {144, FIXED_STEP, -1}, {60, 0.0f, 0},   {60, FIXED_STEP, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.framesPerSecond << " fps, fixed step " << c.fixedStep
                                        << ", long frame at " << c.longFrameAt);
        const std::vector<Sample> samples = run(c.framesPerSecond, c.fixedStep, c.longFrameAt);
        const std::vector<float> sizes = swingSizes(samples);
        ASSERT_GE(sizes.size(), 2u);
        EXPECT_GT(sizes[0], 10.0f);
        EXPECT_LT(sizes[1], sizes[0]);
        const long long restFrom = c.longFrameAt < 0 ? 2500 : 3500;
        EXPECT_LT(largestAfter(samples, restFrom), 0.5f);
        EXPECT_LT(std::fabs(samples.back().angle), 0.05f);
    }
}

// With the fixed step the three frame rates swing alike: the first two swings
// within 1 degree of each other (about 55 and 11 degrees), the curves within 6
// degrees at every moment from 50 ms after the step. What is left comes from the
// sources running once per frame: the steps of the frame that sees the new
// source value begin up to one frame (33 ms at 30 fps) before it, so the slower
// rates swing a little earlier. With one step per frame the faster frames swing
// much wider: the first swing at 144 fps is about twice the one at 30 fps (63
// against 32 degrees).
TEST_F(PhysicsHairSwingTest, TheFixedStepSwingsAlikeAtEveryFrameRate) {
    const std::vector<Sample> fixed30 = run(30, FIXED_STEP);
    const std::vector<Sample> fixed60 = run(60, FIXED_STEP);
    const std::vector<Sample> fixed144 = run(144, FIXED_STEP);
    float largestGap = 0.0f;
    for (long long msec = 50; msec <= 2000; msec += 5) {
        const float a = angleAt(fixed30, msec);
        const float b = angleAt(fixed60, msec);
        const float c = angleAt(fixed144, msec);
        largestGap = std::max({largestGap, std::fabs(a - b), std::fabs(b - c), std::fabs(a - c)});
    }
    EXPECT_LT(largestGap, 6.0f);
    for (std::size_t swing = 0; swing < 2; ++swing) {
        SCOPED_TRACE(swing);
        EXPECT_NEAR(swingSizes(fixed30)[swing], swingSizes(fixed144)[swing], 1.0f);
        EXPECT_NEAR(swingSizes(fixed60)[swing], swingSizes(fixed144)[swing], 1.0f);
    }

    const float perFrame30 = swingSizes(run(30, 0.0f))[0];
    const float perFrame144 = swingSizes(run(144, 0.0f))[0];
    EXPECT_GT(perFrame144, 1.5f * perFrame30);
}

// A stall in the middle of the swing: one step of a whole second without the
// fixed step, the eight-step limit with it. Either way the strand stays finite
// (checked at every frame) and comes to rest.
TEST_F(PhysicsHairSwingTest, ALongFrameInTheMiddleOfTheSwingStaysFiniteAndSettles) {
    for (float fixedStep : {0.0f, FIXED_STEP}) {
        SCOPED_TRACE(fixedStep);
        const std::vector<Sample> samples = run(60, fixedStep, 100);
        EXPECT_LT(largestAfter(samples, 3600), 0.5f);
        EXPECT_LT(std::fabs(samples.back().angle), 0.05f);
    }
}

}  // namespace
}  // namespace kinemo
