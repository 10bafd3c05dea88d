// The host bridge driven through a real JVM: log lines, pixel conversion and
// upload, texture settings, projection, the head turn on the user clock, the
// library's start, model replacement and the refusal of bad input from Java.

#include <GLES/gl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "jni/BridgeModels.h"
#include "jni/JniBridgeFixture.h"
#include "kinemo/Kinemo.h"
#include "kinemo/model/AKinemoModel.h"

namespace kinemo {
namespace test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

class JniBridgeTest : public JniBridgeFixture {
protected:
    // The log line of "GL <label> = <string>\n" for the context's string: the
    // platform log keeps the first 1023 bytes of a message, as Android's does
    // (Mesa's extension list is longer), and the message's own newline ends it.
    std::string glStringLine(const char* label, GLenum name) {
        std::string message =
            std::string("GL ") + label + " = " + reinterpret_cast<const char*>(glGetString(name)) + "\n";
        message.resize(std::min<std::size_t>(message.size(), 1023));
        if (message.back() == '\n') message.pop_back();
        return message;
    }

    std::vector<float> projectionMatrix() {
        std::vector<float> matrix(16);
        glGetFloatv(GL_PROJECTION_MATRIX, matrix.data());
        return matrix;
    }

    GLint boundTexture() {
        GLint name = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &name);
        return name;
    }

    // Draws the bound texture over the whole surface as it is: no blending, the
    // texture colour replacing the vertex colour, nearest texels.
    void drawBoundTextureUnchanged() {
        glViewport(0, 0, surfaceWidth, surfaceHeight);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_BLEND);
        glEnable(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
        // Texture row 0 (the first row of the Java array) at the top of the picture.
        const GLfloat vertices[] = {-1, 1, 1, 1, -1, -1, 1, -1};
        const GLfloat uvs[] = {0, 0, 1, 0, 0, 1, 1, 1};
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glVertexPointer(2, GL_FLOAT, 0, vertices);
        glTexCoordPointer(2, GL_FLOAT, 0, uvs);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    }

    int barRow() const { return static_cast<int>((BAR_TOP + BAR_BOTTOM) / 2); }

    OutputCapture capture;
};

TEST_F(JniBridgeTest, LogsEachStepWithTheContextsGLStrings) {
    capture.start();
    surfaceCreated();
    loadModel(barModelBytes());
    loadTexture(0, {0xFF0000FFu}, 1, 1);
    surfaceChanged(VIEW_WIDTH, VIEW_HEIGHT);
    drawFrame();
    capture.stop();

    EXPECT_THAT(
        capture.jniLogMessages(),
        ElementsAre("nativeOnSurfaceCreated", glStringLine("Version", GL_VERSION),
                    glStringLine("Vendor", GL_VENDOR), glStringLine("Renderer", GL_RENDERER),
                    glStringLine("Extensions", GL_EXTENSIONS), "nativeLoadKinemoModel", "nativeLoadTexture",
                    "texture : 0 ", "Kinemo Model w: 256.000000  h: 64.000000 "));
}

TEST_F(JniBridgeTest, SecondSurfaceCreationIsSkippedByTheLibraryWithoutASecondBanner) {
    surfaceCreated();
    capture.start();
    surfaceCreated();
    capture.stop();

    EXPECT_THAT(capture.stdoutText(), HasSubstr("Kinemo::init() skipped , already initialized."));
    EXPECT_THAT(capture.stdoutText(), Not(HasSubstr("Kinemo version")));
    EXPECT_THAT(capture.jniLogMessages(), ::testing::Contains("nativeOnSurfaceCreated"));
}

