#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "kinemo/Kinemo.h"
#include "kinemo/base/AffineEnt.h"
#include "kinemo/base/BDAffine.h"
#include "kinemo/base/BDAffineContext.h"
#include "kinemo/id/ParamID.h"
#include "kinemo/memory/UtMemory.h"
#include "kinemo/model/ModelContext.h"
#include "kinemo/param/ParamPivots.h"
#include "kinemo/param/PivotManager.h"

namespace kinemo {
namespace {

struct Frame {
    float originX, originY, scaleX, scaleY, rotationDeg;
    bool reflectX = false, reflectY = false;
};

AffineEnt* newAffine(const Frame& frame) {
    AffineEnt* affine = new (UtMemory::tmpMemoryParam) AffineEnt();
    affine->originX = frame.originX;
    affine->originY = frame.originY;
    affine->scaleX = frame.scaleX;
    affine->scaleY = frame.scaleY;
    affine->rotationDeg = frame.rotationDeg;
    affine->reflectX = frame.reflectX;
    affine->reflectY = frame.reflectY;
    return affine;
}

// A started library, a model context without a model and one rotation deformer
// built in code whose parent is the canvas.
class BDAffineFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Kinemo::init();
        ctx = new (UtMemory::tmpMemoryParam) ModelContext(nullptr);
        affine = new (UtMemory::tmpMemoryParam) BDAffine();
        affine->initDirect(nullptr);
    }

    void TearDown() override {
        delete context;
        delete affine;
        delete ctx;
        Kinemo::dispose();
    }

    // Pivots of parameter name for the deformer; key forms follow in addAffine order.
    void addPivots(const char* name, std::vector<float> values) {
        ParamPivots* pivots = new (UtMemory::tmpMemoryParam) ParamPivots();
        pivots->initDirect(nullptr, ParamID::getID(name), values.data(), (int)values.size());
        affine->getPivotManager()->addParamPivots(pivots);
    }

    // Sets a parameter and marks it changed, as the model context's update would.
    void setParam(const char* name, float value) {
        int index = ctx->getParamIndex(ParamID::getID(name));
        ctx->setParamFloat(index, value);
        (*ctx->paramUpdatedFlags)[index] = 1;
    }

    // Runs one frame of the deformer: context on first use, blend, transform.
    void runFrame() {
        if (context == nullptr) context = static_cast<BDAffineContext*>(affine->init(*ctx));
        ASSERT_NE(context, nullptr);
        affine->setupInterpolate(*ctx, context);
        affine->setupTransform(*ctx, context);
        ctx->needSetup = false;
        for (int i = 0; i < ctx->paramUpdatedFlags->size(); ++i) (*ctx->paramUpdatedFlags)[i] = 0;
    }

    // A deformer with a single key value and no parameters.
    void useFrame(const Frame& frame) {
        affine->addAffine(newAffine(frame));
        runFrame();
    }

    std::vector<float> map(std::vector<float> points) {
        affine->transformPoints(*ctx, context, points.data(), points.data(), (int)points.size() / 2, 0, 2);
        return points;
    }

    ModelContext* ctx = nullptr;
    BDAffine* affine = nullptr;
    BDAffineContext* context = nullptr;
};

TEST_F(BDAffineFixture, RotatesScalesAndMovesLocalPoints) {
    useFrame({100.0f, 50.0f, 2.0f, 2.0f, 90.0f});
    std::vector<float> mapped = map({1.0f, 0.0f, 0.0f, 1.0f});
    EXPECT_NEAR(mapped[0], 100.0f, 1e-5f);
    EXPECT_NEAR(mapped[1], 52.0f, 1e-5f);
    EXPECT_NEAR(mapped[2], 98.0f, 1e-5f);
    EXPECT_NEAR(mapped[3], 50.0f, 1e-5f);
    EXPECT_EQ(context->totalScale, 2.0f);
    EXPECT_TRUE(context->available);
    EXPECT_EQ(context->transformedAffine, nullptr);
}

TEST_F(BDAffineFixture, MirrorsBeforeRotating) {
    Frame frame{100.0f, 50.0f, 2.0f, 2.0f, 90.0f};
    frame.reflectX = true;
    useFrame(frame);
    std::vector<float> mapped = map({1.0f, 0.0f, 0.0f, 1.0f});
    EXPECT_NEAR(mapped[0], 100.0f, 1e-5f);
    EXPECT_NEAR(mapped[1], 48.0f, 1e-5f);
    EXPECT_NEAR(mapped[2], 98.0f, 1e-5f);
    EXPECT_NEAR(mapped[3], 50.0f, 1e-5f);
}

