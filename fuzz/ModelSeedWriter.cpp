// Writes the seed corpus of the model loading fuzz target into the folder given
// as the only argument: sound models of several format versions with textured
// meshes and with chains of rotation and warp deformers, and a few broken ones.
// With --large as the second argument it writes instead the large seeds, which
// are not committed: the demo puppet, a long chain of rotation deformers stored
// children first with a mesh on every tenth link (about 150 KB), and a scene of
// many keyed meshes (about 200 KB). With --regressions it writes the inputs of
// the faults found at the edges (fuzz/regressions/model_load holds a copy): a
// mesh without vertices, a NaN vertex, a chain of scales that overflows, a NaN
// opacity key and draw orders at both ends of their range.

#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "tools/writer/DDTextureWriter.h"
#include "tools/writer/DeformerRecordWriter.h"
#include "tools/writer/FaceModelWriter.h"
#include "tools/writer/ModelRecordWriter.h"
#include "tools/writer/ModelWriter.h"

using namespace kinemo;

namespace {

DDTextureDesc rectangle(const std::string& name, float left, float top, float right, float bottom,
                        int drawOrder) {
    DDTextureDesc mesh;
    mesh.name = name;
    mesh.drawOrders = {drawOrder};
    mesh.opacities = {1.0f};
    mesh.indices = {0, 1, 2, 1, 3, 2};
    mesh.keyForms = {{left, top, right, top, left, bottom, right, bottom}};
    mesh.uvs = {0, 0, 1, 0, 0, 1, 1, 1};
    return mesh;
}

// A mesh over two parameters: 3 x 2 key forms.
DDTextureDesc keyedMesh(int formatVersion) {
    DDTextureDesc mesh = rectangle("D_KEYED", 0, 0, 100, 100, 500);
    mesh.pivots = {{"PARAM_ANGLE_X", {-30.0f, 0.0f, 30.0f}}, {"PARAM_EYE_L_OPEN", {0.0f, 1.0f}}};
    mesh.drawOrders = {400, 500, 600, 450, 550, 650};
    mesh.opacities = {1.0f, 0.5f, 1.0f, 0.0f, 0.25f, 1.0f};
    mesh.keyForms.clear();
    for (int k = 0; k < 6; ++k) {
        const float shift = static_cast<float>(k) * 10.0f;
        mesh.keyForms.push_back({shift, 0, 100 + shift, 0, shift, 100, 100 + shift, 100});
    }
    mesh.textureNo = -1;
    mesh.optionFlag = formatVersion >= 8 ? 0x25 : 0;
    mesh.optionValue = 7;
    return mesh;
}

ModelImplDesc sceneModel(int formatVersion) {
    ModelImplDesc model;
    model.canvasWidth = 400;
    model.canvasHeight = 300;
    model.params = {{"PARAM_ANGLE_X", -30.0f, 30.0f, 0.0f}, {"PARAM_EYE_L_OPEN", 0.0f, 1.0f, 1.0f}};
    PartsDataDesc face;
    face.name = "PARTS_01_FACE";
    face.drawables.push_back(ddTexture(keyedMesh(formatVersion), formatVersion));
    face.drawables.push_back(ddTexture(rectangle("D_BACK", 0, 0, 400, 300, 100), formatVersion));
    PartsDataDesc hidden;
    hidden.name = "PARTS_02_HIDDEN";
    hidden.visible = false;
    hidden.drawables.push_back(ddTexture(rectangle("D_HIDDEN", 10, 10, 20, 20, 900), formatVersion));
    model.parts = {face, hidden};
    return model;
}

// A warp deformer of 2 x 3 cells on the canvas, keyed on PARAM_ANGLE_X, so that
// the row and column counts differ.
BDBoxGridDesc outerWarp() {
    BDBoxGridDesc warp;
    warp.name = "W_OUTER";
    warp.col = 2;
    warp.row = 3;
    warp.pivots = {{"PARAM_ANGLE_X", {-30.0f, 0.0f, 30.0f}}};
    warp.grids = {rectGrid(2, 3, 0, 0, 300, 300), rectGrid(2, 3, 20, 0, 300, 320),
                  rectGrid(2, 3, 40, 10, 280, 300)};
    warp.grids[2][6] += 25.0f;  // bend one inner point
    warp.opacities = {1.0f, 0.5f, 1.0f};
    return warp;
}

// A rotation deformer under the outer warp, keyed on both parameters (3 x 2 key
// values), one of them mirrored.
BDAffineDesc turningFrame() {
    BDAffineDesc frame;
    frame.name = "B_TURN";
    frame.parent = "W_OUTER";
    frame.pivots = {{"PARAM_ANGLE_X", {-30.0f, 0.0f, 30.0f}}, {"PARAM_EYE_L_OPEN", {0.0f, 1.0f}}};
    for (int k = 0; k < 6; ++k) {
        AffineEntDesc key;
        key.originX = 0.5f;
        key.originY = 0.25f + 0.05f * static_cast<float>(k);
        key.scaleX = 1.0f + 0.1f * static_cast<float>(k);
        key.scaleY = key.scaleX;
        key.rotationDeg = -30.0f + 12.0f * static_cast<float>(k);
        key.reflectX = (k == 3);
        frame.affines.push_back(key);
    }
    return frame;
}

// A warp deformer of one cell under the rotation deformer.
BDBoxGridDesc innerWarp() {
    BDBoxGridDesc warp;
    warp.name = "W_INNER";
    warp.parent = "B_TURN";
    warp.grids = {rectGrid(1, 1, -20, -20, 40, 40)};
    return warp;
}

// A rotation deformer on the canvas, without parameters.
BDAffineDesc canvasFrame() {
    BDAffineDesc frame;
    frame.name = "B_CANVAS";
    AffineEntDesc key;
    key.originX = 200;
    key.originY = 150;
    key.scaleX = 2;
    key.scaleY = 2;
    key.rotationDeg = 90;
    frame.affines = {key};
    return frame;
}

// Meshes under each deformer of the chain warp -> rotation -> warp, and under a
// rotation deformer on the canvas; the deformers are stored children first.
ModelImplDesc deformerModel(int formatVersion) {
    ModelImplDesc model = sceneModel(formatVersion);
    PartsDataDesc& face = model.parts[0];
    face.deformers = {bdBoxGrid(innerWarp(), formatVersion), bdAffine(turningFrame(), formatVersion),
                      bdBoxGrid(outerWarp(), formatVersion), bdAffine(canvasFrame(), formatVersion)};
    const char* parents[] = {"W_INNER", "B_TURN", "W_OUTER", "B_CANVAS"};
    for (const char* parent : parents) {
        DDTextureDesc mesh = rectangle(std::string("D_ON_") + parent, -0.5f, -0.5f, 1.5f, 1.5f, 300);
        mesh.parent = parent;
        face.drawables.push_back(ddTexture(mesh, formatVersion));
    }
    return model;
}

ModelWriter modelFile(const ModelImplDesc& model, int formatVersion) {
    ModelWriter writer;
    writeModelFile(writer, model, formatVersion);
    return writer;
}

bool save(const ModelWriter& writer, const std::string& folder, const std::string& name) {
    const std::string path = folder + "/" + name;
    if (!writer.saveTo(path)) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return false;
    }
    std::printf("wrote %s (%d bytes)\n", path.c_str(), writer.getSize());
    return true;
}