// Java's 0xAARRGGBB become the bytes R, G, B, A of the texture, pixel by pixel,
// rows from the top; the filters are nearest (minification) and linear
// (magnification); the wrap modes stay GL's default.
TEST_F(JniBridgeTest, TexturePixelsArriveAsRgbaBytesWithTheSamplesFilters) {
    surfaceCreated();
    loadModel(barModelBytes());
    loadTexture(0, {0x80FF0000u, 0xFF00FF00u, 0x12345678u, 0xFF0000FFu}, 2, 2);

    GLint minFilter = 0, magFilter = 0, wrapS = 0, wrapT = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &magFilter);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrapS);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &wrapT);
    EXPECT_EQ(minFilter, GL_NEAREST);
    EXPECT_EQ(magFilter, GL_LINEAR);
    EXPECT_EQ(wrapS, GL_REPEAT);
    EXPECT_EQ(wrapT, GL_REPEAT);

    drawBoundTextureUnchanged();
    const std::vector<std::uint8_t> rows = readPixels();
    const int left = VIEW_WIDTH / 4, right = 3 * VIEW_WIDTH / 4, top = VIEW_HEIGHT / 4,
              bottom = 3 * VIEW_HEIGHT / 4;
    EXPECT_EQ(pixelAt(rows, left, top), (Rgba{0xFF, 0x00, 0x00, 0x80}));
    EXPECT_EQ(pixelAt(rows, right, top), (Rgba{0x00, 0xFF, 0x00, 0xFF}));
    EXPECT_EQ(pixelAt(rows, left, bottom), (Rgba{0x34, 0x56, 0x78, 0x12}));
    EXPECT_EQ(pixelAt(rows, right, bottom), (Rgba{0x00, 0x00, 0xFF, 0xFF}));
}

// Texture 1 (left half) is tinted (0, 0, 1, 1) and added to its black texel:
// blue. Texture 2 (right half) keeps the defaults: its half-transparent red
// 0x80FF0000 drawn with straight alpha over white.
TEST_F(JniBridgeTest, TextureOneIsTintedBlueAddedAndTextureTwoKeepsItsDefaults) {
    surfaceCreated();
    loadModel(twoTextureModelBytes());
    loadTexture(1, {0xFF000000u}, 1, 1);
    loadTexture(2, {0x80FF0000u}, 1, 1);
    surfaceChanged(VIEW_WIDTH, VIEW_HEIGHT);
    drawFrame();

    const std::vector<std::uint8_t> rows = readPixels();
    EXPECT_EQ(pixelAt(rows, 64, 32), (Rgba{0, 0, 255, 255}));
    const Rgba halfRed = pixelAt(rows, 192, 32);
    EXPECT_EQ(halfRed.r, 255);
    EXPECT_NEAR(halfRed.g, 127, 1);
    EXPECT_NEAR(halfRed.b, 127, 1);
    EXPECT_EQ(halfRed.a, 255);
}

// An 800 x 1200 view of a canvas 1280 wide shows x 0 ... 1280 and y 0 ... 1920
// from the top: the rectangle (640, 960) ... (1280, 1920) fills the lower right
// quarter of the view.
TEST_F(JniBridgeTest, ProjectionFitsTheCanvasWidthAndFollowsTheViewsAspect) {
    openSurfaceOrSkip(800, 1200);
    startWithModel(wideCanvasModelBytes());
    surfaceChanged(800, 1200);

    const std::vector<float> matrix = projectionMatrix();
    EXPECT_FLOAT_EQ(matrix[0], 2.0f / 1280.0f);
    EXPECT_FLOAT_EQ(matrix[5], -2.0f / 1920.0f);
    EXPECT_FLOAT_EQ(matrix[10], 2.0f);
    EXPECT_FLOAT_EQ(matrix[12], -1.0f);
    EXPECT_FLOAT_EQ(matrix[13], 1.0f);
    EXPECT_FLOAT_EQ(matrix[14], 0.0f);

    drawFrame();
    const std::vector<std::uint8_t> rows = readPixels();
    const Rgba blue = {0, 0, 255, 255};
    EXPECT_EQ(pixelAt(rows, 400, 600), blue);
    EXPECT_EQ(pixelAt(rows, 799, 1199), blue);
    EXPECT_EQ(pixelAt(rows, 399, 900), WHITE);
    EXPECT_EQ(pixelAt(rows, 600, 599), WHITE);
    EXPECT_EQ(pixelAt(rows, 0, 0), WHITE);
}

struct ClockCase {
    long long milliseconds;
    int angle;  // PARAM_ANGLE_X after the frame, in degrees
};

