/*
 * Blends the key frames of a rotation deformer by the current parameter values, carries the
 * blended frame through the parent deformer and maps points with the result. In each frame
 * setupInterpolate has to run before setupTransform, and the parent's setupTransform before the
 * child's, because the child reads the parent's mapping, scale and opacity. transformPoints then
 * works from the frame and total scale left in the context. Results live in the context rather
 * than in the deformer, and version counters there let setupTransform skip the costly carrying
 * when neither the key values nor the parent's mapping changed.
 */
#include "kinemo/base/BDAffine.h"

#include <cmath>
#include <cstring>

#include "kinemo/util/UtSimd.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if KINEMO_AVX2_FORMS
#include <immintrin.h>
#endif

#include "kinemo/base/AffineEnt.h"
#include "kinemo/base/BDAffineContext.h"
#include "kinemo/id/BaseDataID.h"
#include "kinemo/io/BReader.h"
#include "kinemo/io/ObjectPattern.h"
#include "kinemo/memory/UtMemory.h"
#include "kinemo/model/CachedIndex.h"
#include "kinemo/model/ModelContext.h"
#include "kinemo/param/GeneralSum.h"
#include "kinemo/param/PivotManager.h"
#include "kinemo/param/UtInterpolate.h"
#include "kinemo/util/UtDebug.h"
#include "kinemo/util/UtMath.h"

