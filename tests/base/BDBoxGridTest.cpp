#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <ios>
#include <limits>
#include <vector>

#include "kinemo/Kinemo.h"
#include "kinemo/base/AffineEnt.h"
#include "kinemo/base/BDAffine.h"
#include "kinemo/base/BDAffineContext.h"
#include "kinemo/base/BDBoxGrid.h"
#include "kinemo/base/BDBoxGridContext.h"
#include "kinemo/id/BaseDataID.h"
#include "kinemo/model/AKinemoModel.h"
#include "kinemo/model/ModelContext.h"
#include "kinemo/type/LDString.h"
#include "support/DeformerTestModel.h"
#include "support/LibraryTest.h"

namespace kinemo {
namespace {

// A grid of col x row cells in the deformer's layout: point (c, r) at 2 * (c + r * (col + 1)).
struct Grid {
    int col;
    int row;
    std::vector<float> points;

    float x(int c, int r) const { return points[2 * (c + r * (col + 1))]; }
    float y(int c, int r) const { return points[2 * (c + r * (col + 1)) + 1]; }
};

template <class Shape>
Grid makeGrid(int col, int row, Shape shape) {
    Grid grid{col, row, std::vector<float>(2 * (col + 1) * (row + 1))};
    for (int r = 0; r <= row; ++r) {
        for (int c = 0; c <= col; ++c) {
            float px = 0.0f, py = 0.0f;
            shape(c, r, &px, &py);
            grid.points[2 * (c + r * (col + 1))] = px;
            grid.points[2 * (c + r * (col + 1)) + 1] = py;
        }
    }
    return grid;
}

// The unit square scaled by factor: G(c, r) = factor * (c / col, r / row).
Grid scaledSquare(int col, int row, float factor) {
    return makeGrid(col, row, [&](int c, int r, float* x, float* y) {
        *x = factor * (float)c / (float)col;
        *y = factor * (float)r / (float)row;
    });
}

// A 3 x 2 grid bent in both directions, not a parallelogram, in canvas-like units.
Grid bentGrid() {
    return makeGrid(3, 2, [](int c, int r, float* x, float* y) {
        *x = 100.0f * c + 20.0f * r * r - 15.0f * c * r + 7.0f * (c == 2);
        *y = 90.0f * r + 12.0f * c * c - 9.0f * c * r - 5.0f * (r == 1 && c == 1);
    });
}

struct Mapped {
    float x;
    float y;
};

Mapped mapPoint(Grid& grid, float X, float Y) {
    float point[2] = {X, Y};
    BDBoxGrid::transformPoints_sdk2(point, point, 1, 0, 2, grid.points.data(), grid.col, grid.row);
    return {point[0], point[1]};
}

TEST(BDBoxGridMapping, IdentityGridMapsEveryZoneToItself) {
    Grid grid = scaledSquare(1, 1, 1.0f);
    struct Case {
        const char* zone;
        float X, Y;
    };
    const Case cases[] = {
        {"inside", 0.25f, 0.5f},
        {"inside, second triangle", 0.75f, 0.5f},
        {"corner point", 0.0f, 0.0f},
        {"left border", -1.0f, 0.5f},
        {"right border", 1.5f, 0.25f},
        {"top border", 0.5f, -0.75f},
        {"bottom border", 0.3f, 2.5f},
        {"corner zone", -1.5f, -0.5f},
        {"corner zone beyond", 2.0f, 2.75f},
        {"far left", -2.0f, 0.5f},
        {"far right", 3.5f, 0.5f},
        {"far corner", -7.0f, 12.0f},
    };
    for (const Case& c : cases) {
        Mapped mapped = mapPoint(grid, c.X, c.Y);
        EXPECT_NEAR(mapped.x, c.X, 1e-6f) << c.zone;
        EXPECT_NEAR(mapped.y, c.Y, 1e-6f) << c.zone;
    }
}

TEST(BDBoxGridMapping, DoubledGridDoublesInTheFarAndTheBorderZone) {
    Grid grid = scaledSquare(1, 1, 2.0f);
    Mapped far = mapPoint(grid, 3.5f, 0.5f);
    EXPECT_FLOAT_EQ(far.x, 7.0f);
    EXPECT_FLOAT_EQ(far.y, 1.0f);
    Mapped left = mapPoint(grid, -1.0f, 0.5f);
    EXPECT_FLOAT_EQ(left.x, -2.0f);
    EXPECT_FLOAT_EQ(left.y, 1.0f);
}

TEST(BDBoxGridMapping, CellDiagonalTakesTheSecondTriangle) {
    // (0.25, 0.25) in a 2 x 2 grid: cell (0, 0), fx = fy = 0.5, so fx + fy = 1 is
    // the second triangle: 0 * G(1, 1) + 0.5 * G(0, 1) + 0.5 * G(1, 0).
    Grid grid = makeGrid(2, 2, [](int c, int r, float* x, float* y) {
        *x = 10.0f * c + 3.0f * r * r;
        *y = 8.0f * r + 5.0f * c * c + (c == 1 && r == 1 ? 40.0f : 0.0f);
    });
    Mapped mapped = mapPoint(grid, 0.25f, 0.25f);
    EXPECT_EQ(mapped.x, 0.0f * grid.x(1, 1) + 0.5f * grid.x(0, 1) + 0.5f * grid.x(1, 0));
    EXPECT_EQ(mapped.y, 0.0f * grid.y(1, 1) + 0.5f * grid.y(0, 1) + 0.5f * grid.y(1, 0));
}

TEST(BDBoxGridMapping, RightEdgeBelongsToTheRightBorderZone) {
    // X = 1 fails the inside test (sx = col) and takes the right border zone with
    // tx = 0, which lies on the grid's right edge.
    Grid grid = bentGrid();
    Mapped mapped = mapPoint(grid, 1.0f, 0.25f);
    EXPECT_NEAR(mapped.x, 0.5f * (grid.x(3, 0) + grid.x(3, 1)), 1e-4f);
    EXPECT_NEAR(mapped.y, 0.5f * (grid.y(3, 0) + grid.y(3, 1)), 1e-4f);
}

TEST(BDBoxGridMapping, FarZoneFollowsTheFittedParallelogram) {
    // Corners (0, 0), (4, 0), (0, 2), (6, 4): centre (2.5, 1.5), axes a = (5, 1) and
    // b = (1, 3), origin (-0.5, -0.5).
    Grid grid = makeGrid(1, 1, [](int c, int r, float* x, float* y) {
        const float xs[2][2] = {{0.0f, 4.0f}, {0.0f, 6.0f}};
        const float ys[2][2] = {{0.0f, 0.0f}, {2.0f, 4.0f}};
        *x = xs[r][c];
        *y = ys[r][c];
    });
    Mapped mapped = mapPoint(grid, 4.0f, -3.0f);
    EXPECT_FLOAT_EQ(mapped.x, (-0.5f + 4.0f * 5.0f) + -3.0f * 1.0f);
    EXPECT_FLOAT_EQ(mapped.y, (-0.5f + 4.0f * 1.0f) + -3.0f * 3.0f);
    // The fitted centre is where the frame puts (0.5, 0.5), beyond the zones.
    Mapped beyond = mapPoint(grid, 0.5f, 3.0f);
    EXPECT_FLOAT_EQ(beyond.x, (-0.5f + 0.5f * 5.0f) + 3.0f * 1.0f);
    EXPECT_FLOAT_EQ(beyond.y, (-0.5f + 0.5f * 1.0f) + 3.0f * 3.0f);
}

void expectSameBits(Mapped actual, float x, float y, const char* what) {
    EXPECT_EQ(actual.x, x) << what << std::hexfloat << ": " << actual.x << " instead of " << x;
    EXPECT_EQ(actual.y, y) << what << std::hexfloat << ": " << actual.y << " instead of " << y;
}

TEST(BDBoxGridMapping, BorderZonesUseTheFixedOperationOrder) {
    // The bent grid with coordinates that are not whole numbers, so that every
    // rounding of the frame fit shows. Each border-zone point is a triangle of
    // its quad summed from the left: (Q + dA * ta) + dB * tb. The expected bits
    // are pinned; where the note gives other bits, summing the two steps first,
    // Q + (dA * ta + dB * tb), would give them instead.
    Grid grid = bentGrid();
    for (size_t k = 0; k < grid.points.size(); ++k)
        grid.points[k] = grid.points[k] * 1.0713f + 0.391f * (float)k;
    struct Case {
        const char* zone;
        float X, Y;
        float x, y;
    };
    const Case cases[] = {
        {"top-left corner", -1.7f, -1.9f, -0x1.07b5cep+9f, -0x1.cbf74ep+8f},  // y -0x1.cbf75p+8
        {"top-left corner", -0.3f, -0.2f, -0x1.5587aap+6f, -0x1.c61a1cp+5f},
        {"top-right corner", 2.8f, -0.1f, 0x1.8cceeep+9f, 0x1.f1a55ap+7f},  // 0x1.8cceecp+9, 0x1.f1a55cp+7
        {"top-right corner", 1.3f, -1.7f, 0x1.378734p+8f, -0x1.38ccacp+7f},
        {"left edge, row 1", -1.8f, 0.55f, -0x1.c1ecb2p+8f, -0x1.9fcafcp+5f},  // y -0x1.9fcafap+5
        {"left edge, row 1", -0.2f, 0.95f, 0x1.bb4154p+4f, 0x1.54831p+7f},     // x 0x1.bb415p+4
        {"left edge, row 1", -0.6f, 0.6f, -0x1.03eb4cp+7f, 0x1.fbd66cp+5f},    // y 0x1.fbd67p+5
        {"bottom edge, column 2", 0.95f, 2.9f, 0x1.9b878cp+8f, 0x1.28231p+9f},
        {"bottom edge, column 2", 0.8f, 2.1f, 0x1.46bc64p+8f, 0x1.b42f7p+8f},
        // Far zone: the fitted frame alone.
        {"far zone", -2.0f, -2.0f, -0x1.333a14p+9f, -0x1.f7b80cp+8f},
        {"far zone", -2.0f, -1.3f, -0x1.23e9f4p+9f, -0x1.809a7cp+8f},
        {"far zone", -2.0f, 0.317f, -0x1.008a72p+9f, -0x1.b5c988p+6f},
        {"far zone", -2.0f, 2.9f, -0x1.90124ep+8f, 0x1.4a16d4p+8f},
        {"far zone", 4.13f, -3.71f, 0x1.f3db84p+9f, -0x1.f0c648p+7f},
    };
    for (const Case& c : cases) expectSameBits(mapPoint(grid, c.X, c.Y), c.x, c.y, c.zone);
}

TEST(BDBoxGridMapping, StridedPointsLeaveTheGapsAlone) {
    Grid grid = scaledSquare(1, 1, 2.0f);
    std::vector<float> points = {-1.0f, 0.25f, 0.5f, -1.0f, 0.75f, 0.5f, -1.0f};
    BDBoxGrid::transformPoints_sdk2(points.data(), points.data(), 2, 1, 3, grid.points.data(), 1, 1);
    EXPECT_EQ(points, (std::vector<float>{-1.0f, 0.5f, 1.0f, -1.0f, 1.5f, 1.0f, -1.0f}));
}

TEST(BDBoxGridMapping, SourceAndDestinationMayDiffer) {
    Grid grid = scaledSquare(2, 2, 4.0f);
    std::vector<float> src = {0.5f, 0.25f, -0.5f, 4.0f};
    std::vector<float> dst(4, -9.0f);
    BDBoxGrid::transformPoints_sdk2(src.data(), dst.data(), 2, 0, 2, grid.points.data(), 2, 2);
    EXPECT_EQ(src, (std::vector<float>{0.5f, 0.25f, -0.5f, 4.0f}));
    EXPECT_EQ(dst, (std::vector<float>{2.0f, 1.0f, -2.0f, 16.0f}));
}

TEST(BDBoxGridMapping, GridWithoutCellsWritesNothing) {
    std::vector<float> grid = {0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f};
    float point[2] = {0.5f, 0.5f};
    BDBoxGrid::transformPoints_sdk2(point, point, 1, 0, 2, grid.data(), 0, 1);
    BDBoxGrid::transformPoints_sdk2(point, point, 1, 0, 2, grid.data(), 1, 0);
    BDBoxGrid::transformPoints_sdk2(point, point, 1, 0, 2, nullptr, 1, 1);
    EXPECT_EQ(point[0], 0.5f);
    EXPECT_EQ(point[1], 0.5f);
}

// Points that are not numbers cannot be placed in a cell or a zone: they go to the
// fitted parallelogram and come out as NaN, and the grid is never indexed with
// them (the grid buffer is exactly its size, so a stray index shows under the
// address sanitizer).
TEST(BDBoxGridMapping, NonNumbersFollowTheFrameAndNeverIndexTheGrid) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    Grid grid = bentGrid();
    struct Case {
        float X, Y;
    };
    const Case cases[] = {{nan, 0.5f}, {0.5f, nan}, {nan, nan}, {nan, -1.0f}, {2.5f, nan}};
    for (const Case& c : cases) {
        Mapped mapped = mapPoint(grid, c.X, c.Y);
        EXPECT_TRUE(std::isnan(mapped.x) && std::isnan(mapped.y)) << c.X << ", " << c.Y;
    }
    Mapped infinite = mapPoint(grid, inf, 0.5f);
    EXPECT_FALSE(std::isfinite(infinite.x));
}

// With rounding toward +infinity the scaled coordinate of the largest float below
// 1 rounds up to col; the point then lies in the last cell, on its far edge.
TEST(BDBoxGridMapping, ScaledCoordinateRoundingUpStaysInTheLastCell) {
    Grid grid = bentGrid();
    const float belowOne = std::nextafter(1.0f, 0.0f);
    std::vector<float> points = {belowOne, 0.25f, 0.5f, belowOne};
    std::vector<float> dst(4, -12345.0f);

    int savedRounding = std::fegetround();
    std::fesetround(FE_UPWARD);
    volatile float scaled = points[0] * (float)grid.col;
    bool roundedUp = scaled == (float)grid.col;
    BDBoxGrid::transformPoints_sdk2(points.data(), dst.data(), 2, 0, 2, grid.points.data(), grid.col,
                                    grid.row);
    std::fesetround(savedRounding);

    ASSERT_TRUE(roundedUp);
    Mapped rightEdge = mapPoint(grid, 1.0f, 0.25f);
    EXPECT_NEAR(dst[0], rightEdge.x, 1e-3f);
    EXPECT_NEAR(dst[1], rightEdge.y, 1e-3f);
    Mapped bottomEdge = mapPoint(grid, 0.5f, 1.0f);
    EXPECT_NEAR(dst[2], bottomEdge.x, 1e-3f);
    EXPECT_NEAR(dst[3], bottomEdge.y, 1e-3f);
}

// ---- Continuity ------------------------------------------------------------

// Largest distance between the images of two points that lie one float step on
// either side of a boundary, over a bent grid whose coordinates reach about 1000:
// a few float roundings, far below the size of any cell (about 50).
const float CONTINUITY_TOLERANCE = 2e-3f;

void expectContinuousAcross(Grid& grid, float X, float Y, bool acrossX) {
    float before[2] = {X, Y};
    float after[2] = {X, Y};
    int axis = acrossX ? 0 : 1;
    before[axis] = std::nextafter(before[axis], -INFINITY);
    after[axis] = std::nextafter(after[axis], INFINITY);
    Mapped on = mapPoint(grid, X, Y);
    Mapped lower = mapPoint(grid, before[0], before[1]);
    Mapped upper = mapPoint(grid, after[0], after[1]);
    EXPECT_NEAR(lower.x, upper.x, CONTINUITY_TOLERANCE) << "at (" << X << ", " << Y << ")";
    EXPECT_NEAR(lower.y, upper.y, CONTINUITY_TOLERANCE) << "at (" << X << ", " << Y << ")";
    EXPECT_NEAR(on.x, upper.x, CONTINUITY_TOLERANCE) << "at (" << X << ", " << Y << ")";
    EXPECT_NEAR(on.y, upper.y, CONTINUITY_TOLERANCE) << "at (" << X << ", " << Y << ")";
}

// Every line where the mapping changes its formula: the frame lines -2 and 3, the
// square's edges 0 and 1 and every inner grid line.
std::vector<float> boundaryLines(int count) {
    std::vector<float> lines = {-2.0f, 0.0f, 1.0f, 3.0f};
    for (int i = 1; i < count; ++i) lines.push_back((float)i / (float)count);
    return lines;
}

// Positions along a boundary line, through every zone the line crosses.
std::vector<float> samplesAlong() {
    std::vector<float> samples;
    for (float s = -2.9f; s < 4.0f; s += 0.173f) samples.push_back(s);
    for (float s : {-2.0f, -0.5f, 0.0f, 0.2f, 0.5f, 0.8f, 1.0f, 2.0f, 3.0f}) samples.push_back(s);
    return samples;
}

TEST(BDBoxGridContinuity, BentGridIsContinuousAcrossEveryVerticalBoundary) {
    Grid grid = bentGrid();
    for (float X : boundaryLines(grid.col))
        for (float Y : samplesAlong()) expectContinuousAcross(grid, X, Y, true);
}

TEST(BDBoxGridContinuity, BentGridIsContinuousAcrossEveryHorizontalBoundary) {
    Grid grid = bentGrid();
    for (float Y : boundaryLines(grid.row))
        for (float X : samplesAlong()) expectContinuousAcross(grid, X, Y, false);
}

// The diagonals where cells and border-zone quads switch triangles.
TEST(BDBoxGridContinuity, BentGridIsContinuousAcrossEveryTriangleDiagonal) {
    Grid grid = bentGrid();
    std::vector<float> xLines = {-2.0f, 0.0f, 1.0f / 3.0f, 2.0f / 3.0f, 1.0f, 3.0f};
    std::vector<float> yLines = {-2.0f, 0.0f, 0.5f, 1.0f, 3.0f};
    for (size_t i = 0; i + 1 < xLines.size(); ++i) {
        for (size_t j = 0; j + 1 < yLines.size(); ++j) {
            for (float s : {0.1f, 0.37f, 0.5f, 0.81f}) {
                // The point at fraction s along the zone's diagonal from its (1, 0)
                // corner to its (0, 1) corner, crossed along x.
                float X = xLines[i] + (1.0f - s) * (xLines[i + 1] - xLines[i]);
                float Y = yLines[j] + s * (yLines[j + 1] - yLines[j]);
                expectContinuousAcross(grid, X, Y, true);
                expectContinuousAcross(grid, X, Y, false);
            }
        }
    }
}

TEST(BDBoxGridCounts, GridPointCountNeedsCellsAndFitsAnInt) {
    EXPECT_EQ(BDBoxGrid::gridPointCount(2, 3), 12);
    EXPECT_EQ(BDBoxGrid::gridPointCount(1, 1), 4);
    EXPECT_EQ(BDBoxGrid::gridPointCount(0, 3), -1);
    EXPECT_EQ(BDBoxGrid::gridPointCount(3, -1), -1);
    EXPECT_EQ(BDBoxGrid::gridPointCount(46339, 23169), 46340 * 23170);
    EXPECT_EQ(BDBoxGrid::gridPointCount(46340, 46340), -1);
    EXPECT_EQ(BDBoxGrid::gridPointCount(2147483647, 1), -1);
}

// ---- Read from a model file and run in a loaded model ----------------------

namespace loaded {

using test::deformerContext;
using test::loadTestModel;
using test::RecordingModel;
using test::testMesh;

class BDBoxGridInModel : public kinemo::test::LibraryTest {
protected:
    void TearDown() override {
        delete model;
        LibraryTest::TearDown();
    }

