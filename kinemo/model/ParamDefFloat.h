#pragma once

#include "kinemo/io/ISerializableV2.h"

namespace kinemo {

class BReader;
class MemoryParam;
class ParamID;

// The definition of one float parameter of a model: its identifier, limits and
// starting value. The model context creates one parameter per definition when it
// is built (value defaultValue, clamped to minValue ... maxValue on every write).
// Read from the model file (class number 131) or built in code with initDirect;
// owned by the ParamDefSet whose list holds it.
class ParamDefFloat : public ISerializableV2 {
public:
    // Class number of this record in the model file.
    static constexpr int CLASS_NO = 131;

    // Limits and default 0, no identifier, until readV2 or initDirect.
    ParamDefFloat();
    virtual ~ParamDefFloat();

    // Reads minValue, maxValue, defaultValue (floats, in this order) and paramID
    // (an object: a parameter identifier; one of another kind leaves it null).
    virtual void readV2(BReader& reader, MemoryParam* memParam) override;

    // For definitions built in code.
    void initDirect(ParamID* id, float minValue, float maxValue, float defaultValue);

    float getMinValue() const { return minValue; }
    float getMaxValue() const { return maxValue; }
    float getDefaultValue() const { return defaultValue; }
    // Interned, not owned; null when the file gave none.
    ParamID* getParamID() const { return paramID; }

private:
    float minValue;      // lower limit, in parameter units
    float maxValue;      // upper limit
    float defaultValue;  // value the parameter starts with
    ParamID* paramID;    // the parameter; interned, not owned; may be null

    ParamDefFloat(const ParamDefFloat&) = delete;
    ParamDefFloat& operator=(const ParamDefFloat&) = delete;
};

}  // namespace kinemo
