#pragma once

// Models with deformers written with the record writers and loaded as a host
// loads them, for the tests of the deformers: a model that records what it
// draws, and look-ups of deformer contexts by name.

#include <gtest/gtest.h>

#include <string>

#include "kinemo/base/IBaseContext.h"
#include "kinemo/base/IBaseData.h"
#include "kinemo/id/BaseDataID.h"
#include "kinemo/model/AKinemoModel.h"
#include "kinemo/model/ModelContext.h"
#include "kinemo/type/LDString.h"
#include "support/RecordingDrawParam.h"
#include "tools/writer/DDTextureWriter.h"
#include "tools/writer/DeformerRecordWriter.h"
#include "tools/writer/ModelRecordWriter.h"
#include "tools/writer/ModelWriter.h"

namespace kinemo {
namespace test {

// A model whose renderer records every drawTexture call instead of drawing.
class RecordingModel : public AKinemoModel {
public:
    DrawParam* getDrawParam() override { return &renderer; }
    RecordingDrawParam renderer;
};

// Writes model as a file of formatVersion and loads it into a new RecordingModel
// (the caller owns it); fails the test and answers null when loading fails.
inline RecordingModel* loadTestModel(const ModelImplDesc& model, int formatVersion) {
    ModelWriter writer;
    writeModelFile(writer, model, formatVersion);
    EXPECT_TRUE(writer.ok()) << writer.errorMessage();
    RecordingModel* loaded = new RecordingModel();
    int result = AKinemoModel::loadModel_exe(loaded, writer.getData(), writer.getSize());
    EXPECT_EQ(result, 0);
    if (result != 0) {
        delete loaded;
        return nullptr;
    }
    return loaded;
}

// The context of the deformer named name in model's context; null when no
// deformer of that name was placed.
template <class Context>
Context* deformerContext(AKinemoModel& model, const char* name) {
    ModelContext* ctx = model.getModelContext();
    int index = ctx->getBaseDataIndex(BaseDataID::getID(LDString(name)));
    if (index < 0) return nullptr;
    return static_cast<Context*>(ctx->getBaseContext(index));
}

// A triangle mesh under parent with the given local vertices (one key form),
// texture coordinates spread over the unit square.
inline DDTextureDesc testMesh(const char* name, const char* parent, std::vector<float> vertices,
                              float opacity = 1.0f) {
    DDTextureDesc mesh;
    mesh.name = name;
    mesh.parent = parent;
    mesh.drawOrders = {500};
    mesh.opacities = {opacity};
    int vertexCount = (int)vertices.size() / 2;
    for (int i = 0; i + 2 < vertexCount; i += 3) {
        mesh.indices.push_back(i);
        mesh.indices.push_back(i + 1);
        mesh.indices.push_back(i + 2);
    }
    if (mesh.indices.empty()) mesh.indices = {0, 0, 0};
    mesh.keyForms = {vertices};
    for (int i = 0; i < vertexCount; ++i) {
        mesh.uvs.push_back((float)(i % 2));
        mesh.uvs.push_back((float)((i / 2) % 2));
    }
    return mesh;
}

}  // namespace test
}  // namespace kinemo