// A chain of linkCount rotation deformers, each the parent of the one stored
// before it, with a small mesh on every tenth link.
ModelImplDesc longChainModel(int linkCount) {
    ModelImplDesc model = sceneModel(10);
    PartsDataDesc& face = model.parts[0];
    for (int i = 0; i < linkCount; ++i) {
        BDAffineDesc link;
        link.name = "B_LINK_" + std::to_string(i);
        link.parent = i + 1 < linkCount ? "B_LINK_" + std::to_string(i + 1) : CANVAS_PARENT;
        link.pivots = {{"PARAM_ANGLE_X", {-30.0f, 30.0f}}};
        AffineEntDesc key;
        key.originX = 1.0f;
        key.scaleX = 1.01f;
        key.scaleY = 0.99f;
        link.affines = {key, key};
        link.affines[1].rotationDeg = 3.0f;
        face.deformers.push_back(bdAffine(link, 10));
        if (i % 10 == 0) {
            DDTextureDesc mesh = rectangle("D_LINK_" + std::to_string(i), 0, 0, 1, 1, 300 + i % 400);
            mesh.parent = link.name;
            face.drawables.push_back(ddTexture(mesh, 10));
        }
    }
    return model;
}

// meshCount keyed meshes of the scene, with shifted names.
ModelImplDesc manyMeshesModel(int meshCount) {
    ModelImplDesc model = sceneModel(10);
    for (int i = 0; i < meshCount; ++i) {
        DDTextureDesc mesh = keyedMesh(10);
        mesh.name = "D_KEYED_" + std::to_string(i);
        mesh.drawOrders.assign(6, 100 + i);
        model.parts[0].drawables.push_back(ddTexture(mesh, 10));
    }
    return model;
}

