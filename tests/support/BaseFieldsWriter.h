#pragma once

#include <string>
#include <vector>

#include "tools/writer/ModelWriter.h"

namespace kinemo {
namespace test {

// Class numbers of the pivot records in the object stream.
const int PIVOT_MANAGER_CLASS_NO = 66;
const int PARAM_PIVOTS_CLASS_NO = 67;

// One parameter's pivots for writeTestPivotManager.
struct WrittenPivots {
    std::string paramName;
    std::vector<float> values;
};

// A pivot manager record holding the pivots of each parameter, in order.
inline int writeTestPivotManager(ModelWriter& writer, const std::vector<WrittenPivots>& params) {
    writer.beginRecord(PIVOT_MANAGER_CLASS_NO);
    writer.beginVector(static_cast<int>(params.size()));
    for (const WrittenPivots& param : params) {
        writer.beginRecord(PARAM_PIVOTS_CLASS_NO);
        writer.writeParamID(param.paramName);
        writer.writeInt(static_cast<int>(param.values.size()));
        writer.writeFloatArrayObject(param.values);
        writer.endRecord();
    }
    writer.endVector();
    return writer.endRecord();
}

// The fields every deformer starts with: its identifier and its parent's ("" writes
// null for the parent).
inline void writeDeformerBase(ModelWriter& writer, const std::string& id, const std::string& parent) {
    writer.writeBaseDataID(id);
    if (parent.empty()) {
        writer.writeNull();
    } else {
        writer.writeBaseDataID(parent);
    }
}

// The opacity keys every deformer ends with from format version 10 (untagged).
inline void writeDeformerOpacity(ModelWriter& writer, const std::vector<float>& opacities) {
    writer.writeFloatArray(opacities);
}

// The fields every drawable starts with, in every format version: identifier,
// parent identifier ("" writes null), pivots, the reserved int, the draw-order
// keys and the opacity keys (both untagged).
inline void writeDrawableBase(ModelWriter& writer, const std::string& id, const std::string& parent,
                              const std::vector<WrittenPivots>& pivots, const std::vector<int>& drawOrders,
                              const std::vector<float>& opacities) {
    writer.writeDrawDataID(id);
    if (parent.empty()) {
        writer.writeNull();
    } else {
        writer.writeBaseDataID(parent);
    }
    writeTestPivotManager(writer, pivots);
    writer.writeInt(0);
    writer.writeIntArray(drawOrders);
    writer.writeFloatArray(opacities);
}

}  // namespace test
}  // namespace kinemo
