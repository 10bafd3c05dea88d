#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/MalformedModelFiles.h"
#include "support/MeshModelFiles.h"

namespace kinemo {
namespace test {

// The model files under tests/fixtures that the model writer makes: each with the
// bytes the writer gives for it today (a test keeps the files in step).
struct FixtureFile {
    std::string name;
    std::vector<std::uint8_t> bytes;
};

inline std::vector<FixtureFile> fixtureModelFiles() {
    ModelImplDesc twoMeshes =
        meshModel({rectangleMesh("D_LEFT", 0, 0, 200, 300), rectangleMesh("D_RIGHT", 200, 0, 400, 300, 600)}, 10);
    twoMeshes.params = {{"PARAM_X", -30.0f, 30.0f, 0.0f}};
    return {
        {"two_meshes_v10.kmodel", modelFileBytes(twoMeshes, 10)},
        {"mesh_index_past_vertices_v10.kmodel", fileWithChangedMesh([](DDTextureDesc& mesh) { mesh.indices[4] = 4; })},
    };
}

}  // namespace test
}  // namespace kinemo
