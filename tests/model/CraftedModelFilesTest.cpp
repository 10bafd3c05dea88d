// Model files at the edges that random mutation rarely makes: key forms past what
// 16-bit key indices hold, meshes without vertices, values that are not finite,
// draw orders at both ends of their range, parents that name nothing. Each row
// says what the loader and the frames must make of it: refused with 2002 and the
// reason, or loaded and drawn with finite points and the right key form.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "kinemo/Kinemo.h"
#include "kinemo/model/ModelContext.h"
#include "support/LibraryTest.h"
#include "support/MeshModelFiles.h"
#include "tools/writer/DeformerRecordWriter.h"

namespace kinemo {
namespace test {
namespace {

const int VERSION = 10;
const float NaN = std::numeric_limits<float>::quiet_NaN();
const float INF = std::numeric_limits<float>::infinity();

// A rectangle mesh drawn with texture number textureNo, so the rows can tell the
// draw calls apart.
DDTextureDesc mesh(const std::string& name, int textureNo, int drawOrder = 500) {
    DDTextureDesc rectangle = rectangleMesh(name, 10, 20, 30, 40, drawOrder);
    rectangle.textureNo = textureNo;
    return rectangle;
}

// One mesh of one vertex and one triangle (0, 0, 0), keyed on PARAM_K with
// pivots 0, 1, ..., keyFormCount - 1; key form k puts the vertex at (k, 0).
ModelImplDesc pointKeyedOnEveryInteger(int keyFormCount) {
    DDTextureDesc point;
    point.name = "D_POINT";
    point.textureNo = 1;
    point.indices = {0, 0, 0};
    point.uvs = {0.5f, 0.5f};
    std::vector<float> pivots;
    for (int k = 0; k < keyFormCount; ++k) {
        pivots.push_back(static_cast<float>(k));
        point.keyForms.push_back({static_cast<float>(k), 0.0f});
    }
    point.pivots = {{"PARAM_K", pivots}};
    point.drawOrders.assign(keyFormCount, 500);
    point.opacities.assign(keyFormCount, 1.0f);
    ModelImplDesc model = meshModel({point}, VERSION);
    model.params = {{"PARAM_K", 0.0f, static_cast<float>(keyFormCount), 0.0f}};
    return model;
}

// Two key forms on PARAM_K (pivots 0 and 1); damage(keyForm 1) may break the second.
ModelImplDesc twoKeyForms(const std::function<void(DDTextureDesc&)>& damage) {
    DDTextureDesc keyed = mesh("D_KEYED", 1);
    keyed.pivots = {{"PARAM_K", {0.0f, 1.0f}}};
    keyed.keyForms.push_back(keyed.keyForms[0]);
    keyed.drawOrders = {500, 500};
    keyed.opacities = {1.0f, 1.0f};
    damage(keyed);
    ModelImplDesc model = meshModel({keyed, mesh("D_SOUND", 2)}, VERSION);
    model.params = {{"PARAM_K", 0.0f, 1.0f, 0.0f}};
    return model;
}

// A mesh on a deformer (or chain) made by deformers, next to a sound mesh on the canvas.
ModelImplDesc meshOn(const std::vector<ObjectWriteFn>& deformers, const std::string& parent) {
    DDTextureDesc carried = mesh("D_CARRIED", 1);
    carried.parent = parent;
    ModelImplDesc model = meshModel({carried, mesh("D_SOUND", 2)}, VERSION);
    model.parts[0].deformers = deformers;
    return model;
}

ObjectWriteFn rotation(const std::string& name, const std::string& parent, AffineEntDesc key) {
    BDAffineDesc deformer;
    deformer.name = name;
    deformer.parent = parent;
    deformer.affines = {key};
    return bdAffine(deformer, VERSION);
}

ObjectWriteFn warp(const std::string& name, float damagedPoint) {
    BDBoxGridDesc deformer;
    deformer.name = name;
    deformer.grids = {rectGrid(1, 1, 0, 0, 100, 100)};
    deformer.grids[0][3] = damagedPoint;
    return bdBoxGrid(deformer, VERSION);
}

AffineEntDesc affineKey(float originX, float scale, float rotationDeg) {
    AffineEntDesc key;
    key.originX = originX;
    key.scaleX = scale;
    key.scaleY = scale;
    key.rotationDeg = rotationDeg;
    return key;
}

struct CraftedFile {
    const char* what;
    std::function<ModelImplDesc()> model;
    // Problem named when the file is refused with 2002; null when it loads.
    const char* refusal;
    // Value of PARAM_K in every frame (models without it ignore it).
    float paramValue;
    // Texture numbers of the meshes drawn in every frame, in drawing order.
    std::vector<int> drawn;
    // x of the first vertex of the first mesh drawn; NaN: not checked.
    float firstVertexX;
    // A line printed over the frames, and how often.
    const char* printed;
    int printedCount;
};

const char* const NOT_DRAWN_CARRIED =
    "Drawable[D_CARRIED] is not drawn: its points, texture coordinates or opacity";
const char* const NOT_DRAWN_KEYED =
    "Drawable[D_KEYED] is not drawn: its points, texture coordinates or opacity";
const int FRAMES = 3;

std::vector<CraftedFile> craftedFiles() {
    return {
        {"70 000 pivots on one parameter",
         [] { return pointKeyedOnEveryInteger(70000); },
         "drawable 0 \"D_POINT\" of part 0 \"PARTS_01\" has more than 65536 key forms",
         0,
         {},
         NaN,
         nullptr,
         0},
        {"65 536 key forms, halfway between the last two pivots",
         [] { return pointKeyedOnEveryInteger(65536); },
         nullptr,
         65534.5f,
         {1},
         65534.5f,
         nullptr,
         0},
        {"65 536 key forms, between pivots past 40 000",
         [] { return pointKeyedOnEveryInteger(65536); },
         nullptr,
         40000.25f,
         {1},
         40000.25f,
         nullptr,
         0},
        {"a mesh without vertices",
         [] {
             DDTextureDesc empty;
             empty.name = "D_EMPTY";
             empty.textureNo = 1;
             empty.keyForms = {{}};
             empty.drawOrders = {400};
             empty.opacities = {1.0f};
             return meshModel({empty, mesh("D_SOUND", 2)}, VERSION);
         },
         nullptr,
         0,
         {1, 2},
         NaN,
         nullptr,
         0},
        {"NaN in a key form that is never reached",
         [] { return twoKeyForms([](DDTextureDesc& m) { m.keyForms[1][0] = NaN; }); },
         nullptr,
         0.0f,
         {1, 2},
         10.0f,
         nullptr,
         0},
        {"NaN in the key form drawn",
         [] { return twoKeyForms([](DDTextureDesc& m) { m.keyForms[1][2] = NaN; }); },
         nullptr,
         1.0f,
         {2},
         NaN,
         NOT_DRAWN_KEYED,
         1},
        {"infinity between the key forms drawn",
         [] { return twoKeyForms([](DDTextureDesc& m) { m.keyForms[0][5] = INF; }); },
         nullptr,
         0.5f,
         {2},
         NaN,
         NOT_DRAWN_KEYED,
         1},
        {"an infinite texture coordinate",
         [] { return twoKeyForms([](DDTextureDesc& m) { m.uvs[3] = -INF; }); },
         nullptr,
         0.0f,
         {2},
         NaN,
         NOT_DRAWN_KEYED,
         1},
        {"a NaN opacity key",
         [] { return twoKeyForms([](DDTextureDesc& m) { m.opacities[1] = NaN; }); },
         nullptr,
         1.0f,
         {2},
         NaN,
         NOT_DRAWN_KEYED,
         1},
        {"an opacity key of 2 is passed on",
         [] { return twoKeyForms([](DDTextureDesc& m) {
                  m.opacities = {2.0f, 2.0f};
              }); },
         nullptr,
         0.0f,
         {1, 2},
         10.0f,
         nullptr,
         0},
        {"three rotation deformers of scale 1e20",
         [] {
             return meshOn({rotation("B_1", CANVAS_PARENT, affineKey(0, 1e20f, 0)),
                            rotation("B_2", "B_1", affineKey(0, 1e20f, 0)),
                            rotation("B_3", "B_2", affineKey(0, 1e20f, 0))},
                           "B_3");
         },
         nullptr,
         0,
         {2},
         NaN,
         NOT_DRAWN_CARRIED,
         1},
        {"a NaN rotation angle",
         [] { return meshOn({rotation("B_1", CANVAS_PARENT, affineKey(0, 1, NaN))}, "B_1"); },
         nullptr,
         0,
         {2},
         NaN,
         NOT_DRAWN_CARRIED,
         1},
        {"a NaN rotation scale",
         [] { return meshOn({rotation("B_1", CANVAS_PARENT, affineKey(0, NaN, 0))}, "B_1"); },
         nullptr,
         0,
         {2},
         NaN,
         NOT_DRAWN_CARRIED,
         1},
        {"two deformers of one name: the later one carries the mesh",
         [] {
             return meshOn({rotation("B_TWIN", CANVAS_PARENT, affineKey(100, 1, 0)),
                            rotation("B_TWIN", CANVAS_PARENT, affineKey(200, 1, 0))},
                           "B_TWIN");
         },
         nullptr,
         0,
         {1, 2},
         210.0f,
         nullptr,
         0},
        {"two deformers that are each other's parent",
         [] {
             return meshOn(
                 {rotation("B_A", "B_B", affineKey(0, 1, 0)), rotation("B_B", "B_A", affineKey(0, 1, 0))},
                 "B_A");
         },
         nullptr,
         0,
         {2},
         NaN,
         "Target BaseData[B_A] is not available.",
         FRAMES},
        {"an infinite rotation origin",
         [] { return meshOn({rotation("B_1", CANVAS_PARENT, affineKey(INF, 1, 0))}, "B_1"); },
         nullptr,
         0,
         {2},
         NaN,
         NOT_DRAWN_CARRIED,
         1},
        {"a NaN warp grid point",
         [] { return meshOn({warp("W_1", NaN)}, "W_1"); },
         nullptr,
         0,
         {2},
         NaN,
         NOT_DRAWN_CARRIED,
         1},
        {"draw orders at -500 000 and 500 000",
         [] {
             return meshModel({mesh("D_TOP", 1, 500000), mesh("D_BOTTOM", 2, -500000)}, VERSION);
         },
         nullptr,
         0,
         {2, 1},
         10.0f,
         nullptr,
         0},
        {"a parent that names nothing",
         [] { return meshOn({}, "NOWHERE"); },
         nullptr,
         0,
         {2},
         NaN,
         "Target BaseData[NOWHERE] is not available.",
         FRAMES},
        {"a deformer that is its own parent",
         [] { return meshOn({rotation("B_SELF", "B_SELF", affineKey(0, 1, 0))}, "B_SELF"); },
         nullptr,
         0,
         {2},
         NaN,
         "Target BaseData[B_SELF] is not available.",
         FRAMES},
    };
}

int occurrences(const std::string& text, const std::string& part) {
    int count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

using CraftedModelFilesTest = kinemo::test::LibraryTest;

TEST_F(CraftedModelFilesTest, EachFileIsRefusedWithItsReasonOrDrawnWithFinitePoints) {
    for (const CraftedFile& file : craftedFiles()) {
        SCOPED_TRACE(file.what);
        RecordingMeshModel model;
        testing::internal::CaptureStdout();
        const int result = loadBytes(model, modelFileBytes(file.model(), VERSION));
        std::string output = testing::internal::GetCapturedStdout();
        if (file.refusal != nullptr) {
            EXPECT_EQ(result, 2002);
            EXPECT_NE(output.find(file.refusal), std::string::npos) << output;
            continue;
        }
        ASSERT_EQ(result, 0) << output;

        testing::internal::CaptureStdout();
        for (int frame = 0; frame < FRAMES; ++frame) {
            model.renderer.textureCalls.clear();
            model.setParamFloat("PARAM_K", file.paramValue);
            model.update();
            model.draw();

            std::vector<int> drawn;
            for (const RecordingDrawParam::TextureCall& call : model.renderer.textureCalls) {
                drawn.push_back(call.textureNo);
                for (int v = 0; v < 2 * call.vertexCount; ++v) {
                    EXPECT_TRUE(std::isfinite(call.vertexArray[v])) << "mesh " << call.textureNo;
                    EXPECT_TRUE(std::isfinite(call.uvArray[v])) << "mesh " << call.textureNo;
                }
                EXPECT_TRUE(std::isfinite(call.opacity));
            }
            EXPECT_EQ(drawn, file.drawn) << "frame " << frame;
            if (!std::isnan(file.firstVertexX) && !model.renderer.textureCalls.empty()) {
                EXPECT_EQ(model.renderer.textureCalls[0].vertexArray[0], file.firstVertexX);
            }
        }
        output = testing::internal::GetCapturedStdout();
        if (file.printed != nullptr) {
            EXPECT_EQ(occurrences(output, file.printed), file.printedCount) << output;
        } else {
            EXPECT_EQ(output, "");
        }
    }
}

// The mesh without vertices hands the renderer no vertices and no triangles.
TEST_F(CraftedModelFilesTest, MeshWithoutVerticesDrawsNothing) {
    DDTextureDesc empty;
    empty.name = "D_EMPTY";
    empty.keyForms = {{}, {}};
    empty.pivots = {{"PARAM_K", {0.0f, 1.0f}}};
    empty.drawOrders = {400, 400};
    empty.opacities = {1.0f, 1.0f};
    RecordingMeshModel model;
    ASSERT_EQ(loadBytes(model, modelFileBytes(meshModel({empty}, VERSION), VERSION)), 0);
    for (float value : {0.0f, 0.5f, 1.0f}) {
        model.setParamFloat("PARAM_K", value);
        model.update();
        model.draw();
    }
    ASSERT_EQ(model.renderer.textureCalls.size(), 3u);
    for (const RecordingDrawParam::TextureCall& call : model.renderer.textureCalls) {
        EXPECT_EQ(call.vertexCount, 0);
        EXPECT_EQ(call.indexCount, 0);
    }
}

// A frame visits only the draw-order slots its meshes fill, however wide the
// process-wide range has become, and a range that widens later lays the slots
// out anew without losing the order.
TEST_F(CraftedModelFilesTest, FrameVisitsOnlyTheOccupiedDrawOrderSlots) {
    RecordingMeshModel wide;
    ASSERT_EQ(loadBytes(wide, modelFileBytes(meshModel({mesh("D_TOP", 1, 500000), mesh("D_LOW", 2, -500000),
                                                        mesh("D_MID", 3, 0), mesh("D_MID_2", 4, 0)},
                                                       VERSION),
                                             VERSION)),
              0);
    wide.update();
    ModelContext* ctx = wide.getModelContext();
    EXPECT_EQ(ctx->drawOrderFirst->size(), 1000001);
    EXPECT_EQ(ctx->usedOrderSlots->size(), 3);
    wide.draw();
    std::vector<int> drawn;
    for (const auto& call : wide.renderer.textureCalls) drawn.push_back(call.textureNo);
    EXPECT_EQ(drawn, (std::vector<int>{2, 3, 4, 1}));

    // The next frame empties only those slots: the same order, the same three slots.
    wide.renderer.textureCalls.clear();
    wide.update();
    wide.draw();
    drawn.clear();
    for (const auto& call : wide.renderer.textureCalls) drawn.push_back(call.textureNo);
    EXPECT_EQ(drawn, (std::vector<int>{2, 3, 4, 1}));
    EXPECT_EQ(ctx->usedOrderSlots->size(), 3);
    EXPECT_EQ((*ctx->drawOrderFirst)[500000], 2);
    EXPECT_EQ((*ctx->drawOrderFirst)[0], 1);
}

}  // namespace
}  // namespace test
}  // namespace kinemo
