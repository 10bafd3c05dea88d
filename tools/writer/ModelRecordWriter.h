#pragma once

#include <functional>
#include <string>
#include <vector>

#include "tools/writer/ModelWriter.h"

namespace kinemo {

// Record writers for the top of a model file: the root record, parts, avatar
// items, parameter definitions and pivots. Each takes a plain description and
// writes the record as its class reads it, so a test states a model in a few
// lines:
//
//   ModelImplDesc model;
//   model.params = {{"PARAM_ANGLE_X", -30, 30, 0}};
//   model.parts = {{"PARTS_01_FACE"}};
//   model.canvasWidth = 640;
//   ModelWriter writer;
//   writeModelFile(writer, model);
//
// Lists whose elements are written elsewhere (deformers and drawables) take one
// ObjectWriteFn per element: it must write exactly one object (a record, null, or
// anything else to make a file with a wrong element on purpose).
using ObjectWriteFn = std::function<void(ModelWriter&)>;

// A float parameter definition (class 131): min, max, default, then the identifier.
struct ParamDefDesc {
    std::string name;
    float minValue = 0.0f;
    float maxValue = 0.0f;
    float defaultValue = 0.0f;
};

// The pivots of one parameter (class 67): the identifier, the count, the values.
struct PivotsDesc {
    std::string paramName;
    std::vector<float> values;
    // The count written; -1 writes values.size(). Any other number makes a
    // record whose count and array disagree.
    int pivotCount = -1;
};

// A part (class 133): two flag bits in one byte (the extra flag, then visible),
// the identifier, the deformer array, the drawable array.
struct PartsDataDesc {
    std::string name;
    bool visible = true;
    bool extraFlag = false;
    std::vector<ObjectWriteFn> deformers;
    std::vector<ObjectWriteFn> drawables;
};

// An avatar replacement item (class 142): the identifier, then the drawable
// array before the deformer array.
struct AvatarPartsItemDesc {
    std::string name;
    std::vector<ObjectWriteFn> deformers;
    std::vector<ObjectWriteFn> drawables;
};

// The root record (class 136): the definition set (class 137), the part array,
// the canvas width and height.
struct ModelImplDesc {
    std::vector<ParamDefDesc> params;
    std::vector<PartsDataDesc> parts;
    int canvasWidth = 0;
    int canvasHeight = 0;
};

// Each writes one tagged record and answers its index in the reader's table.
int writeParamDefFloat(ModelWriter& writer, const ParamDefDesc& definition);
int writeParamDefSet(ModelWriter& writer, const std::vector<ParamDefDesc>& definitions);
int writeParamPivots(ModelWriter& writer, const PivotsDesc& pivots);
int writePivotManager(ModelWriter& writer, const std::vector<PivotsDesc>& pivots);
int writePartsData(ModelWriter& writer, const PartsDataDesc& part);
int writeAvatarPartsItem(ModelWriter& writer, const AvatarPartsItemDesc& item);
int writeModelImpl(ModelWriter& writer, const ModelImplDesc& model);

// A whole model file: the header with formatVersion, the root record and, from
// version 8 on, the end mark.
void writeModelFile(ModelWriter& writer, const ModelImplDesc& model, int formatVersion = 10);

}  // namespace kinemo