// Names the case in test listings.
void PrintTo(const ClockCase& c, std::ostream* out) {
    *out << c.milliseconds << " ms";
}

class JniBridgeClockTest : public JniBridgeTest, public ::testing::WithParamInterface<ClockCase> {};

// angle = sin(2 t pi / 3) x 30 with t in seconds: the bar's left edge lies at
// 120 + 3 x angle pixels.
TEST_P(JniBridgeClockTest, HeadAngleFollowsThePinnedUserClock) {
    startWithModel(barModelBytes());
    pinUserTime(GetParam().milliseconds);
    drawFrame();

    const int left = static_cast<int>(BAR_LEFT) + static_cast<int>(BAR_SHIFT_PER_DEGREE) * GetParam().angle;
    const std::pair<int, int> columns = nonWhiteColumns(readPixels(), barRow());
    EXPECT_EQ(columns.first, left);
    EXPECT_EQ(columns.second, left + static_cast<int>(BAR_WIDTH) - 1);
}

INSTANTIATE_TEST_SUITE_P(QuarterPeriods, JniBridgeClockTest,
                         ::testing::Values(ClockCase{750, 30}, ClockCase{2250, -30}, ClockCase{1500, 0},
                                           ClockCase{3000, 0}));

// A second load deletes the model it replaces; a load that fails deletes it
// too and leaves none.
TEST_F(JniBridgeTest, SecondModelLoadFreesTheFirst) {
    startWithModel(barModelBytes());
    const int modelsWithFirst = AKinemoModel::INSTANCE_COUNT;
    ASSERT_GE(modelsWithFirst, 1);

    capture.start();
    loadModel(wideCanvasModelBytes());
    surfaceChanged(VIEW_WIDTH, VIEW_HEIGHT);
    capture.stop();
    EXPECT_EQ(AKinemoModel::INSTANCE_COUNT, modelsWithFirst);
    EXPECT_THAT(capture.jniLogMessages(), ::testing::Contains("Kinemo Model w: 1280.000000  h: 720.000000 "));

    loadModel({'n', 'o', 't', ' ', 'a', ' ', 'm', 'o', 'd', 'e', 'l'});
    EXPECT_EQ(AKinemoModel::INSTANCE_COUNT, modelsWithFirst - 1);
}

struct FailedModelCase {
    const char* name;
    std::vector<std::uint8_t> bytes;
};

// Names the case in test listings.
void PrintTo(const FailedModelCase& c, std::ostream* out) {
    *out << c.name;
}

class JniBridgeFailedModelTest : public JniBridgeTest,
                                 public ::testing::WithParamInterface<FailedModelCase> {};

// Without a model every entry point runs its GL work but skips the model's:
// the texture is made but bound to no model, no canvas size is logged and the
// projection stays, and a frame is only the white background.
TEST_P(JniBridgeFailedModelTest, LeavesNoModelAndEveryEntryPointSkipsTheModelsWork) {
    startWithModel(barModelBytes());
    Kinemo::getError();

    loadModel(GetParam().bytes);
    EXPECT_NE(Kinemo::getError(), 0u);
    const std::vector<float> projectionBefore = projectionMatrix();
    capture.start();
    loadTexture(0, {0xFF0000FFu}, 1, 1);
    surfaceChanged(VIEW_WIDTH / 2, VIEW_HEIGHT);
    drawFrame();
    capture.stop();

    EXPECT_THAT(capture.jniLogMessages(), ElementsAre("nativeLoadTexture", "texture : 0 "));
    EXPECT_EQ(projectionMatrix(), projectionBefore);
    EXPECT_EQ(nonWhiteColumns(readPixels(), barRow()), std::make_pair(-1, -1));
}

INSTANTIATE_TEST_SUITE_P(Models, JniBridgeFailedModelTest,
                         ::testing::Values(FailedModelCase{"NotAModel", {'m', 'o', 'c', 99, 0, 0, 0, 0}},
                                           FailedModelCase{"Empty", {}}),
                         [](const ::testing::TestParamInfo<FailedModelCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace test
}  // namespace kinemo
