#include "kinemo/draw/DDTexture.h"

#include <climits>
#include <cmath>

#include "kinemo/Kinemo.h"
#include "kinemo/base/IBaseContext.h"
#include "kinemo/base/IBaseData.h"
#include "kinemo/draw/DDTextureContext.h"
#include "kinemo/graphics/DrawParam.h"
#include "kinemo/id/BaseDataID.h"
#include "kinemo/id/DrawDataID.h"
#include "kinemo/io/BReader.h"
#include "kinemo/io/ObjectPattern.h"
#include "kinemo/memory/MemoryParam.h"
#include "kinemo/memory/UtMemory.h"
#include "kinemo/model/CachedIndex.h"
#include "kinemo/model/ModelContext.h"
#include "kinemo/param/PivotManager.h"
#include "kinemo/param/UtInterpolate.h"
#include "kinemo/util/UtDebug.h"

namespace kinemo {

namespace {

// Whether the count floats from values are all finite (null with count 0: yes).
bool allFinite(const float* values, int count) {
    if (count > 0 && values == nullptr) return false;
    for (int i = 0; i < count; ++i) {
        if (!std::isfinite(values[i])) return false;
    }
    return true;
}

// Format version from which a mesh carries option bits.
const int OPTION_FLAG_FORMAT_VERSION = 8;

// unchangedCount at which a double-buffered mesh stops blending.
const unsigned char UNCHANGED_SETTLED = 2;

// Selects GPU memory of memParam for as long as the object lives, then the type
// that was current before.
class GpuAllocation {
public:
    explicit GpuAllocation(MemoryParam* memParam)
        : memParam(memParam),
          savedType(memParam != nullptr ? memParam->getCurAllocType() : LDAllocator::MAIN) {
        if (memParam != nullptr) memParam->selectAllocType(LDAllocator::GPU);
    }
    ~GpuAllocation() {
        if (memParam != nullptr) memParam->selectAllocType(savedType);
    }

private:
    MemoryParam* memParam;        // not owned
    LDAllocator::Type savedType;  // type to select again
};

// A vertex array of pointFloatCount floats; null for a count of 0 or below.
float* allocatePoints(MemoryParam* memParam, int pointFloatCount) {
    if (pointFloatCount <= 0) return nullptr;
    return static_cast<float*>(
        UtMemory::malloc_exe(memParam, static_cast<unsigned int>(pointFloatCount) * sizeof(float)));
}

}  // namespace

int DDTexture::INSTANCE_COUNT = 0;

DDTexture::DDTexture()
    : textureNo(-1),
      numPts(0),
      numPolygons(0),
      optionFlag(0),
      optionValue(0),
      indexArray(nullptr),
      pivotPoints(nullptr),
      uvs(nullptr),
      colorCompositionType(COLOR_COMPOSITION_NORMAL),
      culling(true),
      indexArrayCount(0),
      uvsCount(0),
      largestIndex(0) {
    ++INSTANCE_COUNT;
}

DDTexture::~DDTexture() {
    --INSTANCE_COUNT;
    freeArrays();
}

void DDTexture::freeArrays() {
    UtMemory::free_exe(indexArray);
    indexArray = nullptr;
    indexArrayCount = 0;
    largestIndex = 0;
    if (pivotPoints != nullptr) {
        for (int i = pivotPoints->size() - 1; i >= 0; --i) UtMemory::free_exe((*pivotPoints)[i]);
        delete pivotPoints;
        pivotPoints = nullptr;
    }
    UtMemory::free_exe(uvs);
    uvs = nullptr;
    uvsCount = 0;
}

// ---- Reading -------------------------------------------------------------------

void DDTexture::readV2(BReader& reader, MemoryParam* memParam) {
    IDrawData::readV2(reader, memParam);
    textureNo = reader.readInt();
    numPts = reader.readInt();
    numPolygons = reader.readInt();
    readMeshArrays(reader, memParam);
    readOptions(reader);
}

void DDTexture::readMeshArrays(BReader& reader, MemoryParam* memParam) {
    freeArrays();
    {
        GpuAllocation gpu(memParam);
        indexArray = reader.readUShortArrayObject(memParam, &indexArrayCount);
    }
    // Found while the indices are still in the cache, for the loader's check
    // that every one is below the vertex count.
    const unsigned short* indices = indexArray;
    const int indexCount = indices != nullptr ? indexArrayCount : 0;
    unsigned short largest = 0;
    for (int k = 0; k < indexCount; ++k) largest = indices[k] > largest ? indices[k] : largest;
    largestIndex = largest;
    // Every key form must hold one (x, y) pair per vertex; one of another length
    // is dropped and leaves a null entry, which the loader's checks report.
    ObjectPattern keyFormPattern = ObjectPattern::array(ObjectKind::FLOAT_ARRAY, getPointFloatCount());
    pivotPoints = reader.readFloatArrayVector(memParam, keyFormPattern);
    {
        GpuAllocation gpu(memParam);
        uvs = reader.readFloatArrayObject(memParam, &uvsCount);
    }
}

void DDTexture::readOptions(BReader& reader) {
    optionFlag = 0;
    if (reader.getFormatVersion() < OPTION_FLAG_FORMAT_VERSION) return;

    optionFlag = reader.readInt();
    if (optionFlag == 0) return;
    if ((optionFlag & OPTION_FLAG_HAS_VALUE) != 0) optionValue = reader.readInt();
    colorCompositionType = (optionFlag & OPTION_FLAG_COMPOSITION_MASK) >> OPTION_FLAG_COMPOSITION_SHIFT;
    if ((optionFlag & OPTION_FLAG_NO_CULLING) != 0) culling = false;
}

void DDTexture::initDirect(MemoryParam* memParam) {
    PivotManager* manager = new (memParam) PivotManager();
    if (manager != nullptr) manager->initDirect(memParam);
    setPivotManager(manager);
}

int DDTexture::getPointFloatCount() const {
    // A vertex array is allocated as 8 x numPts bytes, which must fit in an int.
    if (numPts < 0 || numPts > INT_MAX / 8) return -1;
    return 2 * numPts;
}

// ---- Runtime -------------------------------------------------------------------

IDrawContext* DDTexture::init(ModelContext& ctx) {
    MemoryParam* memParam = ctx.getMemoryParam();
    DDTextureContext* context = new (memParam) DDTextureContext(this);
    if (context == nullptr) return nullptr;

    const int pointFloatCount = getPointFloatCount();
    bool allocated = true;
    {
        GpuAllocation gpu(memParam);
        context->interpolatedPoints = allocatePoints(memParam, pointFloatCount);
        allocated = allocated && (context->interpolatedPoints != nullptr || pointFloatCount <= 0);
        if (needTransform()) {
            context->transformedPoints = allocatePoints(memParam, pointFloatCount);
            allocated = allocated && (context->transformedPoints != nullptr || pointFloatCount <= 0);
        }
        if (Kinemo::flag_vertexDoubleBufferEnabled) {
            context->drawPoints = allocatePoints(memParam, pointFloatCount);
            context->doubleBuffered = true;
            allocated = allocated && (context->drawPoints != nullptr || pointFloatCount <= 0);
        }
    }
    if (!allocated) {
        delete context;
        return nullptr;
    }
    return context;
}

bool DDTexture::needsBlend(ModelContext& ctx, DDTextureContext* context) {
    if (pivotManager->checkParamUpdated(ctx)) {
        context->unchangedCount = 0;
        return true;
    }
    return countUnchangedFrame(context);
}

bool DDTexture::countUnchangedFrame(DDTextureContext* context) {
    context->unchangedCount = static_cast<unsigned char>(context->unchangedCount + 1);
    // Single buffered, the one array keeps last frame's vertices.
    if (!context->doubleBuffered) return false;
    // Double buffered, the first unchanged frame blends into the other array too.
    if (context->unchangedCount <= 1) return true;
    context->unchangedCount = UNCHANGED_SETTLED;
    return false;
}

void DDTexture::setupInterpolate(ModelContext& ctx, IDrawContext* drawContext) {
    DDTextureContext* context = static_cast<DDTextureContext*>(drawContext);
    if (!needsBlend(ctx, context)) return;

    const int n = interpolateDrawOrderAndOpacity(ctx, context);
    if (context->outOfRange) return;
    UtInterpolate::blendPoints(ctx, n, numPts, *pivotPoints, context->interpolatedPoints, 0, 2);
    // A frame that only repeats the blend for the second array of double
    // buffering gives the same vertices.
    if (context->unchangedCount == 0) ++context->pointsVersion;
}

void DDTexture::setupTransform(ModelContext& ctx, IDrawContext* drawContext) {
    DDTextureContext* context = static_cast<DDTextureContext*>(drawContext);
    if (!context->outOfRange) {
        IDrawData::setupTransform(ctx, context);
        if (needTransform()) transformThroughParent(ctx, context);
    } else {
        context->sameInputMappings = 0;
    }
    chooseOutputArray(context);
}

void DDTexture::repeatSettledFrame(ModelContext&, IDrawContext* drawContext) {
    DDTextureContext* context = static_cast<DDTextureContext*>(drawContext);
    // Such a frame changed no parameter and needs no set-up, so no key value moved.
    countUnchangedFrame(context);
    chooseOutputArray(context);
}

void DDTexture::transformThroughParent(ModelContext& ctx, DDTextureContext* context) {
    const int parentIndex =
        cachedIndex(&context->tmpBaseDataIndex, [&] { return ctx.getBaseDataIndex(targetBaseDataID); });
    if (parentIndex < 0 || parentIndex >= ctx.baseDataList->size()) {
        UtDebug::error("Target BaseData[%s] is not available.", targetBaseDataID->c_str());
        context->available = false;
        context->sameInputMappings = 0;
        return;
    }

    IBaseData* parent = ctx.getBaseData(parentIndex);
    IBaseContext* parentContext = ctx.getBaseContext(parentIndex);
    if (parent == nullptr || parentContext == nullptr || parentContext->outOfRange) {
        context->available = false;
        context->sameInputMappings = 0;
    } else {
        mapThroughParent(ctx, parent, parentContext, context);
        context->available = true;
    }
    if (parentContext != nullptr) context->baseOpacity = parentContext->totalOpacity;
}

void DDTexture::mapThroughParent(ModelContext& ctx, IBaseData* parent, IBaseContext* parentContext,
                                 DDTextureContext* context) {
    const bool sameInputs = !ctx.needSetup && context->mappedPointsVersion == context->pointsVersion &&
                            context->mappedParentVersion == parentContext->mappingVersion;
    if (!sameInputs) {
        context->mappedPointsVersion = context->pointsVersion;
        context->mappedParentVersion = parentContext->mappingVersion;
        context->sameInputMappings = 0;
    }
    // The array this frame writes into already holds these inputs' vertices
    // once every array the frames rotate through has been written with them.
    const unsigned char arraysToFill = context->doubleBuffered ? 2 : 1;
    if (context->sameInputMappings >= arraysToFill) return;
    parent->transformPoints(ctx, parentContext, context->interpolatedPoints, context->transformedPoints,
                            numPts, 0, 2);
    ++context->sameInputMappings;
}

void DDTexture::chooseOutputArray(DDTextureContext* context) {
    float* previousDrawPoints = context->drawPoints;
    if (needTransform()) {
        context->drawPoints = context->transformedPoints;
        if (context->doubleBuffered) context->transformedPoints = previousDrawPoints;
    } else {
        context->drawPoints = context->interpolatedPoints;
        if (context->doubleBuffered) context->interpolatedPoints = previousDrawPoints;
    }
}

void DDTexture::draw(DrawParam& drawParam, ModelContext&, IDrawContext* drawContext) {
    DDTextureContext* context = static_cast<DDTextureContext*>(drawContext);
    if (context->outOfRange) return;

    if (textureNo < 0) textureNo = 1;
    const float opacity = (context->interpolatedOpacity * context->partsOpacity) * context->baseOpacity;
    // NaN or infinity (from a damaged key form, or a chain of deformers whose
    // finite scales overflow) would reach the renderer: such a frame draws nothing.
    if (!drawnValuesFinite(context, opacity)) return;
    drawParam.culling = culling;
    drawParam.drawTexture(textureNo, numPolygons * 3, numPts, indexArray, context->drawPoints, uvs, opacity,
                          colorCompositionType);
}

bool DDTexture::drawnValuesFinite(DDTextureContext* context, float opacity) {
    if (!context->uvsChecked) {
        context->uvsFinite = allFinite(uvs, uvsCount);
        context->uvsChecked = true;
    }
    const bool finite = std::isfinite(opacity) && context->uvsFinite &&
                        (numPts <= 0 || allFinite(context->drawPoints, 2 * numPts));
    if (!finite && !context->nonFiniteReported) {
        UtDebug::warning(
            "Drawable[%s] is not drawn: its points, texture coordinates or opacity are not finite.",
            drawDataID != nullptr ? drawDataID->c_str() : "");
        context->nonFiniteReported = true;
    }
    return finite;
}

int DDTexture::getType() {
    return TYPE_DD_TEXTURE;
}

void DDTexture::setZ_TestImpl(ModelContext&, IDrawContext*, float) {}

unsigned short* DDTexture::getIndexArray(int* polygonCount) {
    if (polygonCount != nullptr) *polygonCount = numPolygons;
    return indexArray;
}

}  // namespace kinemo
