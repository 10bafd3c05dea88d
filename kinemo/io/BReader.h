#pragma once

#include "kinemo/io/ByteBuffer.h"
#include "kinemo/io/ISerializableV2.h"
#include "kinemo/io/ObjectPattern.h"
#include "kinemo/memory/LDObject.h"
#include "kinemo/type/LDVector.h"

namespace kinemo {

class BaseDataID;
class DrawDataID;
class ISerializableV2;
class LDAffineTransform;
class LDPointF;
class LDRectF;
class MemoryParam;
class ParamID;
class PartsDataID;

// Reads the model file's typed object stream: single bits, typed objects, arrays
// of objects, nested arrays and back-references, on top of the primitive reads of
// ByteBuffer.
//
// The stream. Every object starts with its type tag (a num) and its data:
//    0        null                         1  string -> LDString
//   10  int -> LDColor                    11  4 doubles -> LDRectF   12  4 floats -> LDRectF
//   13  2 doubles -> LDPointF             14  2 floats -> LDPointF
//   15  num n, n objects -> LDVector<void*>
//   17  6 doubles -> LDAffineTransform    21  4 ints -> LDRect       22  2 ints -> LDPoint
//   23  num dimension, num element tag, nested counts and objects -> nested LDVector<void*>
//   25  int array -> int* (unsigned short* with flags bit 0)
//   26  double array -> double*           27  float array -> float*
//   33  int index -> back-reference to an earlier identifier
//   50  string -> DrawDataID   51 string -> BaseDataID   60 string -> ParamID   134 string -> PartsDataID
//   other tags of 48 and above: a class number of FileFormat2; the object reads
//       its own fields with readV2. A number without a class gives null and reads nothing.
//   every other tag gives null and reads nothing.
//
// The table. Every object except a back-reference takes one index of the table of
// loaded objects, also when it is null, in the order in which objects finish: what
// is nested in an object comes before it. The reader records for each entry what
// it is (ObjectInfo: kind, class number or dimension, element count), so callers
// can check what they got.
//
// Ownership. Whoever receives an object owns it (records, strings, vectors, raw
// arrays, geometry values); the vectors own nothing, their holder deletes the
// elements. Interned identifiers are never owned. A back-reference (tag 33)
// therefore only shares an identifier: one to anything else, to null or outside
// the table answers null. Nesting deeper than MAX_NESTING objects and array levels
// is an error: the reader records "object nesting too deep", moves to the end of
// the data and everything after reads as null and zeros. An array whose count the
// bytes left cannot hold is a range error and reads as an empty array.
//
// How a record reads its fields. Ask for what the field expects and receive
// null, with nothing leaked, when the stream holds anything else: the wrong
// object is deleted at once, with whatever it holds, and its table entry becomes
// null.
//
//   void PivotManager::readV2(BReader& reader, MemoryParam* memParam) {
//       ObjectPattern pivots = ObjectPattern::record(67);
//       paramPivotsList = reader.readRecordVector<ParamPivots>(memParam, pivots);
//                                                               // a wrong element becomes null
//   }
//   void ParamPivots::readV2(BReader& reader, MemoryParam* memParam) {
//       paramID = reader.readParamID();                         // tag 60, or a back-reference to one
//       pivotCount = reader.readInt();
//       int valueCount = 0;
//       pivotValues = reader.readFloatArrayObject(memParam, &valueCount);  // tag 27 with its count
//   }
//   ModelImpl* root = reader.readRecord<ModelImpl>(memParam, 136);
//
// readObject (any kind, answered as void*) stays for callers that look at the
// ObjectInfo themselves; deleteLoadedObject frees what it read.
class BReader : public LDObject {
public:
    // The deepest nesting of objects and array levels the reader follows.
    static constexpr int MAX_NESTING = 256;

    // Reads data[0 ... length - 1] (not copied, not owned); formatVersion 0, bit
    // state 0, an empty table with room for 10000 entries.
    BReader(const char* data, int length);
    // Destroys the table (its storage only) and the byte stream; the objects read
    // and the data stay.
    virtual ~BReader();

    BReader(const BReader&) = delete;
    BReader& operator=(const BReader&) = delete;

    // --- Objects of any kind ---------------------------------------------------

    // Reads one object (its tag first when tag is negative) and answers it, or
    // null; info (may be null) receives what it is. flags bit 0 reads a tag 25
    // array as unsigned shorts; it applies to this object only.
    void* readObject(MemoryParam* memParam, int tag = -1, int flags = 0, ObjectInfo* info = nullptr);

