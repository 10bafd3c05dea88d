#include "kinemo/model/AKinemoModel.h"

#include <gtest/gtest.h>

#include <vector>

#include "kinemo/draw/DDTexture.h"
#include "kinemo/draw/DDTextureContext.h"
#include "kinemo/graphics/DrawParam.h"
#include "kinemo/memory/UtMemory.h"
#include "kinemo/model/ModelContext.h"
#include "kinemo/model/PartsData.h"
#include "support/LibraryTest.h"
#include "support/MeshModelFiles.h"
#include "support/TestDrawable.h"
#include "support/TestModelBuilder.h"

namespace kinemo {
namespace test {
namespace {

class AKinemoModelQueryTest : public kinemo_test::LibraryTest {};

TEST_F(AKinemoModelQueryTest, CanvasSizeIsZeroUntilAModelIsLoaded) {
    RecordingMeshModel model;
    EXPECT_EQ(model.getCanvasWidth(), 0.0f);
    EXPECT_EQ(model.getCanvasHeight(), 0.0f);
    model.getModelImpl();
    EXPECT_EQ(model.getCanvasWidth(), 0.0f);

    ASSERT_EQ(loadBytes(model, modelFileBytes(meshModel({}, 10, "PARTS_01", 1280, 720), 10)), 0);

    EXPECT_EQ(model.getCanvasWidth(), 1280.0f);
    EXPECT_EQ(model.getCanvasHeight(), 720.0f);
}

TEST_F(AKinemoModelQueryTest, DrawablesAreFoundByNameAndIndex) {
    RecordingMeshModel model;
    DDTextureDesc triangle = rectangleMesh("D_TRIANGLE", 0, 0, 10, 10);
    triangle.indices = {0, 1, 2};
    ASSERT_EQ(loadBytes(model, modelFileBytes(meshModel({rectangleMesh("D_QUAD", 0, 0, 1, 1), triangle}, 10), 10)),
              0);
    model.update();

    EXPECT_EQ(model.getDrawDataIndex("D_QUAD"), 0);
    EXPECT_EQ(model.getDrawDataIndex("D_TRIANGLE"), 1);
    EXPECT_EQ(model.getDrawDataIndex("D_NONE"), -1);
    EXPECT_EQ(model.getDrawDataIndex(nullptr), -1);
    EXPECT_EQ(model.getDrawData(1), model.getModelContext()->getDrawData(1));

    int polygonCount = -1;
    EXPECT_EQ(model.getIndexArray(1, &polygonCount), static_cast<DDTexture*>(model.getDrawData(1))->getIndexArray(nullptr));
    EXPECT_EQ(polygonCount, 1);
    int pointCount = -1;
    const float* points = model.getTransformedPoints(1, &pointCount);
    EXPECT_EQ(pointCount, 4);
    EXPECT_EQ(std::vector<float>(points, points + 8), (std::vector<float>{0, 0, 10, 0, 0, 10, 10, 10}));
}

TEST_F(AKinemoModelQueryTest, QueriesOutsideTheDrawablesOrOfOtherKindsAnswerNull) {
    RecordingMeshModel model;
    PartsData* part = addTestPart(model, "PARTS_01");
    part->addDrawData(new (UtMemory::tmpMemoryParam) TestDrawable("D_OTHER", 500));
    model.init();
    model.update();

    for (int index : {-1, 1, 65535}) {
        SCOPED_TRACE(index);
        int count = -7;
        EXPECT_EQ(model.getDrawData(index), nullptr);
        EXPECT_EQ(model.getIndexArray(index, &count), nullptr);
        EXPECT_EQ(model.getTransformedPoints(index, &count), nullptr);
        EXPECT_EQ(count, -7);
    }
    int count = -7;
    EXPECT_NE(model.getDrawData(0), nullptr);
    EXPECT_EQ(model.getIndexArray(0, &count), nullptr);
    EXPECT_EQ(model.getTransformedPoints(0, &count), nullptr);
    EXPECT_EQ(count, -7);
}

TEST_F(AKinemoModelQueryTest, ModelWithoutRendererHasNoRenderSettings) {
    AKinemoModel model;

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
    EXPECT_TRUE(model.isPremultipliedAlpha());
    EXPECT_EQ(model.getAnisotropy(), -1);

    model.setPremultipliedAlpha(false);
    EXPECT_FALSE(model.renderer.isPremultipliedAlpha());
    EXPECT_FALSE(model.isPremultipliedAlpha());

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
