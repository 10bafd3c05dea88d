/*
 * Loads a scene of coloured rectangles through the Android model class, draws it into an
 * off-screen GL surface and checks the pixels read back. Drawing tests call loadScene() first,
 * since drawFrame() uses the model and textures it sets up; they then change parameters, part
 * opacity or texture settings and draw, and canvasPixel() turns canvas points into pixels of the
 * returned frame. The last test calls the static loaders directly and checks the error codes they
 * store. TearDown releases the model and textures while the library is still running.
 */
#include "kinemo/model/KinemoModelAndroid.h"

#include <GLES/gl.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "kinemo/Kinemo.h"
#include "kinemo/graphics/DrawParam_Android.h"
#include "kinemo/model/ModelContext.h"
#include "kinemo/type/LDString.h"
#include "support/HeadlessGLFixture.h"
#include "support/MeshModelFiles.h"

namespace kinemo {
namespace test {
namespace {

// Canvas of the scene, in model units; the 64 x 48 pbuffer shows all of it
// (6.25 units a pixel).
const int CANVAS_WIDTH = 400;
const int CANVAS_HEIGHT = 300;

// The scene: a red rectangle over the left half, a green one overlapping the red
// one at the top and reaching further right, whose draw order follows
// PARAM_ORDER (400 below the red one at 0, 600 above it at 1), and a blue one in
// the bottom right corner in a part of its own. The red one's opacity follows
// PARAM_FADE (1 at 0, 0 at 1). All three lie directly on the canvas.
ModelImplDesc sceneModel() {
    DDTextureDesc red = rectangleMesh("D_RED", 0, 0, 200, 300);
    red.textureNo = 0;
    // Two pivots make two key forms, so the draw orders, opacities and vertex lists below need two
    // entries each, in pivot order.
    red.pivots = {{"PARAM_FADE", {0.0f, 1.0f}}};
    red.drawOrders = {500, 500};
    red.opacities = {1.0f, 0.0f};
    // The same shape at both keys, so PARAM_FADE changes the opacity and nothing else. The braced
    // list copies the old vertices before the assignment replaces them.
    red.keyForms = {red.keyForms[0], red.keyForms[0]};

    DDTextureDesc green = rectangleMesh("D_GREEN", 100, 0, 300, 150);
    green.textureNo = 1;
    green.pivots = {{"PARAM_ORDER", {0.0f, 1.0f}}};
    // Either side of the red mesh's constant 500, so moving PARAM_ORDER from one end to the other
    // swaps which mesh covers the overlap.
    green.drawOrders = {400, 600};
    green.opacities = {1.0f, 1.0f};
    green.keyForms = {green.keyForms[0], green.keyForms[0]};

    DDTextureDesc blue = rectangleMesh("D_BLUE", 300, 150, 400, 300);
    blue.textureNo = 2;

    ModelImplDesc model = meshModel({red, green}, 10, "PARTS_RED_GREEN", CANVAS_WIDTH, CANVAS_HEIGHT);
    // PARAM_ORDER starts at 1, so green lies above red until a test changes it; PARAM_FADE starts
    // at 0, with red fully opaque.
    model.params = {{"PARAM_FADE", 0.0f, 1.0f, 0.0f}, {"PARAM_ORDER", 0.0f, 1.0f, 1.0f}};
    // A separate part lets a test fade the blue mesh through its part opacity without touching red
    // or green.
    PartsDataDesc bluePart;
    bluePart.name = "PARTS_BLUE";
    bluePart.drawables.push_back(ddTexture(blue, 10));
    model.parts.push_back(bluePart);
    return model;
}

class KinemoModelAndroidGLTest : public HeadlessGLFixture {
protected:
    void SetUp() override {
        HeadlessGLFixture::SetUp();
        if (IsSkipped()) return;
        Kinemo::init();
    }

    void TearDown() override {
        if (IsSkipped()) return;
        // Deleted before dispose(), while the library is still initialized; a null model, left by
        // a test that loaded none, is a no-op.
        delete model;
        glDeleteTextures(static_cast<GLsizei>(textures.size()), textures.data());
        Kinemo::dispose();
    }

    // A 2 x 2 texture of one opaque colour.
    GLuint solidTexture(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
        // Four texels of four bytes, all 255; the loop overwrites red, green and blue, so alpha
        // stays opaque.
        std::vector<std::uint8_t> texels(16, 255);
        for (int texel = 0; texel < 4; ++texel) {
            texels[texel * 4] = r;
            texels[texel * 4 + 1] = g;
            texels[texel * 4 + 2] = b;
        }
        GLuint name = 0;
        glGenTextures(1, &name);
        glBindTexture(GL_TEXTURE_2D, name);
        // The default minifying filter needs mipmaps, and just level 0 is uploaded; without this
        // setting the 2 x 2 texture would be incomplete and would not be sampled.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        // Names are kept in order of creation, for TearDown and for tests that look one up by
        // index.
        textures.push_back(name);
        return name;
    }

