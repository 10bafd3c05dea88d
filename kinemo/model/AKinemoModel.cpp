/*
 * Loads a model file into a tree of records and runs that tree through a runtime context. Loading
 * goes from the header through the record reader, the end mark and the tree check, and only an
 * accepted tree replaces the one the model holds. The context points into the tree, so it is
 * released before a tree is swapped and initialized again afterwards. Parameter and part calls
 * turn a name into a context index and then work on that index; the per-frame update and draw are
 * passed on to the same context.
 */
#include "kinemo/model/AKinemoModel.h"

#include <cstring>

#include "kinemo/draw/DDTexture.h"
#include "kinemo/draw/DDTextureContext.h"
#include "kinemo/draw/IDrawData.h"
#include "kinemo/graphics/DrawParam.h"
#include "kinemo/id/DrawDataID.h"
#include "kinemo/id/ParamID.h"
#include "kinemo/id/PartsDataID.h"
#include "kinemo/io/BReader.h"
#include "kinemo/memory/UtMemory.h"
#include "kinemo/model/ModelContext.h"
#include "kinemo/model/ModelImpl.h"
#include "kinemo/model/ModelValidator.h"
#include "kinemo/model/ParamDefFloat.h"
#include "kinemo/model/ParamDefSet.h"
#include "kinemo/model/PartsData.h"
#include "kinemo/type/LDString.h"
#include "kinemo/type/LDVector.h"
#include "kinemo/type/RefString.h"
#include "kinemo/util/UtDebug.h"
#include "kinemo/util/UtFile.h"

namespace kinemo {

namespace {

// The characters of a name given by the host, interned without a temporary
// string; null reads as the empty name.
RefString charactersOf(const char* id) {
    return id != nullptr ? RefString(id, static_cast<int>(std::strlen(id))) : RefString("", 0);
}

// Longest distance a part opacity of a parts group lags behind the visible part:
// the others may keep (1 - b) x (1 - a) of at most this much.
const float PARTS_GROUP_FADE_LIMIT = 0.15f;

// The process-wide draw-order range, saved before a file is read so that a
// rejected file leaves no trace in it.
struct DrawOrderRange {
    int minOrder;
    int maxOrder;

