#pragma once

#include <cstdint>
#include <vector>

namespace kinemo {

// A model of many alike meshes for benchmarks and frame tests: mesh i (named
// "D_MESH_<i>") has columns x rows vertices and lies under its own rotation
// deformer "D_ROT_<i>", whose frame is turned, moved and scaled. Both depend on
// the first paramCount parameters "P0", "P1", … (pivots 0 and 1 each, limits
// 0 … 1), so each has 2^paramCount key forms. Every mesh draws triangleCount
// triangles over its first vertices (at most the grid's own).
struct SceneModelDesc {
    int meshCount = 20;
    int columns = 32;
    int rows = 16;
    int paramCount = 1;
    int triangleCount = 170;
};

// The bytes of the whole model file (format version 10).
std::vector<std::uint8_t> sceneModelFile(const SceneModelDesc& scene);

}  // namespace kinemo