    // Loads the scene and binds a red, a green and a blue texture to its numbers.
    void loadScene() {
        const std::vector<std::uint8_t> bytes = modelFileBytes(sceneModel(), 10);
        model = KinemoModelAndroid::loadModel(bytes.data(), static_cast<int>(bytes.size()));
        ASSERT_NE(model, nullptr);
        // Created in the order of the texture numbers, so textures[n] is the name bound to number
        // n, which TextureSettingsReachTheRenderer relies on.
        model->setTexture(0, solidTexture(255, 0, 0));
        model->setTexture(1, solidTexture(0, 255, 0));
        model->setTexture(2, solidTexture(0, 0, 255));
    }

    // The canvas fills the view: x from 0 to the canvas width, y downwards.
    std::vector<std::uint8_t> drawFrame() {
        glViewport(0, 0, VIEW_WIDTH, VIEW_HEIGHT);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        const float width = model->getCanvasWidth();
        // Passing the height as bottom and 0 as top makes y grow downwards. The height follows
        // from the view's shape: 400 * 48 / 64 = 300, the canvas height. The float width comes
        // first, so no integer division takes place.
        glOrthof(0.0f, width, width * VIEW_HEIGHT / VIEW_WIDTH, 0.0f, 0.5f, -0.5f);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        // update() must come before draw() for parameters set since the last frame to show in this
        // one.
        model->update();
        model->draw();
        return gl.readPixels();
    }

    // The pixel that shows canvas point (x, y).
    Rgba canvasPixel(const std::vector<std::uint8_t>& rows, float x, float y) {
        // Scales and truncates: canvas point (150, 75) gives column 150 * 64 / 400 = 24 and row 75
        // * 48 / 300 = 12.
        return pixelAt(rows, static_cast<int>(x * VIEW_WIDTH / CANVAS_WIDTH),
                       static_cast<int>(y * VIEW_HEIGHT / CANVAS_HEIGHT));
    }