    static DrawOrderRange current() {
        return DrawOrderRange{IDrawData::totalMinOrder, IDrawData::totalMaxOrder};
    }
    // Assigns both ends directly, because this has to narrow a range that reading has widened.
    void restore() const {
        IDrawData::totalMinOrder = minOrder;
        IDrawData::totalMaxOrder = maxOrder;
    }
};

}  // namespace

int AKinemoModel::INSTANCE_COUNT = 0;

AKinemoModel::AKinemoModel() : modelImpl(nullptr), modelContext(nullptr) {
    ++INSTANCE_COUNT;
    modelContext = new (UtMemory::tmpMemoryParam) ModelContext(this);
}

AKinemoModel::~AKinemoModel() {
    --INSTANCE_COUNT;
    // The contexts never reach into the records when they are deleted, so the
    // records may go first.
    delete modelImpl;
    modelImpl = nullptr;
    delete modelContext;
    modelContext = nullptr;
}

// ---- Virtual operations ------------------------------------------------------------

void AKinemoModel::init() {
    if (modelContext != nullptr) modelContext->init();
}

void AKinemoModel::update() {
    if (modelContext != nullptr) modelContext->update();
}

void AKinemoModel::draw() {
    DrawParam* drawParam = getDrawParam();
    // getDrawParam is virtual, so the renderer of the concrete model is used here; with the base
    // answer of null the frame is skipped without an error.
    if (drawParam != nullptr && modelContext != nullptr) modelContext->draw(*drawParam);
}

int AKinemoModel::generateModelTextureNo() {
    return -1;
}

void AKinemoModel::releaseModelTextureNo(int) {}

DrawParam* AKinemoModel::getDrawParam() {
    return nullptr;
}

int AKinemoModel::getDrawDataIndex(const char* id) {
    if (modelContext == nullptr) return -1;
    return modelContext->getDrawDataIndex(DrawDataID::getID(charactersOf(id)));
}

IDrawData* AKinemoModel::getDrawData(int index) {
    // Both ends are tested here because the callers below pass host indices straight on and rely
    // on null for a bad one.
    if (modelContext == nullptr || index < 0 || index >= modelContext->getDrawDataCount()) return nullptr;
    return modelContext->getDrawData(index);
}

float* AKinemoModel::getTransformedPoints(int index, int* pointCount) {
    IDrawData* drawable = getDrawData(index);
    // The type is tested before the casts: only a textured mesh has a DDTextureContext, and
    // casting the context of another kind would read foreign memory. The drawable and its context
    // share the same index.
    if (drawable == nullptr || drawable->getType() != DDTexture::TYPE_DD_TEXTURE) return nullptr;
    DDTextureContext* context = static_cast<DDTextureContext*>(modelContext->getDrawContext(index));
    if (context == nullptr) return nullptr;
    return context->getTransformedPoints(pointCount);
}

unsigned short* AKinemoModel::getIndexArray(int index, int* polygonCount) {
    IDrawData* drawable = getDrawData(index);
    if (drawable == nullptr || drawable->getType() != DDTexture::TYPE_DD_TEXTURE) return nullptr;
    return static_cast<DDTexture*>(drawable)->getIndexArray(polygonCount);
}

// ---- Loading -----------------------------------------------------------------------

int AKinemoModel::loadModel_exe(AKinemoModel* model, const void* data, int size) {
    // Missing data or a negative size becomes an empty input, so the reader never gets a length
    // that does not match its buffer.
    if (data == nullptr || size < 0) size = 0;
    // The reader is closed on every way out of this function.
    BReader reader(static_cast<const char*>(data), size);

    const int formatVersion = readFormatVersion(reader);
    // Set before any record is read, since the layout of records depends on the version, as with
    // the option bits that meshes have from version 8.
    reader.setFormatVersion(formatVersion);
    // Version 10 is still read and 11 is refused. This return comes before any object is created
    // or the draw-order range is touched, so there is nothing to undo.
    if (formatVersion > MAX_FORMAT_VERSION) {
        UtDebug::error(
            "Illegal data version ( available : %d < loaded :: %d )@AKinemoModel#loadModel_exe()\n",
            MAX_FORMAT_VERSION, formatVersion);
        return LOAD_ERROR_VERSION;
    }

    const DrawOrderRange rangeBeforeRead = DrawOrderRange::current();
    ModelImpl* root = reader.readRecord<ModelImpl>(UtMemory::tmpMemoryParam, ModelImpl::CLASS_NO);

    int result = LOAD_SUCCESS;
    // The mark follows the root directly, so a mismatch means that the reader and the stream got
    // out of step; the tree is then rejected without being checked. Versions 0 to 7 have no mark
    // and go straight to the tree check.
    if (formatVersion >= END_MARK_FORMAT_VERSION && !readEndMark(reader)) {
        UtDebug::error("Load Model EOF Check Error @AKinemoModel#loadModel_exe() \n");
        result = LOAD_ERROR_END_MARK;
    } else if (!checkTree(root)) {
        result = LOAD_ERROR_MALFORMED;
    }
    // Reading widened the range by every drawable read, also by those the records
    // dropped as being of the wrong kind, whose draw orders nobody checked: only
    // the drawables of an accepted tree may widen it.
    rangeBeforeRead.restore();
    if (result != LOAD_SUCCESS) {
        // The model has not seen this tree yet, so deleting the root here is the whole clean-up
        // and the model keeps its previous tree.
        delete root;
        return result;
    }
    widenDrawOrderRange(*root);

    // Ownership of root passes to the model here. The context must be initialized after this call,
    // because setModelImpl empties it and init builds it from the new records.
    model->setModelImpl(root);
    if (model->modelContext != nullptr) model->modelContext->init();
    return LOAD_SUCCESS;
}

int AKinemoModel::loadModel_exe(AKinemoModel* model, const LDString& path) {
    int size = 0;
    char* buffer = UtFile::loadFile(path, &size);
    if (buffer == nullptr) {
        UtDebug::error("load file failed : file : %s @AKinemoModel#loadModel_exe()", path.c_str());
        return LOAD_ERROR_FILE;
    }
    // The byte variant keeps no pointer into the buffer, so the buffer can be released whatever
    // the result is.
    const int result = loadModel_exe(model, buffer, size);
    UtFile::releaseLoadBuffer(buffer);
    return result;
}

int AKinemoModel::readFormatVersion(BReader& reader) {
    const int start = reader.getByteBuffer().getPosition();
    const int first = reader.readByte();
    const int second = reader.readByte();
    const int third = reader.readByte();
    // On a match the version byte is consumed too, which leaves the reader at the first object of
    // the stream.
    if (first == 'm' && second == 'o' && third == 'c') return reader.readByte();

    // Back to the first byte: by as many bytes as were really read, which is fewer
    // than three when the data is shorter.
    reader.rollback(reader.getByteBuffer().getPosition() - start);
    UtDebug::error("Warning: Invalid model data or too old version @AKinemoModel#loadModel_exe().\n");
    // Version 0 passes the version limit and lies below END_MARK_FORMAT_VERSION, so loading goes
    // on with the object stream and expects no end mark.
    return 0;
}

bool AKinemoModel::readEndMark(BReader& reader) {
    // The comparison is between signed ints: 0x88888888 is -2004318072 on both sides. All four
    // bytes are equal, so the byte order plays no part.
    return reader.readInt() == END_MARK;
}

bool AKinemoModel::checkTree(ModelImpl* root) {
    ModelValidator validator;
    if (validator.check(root)) return true;
    UtDebug::error("Model data check error : %s @AKinemoModel#loadModel_exe()\n", validator.getProblem());
    return false;
}

// Call this only with a tree that checkTree accepted: the entries of the part and drawable lists
// are used without a null test, while the lists themselves may be absent.
void AKinemoModel::widenDrawOrderRange(ModelImpl& root) {
    LDVector<PartsData*>* parts = root.getPartsDataList();
    if (parts == nullptr) return;
    for (int i = 0; i < parts->size(); ++i) {
        LDVector<IDrawData*>* drawables = (*parts)[i]->getDrawDataList();
        if (drawables == nullptr) continue;
        for (int j = 0; j < drawables->size(); ++j) {
            LDVector<int>* drawOrders = (*drawables)[j]->getPivotDrawOrder();
            if (drawOrders != nullptr) IDrawData::widenTotalOrder(*drawOrders);
        }
    }
}

bool AKinemoModel::libraryStarted() {
    if (Kinemo::isInitialized()) return true;
    UtDebug::error(
        "Kinemo::init() has not been called : the library must be started before a model is loaded "
        "@AKinemoModel#loadModel()");
    Kinemo::setError(static_cast<unsigned int>(LOAD_ERROR_NOT_INITIALIZED));
    return false;
}

bool AKinemoModel::keepLoaded(AKinemoModel* model, int result) {
    if (result == LOAD_SUCCESS) return true;
    Kinemo::setError(static_cast<unsigned int>(result));
    // The model is gone after this, so the caller may use only the answer and not its own pointer.
    // Deleting it also frees the context its constructor made.
    delete model;
    return false;
}

void AKinemoModel::setModelImpl(ModelImpl* impl) {
    // Without this test, handing in the current record would delete it and then keep the dangling
    // pointer.
    if (impl == modelImpl) return;
    // The context points into the old record's tree: drop that state before the
    // tree goes, so a frame before the next init() finds nothing stale.
    if (modelContext != nullptr) modelContext->release();
    delete modelImpl;
    modelImpl = impl;
}

ModelImpl* AKinemoModel::getModelImpl() {
    if (modelImpl == nullptr) {
        // The context is not told about the new record; it learns of it at the next init().
        modelImpl = new (UtMemory::tmpMemoryParam) ModelImpl();
        if (modelImpl != nullptr) modelImpl->initDirect();
    }
    return modelImpl;
}

// ---- Parameters --------------------------------------------------------------------

// Interned straight from the characters: parameters are set by name every frame,
// and a temporary copy of the name would cost an allocation per call.
int AKinemoModel::paramIndexOf(const char* id) {
    // getParamIndex creates a parameter for an unknown name, which is why the callers use the
    // index without testing for -1.
    return modelContext->getParamIndex(ParamID::getID(id));
}

void AKinemoModel::storeParamFloat(int index, float value) {
    // The set, add and multiply operations all end here, so the NaN rule and the clamping to the
    // limits apply to each of them alike. The index must not be negative, as the cast would turn
    // it into a huge one.
    modelContext->setParamFloat(static_cast<unsigned int>(index), value);
}

float AKinemoModel::getParamFloat(const char* id) {
    return modelContext->getParamFloat(paramIndexOf(id));
}

void AKinemoModel::setParamFloat(const char* id, float value, float weight) {
    const int index = paramIndexOf(id);
    // Full weight needs no current value, so the common call saves a read. Otherwise, with current
    // 10, value 30 and weight 0.25, the result is 7.5 + 7.5 = 15. The weight is not limited:
    // weight 2 gives -10 + 60 = 50 before clamping.
    if (weight == 1.0f) {
        storeParamFloat(index, value);
        return;
    }
    const float current = modelContext->getParamFloat(index);
    storeParamFloat(index, (1.0f - weight) * current + value * weight);
}

void AKinemoModel::addToParamFloat(const char* id, float value, float weight) {
    const int index = paramIndexOf(id);
    // With current 10, value 4 and weight 0.5 this stores 12, before clamping.
    storeParamFloat(index, modelContext->getParamFloat(index) + value * weight);
}

void AKinemoModel::multParamFloat(const char* id, float mult, float weight) {
    const int index = paramIndexOf(id);
    // The weight scales the distance of the factor from 1: mult 3 at weight 0.5 multiplies by 2,
    // and weight 0 leaves the value as it is.
    storeParamFloat(index, modelContext->getParamFloat(index) * (1.0f + (mult - 1.0f) * weight));
}

void AKinemoModel::saveParam() {
    modelContext->saveParam();
}

void AKinemoModel::loadParam() {
    modelContext->loadParam();
}

// ---- Parameter look-ups that create nothing ----------------------------------------

int AKinemoModel::getParamCount() {
    return modelContext->getParamCount();
}

int AKinemoModel::findParamIndex(const char* id) {
    if (id == nullptr) return -1;
    // Names are interned, so comparing the characters finds what the identity
    // comparison of ModelContext::getParamIndex finds, without interning id.
    LDVector<ParamID*>& ids = *modelContext->paramIDList;
    // Runs from the end so that the highest index wins among equal names. Entries without an
    // identifier are skipped, so they can be reached by index only.
    for (int index = ids.size() - 1; index >= 0; --index) {
        if (ids[index] != nullptr && std::strcmp(ids[index]->c_str(), id) == 0) return index;
    }
    return -1;
}

bool AKinemoModel::getParamInfo(int index, ParamInfo* info) {
    if (index < 0 || index >= modelContext->getParamCount()) return false;
    // The identifier, minimum and maximum lists run in parallel, so one range test against the
    // parameter count covers all three.
    ParamID* id = (*modelContext->paramIDList)[index];
    info->name = (id != nullptr) ? id->c_str() : "";
    info->minValue = (*modelContext->paramMinValues)[index];
    info->maxValue = (*modelContext->paramMaxValues)[index];
    info->defaultValue = defaultParamValue(index);
    return true;
}

// The context creates the parameters of the file's definitions first, one per
// definition that is not null and in their order: the definition of index is the
// index-th of those, if it names the same parameter.
float AKinemoModel::defaultParamValue(int index) {
    ParamDefSet* definitions = (modelImpl != nullptr) ? modelImpl->getParamDefSet() : nullptr;
    LDVector<ParamDefFloat*>* definitionList =
        (definitions != nullptr) ? definitions->getParamDefList() : nullptr;
    if (definitionList == nullptr) return 0.0f;
    // Counts only definitions that are not null. With the definitions A, null, B, index 0 finds A
    // and index 1 finds B at i = 2; index 2 runs off the end and answers 0, as a parameter created
    // by name does.
    int paramIndex = 0;
    for (int i = 0; i < definitionList->size(); ++i) {
        ParamDefFloat* definition = (*definitionList)[i];
        if (definition == nullptr) continue;
        if (paramIndex == index) {
            // Identifiers are interned, so comparing pointers is enough. A mismatch means the
            // context's list does not follow these definitions, and 0 is answered instead of
            // another parameter's default.
            const bool same = definition->getParamID() == (*modelContext->paramIDList)[index];
            return same ? definition->getDefaultValue() : 0.0f;
        }
        ++paramIndex;
    }
    return 0.0f;
}

// ---- Textures ----------------------------------------------------------------------

int AKinemoModel::getTextureNumbers(int* numbers, int capacity) {
    LDVector<int> found(UtMemory::tmpMemoryParam);
    const int drawableCount = (modelContext != nullptr) ? modelContext->getDrawDataCount() : 0;
    for (int i = 0; i < drawableCount; ++i) {
        IDrawData* drawable = modelContext->getDrawData(i);
        if (drawable == nullptr || drawable->getType() != DDTexture::TYPE_DD_TEXTURE) continue;
        const int textureNo = static_cast<DDTexture*>(drawable)->getTextureNo();
        // The numbers 2, -1, 0, 2 are collected as 0, 1, 2: the negative one counts as 1 and the
        // repeated one is dropped. The answer is then 3 even when capacity 2 lets only 0 and 1 be
        // written.
        insertSortedOnce(found, (textureNo < 0) ? 1 : textureNo);
    }
    for (int i = 0; i < found.size() && i < capacity; ++i) numbers[i] = found[i];
    return found.size();
}

// Keeps numbers ascending and free of duplicates, which the search for the position relies on.
// Inserting 3 into 0, 2, 5 stops at position 2, grows the list to 0, 2, 5, 3, moves 5 up one place
// and stores 3 before it.
void AKinemoModel::insertSortedOnce(LDVector<int>& numbers, int number) {
    int position = 0;
    while (position < numbers.size() && numbers[position] < number) ++position;
    if (position < numbers.size() && numbers[position] == number) return;
    // The size shows whether push_back found memory. If it did not, going on would overwrite the
    // last number or write past the end.
    const int countBefore = numbers.size();
    numbers.push_back(number);
    if (numbers.size() == countBefore) return;  // out of memory
    for (int i = numbers.size() - 1; i > position; --i) numbers[i] = numbers[i - 1];
    numbers[position] = number;
}

// ---- Parts -------------------------------------------------------------------------

void AKinemoModel::setPartsOpacity(int index, float opacity) {
    modelContext->setPartsOpacity(index, opacity);
}

float AKinemoModel::getPartsOpacity(int index) {
    return modelContext->getPartsOpacity(index);
}

int AKinemoModel::partsIndexOf(const char* id) {
    return modelContext->getPartsDataIndex(PartsDataID::getID(charactersOf(id)));
}

void AKinemoModel::setPartsOpacity(const char* id, float opacity) {
    const int index = partsIndexOf(id);
    // An unknown name gives a negative index and is ignored here; unlike parameters, parts are not
    // created by name.
    if (index >= 0) modelContext->setPartsOpacity(index, opacity);
}

float AKinemoModel::getPartsOpacity(const char* id) {
    const int index = partsIndexOf(id);
    return (index >= 0) ? modelContext->getPartsOpacity(index) : 0.0f;
}

// The prefix is skipped by length and its characters are not compared: "VISIBLE:ARM" looks up
// "ARM". A name of exactly eight characters passes the test and looks up the empty identifier.
int AKinemoModel::partsIndexOfGroupEntry(const char* paramName) {
    // The part's identifier begins after the prefix; a shorter name has none.
    if (std::strlen(paramName) < static_cast<std::size_t>(PARTS_GROUP_PREFIX_LENGTH)) return -1;
    return partsIndexOf(paramName + PARTS_GROUP_PREFIX_LENGTH);
}

int AKinemoModel::groupEntryCount(const char** paramGroup) {
    // The limit is tested before the entry is read, so a group without a null end is read no
    // further than its first 999 entries.
    int entryCount = 0;
    while (entryCount < MAX_PARTS_GROUP_SIZE && paramGroup[entryCount] != nullptr) ++entryCount;
    return entryCount;
}

void AKinemoModel::setupPartsOpacityGroup_alphaImpl(const char** paramGroup, float t) {
    if (paramGroup == nullptr) return;
    const int entryCount = groupEntryCount(paramGroup);
    // Only an exact 0 switches at once. The fade below reads the first entry of the group, so an
    // empty group must not reach it.
    if (t == 0.0f) {
        showOnlyVisibleGroupEntries(paramGroup, entryCount);
    } else if (entryCount > 0) {
        fadeToVisibleGroupEntry(paramGroup, entryCount, t);
    }
}

void AKinemoModel::showOnlyVisibleGroupEntries(const char** paramGroup, int entryCount) {
    for (int i = 0; i < entryCount; ++i) {
        // Each entry is judged by itself, so several parts can be shown together here, unlike in
        // the fade. Reading a parameter the model does not have creates it with 0, which hides its
        // part.
        const bool visible = getParamFloat(paramGroup[i]) != 0.0f;
        const int partIndex = partsIndexOfGroupEntry(paramGroup[i]);
        if (partIndex >= 0) modelContext->setPartsOpacity(partIndex, visible ? 1.0f : 0.0f);
    }
}

void AKinemoModel::fadeToVisibleGroupEntry(const char** paramGroup, int entryCount, float t) {
    // The first visible entry is chosen; its part fades in by 2 x t.
    int chosenEntry = -1;
    float chosenOpacity = 0.0f;
    for (int i = 0; i < entryCount; ++i) {
        if (getParamFloat(paramGroup[i]) == 0.0f) continue;
        // A second visible entry is reported and ignored; the first one in group order stays
        // chosen.
        if (chosenEntry >= 0) {
            UtDebug::error("PartsVisible:Multiple visible error");
            break;
        }
        chosenEntry = i;
        const int partIndex = partsIndexOfGroupEntry(paramGroup[i]);
        // An entry without a part still counts as chosen and starts from 0 in each call, so with t
        // = 0.1 the others are always measured against 0.2.
        const float currentOpacity = (partIndex >= 0) ? modelContext->getPartsOpacity(partIndex) : 0.0f;
        chosenOpacity = currentOpacity + 2.0f * t;
        if (chosenOpacity > 1.0f) chosenOpacity = 1.0f;
    }
    if (chosenEntry < 0) {
        UtDebug::println("No Parts Visible/ use default[%s]", paramGroup[0]);
        // Loading the saved values first makes the following save store just this one change, not
        // other values set since the last save. Those unsaved values are lost from the current
        // parameters as well.
        loadParam();
        setParamFloat(paramGroup[0], 1.0f, 1.0f);
        saveParam();
        chosenEntry = 0;
        // Full opacity makes the limit below 0, so the other parts disappear in this same call.
        chosenOpacity = 1.0f;
    }

    // The other parts only ever fade out, keeping close behind the chosen one.
    float othersLimit = 1.0f - chosenOpacity;
    // With the chosen part at 0.5 the limit starts at 0.5 and the product is 0.25, above 0.15, so
    // the limit rises to 1 - 0.15 / 0.5 = 0.7. At 0.9 the product is 0.09 and the limit stays at
    // 0.1. At 1 the product is 0, so the division by zero is not reached.
    if ((1.0f - othersLimit) * (1.0f - chosenOpacity) > PARTS_GROUP_FADE_LIMIT) {
        othersLimit = 1.0f - PARTS_GROUP_FADE_LIMIT / (1.0f - chosenOpacity);
    }
    for (int i = 0; i < entryCount; ++i) {
        const int partIndex = partsIndexOfGroupEntry(paramGroup[i]);
        if (partIndex < 0) continue;
        if (i == chosenEntry) {
            modelContext->setPartsOpacity(partIndex, chosenOpacity);
        } else {
            const float currentOpacity = modelContext->getPartsOpacity(partIndex);
            // Takes the smaller of the two: with a limit of 0.7 a part at 1 drops to 0.7, while
            // one at 0.2 stays there and does not light up again.
            modelContext->setPartsOpacity(partIndex,
                                          currentOpacity < othersLimit ? currentOpacity : othersLimit);
        }
    }
}

// ---- Canvas ------------------------------------------------------------------------

float AKinemoModel::getCanvasWidth() {
    // The record's size is converted to float for the host; the root is read directly, since
    // getModelImpl() would create an empty one just to answer a query.
    return (modelImpl != nullptr) ? static_cast<float>(modelImpl->getCanvasWidth()) : 0.0f;
}

float AKinemoModel::getCanvasHeight() {
    return (modelImpl != nullptr) ? static_cast<float>(modelImpl->getCanvasHeight()) : 0.0f;
}

// ---- Render settings ---------------------------------------------------------------

void AKinemoModel::setPremultipliedAlpha(bool enabled) {
    DrawParam* drawParam = getDrawParam();
    if (drawParam != nullptr) drawParam->setPremultipliedAlpha(enabled);
}

bool AKinemoModel::isPremultipliedAlpha() {
    DrawParam* drawParam = getDrawParam();
    return (drawParam != nullptr) ? drawParam->isPremultipliedAlpha() : false;
}

void AKinemoModel::setAnisotropy(int n) {
    DrawParam* drawParam = getDrawParam();
    // Zero and negative values such as -4 are stored as 1, so the renderer never receives less
    // than 1 from here.
    if (drawParam != nullptr) drawParam->setAnisotropy(n > 0 ? n : 1);
}

int AKinemoModel::getAnisotropy() {
    DrawParam* drawParam = getDrawParam();
    // 0 stands for a missing renderer, a value that setAnisotropy itself never stores.
    return (drawParam != nullptr) ? drawParam->getAnisotropy() : 0;
}

}  // namespace kinemo
