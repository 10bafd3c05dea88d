/*
 * Reads, copies and prints one key frame of a rotation deformer; the constructor's defaults stand
 * wherever the file has no value.
 */
#include "kinemo/base/AffineEnt.h"

#include "kinemo/io/BReader.h"
#include "kinemo/util/UtDebug.h"

namespace kinemo {

AffineEnt::AffineEnt()
    : originX(0.0f),
      originY(0.0f),
      scaleX(1.0f),
      scaleY(1.0f),
      rotationDeg(0.0f),
      reflectX(false),
      reflectY(false) {}

AffineEnt::~AffineEnt() {}

void AffineEnt::readV2(BReader& reader, MemoryParam* /*memParam*/) {
    originX = reader.readFloat();
    originY = reader.readFloat();
    scaleX = reader.readFloat();
    scaleY = reader.readFloat();
    rotationDeg = reader.readFloat();
    // A format 9 record has no bytes for the flags; reading them anyway would shift everything
    // that follows in the stream.
    if (reader.getFormatVersion() >= FIRST_VERSION_WITH_REFLECT) {
        reflectX = reader.readBoolean();
        reflectY = reader.readBoolean();
    }
}

// Overwrites an existing object, so a blend can refill its context's frame without allocating.
void AffineEnt::init(AffineEnt& other) {
    originX = other.originX;
    originY = other.originY;
    scaleX = other.scaleX;
    scaleY = other.scaleY;
    rotationDeg = other.rotationDeg;
    reflectX = other.reflectX;
    reflectY = other.reflectY;
}

void AffineEnt::DUMP() {
    UtDebug::print("origin(%7.2f,%7.2f) scale(%7.2f,%7.2f) rotate(%5.1fdeg)\n", (double)originX,
                   (double)originY, (double)scaleX, (double)scaleY, (double)rotationDeg);
}

}  // namespace kinemo
