#pragma once

#include "kinemo/io/ISerializableV2.h"

namespace kinemo {

class BReader;
class MemoryParam;

// One key value of a rotation deformer: a local frame given by its origin, scale,
// rotation and two mirror flags. The rotation deformer keeps one per key form, and
// its context keeps the blended frame and the frame carried into canvas space.
//
// File layout (class number 69): five floats (originX, originY, scaleX, scaleY,
// rotationDeg), then, from format version 10, two booleans (reflectX, reflectY).
class AffineEnt : public ISerializableV2 {
public:
    // Class number of this record in the model file.
    static const int CLASS_NO = 69;
    // First format version whose key values carry the mirror flags.
    static const int FIRST_VERSION_WITH_REFLECT = 10;

    // Origin (0, 0), scale 1 and 1, rotation 0, no mirror.
    AffineEnt();
    virtual ~AffineEnt();

    // Reads the five numbers and, from format version 10, the two flags; older
    // files leave the flags false.
    void readV2(BReader& reader, MemoryParam* memParam) override;

    // Copies all seven fields from other.
    void init(AffineEnt& other);

    // Prints the five numbers to standard output, one line.
    void DUMP();

    // Origin of the local frame in the parent's space (canvas units when the parent
    // is the canvas).
    float originX;
    float originY;
    // Scale of the local frame; the rotation deformer applies it to both axes.
    float scaleX;
    // Second scale value: blended, copied and printed, but not applied to points.
    float scaleY;
    // Rotation of the local frame, in degrees.
    float rotationDeg;
    // Mirror the local x axis.
    bool reflectX;
    // Mirror the local y axis.
    bool reflectY;

private:
    AffineEnt(const AffineEnt&) = delete;
    AffineEnt& operator=(const AffineEnt&) = delete;
};

}  // namespace kinemo
