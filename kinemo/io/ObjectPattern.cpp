/*
 * Builds and applies the test that decides whether an object read from the stream suits the field
 * that asked for it. The private constructor starts a pattern without extra demands, and the
 * static functions then set at most one: a class number, a class filter, a count or an element
 * pattern. accepts checks mode, then kind, then that one demand; elementOf gives the pattern for
 * the next level down in a vector.
 */
#include "kinemo/io/ObjectPattern.h"

#include <climits>

namespace kinemo {

// INT_MIN rather than -1 leaves small negative numbers usable as real demands: array(k, -1) stores
// -1, which no element count equals.
const int ObjectPattern::NOT_REQUIRED = INT_MIN;

ObjectPattern::ObjectPattern(Mode mode, ObjectKind kind)
    : mode(mode),
      requiredKind(kind),
      requiredClassNo(NOT_REQUIRED),
      classFilter(nullptr),
      requiredCount(NOT_REQUIRED),
      elementPattern(nullptr) {}

ObjectPattern ObjectPattern::any() {
    return ObjectPattern(Mode::ANY, ObjectKind::NONE);
}

ObjectPattern ObjectPattern::nothing() {
    return ObjectPattern(Mode::NOTHING, ObjectKind::NONE);
}

ObjectPattern ObjectPattern::kind(ObjectKind k) {
    return ObjectPattern(Mode::KIND, k);
}

ObjectPattern ObjectPattern::record(int classNo) {
    ObjectPattern pattern(Mode::KIND, ObjectKind::RECORD);
    pattern.requiredClassNo = classNo;
    return pattern;
}

ObjectPattern ObjectPattern::record(bool (*acceptClassNo)(int classNo)) {
    ObjectPattern pattern(Mode::KIND, ObjectKind::RECORD);
    pattern.classFilter = acceptClassNo;
    return pattern;
}

ObjectPattern ObjectPattern::array(ObjectKind k) {
    return ObjectPattern(Mode::KIND, k);
}

ObjectPattern ObjectPattern::array(ObjectKind k, int requiredCount) {
    ObjectPattern pattern(Mode::KIND, k);
    pattern.requiredCount = requiredCount;
    return pattern;
}

ObjectPattern ObjectPattern::vectorOf(const ObjectPattern* elementPattern) {
    ObjectPattern pattern(Mode::KIND, ObjectKind::VECTOR);
    pattern.elementPattern = elementPattern;
    return pattern;
}

bool ObjectPattern::accepts(ObjectKind objectKind, int objectClassNo, int objectCount) const {
    // Null is let through before the mode is looked at, so even nothing() accepts it.
    if (objectKind == ObjectKind::NONE || mode == Mode::ANY) return true;
    if (mode == Mode::NOTHING || objectKind != requiredKind) return false;
    switch (objectKind) {
        case ObjectKind::RECORD:
            if (requiredClassNo != NOT_REQUIRED) return objectClassNo == requiredClassNo;
            return classFilter == nullptr || classFilter(objectClassNo);
        case ObjectKind::INT_ARRAY:
        case ObjectKind::USHORT_ARRAY:
        case ObjectKind::FLOAT_ARRAY:
        case ObjectKind::DOUBLE_ARRAY:
            return requiredCount == NOT_REQUIRED || objectCount == requiredCount;
        // With vectorOf over a record pattern, a vector of dimension 2 is refused: the element
        // pattern is asked about a vector of dimension 1, but its required kind is RECORD.
        case ObjectKind::VECTOR:
            // A vector of dimension d > 1 holds vectors of dimension d - 1.
            return objectClassNo <= 1 || elementPattern == nullptr ||
                   elementPattern->accepts(ObjectKind::VECTOR, objectClassNo - 1, 0);
        default:
            return true;
    }
}

// The answer is a copy, yet its own elementPattern pointer still leads to the deeper pattern,
// which has to stay alive as well.
ObjectPattern ObjectPattern::elementOf() const {
    if (mode == Mode::ANY) return any();
    if (mode == Mode::NOTHING || requiredKind != ObjectKind::VECTOR) return nothing();
    return elementPattern != nullptr ? *elementPattern : any();
}

}  // namespace kinemo
