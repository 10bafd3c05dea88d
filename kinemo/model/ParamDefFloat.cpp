/*
 * Fills the definition of one float parameter, from the model file or from values given in code,
 * and stores limits and default as they come, without comparing them.
 */
#include "kinemo/model/ParamDefFloat.h"

#include "kinemo/io/BReader.h"

namespace kinemo {

ParamDefFloat::ParamDefFloat() : minValue(0.0f), maxValue(0.0f), defaultValue(0.0f), paramID(nullptr) {}

ParamDefFloat::~ParamDefFloat() {}

// The memory context goes unused, as nothing here is allocated from it.
void ParamDefFloat::readV2(BReader& reader, MemoryParam* /*memParam*/) {
    minValue = reader.readFloat();
    maxValue = reader.readFloat();
    defaultValue = reader.readFloat();
    paramID = reader.readParamID();
}

void ParamDefFloat::initDirect(ParamID* id, float min, float max, float value) {
    minValue = min;
    maxValue = max;
    defaultValue = value;
    paramID = id;
}

}  // namespace kinemo
