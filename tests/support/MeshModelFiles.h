#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kinemo/graphics/DrawParam.h"
#include "kinemo/model/AKinemoModel.h"
#include "support/RecordingDrawParam.h"
#include "tools/writer/DDTextureWriter.h"
#include "tools/writer/ModelRecordWriter.h"
#include "tools/writer/ModelWriter.h"

namespace kinemo {
namespace test {

// Model files with textured meshes for the tests of the mesh, the loader and the
// model facade, written with the model writer.

// A mesh of one axis-aligned rectangle from (left, top) to (right, bottom) in
// canvas units: four vertices (top-left, top-right, bottom-left, bottom-right),
// two triangles (clockwise on the canvas, whose y axis points down), texture
// coordinates of the whole texture, one key form without parameters, draw
// order drawOrder and opacity 1.
inline DDTextureDesc rectangleMesh(const std::string& name, float left, float top, float right, float bottom,
                                   int drawOrder = 500) {
    DDTextureDesc mesh;
    mesh.name = name;
    mesh.drawOrders = {drawOrder};
    mesh.opacities = {1.0f};
    mesh.indices = {0, 1, 2, 1, 3, 2};
    mesh.keyForms = {{left, top, right, top, left, bottom, right, bottom}};
    mesh.uvs = {0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f};
    return mesh;
}

// A model with one part named partName holding the given meshes, on a canvas of
// width x height.
inline ModelImplDesc meshModel(const std::vector<DDTextureDesc>& meshes, int formatVersion,
                               const std::string& partName = "PARTS_01", int width = 400, int height = 300) {
    ModelImplDesc model;
    model.canvasWidth = width;
    model.canvasHeight = height;
    PartsDataDesc part;
    part.name = partName;
    for (const DDTextureDesc& mesh : meshes) part.drawables.push_back(ddTexture(mesh, formatVersion));
    model.parts.push_back(part);
    return model;
}

// The bytes of a whole model file (header, root, end mark from version 8).
inline std::vector<std::uint8_t> modelFileBytes(const ModelImplDesc& model, int formatVersion) {
    ModelWriter writer;
    writeModelFile(writer, model, formatVersion);
    return writer.bytes();
}

// Loads bytes into model; answers the loader's result.
inline int loadBytes(AKinemoModel& model, const std::vector<std::uint8_t>& bytes) {
    return AKinemoModel::loadModel_exe(&model, bytes.data(), static_cast<int>(bytes.size()));
}

// A model whose renderer records every drawTexture call instead of drawing.
class RecordingMeshModel : public AKinemoModel {
public:
    DrawParam* getDrawParam() override { return &renderer; }
    RecordingDrawParam renderer;
};

}  // namespace test
}  // namespace kinemo