bool saveLarge(const std::string& folder) {
    ModelWriter face;
    writeFaceModel(face, 10);
    bool saved = save(face, folder, "large_demo_face");
    saved = save(modelFile(longChainModel(1200), 10), folder, "large_chain") && saved;
    saved = save(modelFile(manyMeshesModel(500), 10), folder, "large_meshes") && saved;
    return saved;
}

bool saveRegressions(const std::string& folder) {
    DDTextureDesc empty;
    empty.name = "D_EMPTY";
    empty.keyForms = {{}};
    empty.drawOrders = {400};
    empty.opacities = {1.0f};
    ModelImplDesc withEmptyMesh = sceneModel(10);
    withEmptyMesh.parts[0].drawables.push_back(ddTexture(empty, 10));
    bool saved = save(modelFile(withEmptyMesh, 10), folder, "mesh_without_vertices");

    ModelImplDesc nanVertex = sceneModel(10);
    DDTextureDesc broken = rectangle("D_NAN", 0, 0, 1, 1, 500);
    broken.keyForms[0][3] = std::numeric_limits<float>::quiet_NaN();
    nanVertex.parts[0].drawables.push_back(ddTexture(broken, 10));
    saved = save(modelFile(nanVertex, 10), folder, "nan_vertex") && saved;

    ModelImplDesc overflow = sceneModel(10);
    for (int i = 0; i < 3; ++i) {
        BDAffineDesc scale;
        scale.name = "B_SCALE_" + std::to_string(i);
        scale.parent = i == 0 ? std::string(CANVAS_PARENT) : "B_SCALE_" + std::to_string(i - 1);
        AffineEntDesc key;
        key.scaleX = 1e20f;
        key.scaleY = 1e20f;
        scale.affines = {key};
        overflow.parts[0].deformers.push_back(bdAffine(scale, 10));
    }
    DDTextureDesc carried = rectangle("D_CARRIED", 0, 0, 1, 1, 500);
    carried.parent = "B_SCALE_2";
    overflow.parts[0].drawables.push_back(ddTexture(carried, 10));
    saved = save(modelFile(overflow, 10), folder, "scales_overflow") && saved;

    ModelImplDesc nanOpacity = sceneModel(10);
    DDTextureDesc faded = rectangle("D_FADED", 0, 0, 1, 1, 500);
    faded.opacities = {std::numeric_limits<float>::quiet_NaN()};
    nanOpacity.parts[0].drawables.push_back(ddTexture(faded, 10));
    saved = save(modelFile(nanOpacity, 10), folder, "nan_opacity") && saved;

    ModelImplDesc wideOrders = sceneModel(10);
    wideOrders.parts[0].drawables.push_back(ddTexture(rectangle("D_TOP", 0, 0, 1, 1, 500000), 10));
    wideOrders.parts[0].drawables.push_back(ddTexture(rectangle("D_BOTTOM", 0, 0, 1, 1, -500000), 10));
    saved = save(modelFile(wideOrders, 10), folder, "draw_orders_at_both_ends") && saved;
    return saved;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc == 3 ? argv[2] : "";
    if (argc < 2 || argc > 3 || (argc == 3 && mode != "--large" && mode != "--regressions")) {
        std::fprintf(stderr, "usage: %s <corpus folder> [--large | --regressions]\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    if (mode == "--large") return saveLarge(folder) ? 0 : 1;
    if (mode == "--regressions") return saveRegressions(folder) ? 0 : 1;
    bool saved = true;
    for (int version : {7, 8, 10}) {
        saved = save(modelFile(sceneModel(version), version), folder, "scene_v" + std::to_string(version)) &&
                saved;
    }

    for (int version : {9, 10}) {
        saved = save(modelFile(deformerModel(version), version), folder,
                     "deformers_v" + std::to_string(version)) &&
                saved;
    }

    ModelImplDesc brokenIndex = sceneModel(10);
    DDTextureDesc badMesh = rectangle("D_BAD", 0, 0, 1, 1, 500);
    badMesh.indices[5] = 9;
    brokenIndex.parts[0].drawables.push_back(ddTexture(badMesh, 10));
    saved = save(modelFile(brokenIndex, 10), folder, "index_past_vertices") && saved;

    ModelWriter withoutHeader;
    writeModelImpl(withoutHeader, sceneModel(0));
    saved = save(withoutHeader, folder, "no_header") && saved;
    return saved ? 0 : 1;
}
