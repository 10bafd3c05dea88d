#include "kinemo/base/BDBoxGrid.h"

#include <climits>
#include <cstring>

#include "kinemo/base/BDBoxGridContext.h"
#include "kinemo/id/BaseDataID.h"
#include "kinemo/io/BReader.h"
#include "kinemo/io/ObjectPattern.h"
#include "kinemo/memory/UtMemory.h"
#include "kinemo/model/CachedIndex.h"
#include "kinemo/model/ModelContext.h"
#include "kinemo/param/PivotManager.h"
#include "kinemo/param/UtInterpolate.h"
#include "kinemo/util/UtDebug.h"

namespace kinemo {

namespace {

// Lines of the fitted parallelogram where the border zones end and the
// parallelogram alone maps points: two units before and beyond the unit square.
const float FRAME_LINE_BEFORE = -2.0f;
const float FRAME_LINE_BEYOND = 3.0f;

struct Point2 {
    float x;
    float y;
};

// Grid point G(c, r) of a grid with col cells per row.
inline Point2 gridPoint(const float* grid, int col, int c, int r) {
    const float* point = grid + 2 * (c + r * (col + 1));
    return {point[0], point[1]};
}

// The parallelogram fitted to the grid's four corners: F(u, v) = (o + u * a) + v * b,
// with a the mean of the top and bottom edges and b the mean of the left and right
// edges; F(0, 0) is the fitted first corner and F(0.5, 0.5) the grid's centre.
struct FittedFrame {
    Point2 origin;
    Point2 axisU;
    Point2 axisV;

    static FittedFrame fit(const float* grid, int col, int row) {
        Point2 k00 = gridPoint(grid, col, 0, 0);
        Point2 k10 = gridPoint(grid, col, col, 0);
        Point2 k01 = gridPoint(grid, col, 0, row);
        Point2 k11 = gridPoint(grid, col, col, row);
        Point2 centre = {(((k00.x + k10.x) + k01.x) + k11.x) * 0.25f,
                         (((k00.y + k10.y) + k01.y) + k11.y) * 0.25f};
        Point2 diagonal = {k11.x - k00.x, k11.y - k00.y};
        Point2 antiDiagonal = {k10.x - k01.x, k10.y - k01.y};
        FittedFrame frame;
        frame.axisU = {(diagonal.x + antiDiagonal.x) * 0.5f, (diagonal.y + antiDiagonal.y) * 0.5f};
        frame.axisV = {(diagonal.x - antiDiagonal.x) * 0.5f, (diagonal.y - antiDiagonal.y) * 0.5f};
        frame.origin = {centre.x - (frame.axisU.x + frame.axisV.x) * 0.5f,
                        centre.y - (frame.axisU.y + frame.axisV.y) * 0.5f};
        return frame;
    }

    Point2 at(float u, float v) const {
        return {(origin.x + u * axisU.x) + v * axisV.x, (origin.y + u * axisU.y) + v * axisV.y};
    }
};

// The frame is fitted on the first point outside the grid of a call, at most once.
struct LazyFrame {
    const float* grid;
    int col;
    int row;
    bool fitted;
    FittedFrame frame;

    const FittedFrame& get() {
        if (!fitted) {
            frame = FittedFrame::fit(grid, col, row);
            fitted = true;
        }
        return frame;
    }
};

// Cell (c, r) at fractions fx, fy, split along the diagonal from P10 to P01.
Point2 mapInCell(const float* grid, int col, int c, int r, float fx, float fy) {
    Point2 p00 = gridPoint(grid, col, c, r);
    Point2 p10 = gridPoint(grid, col, c + 1, r);
    Point2 p01 = gridPoint(grid, col, c, r + 1);
    Point2 p11 = gridPoint(grid, col, c + 1, r + 1);
    if (fx + fy < 1.0f) {
        float w00 = (1.0f - fx) - fy;
        return {w00 * p00.x + fx * p10.x + fy * p01.x, w00 * p00.y + fx * p10.y + fy * p01.y};
    }
    float w11 = (fx - 1.0f) + fy;
    float w01 = 1.0f - fx;
    float w10 = 1.0f - fy;
    return {w11 * p11.x + w01 * p01.x + w10 * p10.x, w11 * p11.y + w01 * p01.y + w10 * p10.y};
}

// Inside the unit square: the cell of (sx, sy), the scaled coordinates; a value
// that rounded up to col or row stays in the last cell.
Point2 mapInside(const float* grid, int col, int row, float sx, float sy) {
    int c = (int)sx;
    int r = (int)sy;
    if (c > col - 1) c = col - 1;
    if (r > row - 1) r = row - 1;
    return mapInCell(grid, col, c, r, sx - (float)c, sy - (float)r);
}

// One of the two lines bounding a border-zone quad along one axis: a grid line
// (column or row index) or a line of the fitted frame (-2 or 3).
struct ZoneLine {
    bool onGrid;
    int gridIndex;
    float frameCoordinate;  // the line's coordinate in the frame's u or v
};

// The two lines bounding the zone of a coordinate along one axis, and the fraction
// between them. value is X or Y, scaled the same times count (col or row).
struct ZoneAxis {
    ZoneLine lines[2];
    float fraction;