    KinemoModelAndroid* model = nullptr;
    std::vector<GLuint> textures;
};

bool isColour(const Rgba& pixel, int r, int g, int b) {
    // Leaves room for rounding, such as half of 255 coming out as 127 or 128. Alpha is not
    // compared.
    const int tolerance = 2;
    return std::abs(pixel.r - r) <= tolerance && std::abs(pixel.g - g) <= tolerance &&
           std::abs(pixel.b - b) <= tolerance;
}

// Sample points of the scene, in canvas units.
const float RED_ONLY[2] = {50, 225};
// Inside both red (x 0 to 200) and green (x 100 to 300, y 0 to 150). Like the other points it lies
// several pixels from any edge, so edge rounding cannot affect it.
const float OVERLAP[2] = {150, 75};
const float GREEN_ONLY[2] = {250, 75};
const float BLUE_ONLY[2] = {350, 225};
const float NOTHING[2] = {350, 50};

TEST_F(KinemoModelAndroidGLTest, MeshesAppearWhereTheirVerticesSayInDrawOrder) {
    loadScene();
    ASSERT_EQ(model->getCanvasWidth(), 400.0f);

    std::vector<std::uint8_t> rows = drawFrame();
    EXPECT_TRUE(isColour(canvasPixel(rows, RED_ONLY[0], RED_ONLY[1]), 255, 0, 0)) << canvasPixel(rows, 50, 225);
    EXPECT_TRUE(isColour(canvasPixel(rows, OVERLAP[0], OVERLAP[1]), 0, 255, 0)) << canvasPixel(rows, 150, 75);
    EXPECT_TRUE(isColour(canvasPixel(rows, GREEN_ONLY[0], GREEN_ONLY[1]), 0, 255, 0));
    EXPECT_TRUE(isColour(canvasPixel(rows, BLUE_ONLY[0], BLUE_ONLY[1]), 0, 0, 255));
    EXPECT_TRUE(isColour(canvasPixel(rows, NOTHING[0], NOTHING[1]), 0, 0, 0));
    // The edges: the red rectangle ends at x = 200 (pixel 32), the blue one starts at y = 150 (row 24).
    EXPECT_TRUE(isColour(pixelAt(rows, 31, 40), 255, 0, 0)) << pixelAt(rows, 31, 40);
    // Pixel centres decide coverage: column 31 is centred at x = 196.875, inside red, and column
    // 32 at 203.125, outside. Row 40 lies below the green mesh, so the background shows there.
    // Rows 23 and 24, centred at y = 146.875 and 153.125, do the same for blue's top edge.
    EXPECT_TRUE(isColour(pixelAt(rows, 32, 40), 0, 0, 0)) << pixelAt(rows, 32, 40);
    EXPECT_TRUE(isColour(pixelAt(rows, 60, 23), 0, 0, 0)) << pixelAt(rows, 60, 23);
    EXPECT_TRUE(isColour(pixelAt(rows, 60, 24), 0, 0, 255)) << pixelAt(rows, 60, 24);

    // Green drops to 400, below red's 500, so the overlap turns red while the part of green
    // outside red stays visible.
    model->setParamFloat("PARAM_ORDER", 0.0f);
    rows = drawFrame();
    EXPECT_TRUE(isColour(canvasPixel(rows, OVERLAP[0], OVERLAP[1]), 255, 0, 0)) << canvasPixel(rows, 150, 75);
    EXPECT_TRUE(isColour(canvasPixel(rows, GREEN_ONLY[0], GREEN_ONLY[1]), 0, 255, 0));
}

TEST_F(KinemoModelAndroidGLTest, MeshesDisappearAtOpacityOrPartOpacityZero) {
    loadScene();

    model->setParamFloat("PARAM_FADE", 1.0f);
    model->setPartsOpacity("PARTS_BLUE", 0.0f);
    const std::vector<std::uint8_t> rows = drawFrame();

    EXPECT_TRUE(isColour(canvasPixel(rows, RED_ONLY[0], RED_ONLY[1]), 0, 0, 0)) << canvasPixel(rows, 50, 225);
    // Green must survive, which shows that neither setting spills over to a mesh it does not
    // belong to.
    EXPECT_TRUE(isColour(canvasPixel(rows, OVERLAP[0], OVERLAP[1]), 0, 255, 0));
    EXPECT_TRUE(isColour(canvasPixel(rows, BLUE_ONLY[0], BLUE_ONLY[1]), 0, 0, 0)) << canvasPixel(rows, 350, 225);
}

TEST_F(KinemoModelAndroidGLTest, TextureSettingsReachTheRenderer) {
    loadScene();
    // getDrawParam() returns the base type; the cast gives access to the texture table of the
    // Android renderer. A null pointer stays null through it, so the check below still works.
    DrawParam_Android* renderer = static_cast<DrawParam_Android*>(model->getDrawParam());
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(renderer->getTextureName(1), textures[1]);

    // The colour multiplies the texture: 255 * 0.5 is about 128, the blue value expected below.
    model->setTextureColor(2, 0.0f, 0.0f, 0.5f, 1.0f);
    model->setTextureBlendMode(1, 1);
    model->setTextureInterpolate(1, 0.25f);
    // No texture is bound to number 7, and setting a colour alone must not make its entry count as
    // enabled.
    model->setTextureColor(7, 1.0f, 1.0f, 1.0f, 1.0f);
    const std::vector<std::uint8_t> rows = drawFrame();

    EXPECT_TRUE(isColour(canvasPixel(rows, BLUE_ONLY[0], BLUE_ONLY[1]), 0, 0, 128)) << canvasPixel(rows, 350, 225);
    EXPECT_EQ(renderer->textureInfoList[1]->blendMode, 1);
    EXPECT_EQ(renderer->textureInfoList[1]->interpolate, 0.25f);
    EXPECT_FALSE(renderer->enabledTextureInfo(7));
    EXPECT_EQ(model->generateModelTextureNo(), 32);
    model->releaseModelTextureNo(32);
    // After the release the number maps to 0, the GL name that stands for no texture.
    EXPECT_EQ(renderer->getTextureName(32), 0u);
}

TEST_F(KinemoModelAndroidGLTest, StaticLoadersStoreTheirFailures) {
    // Written with 11 where the other tests use 10; the loader is expected to refuse it.
    const std::vector<std::uint8_t> newer = modelFileBytes(sceneModel(), 11);
    // Keeps the loaders' output out of the test log. The capture must be ended by
    // GetCapturedStdout() before another can start, so the checks wait until after it.
    testing::internal::CaptureStdout();
    KinemoModelAndroid* rejected = KinemoModelAndroid::loadModel(newer.data(), static_cast<int>(newer.size()));
    KinemoModelAndroid* missing = KinemoModelAndroid::loadModel(LDString("/no/such/dir/model.kmodel"));
    // Saved before the next load, which stores an error code of its own.
    const unsigned int missingError = Kinemo::getError();
    KinemoModelAndroid* fixture =
        KinemoModelAndroid::loadModel(LDString(KINEMO_FIXTURES_DIR "/mesh_index_past_vertices_v10.kmodel"));
    const unsigned int fixtureError = Kinemo::getError();
    testing::internal::GetCapturedStdout();

    EXPECT_EQ(rejected, nullptr);
    EXPECT_EQ(missing, nullptr);
    EXPECT_EQ(missingError, 1001u);
    EXPECT_EQ(fixture, nullptr);
    EXPECT_EQ(fixtureError, 2002u);
    // Failed loads must leave no model alive. The count can be 0 because earlier tests delete
    // their model in TearDown and this one has not yet loaded its own.
    EXPECT_EQ(AKinemoModel::INSTANCE_COUNT, 0);

    // A valid file must still load after three failures; the field hands the model to TearDown for
    // deletion.
    model = KinemoModelAndroid::loadModel(LDString(KINEMO_FIXTURES_DIR "/two_meshes_v10.kmodel"));
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->getModelContext()->getDrawDataCount(), 2);
}

}  // namespace
}  // namespace test
}  // namespace kinemo
