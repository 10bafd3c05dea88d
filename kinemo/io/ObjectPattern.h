#pragma once

namespace kinemo {

// What an object of the model file's object stream is. BReader records it for
// every object it registers and answers it with every read (ObjectInfo).
enum class ObjectKind : int {
    NONE = 0,       // null: tag 0, the tags without data, an unknown class number,
                    // or an object that was dropped because its field expected another kind
    STRING,         // LDString*            (tag 1)
    COLOR,          // LDColor*             (tag 10)
    RECTF,          // LDRectF*             (tags 11, 12)
    POINTF,         // LDPointF*            (tags 13, 14)
    VECTOR,         // LDVector<void*>*     (tag 15, and tag 23 with its dimension)
    AFFINE,         // LDAffineTransform*   (tag 17)
    RECT,           // LDRect*              (tag 21)
    POINT,          // LDPoint*             (tag 22)
    INT_ARRAY,      // int*, raw            (tag 25)
    USHORT_ARRAY,   // unsigned short*, raw (tag 25 read with flags bit 0)
    DOUBLE_ARRAY,   // double*, raw         (tag 26)
    FLOAT_ARRAY,    // float*, raw          (tag 27)
    DRAW_DATA_ID,   // DrawDataID*, interned, never owned  (tag 50)
    BASE_DATA_ID,   // BaseDataID*, interned, never owned  (tag 51)
    PARAM_ID,       // ParamID*, interned, never owned     (tag 60)
    PARTS_DATA_ID,  // PartsDataID*, interned, never owned (tag 134)
    RECORD,         // ISerializableV2* of a class number of FileFormat2
};

// What BReader knows about one object it read.
struct ObjectInfo {
    // What the object is; NONE for null.
    ObjectKind kind;
    // RECORD: its class number. VECTOR: its dimension (1 for tag 15; the inner
    // vectors of a dimension d > 1 are vectors of dimension d - 1). Otherwise 0.
    int classNo;
    // Raw arrays: number of elements. VECTOR: number of elements. STRING: number
    // of bytes. Otherwise 0.
    int count;
    // Index in the reader's table of the first object registered while this one
    // was read (everything nested in it lies in firstIndex ... own index - 1);
    // equal to its own index when nothing was nested. -1 for a back-reference.
    int firstIndex;
    // Own index in the reader's table; -1 for a back-reference and an object
    // that was not registered.
    int index;
};

// What a field of a record expects from the stream. Give one to
// BReader::readObjectOf: an object of another kind is deleted as soon as it is
// read (with everything it holds) and the field receives null. Null is
// always accepted. Build one with the static functions:
//   ObjectPattern::kind(ObjectKind::PARAM_ID)            a parameter identifier
//   ObjectPattern::record(66)                            a record of class number 66
//   ObjectPattern::record(&IBaseData::isBaseDataClass)   a record whose number passes a test
//   ObjectPattern::array(ObjectKind::FLOAT_ARRAY, 12)    a raw float array of exactly 12 elements
//   ObjectPattern::vectorOf(&elementPattern)                a vector whose every element meets
//                                                     elementPattern (a wrong element becomes null)
//   ObjectPattern::any()                                 whatever the stream holds
// An ObjectPattern only points at the element pattern of a vector; keep that alive
// while reading.
class ObjectPattern {
public:
    // Accepts any object.
    static ObjectPattern any();
    // Accepts nothing but null: reading with it skips an object and deletes it.
    static ObjectPattern nothing();
    // Accepts objects of kind k (any class number, count or element).
    static ObjectPattern kind(ObjectKind k);
    // Accepts a record of class number classNo (a negative number matches none).
    static ObjectPattern record(int classNo);
    // Accepts a record whose class number passes acceptClassNo.
    static ObjectPattern record(bool (*acceptClassNo)(int classNo));
    // Accepts a raw array of kind k (INT_ARRAY, USHORT_ARRAY, FLOAT_ARRAY,
    // DOUBLE_ARRAY) of any count.
    static ObjectPattern array(ObjectKind k);
    // Accepts a raw array of kind k with exactly requiredCount elements; a
    // negative requiredCount (say, a count from the file gone wrong) matches none.
    static ObjectPattern array(ObjectKind k, int requiredCount);
    // Accepts a vector (tag 15, or tag 23 of dimension 1) whose elements meet
    // *elementPattern; null elementPattern: any element. For tag 23 of a higher
    // dimension, elementPattern must itself accept vectors.
    static ObjectPattern vectorOf(const ObjectPattern* elementPattern);

    // Whether an object described by kind, classNo and count meets the pattern
    // (elements of a vector are checked one by one as they are read).
    bool accepts(ObjectKind objectKind, int objectClassNo, int objectCount) const;

    // The pattern each element of an accepted vector has to meet: elementPattern, or
    // any() when none is given; nothing() when this pattern accepts no vector.
    ObjectPattern elementOf() const;

    // True for a pattern that accepts nothing but null.
    bool acceptsNothing() const { return mode == Mode::NOTHING; }
    // The one kind the pattern accepts besides null; NONE for any() and nothing().
    ObjectKind getRequiredKind() const { return mode == Mode::KIND ? requiredKind : ObjectKind::NONE; }

private:
    enum class Mode { ANY, NOTHING, KIND };

    ObjectPattern(Mode mode, ObjectKind kind);

    // Marks requiredClassNo and requiredCount that do not decide.
    static const int NOT_REQUIRED;

    // How the pattern decides.
    Mode mode;
    // Mode KIND: the kind required.
    ObjectKind requiredKind;
    // RECORD: the class number required; NOT_REQUIRED when classFilter decides.
    int requiredClassNo;
    // RECORD: test of the class number; null when requiredClassNo decides.
    bool (*classFilter)(int classNo);
    // Raw arrays: the element count required; NOT_REQUIRED for any.
    int requiredCount;
    // VECTOR: what the elements must be; null for anything; not owned.
    const ObjectPattern* elementPattern;
};

}  // namespace kinemo