    BDBoxGrid* gridNamed(const char* name) {
        ModelContext* ctx = model->getModelContext();
        int index = ctx->getBaseDataIndex(BaseDataID::getID(LDString(name)));
        return index < 0 ? nullptr : static_cast<BDBoxGrid*>(ctx->getBaseData(index));
    }

    RecordingModel* model = nullptr;
};

ModelImplDesc modelWith(std::vector<ObjectWriteFn> deformers, std::vector<ObjectWriteFn> drawables = {}) {
    ModelImplDesc desc;
    desc.params = {{"PARAM_ANGLE_X", -30.0f, 30.0f, 0.0f}, {"PARAM_TURN", -10.0f, 10.0f, 0.5f}};
    PartsDataDesc part;
    part.name = "PARTS_01";
    part.deformers = std::move(deformers);
    part.drawables = std::move(drawables);
    desc.parts = {part};
    desc.canvasWidth = 400;
    desc.canvasHeight = 300;
    return desc;
}

// A file that stores row 3 and col 2: three points per grid row, four rows.
TEST_F(BDBoxGridInModel, RowCountComesFirstInTheFile) {
    BDBoxGridDesc grid;
    grid.name = "W_GRID";
    grid.col = 2;
    grid.row = 3;
    grid.grids = {rectGrid(2, 3, 0.0f, 0.0f, 200.0f, 300.0f)};
    ASSERT_EQ(grid.grids[0].size(), 24u);
    model = loadTestModel(modelWith({bdBoxGrid(grid, 10)}), 10);
    ASSERT_NE(model, nullptr);
    BDBoxGrid* loaded = gridNamed("W_GRID");
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->getType(), 2);
    EXPECT_EQ(loaded->getCol(), 2);
    EXPECT_EQ(loaded->getRow(), 3);
    EXPECT_EQ(BDBoxGrid::gridPointCount(loaded->getCol(), loaded->getRow()), 12);

