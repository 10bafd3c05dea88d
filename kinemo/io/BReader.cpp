/*
 * Turns a byte stream of tagged values into objects and keeps a table of what was read. readTagged
 * takes the tag, lets readValue build the object, tests it against the caller's pattern and
 * registers the outcome; records and arrays come back into it for what they contain. loadObjects
 * and loadObjectInfos grow in step, and an entry's firstIndex marks where its nested entries
 * begin, which the deleting methods rely on to free or forget a whole subtree. The bit state and
 * the nesting depth are shared by all reads of one reader.
 */
#include "kinemo/io/BReader.h"

#include "kinemo/id/BaseDataID.h"
#include "kinemo/id/DrawDataID.h"
#include "kinemo/id/ParamID.h"
#include "kinemo/id/PartsDataID.h"
#include "kinemo/io/FileFormat2.h"
#include "kinemo/io/ISerializableV2.h"
#include "kinemo/io/TypeTag.h"
#include "kinemo/memory/UtMemory.h"
#include "kinemo/type/LDAffineTransform.h"
#include "kinemo/type/LDColor.h"
#include "kinemo/type/LDPoint.h"
#include "kinemo/type/LDPointF.h"
#include "kinemo/type/LDRect.h"
#include "kinemo/type/LDRectF.h"