    // The levels of a tag 23 array below its dimension and element tag: a num
    // count n, then n objects (dimension 1) or n arrays of dimension - 1. A
    // dimension of 2 with an element tag of 2 ... 9 answers null after its count;
    // a dimension below 1 answers null and reads nothing. Inner vectors take no
    // table index.
    LDVector<void*>* read_array_ent(MemoryParam* memParam, int elementTag, int dimension);

    // --- Objects of an expected kind -------------------------------------------

    // Reads one object and answers it when it meets expected, else deletes it
    // (with what it holds) and answers null. info (may be null) describes the
    // answer (kind NONE when it was dropped).
    void* readObjectOf(MemoryParam* memParam, const ObjectPattern& expected, ObjectInfo* info = nullptr);

    // A record of class number classNo, or null.
    ISerializableV2* readRecord(MemoryParam* memParam, int classNo);
    // A record whose class number passes acceptClassNo, or null; its number goes
    // to *classNo (may be null; 0 for null).
    ISerializableV2* readRecord(MemoryParam* memParam, bool (*acceptClassNo)(int classNo),
                                int* classNo = nullptr);
    // A record of class number classNo as its class T (which must be the class
    // FileFormat2 creates for classNo), or null.
    template <class T>
    T* readRecord(MemoryParam* memParam, int classNo) {
        return static_cast<T*>(readRecord(memParam, classNo));
    }

    // An interned identifier of the kind (its tag, or a back-reference to one), or null.
    ParamID* readParamID();
    BaseDataID* readBaseDataID();
    DrawDataID* readDrawDataID();
    PartsDataID* readPartsDataID();

    // A string object (tag 1), or null.
    LDString* readStringObject(MemoryParam* memParam);

    // Raw arrays (tags 25, 25 as unsigned shorts, 26, 27) allocated from memParam,
    // or null; the element count goes to *count (may be null; 0 for null). The
    // caller frees them with UtMemory::free_exe.
    int* readIntArrayObject(MemoryParam* memParam, int* count);
    unsigned short* readUShortArrayObject(MemoryParam* memParam, int* count);
    double* readDoubleArrayObject(MemoryParam* memParam, int* count);
    float* readFloatArrayObject(MemoryParam* memParam, int* count);

    // A vector of objects (tag 15, or tag 23 of dimension 1) whose elements meet
    // elementPattern; an element of another kind is deleted and its slot holds null.
    // Null when the stream holds no such vector. The caller owns the vector and
    // its elements.
    LDVector<void*>* readVectorObject(MemoryParam* memParam, const ObjectPattern& elementPattern);

    // As readVectorObject for a vector of records of class T (elementPattern admits
    // only classes that are, or derive from, T), answered as a vector of T*
    // created in memParam: a record's list is then used through its own element
    // type, never as the stream's vector of another type. Null elements stay null.
    template <class T>
    LDVector<T*>* readRecordVector(MemoryParam* memParam, const ObjectPattern& elementPattern) {
        return retypedVector<T>(
            readVectorObject(memParam, elementPattern), memParam,
            [](void* element) { return static_cast<T*>(static_cast<ISerializableV2*>(element)); },
            [](T* element) { delete element; });
    }

    // As readVectorObject for a vector of float arrays (elementPattern admits
    // only float arrays), answered as a vector of float* created in memParam
    // that owns the same arrays. Null elements stay null.
    LDVector<float*>* readFloatArrayVector(MemoryParam* memParam, const ObjectPattern& elementPattern);

    // The stream's vector read (deleted here) as a vector of T* created in
    // memParam that owns the same elements, each turned into a T* by convert;
    // an element that finds no room in the new vector has no owner and is given
    // to release at once. Null for a null read.
    template <class T, class Convert, class Release>
    static LDVector<T*>* retypedVector(LDVector<void*>* read, MemoryParam* memParam, Convert convert,
                                       Release release) {
        if (read == nullptr) return nullptr;
        LDVector<T*>* typed = new (memParam) LDVector<T*>(memParam);
        if (typed != nullptr) typed->prepare_capacity(read->size());
        for (int i = 0; i < read->size(); ++i) {
            T* element = convert((*read)[i]);
            int before = (typed != nullptr) ? typed->size() : 0;
            if (typed != nullptr) typed->push_back(element);
            if (typed == nullptr || typed->size() == before) release(element);
        }
        delete read;
        return typed;
    }

    // --- The table of loaded objects ---------------------------------------------