namespace kinemo {

namespace {

// The five numbers of a key value that are blended; the mirror flags are not.
typedef float AffineEnt::*AffineField;
// Member pointers let the same blend code run once per number over one set of corners; a new
// blended number needs an entry here.
const AffineField BLENDED_FIELDS[] = {&AffineEnt::originX, &AffineEnt::originY, &AffineEnt::scaleX,
                                      &AffineEnt::scaleY, &AffineEnt::rotationDeg};

// Most corners the unrolled blends use (four parameters between pivots).
const int UNROLLED_CORNER_LIMIT = 16;

// Probe lengths: a rotation deformer's local space is in its parent's units, a
// warp deformer's local space is the unit square.
const float PROBE_UNDER_ROTATION = -10.0f;
// A tenth of the unit square keeps the probe near the origin it starts from; a step of -10 would
// land ten squares away.
const float PROBE_UNDER_WARP = -0.1f;

// Gives exactly a at t = 0; at t = 1 rounding can leave the result slightly off b.
inline float lerp(float a, float b, float t) {
    return a + (b - a) * t;
}

// lerp over parameter 0 of the pairs (0, 1) and (2, 3), then lerp over parameter 1.
float blendQuad(AffineEnt* const* corners, AffineField field, const float* t) {
    // Bit 0 of a corner's number picks the side of parameter 0, bit 1 the side of parameter 1.
    // Values 0, 10, 20, 30 with t = (0.5, 0.25) give lower 5 and upper 25, and so 10.
    float lower = lerp(corners[0]->*field, corners[1]->*field, t[0]);
    float upper = lerp(corners[2]->*field, corners[3]->*field, t[0]);
    return lerp(lower, upper, t[1]);
}

// (1 - t2) * first quad + t2 * second quad.
float blendEight(AffineEnt* const* corners, AffineField field, const float* t) {
    return (1.0f - t[2]) * blendQuad(corners, field, t) + t[2] * blendQuad(corners + 4, field, t);
}

// (1 - t3) * first eight + t3 * second eight.
float blendSixteen(AffineEnt* const* corners, AffineField field, const float* t) {
    return (1.0f - t[3]) * blendEight(corners, field, t) + t[3] * blendEight(corners + 8, field, t);
}

float blendUnrolled(AffineEnt* const* corners, int n, AffineField field, const float* t) {
    // The caller passes n from 1 to 4 and 2^n corners, so the default branch stands for n = 4.
    switch (n) {
        case 1:
            return lerp(corners[0]->*field, corners[1]->*field, t[0]);
        case 2:
            return blendQuad(corners, field, t);
        case 3:
            return blendEight(corners, field, t);
        default:
            return blendSixteen(corners, field, t);
    }
}

#if KINEMO_AVX2_FORMS
// mapPacked for numPts points, a multiple of four, four per AVX2 register,
// each lane as in the SSE2 loop.
KINEMO_AVX2_FUNCTION void mapPackedWide(const float* src, float* dst, int numPts, float m00, float m01,
                                        float m10, float m11, float originX, float originY) {
    // The factors alternate between the x row and the y row, so one pass yields both coordinates:
    // lane 0 becomes m00 * x0 + m01 * y0 and lane 1 becomes m10 * x0 + m11 * y0.
    const __m256 xFactors = _mm256_setr_ps(m00, m10, m00, m10, m00, m10, m00, m10);
    const __m256 yFactors = _mm256_setr_ps(m01, m11, m01, m11, m01, m11, m01, m11);
    const __m256 origins =
        _mm256_setr_ps(originX, originY, originX, originY, originX, originY, originX, originY);
    for (int point = 0; point < numPts; point += 4) {
        const __m256 quad = _mm256_loadu_ps(src + 2 * point);  // x0 y0 x1 y1 | x2 y2 x3 y3
        // This shuffle works inside each 128-bit half, which suits whole points: the result is x0
        // x0 x1 x1 | x2 x2 x3 x3.
        const __m256 xs = _mm256_shuffle_ps(quad, quad, _MM_SHUFFLE(2, 2, 0, 0));
        const __m256 ys = _mm256_shuffle_ps(quad, quad, _MM_SHUFFLE(3, 3, 1, 1));
        const __m256 sums = _mm256_add_ps(_mm256_mul_ps(xFactors, xs), _mm256_mul_ps(yFactors, ys));
        // All four points were loaded before this store, so writing over src when dst is the same
        // buffer does no harm.
        _mm256_storeu_ps(dst + 2 * point, _mm256_add_ps(sums, origins));
    }
}
#endif

// dst[2i] = (m00 x + m01 y) + originX and dst[2i + 1] = (m10 x + m11 y) + originY
// for the numPts packed points of src, which is dst or does not overlap it.
// With SSE2 two points go through one register; every lane does the scalar
// loop's operations in its order (products, their sum, then the origin;
// nothing fused), so both give the same bits.
void mapPackedNarrow(const float* src, float* dst, int numPts, float m00, float m01, float m10, float m11,
                     float originX, float originY) {
    // Shared by both loops: the scalar one picks up where the SSE2 one stopped, for an odd last
    // point, or does all points without SSE2.
    int point = 0;
#if defined(__SSE2__)
    const __m128 xFactors = _mm_setr_ps(m00, m10, m00, m10);
    const __m128 yFactors = _mm_setr_ps(m01, m11, m01, m11);
    const __m128 origins = _mm_setr_ps(originX, originY, originX, originY);
    for (; point + 2 <= numPts; point += 2) {
        const __m128 pair = _mm_loadu_ps(src + 2 * point);  // x0 y0 x1 y1
        const __m128 xs = _mm_shuffle_ps(pair, pair, _MM_SHUFFLE(2, 2, 0, 0));
        const __m128 ys = _mm_shuffle_ps(pair, pair, _MM_SHUFFLE(3, 3, 1, 1));
        const __m128 sums = _mm_add_ps(_mm_mul_ps(xFactors, xs), _mm_mul_ps(yFactors, ys));
        _mm_storeu_ps(dst + 2 * point, _mm_add_ps(sums, origins));
    }
#endif
    for (; point < numPts; ++point) {
        // Both coordinates are read before either is written, because dst may be src and the new y
        // still needs the old x.
        const float x = src[2 * point];
        const float y = src[2 * point + 1];
        dst[2 * point] = (m00 * x + m01 * y) + originX;
        dst[2 * point + 1] = (m10 * x + m11 * y) + originY;
    }
}

// mapPackedNarrow, with the points up to the last multiple of four in the AVX2
// form where the processor has it; the same bits either way.
void mapPacked(const float* src, float* dst, int numPts, float m00, float m01, float m10, float m11,
               float originX, float originY) {
#if KINEMO_AVX2_FORMS
    if (UtSimd::useAvx2() && numPts >= 4) {
        // Rounds down to a multiple of four: of 11 points 8 go through the wide form, the pointers
        // move on by 16 floats and 3 points are left for the narrow one.
        const int wideCount = numPts & ~3;
        mapPackedWide(src, dst, wideCount, m00, m01, m10, m11, originX, originY);
        src += 2 * wideCount;
        dst += 2 * wideCount;
        numPts -= wideCount;
    }
#endif
    mapPackedNarrow(src, dst, numPts, m00, m01, m10, m11, originX, originY);
}

// Maps one (x, y) pair in place through a deformer.
inline void mapPoint(ModelContext& ctx, IBaseData* target, IBaseContext* targetCtx, float* point) {
    // The point is both source and destination, so the deformer's transformPoints has to work in
    // place.
    target->transformPoints(ctx, targetCtx, point, point, 1, 0, 2);
}

}  // namespace

// Both pointers stay null until readV2 or initDirect fills them; setupInterpolate does nothing
// while either is missing.
BDAffine::BDAffine() : pivotManager(nullptr), affines(nullptr) {}

BDAffine::~BDAffine() {
    delete pivotManager;
    deleteAffines();
}

// The list owns its key frames, so they are deleted before the list itself. Calling this with no
// list is harmless.
void BDAffine::deleteAffines() {
    if (affines == nullptr) return;
    for (int i = affines->size() - 1; i >= 0; --i) delete (*affines)[i];
    delete affines;
    affines = nullptr;
}

// The calls follow the order of the record: base fields, pivots, key frames, opacities. Each one
// moves the stream on, so they cannot be swapped.
void BDAffine::readV2(BReader& reader, MemoryParam* memParam) {
    IBaseData::readV2(reader, memParam);
    pivotManager = reader.readRecord<PivotManager>(memParam, PivotManager::CLASS_NO);
    ObjectPattern keyValuePattern = ObjectPattern::record(AffineEnt::CLASS_NO);
    affines = reader.readRecordVector<AffineEnt>(memParam, keyValuePattern);
    readV2_opacity(reader, memParam);
}

// Prepares an empty deformer that is built in code, with addAffine supplying the key frames
// afterwards. A repeated call drops the earlier pivots and key frames first.
void BDAffine::initDirect(MemoryParam* memParam) {
    delete pivotManager;
    pivotManager = new (memParam) PivotManager();
    if (pivotManager != nullptr) pivotManager->initDirect(memParam);
    deleteAffines();
    affines = new (memParam) LDVector<AffineEnt*>(memParam);
}

// Takes ownership: without a list to hold it, the key frame is deleted at once. The position in
// the list is what the pivot table's corner indices refer to, so the order of the calls matters.
void BDAffine::addAffine(AffineEnt* affine) {
    if (affine == nullptr) return;
    if (affines == nullptr) {
        delete affine;
        return;
    }
    affines->push_back(affine);
}

IBaseContext* BDAffine::init(ModelContext& ctx) {
    BDAffineContext* context = new (ctx.memoryParam) BDAffineContext(this);
    if (context == nullptr) return nullptr;
    context->interpolatedAffine = new (ctx.memoryParam) AffineEnt();
    bool complete = context->interpolatedAffine != nullptr;
    // The second frame exists only for a deformer that has to pass through a parent.
    // transformPoints takes a null here as the sign to use the blended frame directly.
    if (needTransform()) {
        context->transformedAffine = new (ctx.memoryParam) AffineEnt();
        complete = complete && context->transformedAffine != nullptr;
    }
    if (!complete) {
        delete context;
        return nullptr;
    }
    return context;
}

void BDAffine::setupInterpolate(ModelContext& ctx, IBaseContext* context) {
    if (pivotManager == nullptr || affines == nullptr || affines->size() == 0) return;
    // With unchanged parameters the blended frame, the opacity and keyValueVersion all stay as the
    // last blend left them.
    if (!pivotManager->checkParamUpdated(ctx)) return;
    BDAffineContext* affineContext = static_cast<BDAffineContext*>(context);

    // One search serves the opacity and the key values.
    bool outOfRange = false;
    // n is the number of parameters that lie between two pivots. The corner indices and weights
    // stay in the temporary tables of ctx, so no other search may come between this call and the
    // two blends.
    const int n = UtInterpolate::locateCorners(ctx, *pivotManager, &outOfRange);
    affineContext->outOfRange = outOfRange;
    blendOpacity(ctx, n, affineContext);
    blendKeyValues(ctx, n, *affineContext->interpolatedAffine);
    // setupTransform compares this counter with the one it last used and so learns that the frame
    // has to be mapped again.
    ++affineContext->keyValueVersion;
}

void BDAffine::blendKeyValues(ModelContext& ctx, int n, AffineEnt& blended) {
    const unsigned short* cornerIndex = ctx.tmpPivotTableIndices;
    const float* t = ctx.tmpPivotWeights;
    AffineEnt* firstCorner = (*affines)[cornerIndex[0]];

    // No parameter lies between pivots, so a single key frame applies and is copied without any
    // arithmetic.
    if (n <= 0) {
        blended.init(*firstCorner);
    } else if (n < 5) {
        AffineEnt* corners[UNROLLED_CORNER_LIMIT];
        // Gives 2, 4, 8 or 16 corners for n = 1 to 4, which just fits the array.
        int cornerCount = 1 << n;
        for (int corner = 0; corner < cornerCount; ++corner)
            corners[corner] = (*affines)[cornerIndex[corner]];
        for (AffineField field : BLENDED_FIELDS) blended.*field = blendUnrolled(corners, n, field, t);
    } else {
        // From five parameters on, each corner gets one weight up front, and each field is the
        // weighted sum over all corners.
        int cornerCount = generalCornerCount(n);
        GeneralSumScratch scratch(cornerCount, sizeof(AffineEnt*));
        if (!scratch.ok()) {
            // Without scratch memory the first corner stands in for the blend, so the frame still
            // holds a complete key value.
            blended.init(*firstCorner);
        } else {
            AffineEnt** corners = scratch.valuesAs<AffineEnt*>();
            for (int corner = 0; corner < cornerCount; ++corner) {
                scratch.weights[corner] = generalCornerWeight(corner, n, t);
                corners[corner] = (*affines)[cornerIndex[corner]];
            }
            for (AffineField field : BLENDED_FIELDS) {
                float sum = 0.0f;
                for (int corner = 0; corner < cornerCount; ++corner)
                    sum = sum + scratch.weights[corner] * (corners[corner]->*field);
                blended.*field = sum;
            }
        }
    }
    // Flags cannot be mixed, so the first corner decides: at t = 0.9 towards a mirrored key frame
    // the result is still unmirrored if the first one is.
    blended.reflectX = firstCorner->reflectX;
    blended.reflectY = firstCorner->reflectY;
}

void BDAffine::setupTransform(ModelContext& ctx, IBaseContext* context) {
    BDAffineContext* affineContext = static_cast<BDAffineContext*>(context);
    AffineEnt* blended = affineContext->interpolatedAffine;
    affineContext->available = true;

    if (!needTransform()) {
        // With no parent to pass through, the deformer's own scale and opacity start the products
        // that its children continue.
        affineContext->totalScale = blended->scaleX;
        affineContext->totalOpacity = affineContext->interpolatedOpacity;
        // The blended frame is what transformPoints uses.
        if (ctx.needSetup || affineContext->mappedKeyValueVersion != affineContext->keyValueVersion) {
            // Raising mappingVersion makes the children, which remember the number they last saw,
            // carry their own frames again.
            affineContext->mappedKeyValueVersion = affineContext->keyValueVersion;
            ++affineContext->mappingVersion;
        }
        return;
    }
    int parentIndex = findParentIndex(ctx, *affineContext);
    if (parentIndex < 0) {
        // Only the flag changes here; the frame, the sums and the mapping version keep their last
        // values.
        affineContext->available = false;
        return;
    }
    IBaseData* parent = ctx.getBaseData(parentIndex);
    IBaseContext* parentContext = ctx.getBaseContext(parentIndex);
    // A parent identifier given after init leaves no frame for canvas space.
    if (parent == nullptr || parentContext == nullptr || affineContext->transformedAffine == nullptr) {
        affineContext->available = false;
        return;
    }
    // The frame is carried again in a setup pass, after a carry that found no direction, after a
    // new blend, or when the parent's mapping has moved on. Otherwise the probing through the
    // parent is saved.
    if (ctx.needSetup || !affineContext->frameCarried ||
        affineContext->mappedKeyValueVersion != affineContext->keyValueVersion ||
        affineContext->mappedParentVersion != parentContext->mappingVersion) {
        // A false result is stored, so the next frame tries again even if no version has changed
        // by then.
        affineContext->frameCarried = carryFrameThroughParent(ctx, parent, parentContext, *affineContext);
        affineContext->mappedKeyValueVersion = affineContext->keyValueVersion;
        affineContext->mappedParentVersion = parentContext->mappingVersion;
        // Passes the change down the chain: a child whose own key values stand still sees this
        // number move and follows.
        ++affineContext->mappingVersion;
    } else {
        // Neither the blended frame nor the parent's mapping changed: the carried
        // frame stays; only the sums along the chain are taken again.
        takeChainSums(parentContext, *affineContext);
    }
    // The frame is carried even when the parent cannot be used this frame; only
    // the flag tells the children.
    affineContext->available = parentContext->available && !parentContext->outOfRange;
}

int BDAffine::findParentIndex(ModelContext& ctx, BDAffineContext& context) {
    const int parentIndex =
        cachedIndex(&context.tmpBaseDataIndex, [&] { return ctx.getBaseDataIndex(targetBaseDataID); });
    if (parentIndex < 0) UtDebug::error("Target BaseData[%s] is not available", targetBaseDataID->c_str());
    return parentIndex;
}

// Turns the blended frame into one that maps straight to the parent's output space, so points need
// not pass through each ancestor. Returns whether the parent's turn could be measured; the frame
// is filled in either way.
bool BDAffine::carryFrameThroughParent(ModelContext& ctx, IBaseData* parent, IBaseContext* parentContext,
                                       BDAffineContext& context) {
    AffineEnt* blended = context.interpolatedAffine;
    AffineEnt* transformed = context.transformedAffine;

    float origin[2] = {blended->originX, blended->originY};
    float probeLength = (parent->getType() == TYPE_AFFINE) ? PROBE_UNDER_ROTATION : PROBE_UNDER_WARP;
    float probe[2] = {0.0f, probeLength};
    float mappedProbe[2];
    // When the parent maps every probe onto the origin there is no turn to measure:
    // the frame keeps its own rotation.
    double parentTurn = 0.0;
    // Has to come before the origin is mapped in place below, since the probe starts from the
    // origin in the parent's local space.
    const bool directionFound = getDirectionOnDst(ctx, parent, parentContext, origin, probe, mappedProbe);
    if (directionFound) parentTurn = UtMath::getAngleNotAbs(probe, mappedProbe);

    mapPoint(ctx, parent, parentContext, origin);
    transformed->originX = origin[0];
    transformed->originY = origin[1];
    transformed->scaleX = blended->scaleX;
    transformed->scaleY = blended->scaleY;
    // The parent's turn at this origin is folded into the angle. A warp parent can turn
    // differently from place to place, so the value holds for this origin only.
    transformed->rotationDeg = blended->rotationDeg - (float)parentTurn * UtMath::RAD_TO_DEG_F;

    // A parent total of 2 and an own scale of 1.5 give 3. The product is kept in the context,
    // while the frame keeps just its own scale.
    context.totalScale = parentContext->totalScale * transformed->scaleX;
    context.totalOpacity = parentContext->totalOpacity * context.interpolatedOpacity;
    transformed->reflectX = blended->reflectX;
    transformed->reflectY = blended->reflectY;
    return directionFound;
}

// A parent's opacity can change while its mapping stands still, so the products are taken again
// even when the frame is reused.
void BDAffine::takeChainSums(IBaseContext* parentContext, BDAffineContext& context) {
    // The comparison that follows looks at bits, not values: an unchanged NaN counts as equal and
    // does not raise the version in each frame, while 0 against -0 counts as a change.
    const float totalScale = parentContext->totalScale * context.transformedAffine->scaleX;
    // The scale is part of the mapping: children must see when it changes.
    if (std::memcmp(&totalScale, &context.totalScale, sizeof totalScale) != 0) ++context.mappingVersion;
    context.totalScale = totalScale;
    context.totalOpacity = parentContext->totalOpacity * context.interpolatedOpacity;
}

// Finds where the target sends a direction by mapping origin and a point dir away from it and
// taking the difference. If both land on the same spot, it tries the opposite side and then a
// tenth of the length: a dir of length 10 is tried at 10, 1, 0.1 and so on, up to
// DIRECTION_ATTEMPTS rounds. out is written only when the result is true.
bool BDAffine::getDirectionOnDst(ModelContext& ctx, IBaseData* target, IBaseContext* targetCtx, float* origin,
                                 float* dir, float* out) {
    // Works on a copy because mapPoint overwrites its argument, while the probes below still start
    // from the unmapped origin.
    float mappedOrigin[2] = {origin[0], origin[1]};
    mapPoint(ctx, target, targetCtx, mappedOrigin);

    float probeScale = 1.0f;
    for (int attempt = 0; attempt < DIRECTION_ATTEMPTS; ++attempt) {
        float forward[2] = {origin[0] + probeScale * dir[0], origin[1] + probeScale * dir[1]};
        mapPoint(ctx, target, targetCtx, forward);
        float forwardX = forward[0] - mappedOrigin[0];
        float forwardY = forward[1] - mappedOrigin[1];
        if (forwardX != 0.0f || forwardY != 0.0f) {
            out[0] = forwardX;
            out[1] = forwardY;
            return true;
        }

        float backward[2] = {origin[0] - probeScale * dir[0], origin[1] - probeScale * dir[1]};
        mapPoint(ctx, target, targetCtx, backward);
        float backwardX = backward[0] - mappedOrigin[0];
        float backwardY = backward[1] - mappedOrigin[1];
        if (backwardX != 0.0f || backwardY != 0.0f) {
            // The step went against dir, so its image is turned round: a backward difference of
            // (0, 4) is reported as (0, -4).
            out[0] = -backwardX;
            out[1] = -backwardY;
            return true;
        }
        probeScale = probeScale * 0.1f;
    }
    UtDebug::print("failed to transform BDAffine\n");
    return false;
}

void BDAffine::transformPoints(ModelContext& /*ctx*/, IBaseContext* context, float* src, float* dst,
                               int numPts, int ptOffset, int ptStep) {
    BDAffineContext* affineContext = static_cast<BDAffineContext*>(context);
    // The carried frame wins where there is one, so setupTransform must have filled it before
    // points are mapped.
    AffineEnt* frame = (affineContext->transformedAffine != nullptr) ? affineContext->transformedAffine
                                                                     : affineContext->interpolatedAffine;

    double angle = UtMath::DEG_TO_RAD_F * frame->rotationDeg;
    float sine = (float)sin(angle);
    float cosine = (float)cos(angle);
    // The frame's own scale is not read here, since totalScale already contains it together with
    // the parent's total.
    float scale = affineContext->totalScale;
    float mirrorX = frame->reflectX ? -1.0f : 1.0f;
    float mirrorY = frame->reflectY ? -1.0f : 1.0f;
    // The mirror signs flip whole columns, so mirroring acts on the local axes before the turn. At
    // 90 degrees, scale 2 and no mirror, the local point (1, 0) lands at the origin plus (0, 2);
    // with reflectX it lands at the origin plus (0, -2).
    float m00 = (cosine * scale) * mirrorX;
    float m01 = (-sine * scale) * mirrorY;
    float m10 = (sine * scale) * mirrorX;
    float m11 = (cosine * scale) * mirrorY;
    float originX = frame->originX;
    float originY = frame->originY;

    // The packed form loads several points before it stores them, so the buffers must be identical
    // or fully apart. For 10 points, dst = src + 20 qualifies, while dst = src + 2 goes to the
    // loop below, as does any layout with gaps between points.
    if (ptOffset == 0 && ptStep == 2 && (src == dst || src + 2 * numPts <= dst || dst + 2 * numPts <= src)) {
        mapPacked(src, dst, numPts, m00, m01, m10, m11, originX, originY);
        return;
    }
    // Offset and step count floats: 3 points at offset 2 and step 5 end at 15 and touch indices 2,
    // 7 and 12 with their neighbours. Other floats in dst stay as they are. ptOffset must be below
    // ptStep, or the last point would be missed.
    int end = numPts * ptStep;
    for (int i = ptOffset; i < end; i += ptStep) {
        float x = src[i];
        float y = src[i + 1];
        dst[i] = (m00 * x + m01 * y) + originX;
        dst[i + 1] = (m10 * x + m11 * y) + originY;
    }
}

}  // namespace kinemo
