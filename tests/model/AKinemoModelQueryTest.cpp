/*
 * Checks what a host can ask of a model: canvas size, drawables, texture numbers, parameters and
 * render settings. Where a test needs a model file, it describes one with meshModel, turns it into
 * bytes with modelFileBytes and passes them to loadBytes, whose result 0 means success and is
 * asserted before anything else is read. The tests that read drawables run update() first, while
 * texture numbers and parameters are read straight after loading. Out-arguments are preset to
 * values such as -1, -7 or -9, so an answer that was written can be told from memory left alone.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kinemo/draw/DDTexture.h"
#include "kinemo/draw/DDTextureContext.h"
#include "kinemo/graphics/DrawParam.h"
#include "kinemo/memory/UtMemory.h"
#include "kinemo/model/AKinemoModel.h"
#include "kinemo/model/ModelContext.h"
#include "kinemo/model/PartsData.h"
#include "support/LibraryTest.h"
#include "support/MeshModelFiles.h"
#include "support/TestDrawable.h"
#include "support/TestModelBuilder.h"

namespace kinemo {
namespace test {
namespace {

class AKinemoModelQueryTest : public kinemo::test::LibraryTest {};

TEST_F(AKinemoModelQueryTest, CanvasSizeIsZeroUntilAModelIsLoaded) {
    RecordingMeshModel model;
    EXPECT_EQ(model.getCanvasWidth(), 0.0f);
    EXPECT_EQ(model.getCanvasHeight(), 0.0f);
    // Asking for the root makes an empty one on demand. That must not pass for a loaded canvas, so
    // the width is still 0 afterwards.
    model.getModelImpl();
    EXPECT_EQ(model.getCanvasWidth(), 0.0f);

    ASSERT_EQ(loadBytes(model, modelFileBytes(meshModel({}, 10, "PARTS_01", 1280, 720), 10)), 0);

    EXPECT_EQ(model.getCanvasWidth(), 1280.0f);
    EXPECT_EQ(model.getCanvasHeight(), 720.0f);
}

TEST_F(AKinemoModelQueryTest, DrawablesAreFoundByNameAndIndex) {
    RecordingMeshModel model;
    DDTextureDesc triangle = rectangleMesh("D_TRIANGLE", 0, 0, 10, 10);
    // Three indices leave a single triangle, while the mesh keeps its four corners. That is why
    // the checks below expect 1 polygon but 4 points.
    triangle.indices = {0, 1, 2};
    ASSERT_EQ(
        loadBytes(model, modelFileBytes(meshModel({rectangleMesh("D_QUAD", 0, 0, 1, 1), triangle}, 10), 10)),
        0);
    model.update();

    EXPECT_EQ(model.getDrawDataIndex("D_QUAD"), 0);
    EXPECT_EQ(model.getDrawDataIndex("D_TRIANGLE"), 1);
    // An unknown name and a null name both give -1, which cannot be mistaken for the valid index
    // 0.
    EXPECT_EQ(model.getDrawDataIndex("D_NONE"), -1);
    EXPECT_EQ(model.getDrawDataIndex(nullptr), -1);
    EXPECT_EQ(model.getDrawData(1), model.getModelContext()->getDrawData(1));

    int polygonCount = -1;
    // Compares addresses, not contents: the model must hand out the mesh's own index array. The
    // cast holds because drawable 1 was loaded as a mesh.
    EXPECT_EQ(model.getIndexArray(1, &polygonCount),
              static_cast<DDTexture*>(model.getDrawData(1))->getIndexArray(nullptr));
    EXPECT_EQ(polygonCount, 1);
    int pointCount = -1;
    const float* points = model.getTransformedPoints(1, &pointCount);
    EXPECT_EQ(pointCount, 4);
    // Points are x, y pairs, so 4 points take 8 floats. The 10 by 10 rectangle at the origin lists
    // its corners row by row: (0, 0), (10, 0), (0, 10), (10, 10).
    EXPECT_EQ(std::vector<float>(points, points + 8), (std::vector<float>{0, 0, 10, 0, 0, 10, 10, 10}));
}

TEST_F(AKinemoModelQueryTest, QueriesOutsideTheDrawablesOrOfOtherKindsAnswerNull) {
    RecordingMeshModel model;
    PartsData* part = addTestPart(model, "PARTS_01");
    // This drawable is not a mesh. Index 0 is therefore valid for getDrawData, yet has no index
    // array or points to give.
    part->addDrawData(new (UtMemory::tmpMemoryParam) TestDrawable("D_OTHER", 500));
    model.init();
    model.update();

    // With one drawable, -1 lies before the range, 1 is the first index past it and 65535 is far
    // beyond.
    for (int index : {-1, 1, 65535}) {
        SCOPED_TRACE(index);
        int count = -7;
        EXPECT_EQ(model.getDrawData(index), nullptr);
        EXPECT_EQ(model.getIndexArray(index, &count), nullptr);
        EXPECT_EQ(model.getTransformedPoints(index, &count), nullptr);
        // A query that answers null leaves the caller's count as it was, so callers must test the
        // pointer before they use the count.
        EXPECT_EQ(count, -7);
    }
    int count = -7;
    EXPECT_NE(model.getDrawData(0), nullptr);
    EXPECT_EQ(model.getIndexArray(0, &count), nullptr);
    EXPECT_EQ(model.getTransformedPoints(0, &count), nullptr);
    EXPECT_EQ(count, -7);
}

TEST_F(AKinemoModelQueryTest, TextureNumbersAreDistinctAscendingAndSizedByACallWithoutRoom) {
    RecordingMeshModel model;
    std::vector<DDTextureDesc> meshes;
    // Five meshes use four distinct numbers: 3 occurs twice and counts once, and -1 turns into 1,
    // which gives 0, 1, 3 and 7.
    for (int textureNo : {3, 0, 3, -1, 7}) {
        meshes.push_back(rectangleMesh("D_MESH_" + std::to_string(meshes.size()), 0, 0, 10, 10));
        meshes.back().textureNo = textureNo;
    }
    ASSERT_EQ(loadBytes(model, modelFileBytes(meshModel(meshes, 10), 10)), 0);

    // With no array and no room the call still returns the full count, so a caller can size an
    // array and ask again.
    EXPECT_EQ(model.getTextureNumbers(nullptr, 0), 4);
    // A negative number in the file draws as 1.
    int numbers[6] = {-9, -9, -9, -9, -9, -9};
    EXPECT_EQ(model.getTextureNumbers(numbers, 6), 4);
    EXPECT_EQ(std::vector<int>(numbers, numbers + 6), (std::vector<int>{0, 1, 3, 7, -9, -9}));
    // One element more than the room passed below. The call gets room for 2, writes the two lowest
    // numbers, still returns 4, and the last -9 proves that it stopped in time.
    int firstTwo[3] = {-9, -9, -9};
    EXPECT_EQ(model.getTextureNumbers(firstTwo, 2), 4);
    EXPECT_EQ(std::vector<int>(firstTwo, firstTwo + 3), (std::vector<int>{0, 1, -9}));

    RecordingMeshModel empty;
    EXPECT_EQ(empty.getTextureNumbers(numbers, 6), 0);
}

TEST_F(AKinemoModelQueryTest, ParameterLookUpsCreateNothing) {
    RecordingMeshModel model;
    ModelImplDesc desc = meshModel({}, 10);
    desc.params = {{"PARAM_ANGLE_X", -30.0f, 30.0f, 5.0f}, {"PARAM_EYE_L_OPEN", 0.0f, 1.0f, 1.0f}};
    ASSERT_EQ(loadBytes(model, modelFileBytes(desc, 10)), 0);

    EXPECT_EQ(model.getParamCount(), 2);
    EXPECT_EQ(model.findParamIndex("PARAM_EYE_L_OPEN"), 1);
    // Two letters are swapped against the defined PARAM_ANGLE_X. A look-up that created what it
    // misses would raise the count checked below from 2, as setParamFloat does further down for a
    // new name.
    EXPECT_EQ(model.findParamIndex("PARAM_ANGEL_X"), -1);
    EXPECT_EQ(model.findParamIndex(""), -1);
    EXPECT_EQ(model.findParamIndex(nullptr), -1);
    EXPECT_EQ(model.getParamCount(), 2);

    // A parameter created by name comes after the defined ones, with the wide
    // limits and 0 as its start.
    model.setParamFloat("PARAM_EXTRA", 3.0f);
    ASSERT_EQ(model.findParamIndex("PARAM_EXTRA"), 2);
    struct Expected {
        const char* name;
        float minValue, maxValue, defaultValue;
    };
    const Expected expected[] = {{"PARAM_ANGLE_X", -30.0f, 30.0f, 5.0f},
                                 {"PARAM_EYE_L_OPEN", 0.0f, 1.0f, 1.0f},
                                 {"PARAM_EXTRA", -1000000.0f, 1000000.0f, 0.0f}};
    for (int index = 0; index < 3; ++index) {
        AKinemoModel::ParamInfo info = {};
        ASSERT_TRUE(model.getParamInfo(index, &info)) << index;
        EXPECT_STREQ(info.name, expected[index].name);
        EXPECT_EQ(info.minValue, expected[index].minValue) << info.name;
        EXPECT_EQ(info.maxValue, expected[index].maxValue) << info.name;
        EXPECT_EQ(info.defaultValue, expected[index].defaultValue) << info.name;
    }
    // The default stays what the file gave when the value moves.
    model.setParamFloat("PARAM_ANGLE_X", 20.0f);
    AKinemoModel::ParamInfo angle = {};
    ASSERT_TRUE(model.getParamInfo(0, &angle));
    EXPECT_EQ(angle.defaultValue, 5.0f);

    AKinemoModel::ParamInfo untouched = {"untouched", 1.0f, 2.0f, 3.0f};
    // With three parameters, 3 is the first index past the end. A refused query returns false and
    // leaves the name in the caller's struct alone.
    EXPECT_FALSE(model.getParamInfo(3, &untouched));
    EXPECT_FALSE(model.getParamInfo(-1, &untouched));
    EXPECT_STREQ(untouched.name, "untouched");
}

TEST_F(AKinemoModelQueryTest, ModelWithoutRendererHasNoRenderSettings) {
    AKinemoModel model;

    // Without a renderer these settings have nowhere to go: the true and the 4 are not remembered,
    // and the getters below answer false and 0. Releasing a texture and drawing must also pass
    // without effect.
    model.setPremultipliedAlpha(true);
    model.setAnisotropy(4);
    model.releaseModelTextureNo(3);
    model.draw();

    EXPECT_EQ(model.getDrawParam(), nullptr);
    EXPECT_FALSE(model.isPremultipliedAlpha());
    EXPECT_EQ(model.getAnisotropy(), 0);
    EXPECT_EQ(model.generateModelTextureNo(), -1);
}

TEST_F(AKinemoModelQueryTest, RenderSettingsGoToTheRenderer) {
    RecordingMeshModel model;
    // These starting values come with the renderer and differ from the false and 0 that a model
    // without one reports.
    EXPECT_TRUE(model.isPremultipliedAlpha());
    EXPECT_EQ(model.getAnisotropy(), -1);

    model.setPremultipliedAlpha(false);
    EXPECT_FALSE(model.renderer.isPremultipliedAlpha());
    EXPECT_FALSE(model.isPremultipliedAlpha());

    // Each pair holds the value set and the value expected back. Values below 1 are raised to 1,
    // so 0 and -5 both read as 1, while 4 and 16 pass unchanged.
    const int anisotropies[][2] = {{4, 4}, {0, 1}, {-5, 1}, {16, 16}};
    for (const auto& anisotropy : anisotropies) {
        model.setAnisotropy(anisotropy[0]);
        EXPECT_EQ(model.renderer.getAnisotropy(), anisotropy[1]) << anisotropy[0];
        EXPECT_EQ(model.getAnisotropy(), anisotropy[1]) << anisotropy[0];
    }
}

}  // namespace
}  // namespace test
}  // namespace kinemo