namespace kinemo {

namespace {

using namespace TypeTag;

// Flags bit 0: read a tag 25 array as unsigned shorts.
const int FLAG_USHORT_ARRAY = 1;

// Reserved for loadObjects only; loadObjectInfos is given no capacity, so one list can run out of
// room before the other, which registerObject has to handle.
const int LOAD_OBJECTS_CAPACITY = 10000;

// Tells registry-owned objects from those the receiver owns. A kind left out here would be refused
// by readBackReference and its entries wiped by forgetEntries.
bool isIdentifierKind(ObjectKind kind) {
    return kind == ObjectKind::DRAW_DATA_ID || kind == ObjectKind::BASE_DATA_ID ||
           kind == ObjectKind::PARAM_ID || kind == ObjectKind::PARTS_DATA_ID;
}

// The positions are -1 because 0 is a valid table index.
ObjectInfo noObject() {
    return ObjectInfo{ObjectKind::NONE, 0, 0, -1, -1};
}

// Dimension 2 arrays of these element tags hold no data after their count.
bool isEmptyElementTag(int elementTag) {
    return elementTag >= 2 && elementTag <= 9;
}

}  // namespace

BReader::BReader(const char* data, int length)
    : formatVersion(0),
      byteBuffer(data, length),
      bitCount(0),
      bitBuffer(0),
      loadObjects(UtMemory::tmpMemoryParam, LOAD_OBJECTS_CAPACITY, 0, false),
      loadObjectInfos(UtMemory::tmpMemoryParam),
      nestingDepth(0) {}

BReader::~BReader() {}

// --- Objects of any kind ---------------------------------------------------------------

void* BReader::readObject(MemoryParam* memParam, int tag, int flags, ObjectInfo* info) {
    return readTagged(memParam, tag, flags, ObjectPattern::any(), info);
}

LDVector<void*>* BReader::read_array_ent(MemoryParam* memParam, int elementTag, int dimension) {
    // The outermost level is counted here because readArrayLevel enters only the levels below its
    // own.
    if (!enterLevel()) return nullptr;
    LDVector<void*>* levels = readArrayLevel(memParam, elementTag, dimension, ObjectPattern::any());
    leaveLevel();
    return levels;
}

// --- Objects of an expected kind ---------------------------------------------------------

void* BReader::readObjectOf(MemoryParam* memParam, const ObjectPattern& expected, ObjectInfo* info) {
    // Tag 25 stands for both int and unsigned short arrays, so the expected kind has to choose the
    // element type before the data is read. Without the flag the array would be built as INT_ARRAY
    // and then refused by the pattern.
    const int flags = expected.getRequiredKind() == ObjectKind::USHORT_ARRAY ? FLAG_USHORT_ARRAY : 0;
    return readTagged(memParam, -1, flags, expected, info);
}

// The cast from void* is exact because readRecordData put an ISerializableV2* into it. A caller
// that wants the derived class must cast from this result, not from the void*, or a pointer
// adjustment could be lost.
ISerializableV2* BReader::readRecord(MemoryParam* memParam, int classNo) {
    return static_cast<ISerializableV2*>(readObjectOf(memParam, ObjectPattern::record(classNo)));
}

ISerializableV2* BReader::readRecord(MemoryParam* memParam, bool (*acceptClassNo)(int classNo),
                                     int* classNo) {
    ObjectInfo info = noObject();
    void* record = readObjectOf(memParam, ObjectPattern::record(acceptClassNo), &info);
    if (classNo != nullptr) *classNo = record != nullptr ? info.classNo : 0;
    return static_cast<ISerializableV2*>(record);
}

// memParam is null because the identifier comes from the registry. Some other object found in the
// stream is still read with that null before it is dropped, so the code below must cope with it,
// as readArrayLevel does for its storage.
ParamID* BReader::readParamID() {
    return static_cast<ParamID*>(readObjectOf(nullptr, ObjectPattern::kind(ObjectKind::PARAM_ID)));
}

BaseDataID* BReader::readBaseDataID() {
    return static_cast<BaseDataID*>(readObjectOf(nullptr, ObjectPattern::kind(ObjectKind::BASE_DATA_ID)));
}

DrawDataID* BReader::readDrawDataID() {
    return static_cast<DrawDataID*>(readObjectOf(nullptr, ObjectPattern::kind(ObjectKind::DRAW_DATA_ID)));
}

PartsDataID* BReader::readPartsDataID() {
    return static_cast<PartsDataID*>(readObjectOf(nullptr, ObjectPattern::kind(ObjectKind::PARTS_DATA_ID)));
}

LDString* BReader::readStringObject(MemoryParam* memParam) {
    return static_cast<LDString*>(readObjectOf(memParam, ObjectPattern::kind(ObjectKind::STRING)));
}

// *count is written on failure too, so a loop over the count of a null array runs zero times.
void* BReader::readArrayObject(MemoryParam* memParam, ObjectKind kind, int* count) {
    ObjectInfo info = noObject();
    void* values = readObjectOf(memParam, ObjectPattern::array(kind), &info);
    if (count != nullptr) *count = values != nullptr ? info.count : 0;
    return values;
}

int* BReader::readIntArrayObject(MemoryParam* memParam, int* count) {
    return static_cast<int*>(readArrayObject(memParam, ObjectKind::INT_ARRAY, count));
}

unsigned short* BReader::readUShortArrayObject(MemoryParam* memParam, int* count) {
    return static_cast<unsigned short*>(readArrayObject(memParam, ObjectKind::USHORT_ARRAY, count));
}

double* BReader::readDoubleArrayObject(MemoryParam* memParam, int* count) {
    return static_cast<double*>(readArrayObject(memParam, ObjectKind::DOUBLE_ARRAY, count));
}

float* BReader::readFloatArrayObject(MemoryParam* memParam, int* count) {
    return static_cast<float*>(readArrayObject(memParam, ObjectKind::FLOAT_ARRAY, count));
}

// Raw arrays are released with free_exe, as in deleteValue, and not with delete. elementPattern
// must admit float arrays only, since the cast itself checks nothing.
LDVector<float*>* BReader::readFloatArrayVector(MemoryParam* memParam, const ObjectPattern& elementPattern) {
    return retypedVector<float>(
        readVectorObject(memParam, elementPattern), memParam,
        [](void* element) { return static_cast<float*>(element); },
        [](float* element) { UtMemory::free_exe(element); });
}

LDVector<void*>* BReader::readVectorObject(MemoryParam* memParam, const ObjectPattern& elementPattern) {
    return static_cast<LDVector<void*>*>(readObjectOf(memParam, ObjectPattern::vectorOf(&elementPattern)));
}

// --- Reading one object --------------------------------------------------------------------

// One object: its tag (unless given), its data, its table entry. What expected does
// not accept is deleted and registered as null.
void* BReader::readTagged(MemoryParam* memParam, int tag, int flags, const ObjectPattern& expected,
                          ObjectInfo* info) {
    // Objects start on a whole byte, so bits left over from readBit are given up.
    bitCount = 0;
    // Reset before the first possible return, so the caller sees kind NONE even when the nesting
    // limit stops the read.
    if (info != nullptr) *info = noObject();
    if (!enterLevel()) return nullptr;

    if (tag < 0) tag = byteBuffer.readNum();
    // A back-reference returns before registerObject because it takes no table index; an entry for
    // it would shift every later index the stream refers to.
    if (tag == TAG_BACK_REFERENCE) {
        void* shared = readBackReference(expected, info);
        leaveLevel();
        return shared;
    }

    ObjectInfo built = noObject();
    // Taken before the contents are read. For a vector of three strings read into an empty table,
    // firstIndex is 0, the strings take entries 0 to 2 and the vector takes entry 3. An object
    // that holds nothing has firstIndex equal to its own index.
    built.firstIndex = loadObjects.size();
    void* object = readValue(memParam, tag, flags, expected, &built);
    // readValue may set the kind before it knows that the read gave null, so the kind is taken
    // back here.
    if (object == nullptr) {
        built.kind = ObjectKind::NONE;
    } else if (!expected.accepts(built.kind, built.classNo, built.count)) {
        dropObject(object, built);
        object = nullptr;
        built.kind = ObjectKind::NONE;
    }
    if (built.kind == ObjectKind::NONE) {
        built.classNo = 0;
        built.count = 0;
    }
    // Null objects are registered as well, since the stream counts them in its indices. This has
    // to follow readValue, so that nested objects get the lower indices.
    built.index = registerObject(object, built);
    leaveLevel();
    if (info != nullptr) *info = built;
    return object;
}

// Tag 33: only an interned identifier may be shared; anything else answers null.
void* BReader::readBackReference(const ObjectPattern& expected, ObjectInfo* info) {
    // The index is consumed before it is judged, so a refused reference still leaves the stream at
    // the next object.
    const int index = byteBuffer.readInt();
    const ObjectInfo* target = getObjectInfo(index);
    if (target == nullptr || !isIdentifierKind(target->kind) || !expected.accepts(target->kind, 0, 0)) {
        return nullptr;
    }
    // Only the kind is filled in. index stays -1 because the reference has no entry of its own,
    // and deleteLoadedObject ignores that value.
    if (info != nullptr) info->kind = target->kind;
    return loadObjects[index];
}

// The data of a tag other than 33; built receives kind, class number and count.
void* BReader::readValue(MemoryParam* memParam, int tag, int flags, const ObjectPattern& expected,
                         ObjectInfo* built) {
    switch (tag) {
        case TAG_NULL:
            return nullptr;
        case TAG_STRING: {
            LDString* text = byteBuffer.readString(memParam);
            built->kind = ObjectKind::STRING;
            built->count = text != nullptr ? text->length() : 0;
            return text;
        }
        case TAG_COLOR:
            built->kind = ObjectKind::COLOR;
            return new (memParam) LDColor(byteBuffer.readInt(), true);
        case TAG_RECTF_DOUBLE:
        case TAG_RECTF:
            built->kind = ObjectKind::RECTF;
            return readRectF(memParam, tag == TAG_RECTF_DOUBLE);
        case TAG_POINTF_DOUBLE:
        case TAG_POINTF:
            built->kind = ObjectKind::POINTF;
            return readPointF(memParam, tag == TAG_POINTF_DOUBLE);
        case TAG_VECTOR:
            return readObjectArray(memParam, expected, built);
        case TAG_AFFINE:
            built->kind = ObjectKind::AFFINE;
            return readAffine(memParam);
        case TAG_RECT: {
            built->kind = ObjectKind::RECT;
            // The reads are separate statements because C++ does not fix the order in which
            // constructor arguments are evaluated; as arguments, x and y could be swapped.
            const int x = byteBuffer.readInt();
            const int y = byteBuffer.readInt();
            const int width = byteBuffer.readInt();
            const int height = byteBuffer.readInt();
            return new (memParam) LDRect(x, y, width, height);
        }
        case TAG_POINT: {
            built->kind = ObjectKind::POINT;
            const int x = byteBuffer.readInt();
            const int y = byteBuffer.readInt();
            return new (memParam) LDPoint(x, y);
        }
        case TAG_NESTED_ARRAY:
            return readNestedArray(memParam, expected, built);
        case TAG_INT_ARRAY:
        case TAG_DOUBLE_ARRAY:
        case TAG_FLOAT_ARRAY:
            return readRawArray(memParam, tag, flags, built);
        case TAG_DRAW_DATA_ID:
        case TAG_BASE_DATA_ID:
        case TAG_PARAM_ID:
        case TAG_PARTS_DATA_ID:
            return readIdentifier(tag, built);
        // The identifier tags 50, 51, 60 and 134 lie in the range of class numbers, so they need
        // cases of their own above; whatever else reaches FIRST_CLASS_NO is tried as a record.
        default:
            if (tag < FIRST_CLASS_NO) return nullptr;
            return readRecordData(memParam, tag, built);
    }
}

// Both encodings end as floats, so a rectangle stored as doubles loses precision. The loop also
// fixes the order in which the four values are read.
LDRectF* BReader::readRectF(MemoryParam* memParam, bool asDoubles) {
    float values[4];
    for (float& value : values) {
        value = asDoubles ? static_cast<float>(byteBuffer.readDouble()) : byteBuffer.readFloat();
    }
    return new (memParam) LDRectF(values[0], values[1], values[2], values[3]);
}

LDPointF* BReader::readPointF(MemoryParam* memParam, bool asDoubles) {
    float values[2];
    for (float& value : values) {
        value = asDoubles ? static_cast<float>(byteBuffer.readDouble()) : byteBuffer.readFloat();
    }
    return new (memParam) LDPointF(values[0], values[1]);
}

LDAffineTransform* BReader::readAffine(MemoryParam* memParam) {
    float values[6];
    for (float& value : values) value = static_cast<float>(byteBuffer.readDouble());
    return new (memParam) LDAffineTransform(values[0], values[1], values[2], values[3], values[4], values[5]);
}

// The flag matters for tag 25 only; double and float arrays ignore it. The count comes from the
// byte buffer, and readTagged sets it to 0 if the array is null.
void* BReader::readRawArray(MemoryParam* memParam, int tag, int flags, ObjectInfo* built) {
    void* values = nullptr;
    if (tag == TAG_INT_ARRAY && (flags & FLAG_USHORT_ARRAY) != 0) {
        built->kind = ObjectKind::USHORT_ARRAY;
        values = byteBuffer.readArrayIntAsUShort(memParam, &built->count);
    } else if (tag == TAG_INT_ARRAY) {
        built->kind = ObjectKind::INT_ARRAY;
        values = byteBuffer.readArrayInt(memParam, &built->count);
    } else if (tag == TAG_DOUBLE_ARRAY) {
        built->kind = ObjectKind::DOUBLE_ARRAY;
        values = byteBuffer.readArrayDouble(memParam, &built->count);
    } else {
        built->kind = ObjectKind::FLOAT_ARRAY;
        values = byteBuffer.readArrayFloat(memParam, &built->count);
    }
    return values;
}

void* BReader::readIdentifier(int tag, ObjectInfo* built) {
    // The name is borrowed from the byte buffer and looked up at once, before another read.
    RefString& name = byteBuffer.readStringAsRef();
    switch (tag) {
        case TAG_DRAW_DATA_ID:
            built->kind = ObjectKind::DRAW_DATA_ID;
            return DrawDataID::getID(name);
        case TAG_BASE_DATA_ID:
            built->kind = ObjectKind::BASE_DATA_ID;
            return BaseDataID::getID(name);
        case TAG_PARAM_ID:
            built->kind = ObjectKind::PARAM_ID;
            return ParamID::getID(name);
        // readValue sends four tags here, so default means TAG_PARTS_DATA_ID; a fifth identifier
        // tag would need its own case.
        default:
            built->kind = ObjectKind::PARTS_DATA_ID;
            return PartsDataID::getID(name);
    }
}

// A class-typed object fills itself with readV2. One of a class the caller does
// not expect is still read, to keep the stream in step, and then dropped.
void* BReader::readRecordData(MemoryParam* memParam, int classNo, ObjectInfo* built) {
    ISerializableV2* record = FileFormat2::newInstance(memParam, classNo);
    // The stream gives no length for a record, so the data of an unknown class cannot be skipped.
    if (record == nullptr) return nullptr;
    // readV2 calls back into this reader for its fields. Objects read there are registered before
    // the record itself, and the record's destructor is what frees them if the record is dropped.
    record->readV2(*this, memParam);
    built->kind = ObjectKind::RECORD;
    built->classNo = classNo;
    return record;
}

// Tag 15: num n, then n objects. A vector expected does not accept is read with
// its elements (each deleted at once) and never built.
LDVector<void*>* BReader::readObjectArray(MemoryParam* memParam, const ObjectPattern& expected,
                                          ObjectInfo* built) {
    // The count is still unread, so 0 stands in for it; readTagged repeats the test with the real
    // count.
    const bool accepted = expected.accepts(ObjectKind::VECTOR, 1, 0);
    LDVector<void*>* elements =
        readArrayLevel(memParam, 0, 1, accepted ? expected : ObjectPattern::nothing());
    if (elements != nullptr) {
        built->kind = ObjectKind::VECTOR;
        built->classNo = 1;
        // The size reached, which is below the count in the stream if the data ended early or an
        // append failed.
        built->count = elements->size();
    }
    return elements;
}

// Tag 23: num dimension, num element tag, then the levels.
void* BReader::readNestedArray(MemoryParam* memParam, const ObjectPattern& expected, ObjectInfo* built) {
    const int dimension = byteBuffer.readNum();
    const int elementTag = byteBuffer.readNum();
    const bool accepted = expected.accepts(ObjectKind::VECTOR, dimension, 0);
    LDVector<void*>* levels =
        readArrayLevel(memParam, elementTag, dimension, accepted ? expected : ObjectPattern::nothing());
    if (levels != nullptr) {
        built->kind = ObjectKind::VECTOR;
        // For a vector classNo carries the dimension; deleteLoadedObject needs it to know how many
        // levels of inner vectors to free.
        built->classNo = dimension;
        built->count = levels->size();
    }
    return levels;
}

// One level of an array: num n, then n objects (dimension 1) or n levels of
// dimension - 1, each inner level one more level of nesting (the caller counts
// this level). levelPattern is what this level's vector has to be: its elements
// are read against levelPattern.elementOf(); nothing() reads and deletes them and
// builds no vector. A count that the bytes left cannot hold (every element
// takes at least one byte) is a range error and reads as an empty level; the
// level stops early at the end of the data.
LDVector<void*>* BReader::readArrayLevel(MemoryParam* memParam, int elementTag, int dimension,
                                         const ObjectPattern& levelPattern) {
    if (dimension < 1) return nullptr;
    int count = byteBuffer.readNum();
    if (dimension == 2 && isEmptyElementTag(elementTag)) return nullptr;
    // With 10 bytes left a count of 10 passes and 11 is refused, so a damaged count cannot cause a
    // huge allocation or a long loop.
    if (count > byteBuffer.getRemaining()) {
        byteBuffer.setRangeError();
        count = 0;
    }

    bool building = !levelPattern.acceptsNothing();
    LDVector<void*>* elements = nullptr;
    if (building) {
        MemoryParam* storageParam = memParam != nullptr ? memParam : UtMemory::tmpMemoryParam;
        elements = new (memParam) LDVector<void*>(storageParam, count, 0, false);
        // Without a vector the elements are still read, against nothing(), so that the stream
        // stays in step.
        if (elements == nullptr) building = false;
    }
    const ObjectPattern elementPattern = building ? levelPattern.elementOf() : ObjectPattern::nothing();
    for (int elementIndex = 0; elementIndex < count; ++elementIndex) {
        if (atEnd()) {
            byteBuffer.setRangeError();
            break;
        }
        // Marks where this element's entries begin, in case it has to be deleted again below.
        const int firstEntry = loadObjects.size();
        void* element = nullptr;
        // readTagged counts its own level of nesting, while an inner array level is counted here.
        // For dimension 3 the recursion expects vectors of dimension 2, then 1, and only at
        // dimension 1 are tagged objects read. Flags are 0, so the unsigned short choice never
        // reaches elements.
        if (dimension == 1) {
            element = readTagged(memParam, -1, 0, elementPattern, nullptr);
        } else if (enterLevel()) {
            const bool levelAccepted = elementPattern.accepts(ObjectKind::VECTOR, dimension - 1, 0);
            element = readArrayLevel(memParam, elementTag, dimension - 1,
                                     levelAccepted ? elementPattern : ObjectPattern::nothing());
            leaveLevel();
        }
        // An element that found no room has no holder. Its objects are freed through the table,
        // but inner vectors have no entries there and must be freed separately.
        if (elements != nullptr && !appendElement(elements, element)) {
            deleteEntries(firstEntry, loadObjects.size());
            if (dimension > 1) deleteInnerVectors(static_cast<LDVector<void*>*>(element), dimension - 1);
        }
    }
    return elements;
}

// The size before and after shows whether push_back found room.
bool BReader::appendElement(LDVector<void*>* elements, void* element) {
    const int sizeBefore = elements->size();
    elements->push_back(element);
    return elements->size() > sizeBefore;
}

// --- The table ------------------------------------------------------------------------------

int BReader::registerObject(void* object, const ObjectInfo& info) {
    const int index = loadObjects.size();
    loadObjects.push_back(object);
    // A list that did not grow had no room; -1 tells the caller that the object has no entry.
    if (loadObjects.size() == index) return -1;
    ObjectInfo entry = info;
    entry.index = index;
    loadObjectInfos.push_back(entry);
    // Both lists must keep the same length, because other methods check an index against one of
    // them and then use it on both. If the second append fails, the first is undone.
    if (loadObjectInfos.size() != loadObjects.size()) {
        // Without room for its description the entry cannot be shared or checked.
        loadObjects.updateSize(index, nullptr);
        return -1;
    }
    return index;
}

void* BReader::getLoadObject(int index) const {
    if (index < 0 || index >= loadObjects.size()) return nullptr;
    return loadObjects[index];
}

const ObjectInfo* BReader::getObjectInfo(int index) const {
    if (index < 0 || index >= loadObjectInfos.size()) return nullptr;
    return &loadObjectInfos[index];
}

void BReader::deleteLoadedObject(int index) {
    if (index < 0 || index >= loadObjects.size()) return;
    void* object = loadObjects[index];
    const ObjectInfo info = loadObjectInfos[index];
    // An entry already deleted holds null, so deleting it a second time does nothing.
    if (object == nullptr || isIdentifierKind(info.kind)) return;
    if (info.kind == ObjectKind::VECTOR) {
        // The vector's elements are the entries that finished right before it, each
        // preceded by what it holds itself.
        deleteEntries(info.firstIndex, index);
        deleteInnerVectors(static_cast<LDVector<void*>*>(object), info.classNo);
    } else {
        // A record frees its fields in its destructor, so deleting its nested entries one by one,
        // as for a vector, would free them twice.
        deleteValue(object, info.kind);
    }
    // The + 1 includes the object's own entry. Entries left alone would keep pointers to freed
    // memory.
    forgetEntries(info.firstIndex, index + 1);
}

// Deletes the objects whose entries lie in first ... end - 1 and that are not
// nested in one another (each with what it holds).
void BReader::deleteEntries(int first, int end) {
    // Walks backwards and jumps over what each object holds. With strings at 0 and 1 and a vector
    // at 4 whose firstIndex is 2, the walk over 0 to 4 visits 4, then 2 - 1 = 1, then 0, and stops
    // at -1.
    for (int entry = end - 1; entry >= first; entry = loadObjectInfos[entry].firstIndex - 1) {
        deleteLoadedObject(entry);
    }
}

// Nulls the entries first ... end - 1, except identifiers, which stay shareable.
void BReader::forgetEntries(int first, int end) {
    for (int entry = first; entry < end; ++entry) {
        ObjectInfo& info = loadObjectInfos[entry];
        if (isIdentifierKind(info.kind)) continue;
        loadObjects[entry] = nullptr;
        // firstIndex is kept on purpose: deleteEntries reads it after the entry has been deleted
        // to find its next step.
        info.kind = ObjectKind::NONE;
        info.classNo = 0;
        info.count = 0;
    }
}

// An object expected did not accept, right after it was read: deleted, and the
// entries of what it held forgotten.
void BReader::dropObject(void* object, const ObjectInfo& info) {
    if (isIdentifierKind(info.kind)) return;
    deleteValue(object, info.kind);
    // The object has no entry of its own yet, since readTagged registers the outcome afterwards;
    // the range therefore ends with the last thing it held.
    forgetEntries(info.firstIndex, loadObjects.size());
}

// Deletes one object by its kind; a vector alone, without its elements;
// identifiers are never deleted.
void BReader::deleteValue(void* object, ObjectKind kind) {
    // A void* carries no type, so kind must match what readValue built; a wrong kind would run the
    // wrong destructor or free the memory the wrong way.
    switch (kind) {
        case ObjectKind::STRING:
            delete static_cast<LDString*>(object);
            break;
        case ObjectKind::COLOR:
            delete static_cast<LDColor*>(object);
            break;
        case ObjectKind::RECTF:
            delete static_cast<LDRectF*>(object);
            break;
        case ObjectKind::POINTF:
            delete static_cast<LDPointF*>(object);
            break;
        case ObjectKind::VECTOR:
            delete static_cast<LDVector<void*>*>(object);
            break;
        case ObjectKind::AFFINE:
            delete static_cast<LDAffineTransform*>(object);
            break;
        case ObjectKind::RECT:
            delete static_cast<LDRect*>(object);
            break;
        case ObjectKind::POINT:
            delete static_cast<LDPoint*>(object);
            break;
        case ObjectKind::INT_ARRAY:
        case ObjectKind::USHORT_ARRAY:
        case ObjectKind::DOUBLE_ARRAY:
        case ObjectKind::FLOAT_ARRAY:
            UtMemory::free_exe(object);
            break;
        case ObjectKind::RECORD:
            delete static_cast<ISerializableV2*>(object);
            break;
        // Identifiers and NONE end here and are left alone.
        default:
            break;
    }
}

// Deletes vector and, for a dimension above 1, the inner vectors below it (not
// the objects at dimension 1).
void BReader::deleteInnerVectors(LDVector<void*>* vector, int dimension) {
    // A slot can be null when an inner level read as null, for example past the nesting limit.
    if (vector == nullptr) return;
    // Slots hold vectors only above dimension 1; at 1 they hold objects, and the cast would be
    // wrong. Inner vectors go first because their pointers are stored in this one.
    if (dimension > 1) {
        for (int index = 0; index < vector->size(); ++index) {
            deleteInnerVectors(static_cast<LDVector<void*>*>((*vector)[index]), dimension - 1);
        }
    }
    delete vector;
}

// --- Nesting ------------------------------------------------------------------------------------

// One more level of objects or arrays. Past MAX_NESTING the reader records the
// error and moves to the end of the data, so that everything after reads as null.
bool BReader::enterLevel() {
    // Tested before counting, so 256 levels can be open and the 257th is refused. A false answer
    // has counted nothing, so the caller must not call leaveLevel for it.
    if (nestingDepth >= MAX_NESTING) {
        // Skipping to the end makes this false for later refusals, so the error is recorded once.
        if (!atEnd()) {
            byteBuffer.setError(LDString("object nesting too deep"));
            byteBuffer.skip(byteBuffer.getRemaining());
        }
        return false;
    }
    ++nestingDepth;
    return true;
}

// --- Bits and primitives ------------------------------------------------------------------------

int BReader::readBit() {
    // At 0 a new byte is due, either at the start or because another read reset the count; at 8
    // the byte is used up. For the byte 10100000 the shifts 7, 6 and 5 give 1, 0 and 1.
    if (bitCount == 0) {
        bitBuffer = byteBuffer.readByte();
    } else if (bitCount == 8) {
        bitBuffer = byteBuffer.readByte();
        bitCount = 0;
    }
    const int bit = (bitBuffer >> (7 - bitCount)) & 1;
    ++bitCount;
    return bit;
}

// Like the reads below, this resets bitCount. The position already lies behind the byte held in
// bitBuffer, so after three bits the number starts at the following byte and the other five bits
// are lost.
int BReader::readNum() {
    bitCount = 0;
    return byteBuffer.readNum();
}

int BReader::readByte() {
    bitCount = 0;
    return byteBuffer.readByte();
}

bool BReader::readBoolean() {
    bitCount = 0;
    return byteBuffer.readBoolean();
}

int BReader::readShort() {
    bitCount = 0;
    return byteBuffer.readShort();
}

int BReader::readInt() {
    bitCount = 0;
    return byteBuffer.readInt();
}

long long BReader::readLong() {
    bitCount = 0;
    return byteBuffer.readLong();
}

float BReader::readFloat() {
    bitCount = 0;
    return byteBuffer.readFloat();
}

double BReader::readDouble() {
    bitCount = 0;
    return byteBuffer.readDouble();
}

RefString& BReader::readStringAsRef() {
    bitCount = 0;
    return byteBuffer.readStringAsRef();
}

LDString* BReader::readString(MemoryParam* memParam) {
    bitCount = 0;
    return byteBuffer.readString(memParam);
}

// Reads the bare array: no tag is taken and no table entry made, so the caller must know that an
// array comes next, and deleteLoadedObject cannot free the result.
int* BReader::readArrayInt(MemoryParam* memParam, int* count) {
    bitCount = 0;
    return byteBuffer.readArrayInt(memParam, count);
}

unsigned short* BReader::readArrayIntAsUShort(MemoryParam* memParam, int* count) {
    bitCount = 0;
    return byteBuffer.readArrayIntAsUShort(memParam, count);
}

float* BReader::readArrayFloat(MemoryParam* memParam, int* count) {
    bitCount = 0;
    return byteBuffer.readArrayFloat(memParam, count);
}

double* BReader::readArrayDouble(MemoryParam* memParam, int* count) {
    bitCount = 0;
    return byteBuffer.readArrayDouble(memParam, count);
}

// This vector has no table entry either, so its holder is the only one who can delete it.
LDVector<int>* BReader::readArrayIntAsVector(MemoryParam* memParam) {
    bitCount = 0;
    return byteBuffer.readArrayIntAsVector(memParam);
}

LDVector<float>* BReader::readArrayFloatAsVector(MemoryParam* memParam) {
    bitCount = 0;
    return byteBuffer.readArrayFloatAsVector(memParam);
}

LDVector<double>* BReader::readArrayDoubleAsVector(MemoryParam* memParam) {
    bitCount = 0;
    return byteBuffer.readArrayDoubleAsVector(memParam);
}

// bitCount is left alone, so in the middle of a bit byte the next readBit goes on with the byte in
// bitBuffer, not with the one at the new position.
void BReader::rollback(int n) {
    byteBuffer.rollback(n);
}

}  // namespace kinemo