    static ZoneLine gridLine(int index, int count) { return {true, index, (float)index / (float)count}; }
    static ZoneLine frameLine(float coordinate) { return {false, -1, coordinate}; }

    static ZoneAxis of(float value, float scaled, int count) {
        ZoneAxis axis;
        if (value <= 0.0f) {
            axis.lines[0] = frameLine(FRAME_LINE_BEFORE);
            axis.lines[1] = gridLine(0, count);
            axis.fraction = (value + 2.0f) * 0.5f;
        } else if (value >= 1.0f) {
            axis.lines[0] = gridLine(count, count);
            axis.lines[1] = frameLine(FRAME_LINE_BEYOND);
            axis.fraction = (value - 1.0f) * 0.5f;
        } else {
            int cell = (int)scaled;
            if (cell >= count) cell = count - 1;
            axis.lines[0] = gridLine(cell, count);
            axis.lines[1] = gridLine(cell + 1, count);
            axis.fraction = scaled - (float)cell;
        }
        return axis;
    }
};

// Corner Q(i, j) of a border-zone quad: the grid point where both lines are grid
// lines, otherwise the frame point at the lines' coordinates.
Point2 zoneCorner(const float* grid, int col, LazyFrame& frame, const ZoneLine& xLine,
                  const ZoneLine& yLine) {
    if (xLine.onGrid && yLine.onGrid) return gridPoint(grid, col, xLine.gridIndex, yLine.gridIndex);
    return frame.get().at(xLine.frameCoordinate, yLine.frameCoordinate);
}

// Border zone: the quad between the zone's lines, split like a cell.
Point2 mapInBorderZone(const float* grid, int col, int row, LazyFrame& frame, float X, float Y, float sx,
                       float sy) {
    ZoneAxis xAxis = ZoneAxis::of(X, sx, col);
    ZoneAxis yAxis = ZoneAxis::of(Y, sy, row);
    Point2 q00 = zoneCorner(grid, col, frame, xAxis.lines[0], yAxis.lines[0]);
    Point2 q10 = zoneCorner(grid, col, frame, xAxis.lines[1], yAxis.lines[0]);
    Point2 q01 = zoneCorner(grid, col, frame, xAxis.lines[0], yAxis.lines[1]);
    Point2 q11 = zoneCorner(grid, col, frame, xAxis.lines[1], yAxis.lines[1]);
    float tx = xAxis.fraction;
    float ty = yAxis.fraction;
    if (tx + ty <= 1.0f) {
        return {(q00.x + (q10.x - q00.x) * tx) + (q01.x - q00.x) * ty,
                (q00.y + (q10.y - q00.y) * tx) + (q01.y - q00.y) * ty};
    }
    float towardQ01 = 1.0f - tx;
    float towardQ10 = 1.0f - ty;
    return {(q11.x + (q01.x - q11.x) * towardQ01) + (q10.x - q11.x) * towardQ10,
            (q11.y + (q01.y - q11.y) * towardQ01) + (q10.y - q11.y) * towardQ10};
}

// Strictly inside -2 ... 3 on both axes; false for NaN.
inline bool withinBorderZones(float X, float Y) {
    return X > FRAME_LINE_BEFORE && X < FRAME_LINE_BEYOND && Y > FRAME_LINE_BEFORE && Y < FRAME_LINE_BEYOND;
}

inline bool insideGrid(float sx, float sy, int col, int row) {
    return sx >= 0.0f && sy >= 0.0f && sx < (float)col && sy < (float)row;
}

inline bool strictlyInsideSquare(float X, float Y) {
    return X > 0.0f && X < 1.0f && Y > 0.0f && Y < 1.0f;
}

}  // namespace

BDBoxGrid::BDBoxGrid() : col(0), row(0), pivotManager(nullptr), pivotPoints(nullptr) {}

BDBoxGrid::~BDBoxGrid() {
    delete pivotManager;
    deletePivotPoints();
}

void BDBoxGrid::deletePivotPoints() {
    if (pivotPoints == nullptr) return;
    for (int i = pivotPoints->size() - 1; i >= 0; --i) UtMemory::free_exe((*pivotPoints)[i]);
    delete pivotPoints;
    pivotPoints = nullptr;
}

int BDBoxGrid::gridPointCount(int col, int row) {
    if (col < 1 || row < 1) return -1;
    long long pointCount = ((long long)col + 1) * ((long long)row + 1);
    if (pointCount > INT_MAX / 2) return -1;
    return (int)pointCount;
}

void BDBoxGrid::readV2(BReader& reader, MemoryParam* memParam) {
    IBaseData::readV2(reader, memParam);
    row = reader.readInt();
    col = reader.readInt();
    pivotManager = reader.readRecord<PivotManager>(memParam, PivotManager::CLASS_NO);
    int pointCount = gridPointCount(col, row);
    ObjectPattern gridPattern = (pointCount < 0)
                                    ? ObjectPattern::nothing()
                                    : ObjectPattern::array(ObjectKind::FLOAT_ARRAY, 2 * pointCount);
    pivotPoints = reader.readFloatArrayVector(memParam, gridPattern);
    readV2_opacity(reader, memParam);
}

void BDBoxGrid::initDirect(MemoryParam* memParam, int colCount, int rowCount) {
    col = colCount;
    row = rowCount;
    delete pivotManager;
    pivotManager = new (memParam) PivotManager();
    if (pivotManager != nullptr) pivotManager->initDirect(memParam);
    deletePivotPoints();
    pivotPoints = new (memParam) LDVector<float*>(memParam);
}

void BDBoxGrid::addPivotPoints(float* grid) {
    if (grid == nullptr) return;
    if (pivotPoints == nullptr) {
        UtMemory::free_exe(grid);
        return;
    }
    pivotPoints->push_back(grid);
}

IBaseContext* BDBoxGrid::init(ModelContext& ctx) {
    int pointCount = gridPointCount(col, row);
    if (pointCount < 0) return nullptr;
    unsigned long long byteCount = (unsigned long long)pointCount * 2 * sizeof(float);
    if (byteCount > UINT_MAX) return nullptr;

    BDBoxGridContext* context = new (ctx.memoryParam) BDBoxGridContext(this);
    if (context == nullptr) return nullptr;
    context->interpolatedPoints =
        static_cast<float*>(UtMemory::malloc_exe(ctx.memoryParam, (unsigned int)byteCount));
    bool complete = context->interpolatedPoints != nullptr;
    if (needTransform()) {
        context->transformedPoints =
            static_cast<float*>(UtMemory::malloc_exe(ctx.memoryParam, (unsigned int)byteCount));
        complete = complete && context->transformedPoints != nullptr;
    }
    if (!complete) {
        delete context;
        return nullptr;
    }
    // Zeroed, so that a grid read before its first blend or mapping is defined.
    memset(context->interpolatedPoints, 0, (size_t)byteCount);
    if (context->transformedPoints != nullptr) memset(context->transformedPoints, 0, (size_t)byteCount);
    return context;
}

void BDBoxGrid::setupInterpolate(ModelContext& ctx, IBaseContext* context) {
    if (pivotManager == nullptr || pivotPoints == nullptr || pivotPoints->size() == 0) return;
    if (!pivotManager->checkParamUpdated(ctx)) return;
    BDBoxGridContext* gridContext = static_cast<BDBoxGridContext*>(context);

    // One search serves the grid and the opacity.
    bool outOfRange = false;
    const int n = UtInterpolate::locateCorners(ctx, *pivotManager, &outOfRange);
    UtInterpolate::blendPoints(ctx, n, (col + 1) * (row + 1), *pivotPoints, gridContext->interpolatedPoints,
                               0, 2);
    gridContext->outOfRange = outOfRange;
    blendOpacity(ctx, n, gridContext);
    ++gridContext->keyValueVersion;
}

void BDBoxGrid::setupTransform(ModelContext& ctx, IBaseContext* context) {
    BDBoxGridContext* gridContext = static_cast<BDBoxGridContext*>(context);
    gridContext->available = true;

    if (!needTransform()) {
        gridContext->totalOpacity = gridContext->interpolatedOpacity;
        // The blended grid is what transformPoints uses.
        if (ctx.needSetup || gridContext->mappedKeyValueVersion != gridContext->keyValueVersion) {
            gridContext->mappedKeyValueVersion = gridContext->keyValueVersion;
            ++gridContext->mappingVersion;
        }
        return;
    }
    int parentIndex = findParentIndex(ctx, *gridContext);
    if (parentIndex < 0) {
        gridContext->available = false;
        return;
    }
    IBaseData* parent = ctx.getBaseData(parentIndex);
    IBaseContext* parentContext = ctx.getBaseContext(parentIndex);
    // A parent identifier given after init leaves no grid for canvas space.
    if (parent == nullptr || parentContext == nullptr || !parentContext->available ||
        parentContext->outOfRange || gridContext->transformedPoints == nullptr) {
        gridContext->available = false;
        return;
    }
    gridContext->totalScale = parentContext->totalScale;
    gridContext->totalOpacity = parentContext->totalOpacity * gridContext->interpolatedOpacity;
    // The grid in canvas space stays while neither the blended grid nor the
    // parent's mapping changed.
    if (ctx.needSetup || gridContext->mappedKeyValueVersion != gridContext->keyValueVersion ||
        gridContext->mappedParentVersion != parentContext->mappingVersion) {
        parent->transformPoints(ctx, parentContext, gridContext->interpolatedPoints,
                                gridContext->transformedPoints, (col + 1) * (row + 1), 0, 2);
        gridContext->mappedKeyValueVersion = gridContext->keyValueVersion;
        gridContext->mappedParentVersion = parentContext->mappingVersion;
        ++gridContext->mappingVersion;
    }
    gridContext->available = true;
}

int BDBoxGrid::findParentIndex(ModelContext& ctx, BDBoxGridContext& context) {
    const int parentIndex =
        cachedIndex(&context.tmpBaseDataIndex, [&] { return ctx.getBaseDataIndex(targetBaseDataID); });
    if (parentIndex < 0) UtDebug::error("Target baseData[%s] is not available.", targetBaseDataID->c_str());
    return parentIndex;
}

void BDBoxGrid::transformPoints(ModelContext& /*ctx*/, IBaseContext* context, float* src, float* dst,
                                int numPts, int ptOffset, int ptStep) {
    BDBoxGridContext* gridContext = static_cast<BDBoxGridContext*>(context);
    float* grid = (gridContext->transformedPoints != nullptr) ? gridContext->transformedPoints
                                                              : gridContext->interpolatedPoints;
    transformPoints_sdk2(src, dst, numPts, ptOffset, ptStep, grid, col, row);
}

void BDBoxGrid::transformPoints_sdk2(float* src, float* dst, int numPts, int ptOffset, int ptStep,
                                     float* grid, int col, int row) {
    if (grid == nullptr || col < 1 || row < 1) return;
    LazyFrame frame = {grid, col, row, false, FittedFrame()};
    int end = numPts * ptStep;
    for (int i = ptOffset; i < end; i += ptStep) {
        float X = src[i];
        float Y = src[i + 1];
        float sx = X * (float)col;
        float sy = Y * (float)row;
        Point2 mapped;
        if (insideGrid(sx, sy, col, row) || strictlyInsideSquare(X, Y)) {
            mapped = mapInside(grid, col, row, sx, sy);
        } else if (!withinBorderZones(X, Y)) {
            mapped = frame.get().at(X, Y);
        } else {
            mapped = mapInBorderZone(grid, col, row, frame, X, Y, sx, sy);
        }
        dst[i] = mapped.x;
        dst[i + 1] = mapped.y;
    }
}

}  // namespace kinemo
