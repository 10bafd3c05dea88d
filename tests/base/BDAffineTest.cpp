#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "kinemo/Kinemo.h"
#include "kinemo/base/AffineEnt.h"
#include "kinemo/base/BDAffine.h"
#include "kinemo/base/BDAffineContext.h"
#include "kinemo/id/BaseDataID.h"
#include "kinemo/id/ParamID.h"
#include "kinemo/memory/UtMemory.h"
#include "kinemo/model/AKinemoModel.h"
#include "kinemo/model/ModelContext.h"
#include "kinemo/param/ParamPivots.h"
#include "kinemo/param/PivotManager.h"
#include "kinemo/type/LDString.h"
#include "kinemo/util/UtMath.h"
#include "kinemo/util/UtSimd.h"
#include "support/DeformerTestModel.h"
#include "support/LibraryTest.h"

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
class BDAffineFixture : public kinemo::test::LibraryTest {
protected:
    void SetUp() override {
        LibraryTest::SetUp();
        ctx = new (UtMemory::tmpMemoryParam) ModelContext(nullptr);
        affine = new (UtMemory::tmpMemoryParam) BDAffine();
        affine->initDirect(nullptr);
    }

    void TearDown() override {
        delete context;
        delete affine;
        delete ctx;
        LibraryTest::TearDown();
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

// Matrix terms: the angle is a float product widened for sin and cos; each term
// is (trig * scale) * mirror; the point is rotated and scaled, then moved:
// (m00 * x + m01 * y) + originX. The bits are pinned; adding the origin to the
// second product first, m00 * x + (m01 * y + originX), would give x =
// 0x1.47615p+5 instead.
TEST_F(BDAffineFixture, MapsWithTheFixedOperationOrder) {
    Frame frame{-12.5f, 7.25f, 1.7f, 1.0f, 33.3f};
    frame.reflectX = true;
    useFrame(frame);
    EXPECT_EQ(map({-42.9093018f, 8.08510017f}), (std::vector<float>{0x1.47614ep+5f, 0x1.d64b64p+5f}));
    EXPECT_EQ(map({3.7f, -0.9f}), (std::vector<float>{-0x1.0eacf2p+4f, 0x1.424948p+1f}));
}

// The AVX2 form maps four points per register and leaves the rest to the
// SSE2 and plain loops: every point count up to 37, in place and into a
// separate array, gives the bits of the narrow forms.
TEST_F(BDAffineFixture, WideMappingGivesTheBitsOfTheNarrowForms) {
    if (!UtSimd::hasAvx2()) GTEST_SKIP() << "no AVX2 on this processor";
    Frame frame{-12.5f, 7.25f, 1.7f, 1.0f, 33.3f};
    frame.reflectX = true;
    useFrame(frame);
    for (int numPts = 0; numPts <= 37; ++numPts) {
        SCOPED_TRACE(numPts);
        std::vector<float> points(2 * numPts);
        for (int i = 0; i < 2 * numPts; ++i) points[i] = static_cast<float>((i * 37) % 211 - 105) * 0.731f;
        std::vector<std::vector<float>> results;
        for (bool wide : {false, true}) {
            UtSimd::allowAvx2(wide);
            std::vector<float> separate(2 * numPts + 1, -1.0f);
            affine->transformPoints(*ctx, context, points.data(), separate.data(), numPts, 0, 2);
            results.push_back(separate);
            results.push_back(map(points));
        }
        UtSimd::allowAvx2(true);
        auto bitsOf = [numPts](const std::vector<float>& values) {
            std::vector<std::uint32_t> bits(2 * numPts);
            for (int i = 0; i < 2 * numPts; ++i) std::memcpy(&bits[i], &values[i], sizeof(float));
            return bits;
        };
        EXPECT_EQ(bitsOf(results[2]), bitsOf(results[0]));  // separate array
        EXPECT_EQ(bitsOf(results[3]), bitsOf(results[1]));  // in place
        EXPECT_EQ(bitsOf(results[1]), bitsOf(results[0]));
        EXPECT_EQ(results[2][2 * numPts], -1.0f);  // nothing written past the points
    }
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

// A parent deformer that records every point it is asked to map and maps each
// onto (7, 7), except the mapping number movedCall (0 is the first), which it
// moves to (8, 9).
class ProbeRecorder : public IBaseData {
public:
    IBaseContext* init(ModelContext&) override { return nullptr; }
    void setupInterpolate(ModelContext&, IBaseContext*) override {}
    void setupTransform(ModelContext&, IBaseContext*) override {}
    int getType() override { return 1; }
    void transformPoints(ModelContext&, IBaseContext*, float* src, float* dst, int numPts, int ptOffset,
                         int ptStep) override {
        EXPECT_EQ(numPts, 1);
        EXPECT_EQ(ptOffset, 0);
        EXPECT_EQ(ptStep, 2);
        mapped.push_back({src[0], src[1]});
        bool moved = (int)mapped.size() - 1 == movedCall;
        dst[0] = moved ? 8.0f : 7.0f;
        dst[1] = moved ? 9.0f : 7.0f;
    }

    int movedCall = -1;
    std::vector<std::vector<float>> mapped;
};

// The probe tries dir scaled by 1, 0.1, ... 1e-9 (each step a float product with
// 0.1), forward and then backward, after mapping the origin once.
std::vector<std::vector<float>> probeSequence(const float* origin, const float* dir, int mappings) {
    std::vector<std::vector<float>> sequence = {{origin[0], origin[1]}};
    float scale = 1.0f;
    while ((int)sequence.size() < mappings) {
        sequence.push_back({origin[0] + scale * dir[0], origin[1] + scale * dir[1]});
        sequence.push_back({origin[0] - scale * dir[0], origin[1] - scale * dir[1]});
        scale = scale * 0.1f;
    }
    sequence.resize(mappings);
    return sequence;
}

TEST_F(BDAffineFixture, DirectionProbeGivesUpAfterTenScalesForwardAndBackward) {
    ProbeRecorder parent;
    float origin[2] = {3.0f, -4.0f};
    float dir[2] = {0.5f, -10.0f};
    float out[2] = {-1.0f, -1.0f};
    testing::internal::CaptureStdout();
    EXPECT_FALSE(affine->getDirectionOnDst(*ctx, &parent, nullptr, origin, dir, out));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "failed to transform BDAffine\n");
    EXPECT_EQ(parent.mapped, probeSequence(origin, dir, 21));
    EXPECT_EQ(out[0], -1.0f);
    EXPECT_EQ(out[1], -1.0f);
    EXPECT_EQ(origin[0], 3.0f);
    EXPECT_EQ(dir[1], -10.0f);
}

TEST_F(BDAffineFixture, DirectionProbeNegatesABackwardDifference) {
    ProbeRecorder parent;
    parent.movedCall = 4;  // backward at scale 0.1
    float origin[2] = {3.0f, -4.0f};
    float dir[2] = {0.0f, -0.1f};
    float out[2] = {0.0f, 0.0f};
    EXPECT_TRUE(affine->getDirectionOnDst(*ctx, &parent, nullptr, origin, dir, out));
    EXPECT_EQ(parent.mapped, probeSequence(origin, dir, 5));
    EXPECT_EQ(out[0], -1.0f);
    EXPECT_EQ(out[1], -2.0f);

    ProbeRecorder forward;
    forward.movedCall = 3;  // forward at scale 0.1
    EXPECT_TRUE(affine->getDirectionOnDst(*ctx, &forward, nullptr, origin, dir, out));
    EXPECT_EQ(forward.mapped.size(), 4u);
    EXPECT_EQ(out[0], 1.0f);
    EXPECT_EQ(out[1], 2.0f);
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

float cornerValue(int k) {
    return (float)(k * k % 17) + 0.5f * (float)k;
}

float lerp(float a, float b, float t) {
    return a + (b - a) * t;
}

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

float blendEight(int first) {
    return (1.0f - FRACTIONS[2]) * blendQuad(first) + FRACTIONS[2] * blendQuad(first + 4);
}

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

using AffineEntInLibrary = kinemo::test::LibraryTest;

TEST_F(AffineEntInLibrary, InitCopiesAllSevenFields) {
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

// ---- Read from a model file and run in a loaded model ----------------------

namespace loaded {

using test::deformerContext;
using test::loadTestModel;
using test::RecordingModel;
using test::testMesh;

class BDAffineInModel : public kinemo::test::LibraryTest {
protected:
    void TearDown() override {
        delete model;
        LibraryTest::TearDown();
    }

    BDAffine* deformerNamed(const char* name) {
        ModelContext* ctx = model->getModelContext();
        int index = ctx->getBaseDataIndex(BaseDataID::getID(LDString(name)));
        return index < 0 ? nullptr : static_cast<BDAffine*>(ctx->getBaseData(index));
    }

    RecordingModel* model = nullptr;
};

BDAffineDesc turningAffine(int formatVersion) {
    BDAffineDesc affine;
    affine.name = "B_TURN";
    affine.pivots = {{"PARAM_TURN", {0.0f, 1.0f}}};
    AffineEntDesc lower;
    lower.originX = 10.0f;
    lower.originY = 20.0f;
    lower.scaleX = 2.0f;
    lower.scaleY = 3.0f;
    lower.rotationDeg = 30.0f;
    lower.reflectX = true;
    AffineEntDesc upper = lower;
    upper.rotationDeg = 60.0f;
    upper.reflectX = false;
    upper.reflectY = true;
    affine.affines = {lower, upper};
    if (formatVersion >= 10) affine.opacities = {0.0f, 1.0f};
    return affine;
}

ModelImplDesc modelWith(std::vector<ObjectWriteFn> deformers, std::vector<ObjectWriteFn> drawables = {}) {
    ModelImplDesc desc;
    desc.params = {{"PARAM_TURN", -10.0f, 10.0f, 0.5f}};
    PartsDataDesc part;
    part.name = "PARTS_01";
    desc.parts = {part};
    desc.parts[0].deformers = std::move(deformers);
    desc.parts[0].drawables = std::move(drawables);
    desc.canvasWidth = 400;
    desc.canvasHeight = 300;
    return desc;
}

TEST_F(BDAffineInModel, ReadsKeyValuesWithMirrorFlagsFromVersion10) {
    model = loadTestModel(modelWith({bdAffine(turningAffine(10), 10)}), 10);
    ASSERT_NE(model, nullptr);
    BDAffine* affine = deformerNamed("B_TURN");
    ASSERT_NE(affine, nullptr);
    EXPECT_EQ(affine->getType(), 1);
    ASSERT_EQ(affine->getAffines()->size(), 2);
    AffineEnt* lower = (*affine->getAffines())[0];
    AffineEnt* upper = (*affine->getAffines())[1];
    EXPECT_EQ(lower->originX, 10.0f);
    EXPECT_EQ(lower->originY, 20.0f);
    EXPECT_EQ(lower->scaleX, 2.0f);
    EXPECT_EQ(lower->scaleY, 3.0f);
    EXPECT_EQ(lower->rotationDeg, 30.0f);
    EXPECT_TRUE(lower->reflectX);
    EXPECT_FALSE(lower->reflectY);
    EXPECT_FALSE(upper->reflectX);
    EXPECT_TRUE(upper->reflectY);
    ASSERT_NE(affine->getPivotOpacity(), nullptr);
    EXPECT_EQ(affine->getPivotOpacity()->size(), 2);
}

TEST_F(BDAffineInModel, Version9KeyValuesHaveNoMirrorFlagsAndNoOpacity) {
    model = loadTestModel(modelWith({bdAffine(turningAffine(9), 9)}), 9);
    ASSERT_NE(model, nullptr);
    BDAffine* affine = deformerNamed("B_TURN");
    ASSERT_NE(affine, nullptr);
    AffineEnt* lower = (*affine->getAffines())[0];
    EXPECT_FALSE(lower->reflectX);
    EXPECT_EQ(lower->rotationDeg, 30.0f);
    EXPECT_EQ((*affine->getAffines())[1]->rotationDeg, 60.0f);
    EXPECT_EQ(affine->getPivotOpacity(), nullptr);
}

// Parent: a warp of opacity 0.5. Child: a rotation deformer with opacity keys 0 and 1.
ModelImplDesc opacityChain(int formatVersion) {
    BDBoxGridDesc parent;
    parent.name = "W_PARENT";
    parent.grids = {rectGrid(1, 1, 0.0f, 0.0f, 400.0f, 300.0f)};
    if (formatVersion >= 10) parent.opacities = {0.5f};
    BDAffineDesc child = turningAffine(formatVersion);
    child.parent = "W_PARENT";
    child.affines[0].originX = 0.5f;
    child.affines[0].originY = 0.5f;
    child.affines[1].originX = 0.5f;
    child.affines[1].originY = 0.5f;
    return modelWith({bdBoxGrid(parent, formatVersion), bdAffine(child, formatVersion)});
}

TEST_F(BDAffineInModel, Version10OpacityKeysBlendAndMultiplyWithTheParent) {
    model = loadTestModel(opacityChain(10), 10);
    ASSERT_NE(model, nullptr);
    model->update();
    BDAffineContext* child = deformerContext<BDAffineContext>(*model, "B_TURN");
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->interpolatedOpacity, 0.5f);
    EXPECT_EQ(child->totalOpacity, 0.25f);
    model->setParamFloat("PARAM_TURN", 1.0f);
    model->update();
    EXPECT_EQ(child->interpolatedOpacity, 1.0f);
    EXPECT_EQ(child->totalOpacity, 0.5f);
}

TEST_F(BDAffineInModel, Version9DeformersAreOpaqueInEveryFrame) {
    model = loadTestModel(opacityChain(9), 9);
    ASSERT_NE(model, nullptr);
    BDAffineContext* child = deformerContext<BDAffineContext>(*model, "B_TURN");
    ASSERT_NE(child, nullptr);
    for (float turn : {0.5f, 0.0f, 1.0f}) {
        model->setParamFloat("PARAM_TURN", turn);
        model->update();
        EXPECT_EQ(child->interpolatedOpacity, 1.0f);
        EXPECT_EQ(child->totalOpacity, 1.0f);
    }
}

// A child of a rotation deformer turned by 30 degrees and scaled by 2 turns by its
// own rotation plus 30, has its origin carried through the parent and scales by
// 2 times its own scale.
TEST_F(BDAffineInModel, ChildOfATurnedScaledParentAddsTheTurnAndScale) {
    BDAffineDesc parent;
    parent.name = "B_PARENT";
    AffineEntDesc parentFrame;
    parentFrame.originX = 200.0f;
    parentFrame.originY = 100.0f;
    parentFrame.scaleX = 2.0f;
    parentFrame.rotationDeg = 30.0f;
    parent.affines = {parentFrame};
    BDAffineDesc child;
    child.name = "B_CHILD";
    child.parent = "B_PARENT";
    AffineEntDesc childFrame;
    childFrame.originX = 10.0f;
    childFrame.originY = 0.0f;
    childFrame.scaleX = 1.5f;
    childFrame.rotationDeg = 12.0f;
    child.affines = {childFrame};
    model = loadTestModel(modelWith({bdAffine(parent, 10), bdAffine(child, 10)}), 10);
    ASSERT_NE(model, nullptr);
    model->update();

    BDAffineContext* context = deformerContext<BDAffineContext>(*model, "B_CHILD");
    ASSERT_NE(context, nullptr);
    ASSERT_NE(context->transformedAffine, nullptr);
    EXPECT_NEAR(context->transformedAffine->rotationDeg, 42.0f, 1e-4f);
    const double turn = 30.0 * M_PI / 180.0;
    EXPECT_NEAR(context->transformedAffine->originX, 200.0 + 2.0 * 10.0 * cos(turn), 1e-4);
    EXPECT_NEAR(context->transformedAffine->originY, 100.0 + 2.0 * 10.0 * sin(turn), 1e-4);
    EXPECT_EQ(context->totalScale, 3.0f);
    EXPECT_TRUE(context->available);

    // A local point one unit along the child's x axis ends 3 units away, turned by 42 degrees.
    float point[2] = {1.0f, 0.0f};
    deformerNamed("B_CHILD")->transformPoints(*model->getModelContext(), context, point, point, 1, 0, 2);
    const double total = 42.0 * M_PI / 180.0;
    EXPECT_NEAR(point[0], context->transformedAffine->originX + 3.0 * cos(total), 1e-4);
    EXPECT_NEAR(point[1], context->transformedAffine->originY + 3.0 * sin(total), 1e-4);
}

// A parent that maps every point onto one point leaves no turn to measure: the
// frame keeps its own rotation and the deformer stays available.
TEST_F(BDAffineInModel, ParentThatCollapsesEveryProbeLeavesTheOwnRotation) {
    BDAffineDesc parent;
    parent.name = "B_PARENT";
    AffineEntDesc flat;
    flat.originX = 50.0f;
    flat.originY = 60.0f;
    flat.scaleX = 0.0f;
    parent.affines = {flat};
    BDAffineDesc child;
    child.name = "B_CHILD";
    child.parent = "B_PARENT";
    AffineEntDesc childFrame;
    childFrame.rotationDeg = 25.0f;
    child.affines = {childFrame};
    model = loadTestModel(modelWith({bdAffine(parent, 10), bdAffine(child, 10)}), 10);
    ASSERT_NE(model, nullptr);

    testing::internal::CaptureStdout();
    model->update();
    std::string output = testing::internal::GetCapturedStdout();
    EXPECT_NE(output.find("failed to transform BDAffine\n"), std::string::npos) << output;

    BDAffineContext* context = deformerContext<BDAffineContext>(*model, "B_CHILD");
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(context->transformedAffine->rotationDeg, 25.0f);
    EXPECT_EQ(context->transformedAffine->originX, 50.0f);
    EXPECT_EQ(context->transformedAffine->originY, 60.0f);
    EXPECT_EQ(context->totalScale, 0.0f);
    EXPECT_TRUE(context->available);
}

// The rotation deformer follows its parent's flags: a parent out of range makes it
// unavailable, while its frame is still carried.
TEST_F(BDAffineInModel, ParentOutOfRangeMakesTheChildUnavailable) {
    BDAffineDesc parent = turningAffine(10);
    parent.affines[1].reflectY = false;
    BDAffineDesc child;
    child.name = "B_CHILD";
    child.parent = "B_TURN";
    child.affines = {AffineEntDesc()};
    model = loadTestModel(modelWith({bdAffine(parent, 10), bdAffine(child, 10)}), 10);
    ASSERT_NE(model, nullptr);
    model->update();
    BDAffineContext* context = deformerContext<BDAffineContext>(*model, "B_CHILD");
    EXPECT_TRUE(context->available);

    model->setParamFloat("PARAM_TURN", 5.0f);
    model->update();
    EXPECT_TRUE(deformerContext<BDAffineContext>(*model, "B_TURN")->outOfRange);
    EXPECT_FALSE(context->available);
    EXPECT_NEAR(context->transformedAffine->rotationDeg, 60.0f, 1e-4f);
    EXPECT_EQ(context->transformedAffine->originX, 10.0f);
}

// A parent identifier that names no deformer of the model (the list was changed
// after init) is reported in every frame and leaves the deformer unavailable.
TEST_F(BDAffineInModel, MissingParentIsReportedInEveryFrame) {
    BDAffineDesc parent;
    parent.name = "B_PARENT";
    parent.affines = {AffineEntDesc()};
    BDAffineDesc child;
    child.name = "B_CHILD";
    child.parent = "B_PARENT";
    child.affines = {AffineEntDesc()};
    model = loadTestModel(modelWith({bdAffine(parent, 10), bdAffine(child, 10)}), 10);
    ASSERT_NE(model, nullptr);

    BDAffine* stranger = new BDAffine();
    stranger->initDirect(nullptr);
    stranger->addAffine(new AffineEnt());
    stranger->setBaseDataID(BaseDataID::getID(LDString("B_STRANGER")));
    ModelContext* ctx = model->getModelContext();
    ctx->setBaseData(ctx->getBaseDataIndex(BaseDataID::getID(LDString("B_PARENT"))), stranger);

    for (int frame = 0; frame < 2; ++frame) {
        testing::internal::CaptureStdout();
        model->update();
        std::string output = testing::internal::GetCapturedStdout();
        EXPECT_NE(output.find("Target BaseData[B_PARENT] is not available\n"), std::string::npos) << output;
        EXPECT_FALSE(deformerContext<BDAffineContext>(*model, "B_CHILD")->available);
    }
    delete model;
    model = nullptr;
    delete stranger;
}

// A deformer made without a parent has no frame for canvas space; given a parent
// afterwards it stays unavailable instead of writing through a missing frame.
TEST_F(BDAffineInModel, ParentGivenAfterInitLeavesTheDeformerUnavailable) {
    BDAffineDesc parent;
    parent.name = "B_PARENT";
    parent.affines = {AffineEntDesc()};
    BDAffineDesc loner;
    loner.name = "B_LONER";
    loner.affines = {AffineEntDesc()};
    model = loadTestModel(modelWith({bdAffine(parent, 10), bdAffine(loner, 10)}), 10);
    ASSERT_NE(model, nullptr);
    deformerNamed("B_LONER")->setTargetBaseDataID(BaseDataID::getID(LDString("B_PARENT")));
    model->update();
    BDAffineContext* context = deformerContext<BDAffineContext>(*model, "B_LONER");
    EXPECT_EQ(context->transformedAffine, nullptr);
    EXPECT_FALSE(context->available);
}

// ---- A chain worked through by hand -------------------------------------------
//
// W_OUTER (canvas): one cell sheared: G00 (0, 0), G10 (100, 0), G01 (100, 100),
//   G11 (200, 100); inside it maps (u, v) to (100u + 100v, 100v).
// B_ROT (under W_OUTER): origin (0.25, 0.5), scale 2, rotation 135.
//   Origin: first triangle, 0.25 G00 + 0.25 G10 + 0.5 G01 = (75, 50).
//   Probe (0, -0.1) at the origin maps to (65, 40): direction (-10, -10), a turn
//   of -45 degrees, so the frame turns by 135 - 45 = 90 degrees; scale 1 * 2.
//   The frame maps (x, y) to (75 - 2y, 50 + 2x): a rotation, not the shear.
// W_INNER (under B_ROT): one cell (-10, -10) ... (10, 10), mapped to
//   G00 (95, 30), G10 (95, 70), G01 (55, 30), G11 (55, 70).
// D_MESH (under W_INNER): (0.25, 0.25) first triangle: 0.5 G00 + 0.25 G10 +
//   0.25 G01 = (85, 40); (0.75, 0.25) on the diagonal, second triangle:
//   0.25 G01 + 0.75 G10 = (85, 60); (0.25, 0.75): 0.75 G01 + 0.25 G10 = (65, 40).
ModelImplDesc handWorkedChain() {
    BDBoxGridDesc outer;
    outer.name = "W_OUTER";
    outer.grids = {{0.0f, 0.0f, 100.0f, 0.0f, 100.0f, 100.0f, 200.0f, 100.0f}};
    BDAffineDesc rotation;
    rotation.name = "B_ROT";
    rotation.parent = "W_OUTER";
    AffineEntDesc frame;
    frame.originX = 0.25f;
    frame.originY = 0.5f;
    frame.scaleX = 2.0f;
    frame.scaleY = 2.0f;
    frame.rotationDeg = 135.0f;
    rotation.affines = {frame};
    BDBoxGridDesc inner;
    inner.name = "W_INNER";
    inner.parent = "B_ROT";
    inner.grids = {rectGrid(1, 1, -10.0f, -10.0f, 20.0f, 20.0f)};
    DDTextureDesc mesh = testMesh("D_MESH", "W_INNER", {0.25f, 0.25f, 0.75f, 0.25f, 0.25f, 0.75f});
    // Stored child first: the model context puts the parents first.
    return modelWith({bdBoxGrid(inner, 10), bdAffine(rotation, 10), bdBoxGrid(outer, 10)},
                     {ddTexture(mesh, 10)});
}

TEST_F(BDAffineInModel, MeshUnderWarpUnderRotationUnderWarpMapsAsWorkedByHand) {
    model = loadTestModel(handWorkedChain(), 10);
    ASSERT_NE(model, nullptr);
    model->update();
    model->draw();

    BDAffineContext* rotation = deformerContext<BDAffineContext>(*model, "B_ROT");
    ASSERT_NE(rotation, nullptr);
    EXPECT_FLOAT_EQ(rotation->transformedAffine->originX, 75.0f);
    EXPECT_FLOAT_EQ(rotation->transformedAffine->originY, 50.0f);
    EXPECT_NEAR(rotation->transformedAffine->rotationDeg, 90.0f, 1e-4f);
    EXPECT_EQ(rotation->totalScale, 2.0f);

    ASSERT_EQ(model->renderer.textureCalls.size(), 1u);
    const test::RecordingDrawParam::TextureCall& call = model->renderer.textureCalls[0];
    ASSERT_EQ(call.vertexCount, 3);
    const float expected[] = {85.0f, 40.0f, 85.0f, 60.0f, 65.0f, 40.0f};
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(call.vertexArray[i], expected[i], 1e-3f) << "float " << i;

    // The mesh has a parent, so it draws the points carried into canvas space.
    int pointCount = 0;
    EXPECT_EQ(call.vertexArray, model->getTransformedPoints(0, &pointCount));
    EXPECT_EQ(pointCount, 3);
}

}  // namespace loaded

}  // namespace
}  // namespace kinemo
