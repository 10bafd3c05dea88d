/*
 * Describes what a field will take from the object stream and checks candidates against it. Each
 * static function makes a spec by value, starting from a constructor that leaves the details
 * undemanding and narrowing one of them where needed. accepts compares only facts about an object
 * (kind, class number, count), never the object itself, and elementOf lets a caller walk down
 * nested vectors one level at a time.
 */
#include "kinemo/io/ObjectSpec.h"

#include <climits>

namespace kinemo {

// Stands for "no demand" in both requiredClassNo and requiredCount, so neither field needs a
// separate flag.
const int ObjectSpec::NOT_REQUIRED = INT_MIN;

ObjectSpec::ObjectSpec(Mode mode, ObjectKind kind)
    : mode(mode),
      requiredKind(kind),
      requiredClassNo(NOT_REQUIRED),
      classFilter(nullptr),
      requiredCount(NOT_REQUIRED),
      elementSpec(nullptr) {}

ObjectSpec ObjectSpec::any() {
    return ObjectSpec(Mode::ANY, ObjectKind::NONE);
}

ObjectSpec ObjectSpec::nothing() {
    return ObjectSpec(Mode::NOTHING, ObjectKind::NONE);
}

ObjectSpec ObjectSpec::kind(ObjectKind k) {
    return ObjectSpec(Mode::KIND, k);
}

ObjectSpec ObjectSpec::record(int classNo) {
    ObjectSpec spec(Mode::KIND, ObjectKind::RECORD);
    spec.requiredClassNo = classNo;
    return spec;
}

ObjectSpec ObjectSpec::record(bool (*acceptClassNo)(int classNo)) {
    ObjectSpec spec(Mode::KIND, ObjectKind::RECORD);
    spec.classFilter = acceptClassNo;
    return spec;
}

ObjectSpec ObjectSpec::array(ObjectKind k) {
    return ObjectSpec(Mode::KIND, k);
}

ObjectSpec ObjectSpec::array(ObjectKind k, int requiredCount) {
    ObjectSpec spec(Mode::KIND, k);
    spec.requiredCount = requiredCount;
    return spec;
}

// Only the address is kept: the element spec must outlive this spec and its copies, so a temporary
// must not be passed.
ObjectSpec ObjectSpec::vectorOf(const ObjectSpec* elementSpec) {
    ObjectSpec spec(Mode::KIND, ObjectKind::VECTOR);
    spec.elementSpec = elementSpec;
    return spec;
}

bool ObjectSpec::accepts(ObjectKind objectKind, int objectClassNo, int objectCount) const {
    if (objectKind == ObjectKind::NONE || mode == Mode::ANY) return true;
    if (mode == Mode::NOTHING || objectKind != requiredKind) return false;
    // From here on the mode is KIND and the kinds agree, so just the detail is left to check:
    // array(FLOAT_ARRAY, 12) takes a count of 12 and refuses 11.
    switch (objectKind) {
        case ObjectKind::RECORD:
            if (requiredClassNo != NOT_REQUIRED) return objectClassNo == requiredClassNo;
            return classFilter == nullptr || classFilter(objectClassNo);
        case ObjectKind::INT_ARRAY:
        case ObjectKind::USHORT_ARRAY:
        case ObjectKind::FLOAT_ARRAY:
        case ObjectKind::DOUBLE_ARRAY:
            return requiredCount == NOT_REQUIRED || objectCount == requiredCount;
        case ObjectKind::VECTOR:
            // A vector of dimension d > 1 holds vectors of dimension d - 1.
            return objectClassNo <= 1 || elementSpec == nullptr ||
                   elementSpec->accepts(ObjectKind::VECTOR, objectClassNo - 1, 0);
        default:
            return true;
    }
}

ObjectSpec ObjectSpec::elementOf() const {
    if (mode == Mode::ANY) return any();
    // A spec that takes no vector has no elements to describe, hence nothing() and not any().
    if (mode == Mode::NOTHING || requiredKind != ObjectKind::VECTOR) return nothing();
    return elementSpec != nullptr ? *elementSpec : any();
}

}  // namespace kinemo