TEST_F(BDAffineFixture, MirrorsTheLocalYAxis) {
    Frame frame{10.0f, 20.0f, 1.0f, 1.0f, 0.0f};
    frame.reflectY = true;
    useFrame(frame);
    EXPECT_EQ(map({3.0f, 4.0f}), (std::vector<float>{13.0f, 16.0f}));
}

TEST_F(BDAffineFixture, SecondScaleValueHasNoEffect) {
    useFrame({5.0f, 6.0f, 3.0f, 0.25f, 30.0f});
    std::vector<float> withOtherScaleY = map({1.5f, -2.0f, 7.0f, 0.5f});
    context->interpolatedAffine->scaleY = 40.0f;
    affine->setupTransform(*ctx, context);
    EXPECT_EQ(map({1.5f, -2.0f, 7.0f, 0.5f}), withOtherScaleY);
}

TEST_F(BDAffineFixture, StridedPointsLeaveTheGapsAlone) {
    useFrame({1.0f, 2.0f, 1.0f, 1.0f, 0.0f});
    std::vector<float> points = {-7.0f, 10.0f, 20.0f, -7.0f, 30.0f, 40.0f, -7.0f};
    affine->transformPoints(*ctx, context, points.data(), points.data(), 2, 1, 3);
    EXPECT_EQ(points, (std::vector<float>{-7.0f, 11.0f, 22.0f, -7.0f, 31.0f, 42.0f, -7.0f}));
}

TEST_F(BDAffineFixture, BlendsHalfwayAndTakesTheFlagsFromTheFirstCorner) {
    addPivots("PARAM_TURN", {0.0f, 1.0f});
    Frame lower{0.0f, 0.0f, 1.0f, 1.0f, 0.0f};
    Frame upper{10.0f, -4.0f, 3.0f, 5.0f, 90.0f};
    upper.reflectX = true;
    upper.reflectY = true;
    affine->addAffine(newAffine(lower));
    affine->addAffine(newAffine(upper));

    setParam("PARAM_TURN", 0.5f);
    runFrame();
    AffineEnt* blended = context->interpolatedAffine;
    EXPECT_EQ(blended->rotationDeg, 45.0f);
    EXPECT_EQ(blended->originX, 5.0f);
    EXPECT_EQ(blended->originY, -2.0f);
    EXPECT_EQ(blended->scaleX, 2.0f);
    EXPECT_EQ(blended->scaleY, 3.0f);
    EXPECT_FALSE(blended->reflectX);
    EXPECT_FALSE(blended->reflectY);
    EXPECT_FALSE(context->outOfRange);

    // Close to the upper key value the first corner is still the lower one.
    setParam("PARAM_TURN", 0.9f);
    runFrame();
    EXPECT_FALSE(context->interpolatedAffine->reflectX);
    // On the upper pivot it is the only corner.
    setParam("PARAM_TURN", 1.0f);
    runFrame();
    EXPECT_TRUE(context->interpolatedAffine->reflectX);
    EXPECT_EQ(context->interpolatedAffine->rotationDeg, 90.0f);
}

TEST_F(BDAffineFixture, KeepsLastFrameWhenNoParameterChanged) {
    addPivots("PARAM_TURN", {0.0f, 1.0f});
    affine->addAffine(newAffine({0.0f, 0.0f, 1.0f, 1.0f, 0.0f}));
    affine->addAffine(newAffine({0.0f, 0.0f, 1.0f, 1.0f, 90.0f}));
    setParam("PARAM_TURN", 0.5f);
    runFrame();
    // A new value without a change flag: the model context has not run update.
    ctx->setParamFloat(ctx->getParamIndex(ParamID::getID("PARAM_TURN")), 1.0f);
    runFrame();
    EXPECT_EQ(context->interpolatedAffine->rotationDeg, 45.0f);
}

TEST_F(BDAffineFixture, OutOfRangeParameterIsClampedAndFlagged) {
    addPivots("PARAM_TURN", {0.0f, 1.0f});
    affine->addAffine(newAffine({0.0f, 0.0f, 1.0f, 1.0f, 0.0f}));
    affine->addAffine(newAffine({0.0f, 0.0f, 1.0f, 1.0f, 90.0f}));
    setParam("PARAM_TURN", 3.0f);
    runFrame();
    EXPECT_TRUE(context->outOfRange);
    EXPECT_EQ(context->interpolatedAffine->rotationDeg, 90.0f);
}

// Key values over count parameters with pivots 0 and 1; key form k gets rotation
// value(k) and origin x 2 * value(k), the other numbers fixed.
class BDAffineBlendTest : public BDAffineFixture {
protected:
    void addUnitParams(const std::vector<float>& fractions, float (*value)(int)) {
        int count = (int)fractions.size();
        for (int j = 0; j < count; ++j) {
            std::string name = "T" + std::to_string(j);
            addPivots(name.c_str(), {0.0f, 1.0f});
            setParam(name.c_str(), fractions[j]);
        }
        for (int k = 0; k < (1 << count); ++k)
            affine->addAffine(newAffine({2.0f * value(k), 1.0f, 1.0f, 1.0f, value(k)}));
    }
};