    model->update();
    BDBoxGridContext* context = deformerContext<BDBoxGridContext>(*model, "W_GRID");
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(context->transformedPoints, nullptr);
    EXPECT_EQ(context->interpolatedPoints[2 * 11], 200.0f);
    EXPECT_EQ(context->interpolatedPoints[2 * 11 + 1], 300.0f);
    EXPECT_EQ(context->totalScale, 1.0f);
}

// B_TURN (canvas) turns from 0 to 90 degrees with PARAM_TURN 0 ... 1; the warp
// W_MID hangs below it, W_LOW below the warp, and a mesh on the warp.
ModelImplDesc turningChain() {
    BDAffineDesc turn;
    turn.name = "B_TURN";
    turn.pivots = {{"PARAM_TURN", {0.0f, 1.0f}}};
    AffineEntDesc lower;
    lower.originX = 200.0f;
    lower.originY = 150.0f;
    lower.scaleX = 2.0f;
    AffineEntDesc upper = lower;
    upper.rotationDeg = 90.0f;
    turn.affines = {lower, upper};
    BDBoxGridDesc mid;
    mid.name = "W_MID";
    mid.parent = "B_TURN";
    mid.grids = {rectGrid(1, 1, -10.0f, -10.0f, 20.0f, 20.0f)};
    BDBoxGridDesc low;
    low.name = "W_LOW";
    low.parent = "W_MID";
    low.grids = {rectGrid(1, 1, 0.0f, 0.0f, 1.0f, 1.0f)};
    DDTextureDesc mesh = testMesh("D_MESH", "W_MID", {0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f});
    return modelWith({bdAffine(turn, 10), bdBoxGrid(mid, 10), bdBoxGrid(low, 10)}, {ddTexture(mesh, 10)});
}

TEST_F(BDBoxGridInModel, WarpUnderRotationTakesTheAccumulatedScale) {
    model = loadTestModel(turningChain(), 10);
    ASSERT_NE(model, nullptr);
    model->setParamFloat("PARAM_TURN", 0.0f);
    model->update();
    BDBoxGridContext* mid = deformerContext<BDBoxGridContext>(*model, "W_MID");
    ASSERT_NE(mid, nullptr);
    EXPECT_EQ(mid->totalScale, 2.0f);
    EXPECT_EQ(deformerContext<BDBoxGridContext>(*model, "W_LOW")->totalScale, 2.0f);
    // (-10, -10) ... (10, 10) scaled by 2 around (200, 150).
    const float expected[] = {180.0f, 130.0f, 220.0f, 130.0f, 180.0f, 170.0f, 220.0f, 170.0f};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(mid->transformedPoints[i], expected[i]) << "float " << i;
}

// A warp whose parent is out of range keeps last frame's grid and is unavailable;
// deformers below it become unavailable too, while a mesh on it, which looks only
// at its parent's range flag, is still mapped through the kept grid and drawn.
TEST_F(BDBoxGridInModel, ParentOutOfRangeKeepsLastFramesGrid) {
    model = loadTestModel(turningChain(), 10);
    ASSERT_NE(model, nullptr);
    model->setParamFloat("PARAM_TURN", 0.5f);
    model->update();
    model->draw();
    BDBoxGridContext* mid = deformerContext<BDBoxGridContext>(*model, "W_MID");
    ASSERT_NE(mid, nullptr);
    EXPECT_TRUE(mid->available);
    std::vector<float> gridAt45(mid->transformedPoints, mid->transformedPoints + 8);
    ASSERT_EQ(model->renderer.textureCalls.size(), 1u);
    std::vector<float> meshAt45(model->renderer.textureCalls[0].vertexArray,
                                model->renderer.textureCalls[0].vertexArray + 6);

    model->setParamFloat("PARAM_TURN", 3.0f);
    model->update();
    model->draw();
    BDAffineContext* turn = deformerContext<BDAffineContext>(*model, "B_TURN");
    EXPECT_TRUE(turn->outOfRange);
    EXPECT_EQ(turn->interpolatedAffine->rotationDeg, 90.0f);
    EXPECT_FALSE(mid->available);
    EXPECT_EQ(std::vector<float>(mid->transformedPoints, mid->transformedPoints + 8), gridAt45);
    EXPECT_FALSE(deformerContext<BDBoxGridContext>(*model, "W_LOW")->available);

    ASSERT_EQ(model->renderer.textureCalls.size(), 2u);
    const float* meshNow = model->renderer.textureCalls[1].vertexArray;
    EXPECT_EQ(std::vector<float>(meshNow, meshNow + 6), meshAt45);

    // Back in range, the grid follows the parent again.
    model->setParamFloat("PARAM_TURN", 1.0f);
    model->update();
    EXPECT_TRUE(mid->available);
    EXPECT_NE(std::vector<float>(mid->transformedPoints, mid->transformedPoints + 8), gridAt45);
}

// Out of range from the very first frame there is no last frame's grid: the warp
// keeps the zeroed grid it started with, and the mesh on it collapses to the
// canvas origin instead of reading memory that was never written.
TEST_F(BDBoxGridInModel, ParentOutOfRangeInTheFirstFrameLeavesTheZeroGrid) {
    model = loadTestModel(turningChain(), 10);
    ASSERT_NE(model, nullptr);
    model->setParamFloat("PARAM_TURN", 3.0f);
    model->update();
    model->draw();
    BDBoxGridContext* mid = deformerContext<BDBoxGridContext>(*model, "W_MID");
    ASSERT_NE(mid, nullptr);
    EXPECT_FALSE(mid->available);
    EXPECT_EQ(std::vector<float>(mid->transformedPoints, mid->transformedPoints + 8),
              std::vector<float>(8, 0.0f));
    ASSERT_EQ(model->renderer.textureCalls.size(), 1u);
    const float* mesh = model->renderer.textureCalls[0].vertexArray;
    EXPECT_EQ(std::vector<float>(mesh, mesh + 6), std::vector<float>(6, 0.0f));
}

// Opacities 0.5 of the mesh, 0.5 of its part and 0.8 of its parent warp, whose own
// parent is opaque, reach the renderer as 0.2.
TEST_F(BDBoxGridInModel, MeshOpacityMultipliesPartAndParentDeformer) {
    BDAffineDesc root;
    root.name = "B_ROOT";
    root.affines = {AffineEntDesc()};
    BDBoxGridDesc warp;
    warp.name = "W_FACE";
    warp.parent = "B_ROOT";
    warp.grids = {rectGrid(1, 1, 0.0f, 0.0f, 100.0f, 100.0f)};
    warp.opacities = {0.8f};
    DDTextureDesc mesh = testMesh("D_FACE", "W_FACE", {0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f}, 0.5f);
    model = loadTestModel(modelWith({bdAffine(root, 10), bdBoxGrid(warp, 10)}, {ddTexture(mesh, 10)}), 10);
    ASSERT_NE(model, nullptr);
    model->setPartsOpacity(0, 0.5f);
    model->update();
    model->draw();
    EXPECT_FLOAT_EQ(deformerContext<BDBoxGridContext>(*model, "W_FACE")->totalOpacity, 0.8f);
    ASSERT_EQ(model->renderer.textureCalls.size(), 1u);
    EXPECT_FLOAT_EQ(model->renderer.textureCalls[0].opacity, 0.2f);
}

TEST_F(BDBoxGridInModel, MissingParentIsReportedWithItsOwnMessage) {
    BDBoxGridDesc parent;
    parent.name = "W_PARENT";
    parent.grids = {rectGrid(1, 1, 0.0f, 0.0f, 10.0f, 10.0f)};
    BDBoxGridDesc child;
    child.name = "W_CHILD";
    child.parent = "W_PARENT";
    child.grids = {rectGrid(1, 1, 0.0f, 0.0f, 1.0f, 1.0f)};
    model = loadTestModel(modelWith({bdBoxGrid(parent, 10), bdBoxGrid(child, 10)}), 10);
    ASSERT_NE(model, nullptr);

    BDBoxGrid* stranger = new BDBoxGrid();
    stranger->initDirect(nullptr, 1, 1);
    stranger->setBaseDataID(BaseDataID::getID(LDString("W_STRANGER")));
    ModelContext* ctx = model->getModelContext();
    ctx->setBaseData(ctx->getBaseDataIndex(BaseDataID::getID(LDString("W_PARENT"))), stranger);

    testing::internal::CaptureStdout();
    model->update();
    std::string output = testing::internal::GetCapturedStdout();
    EXPECT_NE(output.find("Target baseData[W_PARENT] is not available.\n"), std::string::npos) << output;
    EXPECT_FALSE(deformerContext<BDBoxGridContext>(*model, "W_CHILD")->available);
    delete model;
    model = nullptr;
    delete stranger;
}

// The grid blends like mesh vertices: halfway between two key grids.
TEST_F(BDBoxGridInModel, BlendsTheKeyGridsForTheCurrentParameter) {
    BDBoxGridDesc grid;
    grid.name = "W_FACE";
    grid.pivots = {{"PARAM_ANGLE_X", {-30.0f, 0.0f, 30.0f}}};
    grid.grids = {rectGrid(1, 1, -20.0f, 0.0f, 100.0f, 100.0f), rectGrid(1, 1, 0.0f, 0.0f, 100.0f, 100.0f),
                  rectGrid(1, 1, 20.0f, 0.0f, 100.0f, 100.0f)};
    grid.opacities = {0.0f, 1.0f, 0.5f};
    model = loadTestModel(modelWith({bdBoxGrid(grid, 10)}), 10);
    ASSERT_NE(model, nullptr);
    model->setParamFloat("PARAM_ANGLE_X", 15.0f);
    model->update();
    BDBoxGridContext* context = deformerContext<BDBoxGridContext>(*model, "W_FACE");
    EXPECT_EQ(context->interpolatedPoints[0], 10.0f);
    EXPECT_EQ(context->interpolatedPoints[2], 110.0f);
    EXPECT_EQ(context->interpolatedOpacity, 0.75f);
    EXPECT_FALSE(context->outOfRange);

    float point[2] = {0.5f, 0.5f};
    gridNamed("W_FACE")->transformPoints(*model->getModelContext(), context, point, point, 1, 0, 2);
    EXPECT_EQ(point[0], 60.0f);
    EXPECT_EQ(point[1], 50.0f);

    model->setParamFloat("PARAM_ANGLE_X", 30.0f);
    model->getModelContext()->setParamFloat(0, 40.0f);  // beyond the definition's limit: clamped to 30
    model->update();
    EXPECT_EQ(context->interpolatedPoints[0], 20.0f);
    EXPECT_FALSE(context->outOfRange);
}

}  // namespace loaded

}  // namespace
}  // namespace kinemo