    // Number of entries.
    int getLoadObjectCount() const { return loadObjects.size(); }
    // The object at index, or null (also outside the table); lent, not owned.
    void* getLoadObject(int index) const;
    // What the entry at index is, or null outside the table. Valid until the next read.
    const ObjectInfo* getObjectInfo(int index) const;

    // Deletes the object at index of the table with everything it holds: a
    // vector's elements, a record's fields (through its destructor); identifiers
    // stay. Its entry and the entries of what it held become null. For objects
    // read with readObject that nobody took over; an object a record stored must
    // be deleted by that record.
    void deleteLoadedObject(int index);

    // --- Bits and primitives ------------------------------------------------------

    // The next bit, from the most significant bit of a byte down, eight per byte.
    // Every other read drops what is left of the current byte.
    int readBit();

    // The reads of ByteBuffer; each first drops what is left of a bit byte.
    int readNum();
    int readByte();
    bool readBoolean();
    int readShort();
    int readInt();
    long long readLong();
    float readFloat();
    double readDouble();
    RefString& readStringAsRef();
    LDString* readString(MemoryParam* memParam);
    int* readArrayInt(MemoryParam* memParam, int* count);
    unsigned short* readArrayIntAsUShort(MemoryParam* memParam, int* count);
    float* readArrayFloat(MemoryParam* memParam, int* count);
    double* readArrayDouble(MemoryParam* memParam, int* count);
    LDVector<int>* readArrayIntAsVector(MemoryParam* memParam);
    LDVector<float>* readArrayFloatAsVector(MemoryParam* memParam);
    LDVector<double>* readArrayDoubleAsVector(MemoryParam* memParam);

    // Moves the position back by n bytes (not checked).
    void rollback(int n);

    // The byte stream with its error list.
    ByteBuffer& getByteBuffer() { return byteBuffer; }
    LDVector<LDString>& getErrors() { return byteBuffer.getErrors(); }

    int getFormatVersion() const { return formatVersion; }
    void setFormatVersion(int version) { formatVersion = version; }

    // The version byte of the file header; 0 after construction. Set by the
    // loader before the root object is read; readV2 consults it for the fields
    // later versions added.
    int formatVersion;

private:
    void* readTagged(MemoryParam* memParam, int tag, int flags, const ObjectPattern& expected,
                     ObjectInfo* info);
    void* readBackReference(const ObjectPattern& expected, ObjectInfo* info);
    void* readValue(MemoryParam* memParam, int tag, int flags, const ObjectPattern& expected,
                    ObjectInfo* built);
    LDRectF* readRectF(MemoryParam* memParam, bool asDoubles);
    LDPointF* readPointF(MemoryParam* memParam, bool asDoubles);
    LDAffineTransform* readAffine(MemoryParam* memParam);
    void* readRawArray(MemoryParam* memParam, int tag, int flags, ObjectInfo* built);
    void* readIdentifier(int tag, ObjectInfo* built);
    void* readRecordData(MemoryParam* memParam, int classNo, ObjectInfo* built);
    LDVector<void*>* readObjectArray(MemoryParam* memParam, const ObjectPattern& expected, ObjectInfo* built);
    void* readNestedArray(MemoryParam* memParam, const ObjectPattern& expected, ObjectInfo* built);
    LDVector<void*>* readArrayLevel(MemoryParam* memParam, int elementTag, int dimension,
                                    const ObjectPattern& levelPattern);
    void* readArrayObject(MemoryParam* memParam, ObjectKind kind, int* count);
    static bool appendElement(LDVector<void*>* elements, void* element);
    int registerObject(void* object, const ObjectInfo& info);
    void deleteEntries(int first, int end);
    void forgetEntries(int first, int end);
    void dropObject(void* object, const ObjectInfo& info);
    static void deleteValue(void* object, ObjectKind kind);
    static void deleteInnerVectors(LDVector<void*>* vector, int dimension);
    bool enterLevel();
    void leaveLevel() { --nestingDepth; }
    bool atEnd() const { return byteBuffer.getRemaining() <= 0; }

    // The stream's bytes with the error list.
    ByteBuffer byteBuffer;
    // Bits already taken from bitBuffer (0 ... 8).
    int bitCount;
    // The byte the bits are taken from.
    int bitBuffer;
    // The table: every object read so far, in the order its reading finished;
    // lends, owns nothing. Storage from the temporary memory.
    LDVector<void*> loadObjects;
    // What each entry of loadObjects is, at the same index.
    LDVector<ObjectInfo> loadObjectInfos;
    // Objects and array levels being read right now.
    int nestingDepth;
};

}  // namespace kinemo