float cornerValue(int k) { return (float)(k * k % 17) + 0.5f * (float)k; }

float lerp(float a, float b, float t) { return a + (b - a) * t; }

TEST_F(BDAffineBlendTest, TwoParametersLerpOverTheFirstThenTheSecond) {
    addUnitParams({0.25f, 0.7f}, cornerValue);
    runFrame();
    float lower = lerp(cornerValue(0), cornerValue(1), 0.25f);
    float upper = lerp(cornerValue(2), cornerValue(3), 0.25f);
    EXPECT_EQ(context->interpolatedAffine->rotationDeg, lerp(lower, upper, 0.7f));
}

const float FRACTIONS[] = {0.25f, 0.7f, 0.4f, 0.9f};

float blendQuad(int first) {
    const float* t = FRACTIONS;
    return lerp(lerp(cornerValue(first), cornerValue(first + 1), t[0]),
                lerp(cornerValue(first + 2), cornerValue(first + 3), t[0]), t[1]);
}

float blendEight(int first) { return (1.0f - FRACTIONS[2]) * blendQuad(first) + FRACTIONS[2] * blendQuad(first + 4); }

TEST_F(BDAffineBlendTest, ThreeParametersMixTwoQuads) {
    addUnitParams({FRACTIONS[0], FRACTIONS[1], FRACTIONS[2]}, cornerValue);
    runFrame();
    EXPECT_EQ(context->interpolatedAffine->rotationDeg, blendEight(0));
}

TEST_F(BDAffineBlendTest, FourParametersMixTwoEights) {
    addUnitParams({FRACTIONS[0], FRACTIONS[1], FRACTIONS[2], FRACTIONS[3]}, cornerValue);
    runFrame();
    EXPECT_EQ(context->interpolatedAffine->rotationDeg,
              (1.0f - FRACTIONS[3]) * blendEight(0) + FRACTIONS[3] * blendEight(8));
}

TEST_F(BDAffineBlendTest, FiveParametersAtHalfAverageAllCorners) {
    addUnitParams({0.5f, 0.5f, 0.5f, 0.5f, 0.5f}, cornerValue);
    runFrame();
    float sum = 0.0f;
    for (int k = 0; k < 32; ++k) sum = sum + (1.0f / 32.0f) * cornerValue(k);
    EXPECT_EQ(context->interpolatedAffine->rotationDeg, sum);
    EXPECT_EQ(context->interpolatedAffine->originX, 2.0f * sum);
}

// More parameters between pivots than the corner table holds: the ones past the
// table are taken on their lower pivot, and nothing is read past the table.
TEST_F(BDAffineBlendTest, SevenParametersBlendTheFirstSix) {
    testing::internal::CaptureStdout();
    addUnitParams({0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f}, cornerValue);
    runFrame();
    testing::internal::GetCapturedStdout();
    float sum = 0.0f;
    for (int k = 0; k < 64; ++k) sum = sum + (1.0f / 64.0f) * cornerValue(k);
    EXPECT_EQ(context->interpolatedAffine->rotationDeg, sum);
}

TEST(AffineEnt, InitCopiesAllSevenFields) {
    Kinemo::init();
    {
        AffineEnt source;
        source.originX = 1.0f;
        source.originY = 2.0f;
        source.scaleX = 3.0f;
        source.scaleY = 4.0f;
        source.rotationDeg = 5.0f;
        source.reflectX = true;
        source.reflectY = true;
        AffineEnt copy;
        copy.init(source);
        EXPECT_EQ(copy.originX, 1.0f);
        EXPECT_EQ(copy.originY, 2.0f);
        EXPECT_EQ(copy.scaleX, 3.0f);
        EXPECT_EQ(copy.scaleY, 4.0f);
        EXPECT_EQ(copy.rotationDeg, 5.0f);
        EXPECT_TRUE(copy.reflectX);
        EXPECT_TRUE(copy.reflectY);
    }
    Kinemo::dispose();
}

TEST(AffineEnt, DumpPrintsTheFiveNumbers) {
    AffineEnt affine;
    affine.originX = 12.5f;
    affine.originY = -3.0f;
    affine.scaleX = 2.0f;
    affine.scaleY = 1.0f;
    affine.rotationDeg = 45.25f;
    testing::internal::CaptureStdout();
    affine.DUMP();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "origin(  12.50,  -3.00) scale(   2.00,   1.00) rotate( 45.2deg)\n");
}

}  // namespace
}  // namespace kinemo
