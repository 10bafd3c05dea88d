/*
 * Generates a synthetic model whose geometry follows from the mesh number and the key form number
 * alone, so equal descriptions give equal scenes. For each mesh, sceneModelFile builds a rotation
 * deformer and a grid mesh that names it as parent, collects both in a single part and has the
 * model written to memory. The bits of a key form number choose the lower or upper pivot of each
 * parameter.
 */
#include "tools/writer/SceneModelWriter.h"

#include <string>

#include "tools/writer/DDTextureWriter.h"
#include "tools/writer/DeformerRecordWriter.h"
#include "tools/writer/ModelRecordWriter.h"
#include "tools/writer/ModelWriter.h"

namespace kinemo {

namespace {

const int FORMAT_VERSION = 10;

// The names must match the parameters that sceneModelFile declares.
std::vector<PivotsDesc> scenePivots(int paramCount) {
    std::vector<PivotsDesc> pivots;
    for (int p = 0; p < paramCount; ++p) pivots.push_back({"P" + std::to_string(p), {0.0f, 1.0f}});
    return pivots;
}

// 1 when key form k takes the upper pivot of parameter p (parameter 0 varies fastest).
float upper(int k, int p) {
    // For k = 2, parameter 0 is at its lower pivot and parameter 1 at its upper.
    return static_cast<float>((k >> p) & 1);
}

BDAffineDesc sceneRotation(int i, int paramCount) {
    BDAffineDesc rotation;
    rotation.name = "D_ROT_" + std::to_string(i);
    rotation.pivots = scenePivots(paramCount);
    for (int k = 0; k < (1 << paramCount); ++k) {
        AffineEntDesc key;
        // The remainders keep origins within the 1024 canvas, x from 100 to 802 and y from 180 to
        // 640, however many meshes there are.
        key.originX = 100.0f + 7.0f * static_cast<float>(i % 97) + 30.0f * upper(k, 0);
        key.originY = 200.0f + 5.0f * static_cast<float>(i % 89) - 20.0f * upper(k, 1);
        key.scaleX = 1.0f + 0.25f * upper(k, 0);
        key.scaleY = key.scaleX;
        key.rotationDeg = 30.0f + 15.0f * upper(k, 0) - 10.0f * upper(k, 1);
        rotation.affines.push_back(key);
    }
    return rotation;
}

DDTextureDesc sceneMesh(int i, const SceneModelDesc& scene) {
    DDTextureDesc mesh;
    mesh.name = "D_MESH_" + std::to_string(i);
    mesh.parent = "D_ROT_" + std::to_string(i);
    mesh.pivots = scenePivots(scene.paramCount);
    const int keyForms = 1 << scene.paramCount;
    mesh.drawOrders.assign(keyForms, 400 + i % 100);
    for (int k = 0; k < keyForms; ++k) mesh.opacities.push_back(1.0f - 0.5f * upper(k, 1));
    for (int k = 0; k < keyForms; ++k) {
        std::vector<float> vertices;
        for (int v = 0; v < scene.columns * scene.rows; ++v) {
            // Column and row run from 0 to 1 across the grid, so columns and rows must both be at
            // least 2.
            const float u = static_cast<float>(v % scene.columns) / static_cast<float>(scene.columns - 1);
            const float w = static_cast<float>(v / scene.columns) / static_cast<float>(scene.rows - 1);
            vertices.push_back(-40.0f + 80.0f * u + 6.0f * upper(k, 0) * w);
            vertices.push_back(-20.0f + 40.0f * w - 4.0f * upper(k, 1) * u);
            // Texture coordinates are shared by all key forms and so are added once.
            if (k == 0) mesh.uvs.insert(mesh.uvs.end(), {u, w});
        }
        mesh.keyForms.push_back(vertices);
    }
    // Each quad gives two triangles: the default 170 need 85 quads, which at 31 per row fill two
    // rows and 23 quads of the third.
    for (int quad = 0; 2 * quad < scene.triangleCount; ++quad) {
        const int column = quad % (scene.columns - 1);
        const int row = quad / (scene.columns - 1);
        // Stops at the last grid row, so a larger triangleCount never indexes past the vertices.
        if (row >= scene.rows - 1) break;
        const int topLeft = column + row * scene.columns;
        mesh.indices.insert(mesh.indices.end(), {topLeft, topLeft + 1, topLeft + scene.columns});
        // An odd triangleCount leaves the last quad with its first triangle only.
        if (2 * quad + 1 < scene.triangleCount)
            mesh.indices.insert(mesh.indices.end(),
                                {topLeft + 1, topLeft + scene.columns + 1, topLeft + scene.columns});
    }
    return mesh;
}

}  // namespace

std::vector<std::uint8_t> sceneModelFile(const SceneModelDesc& scene) {
    ModelImplDesc model;
    model.canvasWidth = 1024;
    model.canvasHeight = 1024;
    for (int p = 0; p < scene.paramCount; ++p)
        model.params.push_back({"P" + std::to_string(p), 0.0f, 1.0f, 0.0f});
    PartsDataDesc part;
    part.name = "PARTS_SCENE";
    for (int i = 0; i < scene.meshCount; ++i) {
        part.deformers.push_back(bdAffine(sceneRotation(i, scene.paramCount), FORMAT_VERSION));
        part.drawables.push_back(ddTexture(sceneMesh(i, scene), FORMAT_VERSION));
    }
    model.parts.push_back(part);
    ModelWriter writer;
    writeModelFile(writer, model, FORMAT_VERSION);
    return writer.bytes();
}

}  // namespace kinemo
