// A loaded model with a face mesh on a warp deformer keyed on PARAM_ANGLE_X,
// drawn into a headless pbuffer at -30, 0 and 30.

#include <GLES/gl.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "kinemo/Kinemo.h"
#include "kinemo/model/KinemoModelAndroid.h"
#include "support/HeadlessGLFixture.h"
#include "tools/writer/FaceModelWriter.h"
#include "tools/writer/ModelWriter.h"

namespace kinemo {
namespace {

// Pbuffer size in pixels; the canvas (FACE_CANVAS_SIZE units) fills it.
const int VIEW_SIZE = 256;
const int TEXTURE_SIZE = 256;
// Pixels left out on both sides of the line between the cells that stay and
// those that move: a pixel centre there may belong to a triangle of either side.
const float BOUNDARY_MARGIN_PIXELS = 2.0f;

class FaceWarpGLTest : public test::HeadlessGLFixture {
protected:
    void SetUp() override {
        Kinemo::init();
        openContextOrSkip(VIEW_SIZE, VIEW_SIZE);
        if (IsSkipped()) return;

        ModelWriter writer;
        writeFaceModel(writer);
        ASSERT_TRUE(writer.ok()) << writer.errorMessage();
        model = KinemoModelAndroid::loadModel(writer.getData(), writer.getSize());
        ASSERT_NE(model, nullptr) << "load error " << Kinemo::getError();

        std::vector<std::uint8_t> texture = paintFaceTexture(TEXTURE_SIZE);
        glGenTextures(1, &textureName);
        glBindTexture(GL_TEXTURE_2D, textureName);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, TEXTURE_SIZE, TEXTURE_SIZE, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     texture.data());
        glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        model->setTexture(FACE_TEXTURE_NO, textureName);
    }

    void TearDown() override {
        delete model;
        if (textureName != 0) glDeleteTextures(1, &textureName);
        gl.close();
        Kinemo::dispose();
    }

    // One frame at the given head angle, as the host draws it: the canvas width
    // fills the view, y grows downward, white background.
    std::vector<std::uint8_t> drawAtAngle(float angle) {
        model->setParamFloat("PARAM_ANGLE_X", angle);
        model->update();
        glViewport(0, 0, VIEW_SIZE, VIEW_SIZE);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        const float canvas = (float)FACE_CANVAS_SIZE;
        glOrthof(0.0f, canvas, canvas, 0.0f, 0.5f, -0.5f);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        model->draw();
        glFinish();
        return gl.readPixels();
    }

    enum class Region { STILL, MOVING, BOUNDARY };

    // Where the pixel's centre lies in the warp's local space: in a cell whose
    // corners never move (or outside the grid), in a cell with a moving corner,
    // or within the margin of the line between them.
    static Region regionOf(int px, int py) {
        const float unitsPerPixel = (float)FACE_CANVAS_SIZE / (float)VIEW_SIZE;
        const float margin = BOUNDARY_MARGIN_PIXELS * unitsPerPixel / FACE_GRID_SIZE;
        const float u = (((float)px + 0.5f) * unitsPerPixel - FACE_GRID_LEFT) / FACE_GRID_SIZE;
        const float v = (((float)py + 0.5f) * unitsPerPixel - FACE_GRID_TOP) / FACE_GRID_SIZE;
        const float movingFrom = (float)(FACE_MOVING_FIRST - 1) / (float)FACE_GRID_CELLS;
        const float movingTo = (float)(FACE_MOVING_LAST + 1) / (float)FACE_GRID_CELLS;
        auto inside = [](float value, float from, float to) { return value > from && value < to; };
        if (inside(u, movingFrom + margin, movingTo - margin) &&
            inside(v, movingFrom + margin, movingTo - margin))
            return Region::MOVING;
        if (inside(u, movingFrom - margin, movingTo + margin) &&
            inside(v, movingFrom - margin, movingTo + margin))
            return Region::BOUNDARY;
        return Region::STILL;
    }

    struct Difference {
        int stillPixels = 0;
        int stillDiffering = 0;
        int movingPixels = 0;
        int movingDiffering = 0;
    };

    // Pixels whose colour differs by more than a rounding step on any channel.
    Difference compare(const std::vector<std::uint8_t>& first, const std::vector<std::uint8_t>& second) {
        Difference difference;
        for (int py = 0; py < VIEW_SIZE; ++py) {
            for (int px = 0; px < VIEW_SIZE; ++px) {
                test::Rgba a = pixelAt(first, px, py);
                test::Rgba b = pixelAt(second, px, py);
                bool differs = std::abs(a.r - b.r) > 1 || std::abs(a.g - b.g) > 1 || std::abs(a.b - b.b) > 1;
                switch (regionOf(px, py)) {
                    case Region::STILL:
                        ++difference.stillPixels;
                        if (a.r != b.r || a.g != b.g || a.b != b.b || a.a != b.a) ++difference.stillDiffering;
                        break;
                    case Region::MOVING:
                        ++difference.movingPixels;
                        if (differs) ++difference.movingDiffering;
                        break;
                    case Region::BOUNDARY:
                        break;
                }
            }
        }
        return difference;
    }

    KinemoModelAndroid* model = nullptr;
    GLuint textureName = 0;
};

TEST_F(FaceWarpGLTest, TurnMovesTheFeaturesAndKeepsTheOutline) {
    std::vector<std::uint8_t> left = drawAtAngle(-30.0f);
    std::vector<std::uint8_t> front = drawAtAngle(0.0f);
    std::vector<std::uint8_t> right = drawAtAngle(30.0f);

    // The face is drawn: skin in the middle, the white background in a corner.
    test::Rgba middle = pixelAt(front, VIEW_SIZE / 2, VIEW_SIZE / 2 + 20);
    EXPECT_GT(middle.r, 200) << middle;
    EXPECT_LT(middle.b, 210) << middle;
    test::Rgba corner = pixelAt(front, 2, 2);
    EXPECT_EQ(corner.r + corner.g + corner.b, 3 * 255) << corner;

    struct Pair {
        const char* what;
        const std::vector<std::uint8_t>* first;
        const std::vector<std::uint8_t>* second;
    };
    const Pair pairs[] = {{"-30 against 0", &left, &front},
                          {"0 against 30", &front, &right},
                          {"-30 against 30", &left, &right}};
    for (const Pair& pair : pairs) {
        Difference difference = compare(*pair.first, *pair.second);
        ASSERT_GT(difference.stillPixels, 0);
        ASSERT_GT(difference.movingPixels, 0);
        EXPECT_EQ(difference.stillDiffering, 0) << pair.what << ": where the grid stays the pictures match";
        EXPECT_GT(difference.movingDiffering, difference.movingPixels / 20)
            << pair.what << ": where the grid moves the pictures differ (" << difference.movingDiffering
            << " of " << difference.movingPixels << " pixels)";
    }
}

// Drawing the same angle twice gives the same picture: the grid blends to the
// same key form whatever angle came before.
TEST_F(FaceWarpGLTest, SameAngleDrawsTheSamePicture) {
    std::vector<std::uint8_t> first = drawAtAngle(30.0f);
    drawAtAngle(-30.0f);
    drawAtAngle(12.5f);
    std::vector<std::uint8_t> again = drawAtAngle(30.0f);
    EXPECT_EQ(first, again);
}

}  // namespace
}  // namespace kinemo
