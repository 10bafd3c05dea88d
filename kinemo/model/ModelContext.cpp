#include "kinemo/model/ModelContext.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

#include "kinemo/base/IBaseContext.h"
#include "kinemo/base/IBaseData.h"
#include "kinemo/draw/IDrawContext.h"
#include "kinemo/draw/IDrawData.h"
#include "kinemo/graphics/DrawParam.h"
#include "kinemo/id/BaseDataID.h"
#include "kinemo/memory/MemoryHolderFixed.h"
#include "kinemo/memory/MemoryParam.h"
#include "kinemo/memory/UtMemory.h"
#include "kinemo/model/AKinemoModel.h"
#include "kinemo/model/ModelImpl.h"
#include "kinemo/model/ParamDefFloat.h"
#include "kinemo/model/ParamDefSet.h"
#include "kinemo/model/ParamIndexMap.h"
#include "kinemo/model/PartsData.h"
#include "kinemo/model/PartsDataContext.h"
#include "kinemo/util/UtDebug.h"

namespace kinemo {

namespace {

// Limits of a parameter that a look-up creates because the model does not define it.
const float UNDEFINED_PARAM_MIN = -1000000.0f;
const float UNDEFINED_PARAM_MAX = 1000000.0f;

// Initial capacities of the scratch lists init orders the deformers with.
const int PENDING_DEFORMER_CAPACITY = 100;
const int PENDING_CONTEXT_CAPACITY = 400;

// Empties a list without giving its storage back, so a following build reuses it.
template <class T>
void emptyList(LDVector<T>* list) {
    list->updateSize(0, T(), false);
}

// Deletes the objects of a list from the last to the first and empties it.
template <class T>
void deleteElementsAndEmpty(LDVector<T*>* list) {
    for (int i = list->size() - 1; i >= 0; --i) {
        delete (*list)[i];
    }
    emptyList(list);
}

// Creates an empty list whose object comes from the temporary memory and whose
// storage comes from the context's pages.
template <class T>
LDVector<T>* newList(MemoryParam* memParam) {
    return new (memParam) LDVector<T>(memParam);
}

// A deformer's index under a key (the address of an identifier), sortable by key
// and then by index.
struct KeyedIndex {
    std::uintptr_t key;
    int index;
    bool operator<(const KeyedIndex& other) const {
        return key != other.key ? key < other.key : index < other.index;
    }
};

// A deformer's index with the pass that places it. The heap below keeps the
// smallest pass, then the smallest index, on top.
struct PassEntry {
    int pass;
    int index;
};
bool laterPlaced(const PassEntry& a, const PassEntry& b) {
    return a.pass != b.pass ? a.pass > b.pass : a.index > b.index;
}

bool entryBefore(const ModelContext::BaseDataIndexEntry& a, const ModelContext::BaseDataIndexEntry& b) {
    return a.idAddress != b.idAddress ? a.idAddress < b.idAddress : a.index < b.index;
}

std::uintptr_t keyOf(const BaseDataID* id) {
    return reinterpret_cast<std::uintptr_t>(id);
}

// Answers in order the indices of deformers (null entries skipped) parents first,
// exactly as repeated passes over the list would place them: a pass walks the list
// from the first deformer to the last and places each one not yet placed whose
// parent is the canvas (no parent, or canvasId) or the own identifier of a deformer
// already placed, also earlier in the same pass; the passes end when one places
// nothing. Running the passes costs a pass per level of the tree, which is a pass
// per deformer for a chain stored children first. Instead this computes the pass
// that places each deformer,
//   a child of the canvas: 1,
//   any other: the least, over the placed deformers p named like its parent, of
//              pass(p) when p lies before it in the list, else pass(p) + 1,
// by settling the deformers in (pass, index) order from a heap, and answers them in
// that order. Only the first deformer of an identifier to be settled can give that
// identifier's children their pass (any later one has a later pass or a later index
// in the same pass), so every child is offered a pass once: O(n log n) in all.
// Deformers that are never placed (a parent that names nothing, a cycle) are not
// answered.
void placeParentsFirst(LDVector<IBaseData*>& deformers, BaseDataID* canvasId, LDVector<int>& order) {
    const int count = deformers.size();
    MemoryParam* scratch = UtMemory::tmpMemoryParam;
    const int NOT_PLACED = count + 2;  // greater than any pass

    LDVector<int> pass(scratch, count, count, false);
    LDVector<char> placed(scratch, count, count, true);
    if (pass.size() != count || placed.size() != count) return;  // no scratch memory: nothing placed
    LDVector<PassEntry> heap(scratch);
    // Deformers that have a parent deformer, by the parent's identifier.
    LDVector<KeyedIndex> children(scratch);
    for (int i = 0; i < count; ++i) {
        pass[i] = NOT_PLACED;
        IBaseData* deformer = deformers[i];
        if (deformer == nullptr) continue;
        BaseDataID* parentId = deformer->getTargetBaseDataID();
        if (parentId == nullptr || parentId == canvasId) {
            pass[i] = 1;
            heap.push_back(PassEntry{1, i});
        } else {
            children.push_back(KeyedIndex{keyOf(parentId), i});
        }
    }
    std::make_heap(heap.getPtr(), heap.getPtr() + heap.size(), laterPlaced);
    std::sort(children.getPtr(), children.getPtr() + children.size());
    // Per identifier, marked on its first entry in children: its children were offered a pass.
    LDVector<char> offered(scratch, children.size(), children.size(), true);

    while (heap.size() > 0) {
        std::pop_heap(heap.getPtr(), heap.getPtr() + heap.size(), laterPlaced);
        PassEntry settled = heap[heap.size() - 1];
        heap.updateSize(heap.size() - 1, PassEntry(), false);
        if (placed[settled.index] || pass[settled.index] != settled.pass) continue;
        placed[settled.index] = 1;
        order.push_back(settled.index);

        BaseDataID* ownId = deformers[settled.index]->getBaseDataID();
        if (ownId == nullptr) continue;
        KeyedIndex* first = std::lower_bound(children.getPtr(), children.getPtr() + children.size(),
                                             KeyedIndex{keyOf(ownId), -1});
        KeyedIndex* end = children.getPtr() + children.size();
        if (first == end || first->key != keyOf(ownId) || offered[first - children.getPtr()]) continue;
        offered[first - children.getPtr()] = 1;
        for (KeyedIndex* child = first; child != end && child->key == keyOf(ownId); ++child) {
            int childIndex = child->index;
            if (placed[childIndex]) continue;
            int childPass = settled.index < childIndex ? settled.pass : settled.pass + 1;
            if (childPass >= pass[childIndex]) continue;
            pass[childIndex] = childPass;
            heap.push_back(PassEntry{childPass, childIndex});
            std::push_heap(heap.getPtr(), heap.getPtr() + heap.size(), laterPlaced);
        }
    }
}

}  // namespace

// ---- Construction and life -------------------------------------------------

ModelContext::ModelContext(AKinemoModel* model)
    : needSetup(true),
      model(model),
      initVersion(-1),
      paramIDList(nullptr),
      paramValues(nullptr),
      lastParamValues(nullptr),
      paramMinValues(nullptr),
      paramMaxValues(nullptr),
      savedParamValues(nullptr),
      paramUpdatedFlags(nullptr),
      paramIndexMap(nullptr),
      noParamChangedInUpdate(false),
      baseDataList(nullptr),
      drawDataList(nullptr),
      partsDataList(nullptr),
      baseContextList(nullptr),
      drawContextList(nullptr),
      partsContextList(nullptr),
      drawOrderFirst(nullptr),
      drawOrderLast(nullptr),
      drawNext(nullptr),
      usedOrderSlots(nullptr),
      drawOrderTableMin(0),
      baseDataIndexById(nullptr),
      baseDataIndexValid(false),
      memoryParam(nullptr),
      memoryHolderMain(nullptr),
      memoryHolderGPU(nullptr),
      quietUpdateCount(0),
      drawOrderMinBuilt(0),
      drawOrderMaxBuilt(-1) {
    MemoryParam* tmp = UtMemory::tmpMemoryParam;
    memoryHolderMain =
        new (tmp) MemoryHolderFixed(LDAllocator::MAIN, "ModelContext", MemoryHolderFixed::defaultPageSize);
    memoryHolderGPU =
        new (tmp) MemoryHolderFixed(LDAllocator::GPU, "ModelContext-GPU", MemoryHolderFixed::defaultPageSize);
    memoryParam = new (tmp) MemoryParam(memoryHolderMain, memoryHolderGPU);

    paramIDList = newList<ParamID*>(memoryParam);
    paramValues = newList<float>(memoryParam);
    lastParamValues = newList<float>(memoryParam);
    paramMinValues = newList<float>(memoryParam);
    paramMaxValues = newList<float>(memoryParam);
    savedParamValues = newList<float>(memoryParam);
    paramUpdatedFlags = newList<char>(memoryParam);
    paramIndexMap = new (memoryParam) ParamIndexMap(memoryParam);
    baseDataList = newList<IBaseData*>(memoryParam);
    drawDataList = newList<IDrawData*>(memoryParam);
    partsDataList = newList<PartsData*>(memoryParam);
    baseContextList = newList<IBaseContext*>(memoryParam);
    drawContextList = newList<IDrawContext*>(memoryParam);
    partsContextList = newList<PartsDataContext*>(memoryParam);
    drawOrderFirst = newList<unsigned short>(memoryParam);
    drawOrderLast = newList<unsigned short>(memoryParam);
    drawNext = newList<unsigned short>(memoryParam);
    usedOrderSlots = newList<int>(memoryParam);
    baseDataIndexById = newList<BaseDataIndexEntry>(memoryParam);
}

ModelContext::~ModelContext() {
    release();

    delete paramIDList;
    delete paramValues;
    delete lastParamValues;
    delete paramMinValues;
    delete paramMaxValues;
    delete savedParamValues;
    delete paramUpdatedFlags;
    delete paramIndexMap;
    delete baseDataList;
    delete drawDataList;
    delete partsDataList;
    delete baseContextList;
    delete drawContextList;
    delete partsContextList;
    delete drawOrderFirst;
    delete drawOrderLast;
    delete drawNext;
    delete usedOrderSlots;
    delete baseDataIndexById;

    delete memoryParam;
    delete memoryHolderMain;
    delete memoryHolderGPU;
}

void ModelContext::release() {
    deleteElementsAndEmpty(baseContextList);
    deleteElementsAndEmpty(drawContextList);
    deleteElementsAndEmpty(partsContextList);

    emptyList(paramIDList);
    emptyList(paramValues);
    emptyList(lastParamValues);
    emptyList(paramMinValues);
    emptyList(paramMaxValues);
    emptyList(savedParamValues);
    emptyList(paramUpdatedFlags);
    paramIndexMap->clear();
    emptyList(baseDataList);
    emptyList(drawDataList);
    emptyList(partsDataList);
    emptyList(drawOrderFirst);
    emptyList(drawOrderLast);
    emptyList(drawNext);
    emptyList(usedOrderSlots);
    emptyList(baseDataIndexById);
    baseDataIndexValid = false;
}

// ---- init --------------------------------------------------------------------

void ModelContext::init() {
    ++initVersion;
    // Every build after the first starts from nothing, also when the earlier one
    // had no parts: otherwise its parameters would be defined a second time.
    if (initVersion > 0) {
        release();
    }

    ModelImpl* modelImpl = (model != nullptr) ? model->getModelImpl() : nullptr;

    LDVector<IBaseData*> pendingDeformers(UtMemory::tmpMemoryParam, PENDING_DEFORMER_CAPACITY, 0, false);
    LDVector<IBaseContext*> pendingContexts(UtMemory::tmpMemoryParam, PENDING_CONTEXT_CAPACITY, 0, false);

    if (modelImpl != nullptr) {
        createPartContexts(modelImpl, pendingDeformers, pendingContexts);
    }
    orderDeformers(pendingDeformers, pendingContexts);
    baseDataIndexValid = false;
    if (modelImpl != nullptr) {
        addDefinedParams(modelImpl);
    }

    needSetup = true;
}

void ModelContext::createPartContexts(ModelImpl* modelImpl, LDVector<IBaseData*>& pendingDeformers,
                                      LDVector<IBaseContext*>& pendingContexts) {
    LDVector<PartsData*>* parts = modelImpl->getPartsDataList();
    if (parts == nullptr) return;

    for (int i = 0; i < parts->size(); ++i) {
        PartsData* part = (*parts)[i];
        if (part == nullptr) continue;
        PartsDataContext* partContext = part->init(*this);
        if (partContext == nullptr) continue;

        int partsIndex = partsDataList->size();
        partsDataList->push_back(part);
        partsContextList->push_back(partContext);
        createDeformerContexts(part, partsIndex, pendingDeformers, pendingContexts);
        createDrawableContexts(part, partsIndex);
    }
}

void ModelContext::createDeformerContexts(PartsData* part, int partsIndex,
                                          LDVector<IBaseData*>& pendingDeformers,
                                          LDVector<IBaseContext*>& pendingContexts) {
    LDVector<IBaseData*>* deformers = part->getBaseDataList();
    if (deformers == nullptr) return;

    for (int j = 0; j < deformers->size(); ++j) {
        IBaseData* deformer = (*deformers)[j];
        if (deformer == nullptr) continue;
        IBaseContext* deformerContext = deformer->init(*this);
        if (deformerContext == nullptr) continue;

        deformerContext->partsIndex = partsIndex;
        pendingDeformers.push_back(deformer);
        pendingContexts.push_back(deformerContext);
    }
}

void ModelContext::createDrawableContexts(PartsData* part, int partsIndex) {
    LDVector<IDrawData*>* drawables = part->getDrawDataList();
    if (drawables == nullptr) return;

    for (int j = 0; j < drawables->size(); ++j) {
        IDrawData* drawable = (*drawables)[j];
        if (drawable == nullptr) continue;
        IDrawContext* drawableContext = drawable->init(*this);
        if (drawableContext == nullptr) continue;

        drawableContext->partsIndex = partsIndex;
        drawDataList->push_back(drawable);
        drawContextList->push_back(drawableContext);
    }
}

void ModelContext::orderDeformers(LDVector<IBaseData*>& pendingDeformers,
                                  LDVector<IBaseContext*>& pendingContexts) {
    const int pendingCount = pendingDeformers.size();
    LDVector<int> order(UtMemory::tmpMemoryParam);
    placeParentsFirst(pendingDeformers, BaseDataID::getDstBaseId(), order);

    for (int k = 0; k < order.size(); ++k) {
        int i = order[k];
        baseDataList->push_back(pendingDeformers[i]);
        baseContextList->push_back(pendingContexts[i]);
        pendingDeformers[i] = nullptr;
    }

    // Deformers whose parent never became ready are left out; so are their contexts.
    for (int i = pendingCount - 1; i >= 0; --i) {
        if (pendingDeformers[i] != nullptr) {
            delete pendingContexts[i];
        }
    }
}

void ModelContext::addDefinedParams(ModelImpl* modelImpl) {
    ParamDefSet* definitions = modelImpl->getParamDefSet();
    if (definitions == nullptr) return;
    LDVector<ParamDefFloat*>* definitionList = definitions->getParamDefList();
    if (definitionList == nullptr) return;

    for (int i = 0; i < definitionList->size(); ++i) {
        ParamDefFloat* definition = (*definitionList)[i];
        if (definition == nullptr) continue;
        addFloatParam(definition->getParamID(), definition->getDefaultValue(), definition->getMinValue(),
                      definition->getMaxValue());
    }
}

// ---- update --------------------------------------------------------------------

void ModelContext::update() {
    markChangedParams();
    noParamChangedInUpdate = true;
    for (int i = 0; i < paramUpdatedFlags->size(); ++i) {
        if ((*paramUpdatedFlags)[i] != 0) noParamChangedInUpdate = false;
    }
    if (canRepeatSettledFrame()) {
        // Blends, mappings and draw order would all come out as they are.
        for (int i = 0; i < drawDataList->size(); ++i) {
            (*drawDataList)[i]->repeatSettledFrame(*this, (*drawContextList)[i]);
        }
        noParamChangedInUpdate = false;
        return;
    }
    const bool quietSoFar = noParamChangedInUpdate && !needSetup;
    const unsigned long long messagesBefore = UtDebug::getMessageCount();
    resetDrawOrder();

    for (int i = 0; i < baseDataList->size(); ++i) {
        IBaseData* deformer = (*baseDataList)[i];
        IBaseContext* deformerContext = (*baseContextList)[i];
        deformer->setupInterpolate(*this, deformerContext);
        deformer->setupTransform(*this, deformerContext);
    }

    for (int i = 0; i < drawDataList->size(); ++i) {
        IDrawData* drawable = (*drawDataList)[i];
        IDrawContext* drawableContext = (*drawContextList)[i];
        drawable->setupInterpolate(*this, drawableContext);
        drawable->setupTransform(*this, drawableContext);
        addToDrawOrder(i, drawableContext->interpolatedDrawOrder);
    }

    for (int i = 0; i < paramUpdatedFlags->size(); ++i) {
        (*paramUpdatedFlags)[i] = 0;
    }
    noParamChangedInUpdate = false;
    needSetup = false;
    if (quietSoFar && UtDebug::getMessageCount() == messagesBefore) {
        if (quietUpdateCount < QUIET_UPDATES_BEFORE_REPEAT) ++quietUpdateCount;
    } else {
        quietUpdateCount = 0;
    }
}

bool ModelContext::canRepeatSettledFrame() const {
    return noParamChangedInUpdate && !needSetup && quietUpdateCount >= QUIET_UPDATES_BEFORE_REPEAT &&
           drawOrderMinBuilt == IDrawData::totalMinOrder && drawOrderMaxBuilt == IDrawData::totalMaxOrder;
}

void ModelContext::markChangedParams() {
    for (int i = 0; i < paramValues->size(); ++i) {
        float value = (*paramValues)[i];
        if (value != (*lastParamValues)[i]) {
            (*paramUpdatedFlags)[i] = 1;
            (*lastParamValues)[i] = value;
        }
    }
}

void ModelContext::resetDrawOrder() {
    drawOrderMinBuilt = IDrawData::totalMinOrder;
    drawOrderMaxBuilt = IDrawData::totalMaxOrder;
    int orderSlotCount = IDrawData::totalMaxOrder - IDrawData::totalMinOrder + 1;
    if (drawOrderFirst->size() == orderSlotCount && drawOrderLast->size() == orderSlotCount &&
        drawOrderTableMin == IDrawData::totalMinOrder) {
        // The same layout as last frame: only the slots it filled need emptying.
        for (int u = 0; u < usedOrderSlots->size(); ++u) {
            int k = (*usedOrderSlots)[u];
            (*drawOrderFirst)[k] = NOT_USED_ORDER;
            (*drawOrderLast)[k] = NOT_USED_ORDER;
        }
    } else {
        drawOrderFirst->assign(orderSlotCount, NOT_USED_ORDER, false);
        drawOrderLast->assign(orderSlotCount, NOT_USED_ORDER, false);
        drawOrderTableMin = IDrawData::totalMinOrder;
    }
    emptyList(usedOrderSlots);
    drawNext->assign(drawDataList->size(), NO_NEXT, false);
}

void ModelContext::addToDrawOrder(int drawableIndex, int drawOrder) {
    // 0xFFFF marks an empty slot, so the 65536th drawable and later ones cannot be
    // chained; they are set up but not drawn.
    if (drawableIndex >= NO_NEXT || drawableIndex >= drawNext->size()) return;
    int orderSlotCount =
        drawOrderFirst->size() < drawOrderLast->size() ? drawOrderFirst->size() : drawOrderLast->size();
    if (orderSlotCount <= 0) return;

    // A draw order outside the process-wide range goes to the nearest end slot.
    long long slot = static_cast<long long>(drawOrder) - IDrawData::totalMinOrder;
    if (slot < 0) slot = 0;
    if (slot >= orderSlotCount) slot = orderSlotCount - 1;
    int k = static_cast<int>(slot);

    unsigned short index = static_cast<unsigned short>(drawableIndex);
    if ((*drawOrderLast)[k] == NOT_USED_ORDER) {
        const int usedBefore = usedOrderSlots->size();
        usedOrderSlots->push_back(k);
        // Without room to remember the slot it could not be emptied next frame.
        if (usedOrderSlots->size() == usedBefore) return;
        (*drawOrderFirst)[k] = index;
    } else {
        (*drawNext)[(*drawOrderLast)[k]] = index;
    }
    (*drawOrderLast)[k] = index;
}

// ---- draw ----------------------------------------------------------------------

template <class Visit>
void ModelContext::visitInDrawOrder(Visit visit) {
    const int drawableCount =
        drawContextList->size() < drawNext->size() ? drawContextList->size() : drawNext->size();
    int* usedSlots = usedOrderSlots->getPtr();
    std::sort(usedSlots, usedSlots + usedOrderSlots->size());
    for (int u = 0; u < usedOrderSlots->size(); ++u) {
        int k = (*usedOrderSlots)[u];
        if (k < 0 || k >= drawOrderFirst->size()) continue;
        int i = (*drawOrderFirst)[k];
        if (i == NOT_USED_ORDER) continue;
        while (i < drawableCount) {
            IDrawContext* drawableContext = (*drawContextList)[i];
            if (drawableContext->available && !drawableContext->outOfRange) {
                visit((*drawDataList)[i], drawableContext);
            }
            int next = (*drawNext)[i];
            if (next == NO_NEXT || next <= i) break;
            i = next;
        }
    }
}

void ModelContext::draw(DrawParam& drawParam) {
    drawParam.setupDraw();
    visitInDrawOrder([&](IDrawData* drawable, IDrawContext* drawableContext) {
        drawableContext->partsOpacity = getPartsOpacity(drawableContext->partsIndex);
        drawable->draw(drawParam, *this, drawableContext);
    });
}

void ModelContext::updateZBuffer_TestImpl(float startZ, float stepZ) {
    float z = startZ;
    visitInDrawOrder([&](IDrawData* drawable, IDrawContext* drawableContext) {
        drawable->setZ_TestImpl(*this, drawableContext, z);
        z += stepZ;
    });
}

void ModelContext::deviceLost() {
    for (int i = 0; i < drawDataList->size(); ++i) {
        (*drawDataList)[i]->deviceLost((*drawContextList)[i]);
    }
}

// ---- Parameter store -----------------------------------------------------------

int ModelContext::getParamIndex(ParamID* id) {
    if (paramIndexMap->isComplete()) {
        const int index = paramIndexMap->find(id);
        if (index >= 0) return index;
    } else {
        for (int i = paramIDList->size() - 1; i >= 0; --i) {
            if ((*paramIDList)[i] == id) return i;
        }
    }
    return addFloatParam(id, 0.0f, UNDEFINED_PARAM_MIN, UNDEFINED_PARAM_MAX);
}

int ModelContext::addFloatParam(ParamID* id, float value, float min, float max) {
    paramIDList->push_back(id, false);
    paramValues->push_back(value, false);
    lastParamValues->push_back(value, false);
    paramMinValues->push_back(min, false);
    paramMaxValues->push_back(max, false);
    paramUpdatedFlags->push_back(1, false);
    paramIndexMap->put(id, paramIDList->size() - 1);
    noParamChangedInUpdate = false;
    return paramIDList->size() - 1;
}

void ModelContext::setParamFloat(unsigned int index, float value) {
    if (std::isnan(value)) value = 0.0f;
    if (index >= static_cast<unsigned int>(paramValues->size())) return;

    float min = (*paramMinValues)[index];
    float max = (*paramMaxValues)[index];
    if (value < min) {
        value = min;
    } else if (value > max) {
        value = max;
    }
    (*paramValues)[index] = value;
}

void ModelContext::saveParam() {
    for (int i = 0; i < paramValues->size(); ++i) {
        float value = (*paramValues)[i];
        if (i < savedParamValues->size()) {
            (*savedParamValues)[i] = value;
        } else {
            savedParamValues->push_back(value, false);
        }
    }
}

void ModelContext::loadParam() {
    int restoredCount =
        savedParamValues->size() < paramValues->size() ? savedParamValues->size() : paramValues->size();
    for (int i = 0; i < restoredCount; ++i) {
        (*paramValues)[i] = (*savedParamValues)[i];
    }
}

// ---- Parts ---------------------------------------------------------------------

void ModelContext::setPartsOpacity(int index, float opacity) {
    if (index < 0 || index >= partsContextList->size()) return;
    (*partsContextList)[index]->setOpacity(opacity);
}

float ModelContext::getPartsOpacity(int index) {
    if (index < 0 || index >= partsContextList->size()) return 0.0f;
    return (*partsContextList)[index]->getOpacity();
}

// ---- Look-ups --------------------------------------------------------------------

bool ModelContext::buildBaseDataIndex() {
    emptyList(baseDataIndexById);
    baseDataIndexById->prepare_capacity(baseDataList->size());
    if (baseDataIndexById->getCapacity() < baseDataList->size()) return false;
    for (int i = 0; i < baseDataList->size(); ++i) {
        IBaseData* deformer = (*baseDataList)[i];
        if (deformer == nullptr) continue;
        baseDataIndexById->push_back(
            BaseDataIndexEntry{reinterpret_cast<std::uintptr_t>(deformer->getBaseDataID()), i});
    }
    BaseDataIndexEntry* entries = baseDataIndexById->getPtr();
    std::sort(entries, entries + baseDataIndexById->size(), entryBefore);
    baseDataIndexValid = true;
    return true;
}

int ModelContext::getBaseDataIndex(BaseDataID* id) {
    if (!baseDataIndexValid || baseDataIndexById->size() > baseDataList->size()) {
        baseDataIndexValid = false;
        buildBaseDataIndex();
    }
    if (baseDataIndexValid) {
        // The last entry of id is its latest position.
        const BaseDataIndexEntry* entries = baseDataIndexById->getPtr();
        const BaseDataIndexEntry* end = entries + baseDataIndexById->size();
        const BaseDataIndexEntry* after = std::upper_bound(
            entries, end, BaseDataIndexEntry{reinterpret_cast<std::uintptr_t>(id), INT_MAX}, entryBefore);
        if (after == entries || (after - 1)->idAddress != reinterpret_cast<std::uintptr_t>(id)) return -1;
        return (after - 1)->index;
    }
    for (int i = baseDataList->size() - 1; i >= 0; --i) {
        IBaseData* deformer = (*baseDataList)[i];
        if (deformer != nullptr && deformer->getBaseDataID() == id) return i;
    }
    return -1;
}

int ModelContext::getDrawDataIndex(DrawDataID* id) {
    for (int i = drawDataList->size() - 1; i >= 0; --i) {
        IDrawData* drawable = (*drawDataList)[i];
        if (drawable != nullptr && drawable->getDrawDataID() == id) return i;
    }
    return -1;
}

int ModelContext::getPartsDataIndex(PartsDataID* id) {
    for (int i = partsDataList->size() - 1; i >= 0; --i) {
        PartsData* part = (*partsDataList)[i];
        if (part != nullptr && part->getPartsDataID() == id) return i;
    }
    return -1;
}

void ModelContext::setBaseData(unsigned int index, IBaseData* data) {
    if (index >= static_cast<unsigned int>(baseDataList->size())) return;
    if (data == nullptr || data == (*baseDataList)[index]) return;

    // The slot's context was made by the deformer it replaces and may be of another
    // class; the new deformer gets one of its own, in the same part.
    IBaseContext* dataContext = data->init(*this);
    if (dataContext == nullptr) return;
    IBaseContext* replacedContext = (*baseContextList)[index];
    dataContext->partsIndex = replacedContext->partsIndex;
    (*baseDataList)[index] = data;
    (*baseContextList)[index] = dataContext;
    baseDataIndexValid = false;
    delete replacedContext;
}

}  // namespace kinemo
