#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/writer/DDTextureWriter.h"
#include "tools/writer/ModelRecordWriter.h"
#include "tools/writer/ModelWriter.h"

namespace kinemo {
namespace test {

// Small models for the tests of the host bridge, written with the model writer.
// Every mesh is an axis-aligned rectangle drawn on the canvas (no deformer).

// Canvas of the bar model and of the tint model, in canvas units; views of
// BRIDGE_CANVAS_WIDTH pixels show one canvas unit per pixel.
const int BRIDGE_CANVAS_WIDTH = 256;
const int BRIDGE_CANVAS_HEIGHT = 64;

// The bar model's head stand-in: a bar BAR_WIDTH wide from y BAR_TOP to
// BAR_BOTTOM whose left edge lies at BAR_LEFT + BAR_SHIFT_PER_DEGREE x
// PARAM_ANGLE_X (key forms at -30, 0 and 30), drawn with texture 0.
const float BAR_LEFT = 120.0f;
const float BAR_WIDTH = 16.0f;
const float BAR_TOP = 16.0f;
const float BAR_BOTTOM = 48.0f;
const float BAR_SHIFT_PER_DEGREE = 3.0f;

// The four corners of a rectangle as a mesh's vertex array (top-left, top-right,
// bottom-left, bottom-right).
inline std::vector<float> rectangleVertices(float left, float top, float right, float bottom) {
    return {left, top, right, top, left, bottom, right, bottom};
}

// A rectangle mesh with one key form per entry of keyForms; pivots names the
// parameters the key forms are laid over (empty: one key form, no parameter).
inline DDTextureDesc rectangleMeshDesc(const std::string& name, int textureNo,
                                       const std::vector<std::vector<float>>& keyForms,
                                       const std::vector<PivotsDesc>& pivots = {}) {
    DDTextureDesc mesh;
    mesh.name = name;
    mesh.pivots = pivots;
    mesh.drawOrders.assign(keyForms.size(), 500);
    mesh.opacities.assign(keyForms.size(), 1.0f);
    mesh.textureNo = textureNo;
    mesh.indices = {0, 1, 2, 1, 3, 2};
    mesh.keyForms = keyForms;
    mesh.uvs = {0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f};
    return mesh;
}

inline std::vector<std::uint8_t> modelBytes(const std::vector<DDTextureDesc>& meshes, int canvasWidth,
                                            int canvasHeight, const std::vector<ParamDefDesc>& params = {}) {
    ModelImplDesc model;
    model.params = params;
    model.canvasWidth = canvasWidth;
    model.canvasHeight = canvasHeight;
    PartsDataDesc part;
    part.name = "PARTS_01";
    for (const DDTextureDesc& mesh : meshes) part.drawables.push_back(ddTexture(mesh, 10));
    model.parts.push_back(part);
    ModelWriter writer;
    writeModelFile(writer, model, 10);
    return writer.bytes();
}

// The bar keyed on PARAM_ANGLE_X (-30 ... 30) on a 256 x 64 canvas.
inline std::vector<std::uint8_t> barModelBytes() {
    std::vector<std::vector<float>> keyForms;
    for (float angle : {-30.0f, 0.0f, 30.0f}) {
        const float left = BAR_LEFT + BAR_SHIFT_PER_DEGREE * angle;
        keyForms.push_back(rectangleVertices(left, BAR_TOP, left + BAR_WIDTH, BAR_BOTTOM));
    }
    return modelBytes({rectangleMeshDesc("D_BAR", 0, keyForms, {{"PARAM_ANGLE_X", {-30.0f, 0.0f, 30.0f}}})},
                      BRIDGE_CANVAS_WIDTH, BRIDGE_CANVAS_HEIGHT, {{"PARAM_ANGLE_X", -30.0f, 30.0f, 0.0f}});
}

// Two meshes side by side on a 256 x 64 canvas: the left half drawn with
// texture 1, the right half with texture 2.
inline std::vector<std::uint8_t> twoTextureModelBytes() {
    return modelBytes({rectangleMeshDesc("D_LEFT", 1, {rectangleVertices(0.0f, 0.0f, 128.0f, 64.0f)}),
                       rectangleMeshDesc("D_RIGHT", 2, {rectangleVertices(128.0f, 0.0f, 256.0f, 64.0f)})},
                      BRIDGE_CANVAS_WIDTH, BRIDGE_CANVAS_HEIGHT);
}

// A canvas 1280 x 720 with one mesh (texture 0) over the rectangle from
// (640, 960) to (1280, 1920), below the canvas's own height.
inline std::vector<std::uint8_t> wideCanvasModelBytes() {
    return modelBytes(
        {rectangleMeshDesc("D_LOWER_RIGHT", 0, {rectangleVertices(640.0f, 960.0f, 1280.0f, 1920.0f)})}, 1280,
        720);
}

}  // namespace test
}  // namespace kinemo
