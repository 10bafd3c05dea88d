// Arrays and sizes from Java that the bridge refuses: each is logged, and the
// call reads and writes nothing and leaves the bridge's model and textures as
// they were. Sizes of 0 are no fault.

#include <GLES/gl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "jni/BridgeModels.h"
#include "jni/JniBridgeFixture.h"
#include "kinemo/model/AKinemoModel.h"

namespace kinemo {
namespace test {
namespace {

using ::testing::ElementsAre;

const Rgba BLUE = {0, 0, 255, 255};

class JniBridgeInputTest : public JniBridgeFixture {
protected:
    GLint boundTexture() {
        GLint name = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &name);
        return name;
    }

    // The bar model still draws as it did: blue at its place for angle 0.
    void expectBarModelStillDrawn() {
        pinUserTime(1500);
        drawFrame();
        const std::vector<std::uint8_t> rows = readPixels();
        EXPECT_EQ(pixelAt(rows, static_cast<int>(BAR_LEFT), 32), BLUE);
        EXPECT_EQ(pixelAt(rows, static_cast<int>(BAR_LEFT) - 1, 32), WHITE);
    }

    OutputCapture capture;
};

struct TextureInputCase {
    const char* name;
    bool nullArray;
    int arrayLength;  // ints in the Java array
    int width;
    int height;
    const char* refusal;  // the log line after "nativeLoadTexture"
};

// Names the case in test listings.
void PrintTo(const TextureInputCase& c, std::ostream* out) {
    *out << c.name;
}

class JniBridgeTextureInputTest : public JniBridgeInputTest,
                                  public ::testing::WithParamInterface<TextureInputCase> {};

TEST_P(JniBridgeTextureInputTest, IsRefusedWithoutTouchingTheArrayOrTheModel) {
    const TextureInputCase& input = GetParam();
    startWithModel(barModelBytes());
    glBindTexture(GL_TEXTURE_2D, 0);
    jintArray pixels = input.nullArray ? nullptr : env->NewIntArray(input.arrayLength);
    // Red pixels: had the bridge bound them to texture 0, the bar would turn red.
    if (pixels != nullptr) {
        std::vector<jint> red(input.arrayLength, static_cast<jint>(0xFFFF0000u));
        env->SetIntArrayRegion(pixels, 0, input.arrayLength, red.data());
    }

    capture.start();
    loadTextureArray(0, pixels, input.width, input.height);
    capture.stop();

    EXPECT_THAT(capture.jniLogMessages(), ElementsAre("nativeLoadTexture", input.refusal));
    EXPECT_EQ(boundTexture(), 0) << "no texture object was made";
    if (pixels != nullptr) {
        std::vector<jint> after(input.arrayLength);
        env->GetIntArrayRegion(pixels, 0, input.arrayLength, after.data());
        EXPECT_EQ(after, std::vector<jint>(input.arrayLength, static_cast<jint>(0xFFFF0000u)))
            << "the pixels were not converted";
        env->DeleteLocalRef(pixels);
    }
    expectBarModelStillDrawn();
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, JniBridgeTextureInputTest,
    ::testing::Values(
        TextureInputCase{"NullArray", true, 0, 1, 1, "nativeLoadTexture skipped: the pixel array is null"},
        TextureInputCase{"ShorterThanWidthTimesHeight", false, 3, 2, 2,
                         "nativeLoadTexture skipped: 2 x 2 pixels need 4 ints, the array holds 3"},
        TextureInputCase{"NegativeWidth", false, 4, -1, 4, "nativeLoadTexture skipped: negative size -1 x 4"},
        TextureInputCase{"NegativeHeight", false, 4, 4, -1,
                         "nativeLoadTexture skipped: negative size 4 x -1"},
        TextureInputCase{"BothNegative", false, 4, -2, -2,
                         "nativeLoadTexture skipped: negative size -2 x -2"},
        TextureInputCase{"ProductAboveIntRange", false, 4, 46341, 46341,
                         "nativeLoadTexture skipped: 46341 x 46341 pixels are too many"},
        // 65536 x 65537 wraps to 65536 in 32 bits: the array would seem long enough.
        TextureInputCase{"ProductWrappingToTheArrayLength", false, 65536, 65536, 65537,
                         "nativeLoadTexture skipped: 65536 x 65537 pixels are too many"}),
    [](const ::testing::TestParamInfo<TextureInputCase>& info) { return std::string(info.param.name); });

// A 0 x 0 texture is uploaded and logged like any other.
TEST_F(JniBridgeInputTest, EmptyTextureIsUploaded) {
    startWithModel(barModelBytes());
    glBindTexture(GL_TEXTURE_2D, 0);

    capture.start();
    loadTexture(3, {}, 0, 0);
    capture.stop();

    EXPECT_THAT(capture.jniLogMessages(), ElementsAre("nativeLoadTexture", "texture : 3 "));
    EXPECT_NE(boundTexture(), 0);
}

struct ModelInputCase {
    const char* name;
    bool nullArray;
    int missingBytes;  // the array holds the model file less this many bytes at its end
    int sizeDelta;     // the size passed: the file's size plus this; -1 - size for -1
    const char* refusal;
};

// Names the case in test listings.
void PrintTo(const ModelInputCase& c, std::ostream* out) {
    *out << c.name;
}

class JniBridgeModelInputTest : public JniBridgeInputTest,
                                public ::testing::WithParamInterface<ModelInputCase> {};

TEST_P(JniBridgeModelInputTest, IsRefusedAndTheCurrentModelStays) {
    const ModelInputCase& input = GetParam();
    const std::vector<std::uint8_t> model = barModelBytes();
    startWithModel(model);
    const int models = AKinemoModel::INSTANCE_COUNT;
    const int fileSize = static_cast<int>(model.size());
    jbyteArray data = nullptr;
    if (!input.nullArray) {
        data = byteArray(std::vector<std::uint8_t>(model.begin(), model.end() - input.missingBytes));
    }
    const int size = input.sizeDelta == -1 ? -1 : fileSize + input.sizeDelta;

    capture.start();
    loadModelArray(data, size);
    capture.stop();

    char refusal[160];
    std::snprintf(refusal, sizeof refusal, input.refusal, fileSize, fileSize - input.missingBytes);
    EXPECT_THAT(capture.jniLogMessages(), ElementsAre("nativeLoadKinemoModel", refusal));
    EXPECT_EQ(AKinemoModel::INSTANCE_COUNT, models);
    if (data != nullptr) env->DeleteLocalRef(data);
    expectBarModelStillDrawn();
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, JniBridgeModelInputTest,
    ::testing::Values(
        ModelInputCase{"NullArray", true, 0, 0, "nativeLoadKinemoModel skipped: the model array is null"},
        ModelInputCase{"NegativeSize", false, 0, -1, "nativeLoadKinemoModel skipped: negative size -1"},
        ModelInputCase{"SizeLongerThanTheArray", false, 1, 0,
                       "nativeLoadKinemoModel skipped: size %d is longer than the array (%d bytes)"}),
    [](const ::testing::TestParamInfo<ModelInputCase>& info) { return std::string(info.param.name); });

struct SurfaceWidthCase {
    const char* name;
    int width;
    int viewportWidth;  // GL refuses a negative viewport and keeps the old one
};

// Names the case in test listings.
void PrintTo(const SurfaceWidthCase& c, std::ostream* out) {
    *out << c.name;
}

class JniBridgeSurfaceWidthTest : public JniBridgeInputTest,
                                  public ::testing::WithParamInterface<SurfaceWidthCase> {};

// The projection divides by the width: without a width it stays as it was.
TEST_P(JniBridgeSurfaceWidthTest, SetsTheViewportButKeepsTheProjection) {
    startWithModel(barModelBytes());
    std::vector<float> projectionBefore(16);
    glGetFloatv(GL_PROJECTION_MATRIX, projectionBefore.data());

    capture.start();
    surfaceChanged(GetParam().width, VIEW_HEIGHT);
    capture.stop();

    EXPECT_THAT(capture.jniLogMessages(),
                ElementsAre("Kinemo Model w: 256.000000  h: 64.000000 ",
                            "nativeOnSurfaceChanged: width " + std::to_string(GetParam().width) +
                                ", the projection is left as it was"));
    std::vector<float> projectionAfter(16);
    glGetFloatv(GL_PROJECTION_MATRIX, projectionAfter.data());
    EXPECT_EQ(projectionAfter, projectionBefore);
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], GetParam().viewportWidth);
    EXPECT_EQ(viewport[3], VIEW_HEIGHT);
}

INSTANTIATE_TEST_SUITE_P(Widths, JniBridgeSurfaceWidthTest,
                         ::testing::Values(SurfaceWidthCase{"Zero", 0, 0},
                                           SurfaceWidthCase{"Negative", -5, JniBridgeFixture::VIEW_WIDTH}),
                         [](const ::testing::TestParamInfo<SurfaceWidthCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace test
}  // namespace kinemo
