/*
 * Checks the GLES 1 renderer DrawParam_Android at three levels. The table tests follow texture
 * numbers through generateModelTextureNo, setTexture and releaseModelTextureNo. The state tests
 * draw a small triangle and read back what drawTexture left in GL. The pixel tests set a
 * projection, clear, call setupDraw, draw, and compare pixels read from the view. The GL tests
 * share one fixture, which starts the library and registers a 2 x 2 texture under TEXTURE_NO. GL
 * state carries over between draws, so several tests preset values that a draw must replace.
 */
#include <GLES/gl.h>
#include <GLES/glext.h>
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "kinemo/Kinemo.h"
#include "kinemo/graphics/DrawParam_Android.h"
#include "kinemo/memory/UtMemory.h"
#include "support/HeadlessGLFixture.h"
#include "support/LibraryTest.h"

namespace {

using kinemo::DrawParam_Android;
using kinemo::test::Rgba;

// ---------------------------------------------------------------------------
// Texture-number tables. These call no GL, so they need no context.
// ---------------------------------------------------------------------------

class DrawParamAndroidTables : public kinemo::test::LibraryTest {
protected:
    void SetUp() override {
        LibraryTest::SetUp();
        renderer = new (kinemo::UtMemory::tmpMemoryParam) DrawParam_Android();
        ASSERT_NE(nullptr, renderer);
    }
    void TearDown() override {
        delete renderer;
        LibraryTest::TearDown();
    }

    DrawParam_Android* renderer = nullptr;
};

TEST_F(DrawParamAndroidTables, StartsWithThirtyTwoEmptyTextureNumbers) {
    EXPECT_EQ(32, renderer->getTextureCount());
    EXPECT_EQ(32, renderer->textureInfoList.size());
    for (int textureNo = 0; textureNo < 32; ++textureNo) {
        EXPECT_EQ(0u, renderer->getTextureName(textureNo)) << textureNo;
        EXPECT_FALSE(renderer->enabledTextureInfo(textureNo)) << textureNo;
    }
    EXPECT_FALSE(renderer->setTextureColor(1, 0.0f, 0.0f, 1.0f, 1.0f));
}

TEST_F(DrawParamAndroidTables, GenerateAnswers32Then33AndDoublesTheTableOnce) {
    // Numbers 0 to 31 are passed over although their names are 0 too, so generated numbers start
    // at 32. The table has only 32 entries at that point and doubles to 64 to make room.
    EXPECT_EQ(32, renderer->generateModelTextureNo());
    EXPECT_EQ(64, renderer->getTextureCount());
    // The new number gets a non-zero placeholder name, which marks it as taken for the next call;
    // 63, added by the same doubling, keeps the name 0.
    EXPECT_EQ(DrawParam_Android::GENERATED_NO_TEXTURE, renderer->getTextureName(32));
    EXPECT_EQ(0u, renderer->getTextureName(63));

    EXPECT_EQ(33, renderer->generateModelTextureNo());
    EXPECT_EQ(64, renderer->getTextureCount());
    EXPECT_EQ(9999u, renderer->getTextureName(33));
    // Generating gives a number no settings: only setTexture does.
    EXPECT_EQ(32, renderer->textureInfoList.size());
    EXPECT_FALSE(renderer->enabledTextureInfo(32));
}

TEST_F(DrawParamAndroidTables, GenerateReusesReleasedNumbersAndDoublesWhenFull) {
    // Uses up 32 to 63, the numbers that the first doubling adds, so the next call must double the
    // table again, from 64 to 128.
    for (int expected = 32; expected < 64; ++expected) {
        ASSERT_EQ(expected, renderer->generateModelTextureNo());
    }
    EXPECT_EQ(64, renderer->generateModelTextureNo());
    EXPECT_EQ(128, renderer->getTextureCount());

    renderer->releaseModelTextureNo(40);
    EXPECT_EQ(0u, renderer->getTextureName(40));
    // The lowest free number from 32 up is chosen: 40 was just released, and once it is taken
    // again 32 to 64 are all in use, which leaves 65.
    EXPECT_EQ(40, renderer->generateModelTextureNo());
    EXPECT_EQ(65, renderer->generateModelTextureNo());
}

TEST_F(DrawParamAndroidTables, SetTextureOnGeneratedNumberGivesItSettings) {
    // The generated number lies beyond textureInfoList, which must grow too.
    const int textureNo = renderer->generateModelTextureNo();
    ASSERT_EQ(32, textureNo);
    renderer->setTexture(textureNo, 77);

    EXPECT_EQ(77u, renderer->getTextureName(textureNo));
    // The name table already had room for 32 after doubling, so only the settings list grows, and
    // only to 32 + 1 = 33 entries.
    EXPECT_EQ(64, renderer->getTextureCount());
    ASSERT_EQ(33, renderer->textureInfoList.size());
    EXPECT_TRUE(renderer->enabledTextureInfo(textureNo));
    EXPECT_TRUE(renderer->setTextureBlendMode(textureNo, 2));
    EXPECT_EQ(2, renderer->textureInfoList[textureNo]->blendMode);
}

TEST_F(DrawParamAndroidTables, SetTextureAgainResetsTheNumbersSettings) {
    renderer->setTexture(3, 10);
    ASSERT_TRUE(renderer->setTextureColor(3, 0.0f, 0.0f, 1.0f, 1.0f));
    ASSERT_TRUE(renderer->setTextureScale(3, 2.0f));
    ASSERT_TRUE(renderer->setTextureInterpolate(3, 0.25f));
    ASSERT_TRUE(renderer->setTextureBlendMode(3, 1));

    // Setting a texture puts the defaults back even for a number that has settings, so colour,
    // scale, interpolation and blend mode must be set after setTexture, not before.
    renderer->setTexture(3, 11);
    EXPECT_EQ(11u, renderer->getTextureName(3));
    const kinemo::TextureInfo* info = renderer->textureInfoList[3];
    ASSERT_NE(nullptr, info);
    EXPECT_EQ(1.0f, info->r);
    EXPECT_EQ(1.0f, info->g);
    EXPECT_EQ(1.0f, info->b);
    EXPECT_EQ(1.0f, info->a);
    EXPECT_EQ(1.0f, info->scale);
    EXPECT_EQ(1.0f, info->interpolate);
    EXPECT_EQ(0, info->blendMode);
}

TEST_F(DrawParamAndroidTables, SetTextureBeyondTheTablesLengthensBoth) {
    renderer->setTexture(40, 5);
    // Unlike generating, setting a number past the end lengthens the tables only as far as needed,
    // 40 + 1 = 41, and leaves 32 to 39 empty.
    EXPECT_EQ(41, renderer->getTextureCount());
    EXPECT_EQ(41, renderer->textureInfoList.size());
    EXPECT_EQ(5u, renderer->getTextureName(40));
    for (int textureNo = 32; textureNo < 40; ++textureNo) {
        EXPECT_EQ(0u, renderer->getTextureName(textureNo)) << textureNo;
        EXPECT_FALSE(renderer->enabledTextureInfo(textureNo)) << textureNo;
    }
    renderer->setTexture(35, 6);
    EXPECT_EQ(41, renderer->getTextureCount());
    EXPECT_EQ(41, renderer->textureInfoList.size());
}

TEST_F(DrawParamAndroidTables, SetTextureIgnoresNegativeAndUnreachableNumbers) {
    renderer->setTexture(-1, 5);
    renderer->setTexture(INT_MIN, 5);
    EXPECT_EQ(32, renderer->getTextureCount());

    // INT_MAX would need a table of INT_MAX + 1 entries, more than an int can count. The renderer
    // refuses it with a message on stdout, which is captured here; the capture ends before the
    // checks, so their own output is not swallowed.
    testing::internal::CaptureStdout();
    renderer->setTexture(INT_MAX, 5);
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_NE(std::string::npos, output.find("texture number 2147483647 cannot be set")) << output;
    EXPECT_EQ(32, renderer->getTextureCount());
    EXPECT_EQ(32, renderer->textureInfoList.size());
}

TEST_F(DrawParamAndroidTables, ReleaseForgetsTheNameAndTheSettings) {
    renderer->setTexture(2, 9);
    renderer->releaseModelTextureNo(2);
    EXPECT_EQ(0u, renderer->getTextureName(2));
    EXPECT_FALSE(renderer->enabledTextureInfo(2));
    EXPECT_FALSE(renderer->setTextureScale(2, 2.0f));

    // A generated number lies within textures but beyond textureInfoList.
    const int generated = renderer->generateModelTextureNo();
    // Number 32 has a place in the name table, but the settings list ends at 31, so release has to
    // respect the length of each table separately.
    renderer->releaseModelTextureNo(generated);
    EXPECT_EQ(0u, renderer->getTextureName(generated));

    // Numbers outside the tables are ignored and lengthen nothing; the 64 below comes from the
    // generate call above.
    renderer->releaseModelTextureNo(-1);
    renderer->releaseModelTextureNo(500);
    EXPECT_EQ(64, renderer->getTextureCount());
    EXPECT_EQ(32, renderer->textureInfoList.size());
}

// ---------------------------------------------------------------------------
// Drawing against a real GLES 1 context.
// ---------------------------------------------------------------------------

// Texels of the 2 x 2 test texture: its first (top) row and its second row.
const Rgba TOP_TEXEL = {255, 128, 0, 255};
// Both texels are opaque, so their colour is the same whether it is taken as straight or
// premultiplied.
const Rgba BOTTOM_TEXEL = {0, 64, 255, 255};

class DrawParamAndroidGL : public kinemo::test::HeadlessGLFixture {
protected:
    void SetUp() override {
        HeadlessGLFixture::SetUp();
        // A skip in the base SetUp only leaves that function, so it has to be looked for here
        // before any GL call.
        if (IsSkipped()) {
            return;
        }
        kinemo::Kinemo::init();
        // Noted as soon as init has run, so that TearDown disposes the library even when a later
        // step of SetUp fails.
        libraryStarted = true;
        renderer = new (kinemo::UtMemory::tmpMemoryParam) DrawParam_Android();
        ASSERT_NE(nullptr, renderer);
        texture = createTwoRowTexture();
        // Gives TEXTURE_NO both a name and default settings; without the settings, the texture
        // setters called by the tests would answer false.
        renderer->setTexture(TEXTURE_NO, texture);
    }

    // Also runs after a skipped or failed SetUp, so each step copes with something that was never
    // made. The renderer goes before dispose, the reverse of the order in which they were started.
    void TearDown() override {
        delete renderer;
        if (texture != 0) {
            glDeleteTextures(1, &texture);
        }
        if (libraryStarted) {
            kinemo::Kinemo::dispose();
        }
    }

    // The caller owns the returned texture name and has to delete it.
    static GLuint createTwoRowTexture() {
        const GLubyte texels[] = {
            255, 128, 0,   255, 255, 128, 0,   255,  // top row
            0,   64,  255, 255, 0,   64,  255, 255,  // bottom row
        };
        GLuint name = 0;
        glGenTextures(1, &name);
        glBindTexture(GL_TEXTURE_2D, name);
        // Only level 0 is uploaded. GL's default minifying filter uses mipmaps and would treat
        // such a texture as incomplete; GL_NEAREST avoids that and also keeps the two rows from
        // mixing.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
        // Leaves no texture bound, so the binding found after a first draw comes from that draw.
        glBindTexture(GL_TEXTURE_2D, 0);
        return name;
    }

    // The projection of the sample host: a canvas canvasWidth units wide
    // filling the view, x to the right, y down.
    static void useCanvasProjection(float canvasWidth) {
        glViewport(0, 0, VIEW_WIDTH, VIEW_HEIGHT);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // For a width of 128 the height is 128 x 48 / 64 = 96 canvas units; multiplying first
        // keeps the division in float. The larger value is given as the bottom, which makes y run
        // downwards.
        glOrthof(0.0f, canvasWidth, canvasWidth * VIEW_HEIGHT / VIEW_WIDTH, 0.0f, 0.5f, -0.5f);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }

    // One small triangle, enough to make drawTexture set its state.
    void drawTriangle(int textureNo, float opacity, int colorCompositionType) {
        // The two counts are indices, then vertices. The arrays are members, so the pointers GL
        // keeps are still valid when a test reads them back after the draw.
        renderer->drawTexture(textureNo, 3, 3, triangleIndices, triangleVertices, triangleUvs, opacity,
                              colorCompositionType);
    }

    // An axis-aligned quad from (left, top) to (right, bottom) in canvas
    // units, showing the whole texture, its first row at the top; both
    // triangles wind clockwise on screen.
    void drawQuad(float left, float top, float right, float bottom, int textureNo, float opacity,
                  int colorCompositionType) {
        float vertices[] = {left, top, right, top, right, bottom, left, bottom};
        float uvs[] = {0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f, 0.0f, 1.0f};
        // The two triangles share the diagonal from top-left to bottom-right, so 4 vertices serve
        // 6 indices.
        unsigned short indices[] = {0, 1, 2, 0, 2, 3};
        renderer->drawTexture(textureNo, 6, 4, indices, vertices, uvs, opacity, colorCompositionType);
    }

    static void clearTo(float red, float green, float blue) {
        glClearColor(red, green, blue, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }

    static void expectColorNear(const Rgba& expected, const Rgba& actual, const std::string& where) {
        // Covers rounding: half of 255 plus half of 102 is 178.5, which may be stored as 178 or
        // 179. Alpha is not compared.
        const int tolerance = 2;
        EXPECT_NEAR(expected.r, actual.r, tolerance) << where << ": " << actual;
        EXPECT_NEAR(expected.g, actual.g, tolerance) << where << ": " << actual;
        EXPECT_NEAR(expected.b, actual.b, tolerance) << where << ": " << actual;
    }

    static constexpr int TEXTURE_NO = 1;

    DrawParam_Android* renderer = nullptr;
    // Owned by the fixture and deleted in TearDown; 0 until SetUp has made it.
    GLuint texture = 0;
    bool libraryStarted = false;
    unsigned short triangleIndices[3] = {0, 1, 2};
    float triangleVertices[6] = {0.0f, 0.0f, 8.0f, 0.0f, 0.0f, 8.0f};
    float triangleUvs[6] = {0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f};
};

GLint integerState(GLenum name) {
    // The -1 stays in place if GL rejects the query, and no test expects -1 from this function.
    GLint value = -1;
    glGetIntegerv(name, &value);
    return value;
}

GLint textureEnvironment(GLenum name) {
    GLint value = -1;
    glGetTexEnviv(GL_TEXTURE_ENV, name, &value);
    return value;
}

TEST_F(DrawParamAndroidGL, DrawTextureEnablesWhatItNeedsAndBindsTheTexture) {
    // These five states are the opposite of what the draw needs, so finding them right afterwards
    // shows that drawTexture set them.
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);

    renderer->culling = true;
    drawTriangle(TEXTURE_NO, 1.0f, 0);
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_TRUE(glIsEnabled(GL_VERTEX_ARRAY));
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_COORD_ARRAY));
    EXPECT_EQ(static_cast<GLint>(texture), integerState(GL_TEXTURE_BINDING_2D));
    void* vertexPointer = nullptr;
    void* uvPointer = nullptr;
    glGetPointerv(GL_VERTEX_ARRAY_POINTER, &vertexPointer);
    glGetPointerv(GL_TEXTURE_COORD_ARRAY_POINTER, &uvPointer);
    // GL was given the caller's own arrays, not copies, so they have to stay valid until the draw
    // is done.
    EXPECT_EQ(static_cast<void*>(triangleVertices), vertexPointer);
    EXPECT_EQ(static_cast<void*>(triangleUvs), uvPointer);
    EXPECT_EQ(2, integerState(GL_VERTEX_ARRAY_SIZE));
    EXPECT_EQ(GL_FLOAT, integerState(GL_TEXTURE_COORD_ARRAY_TYPE));

    // The culling flag is applied at each draw: the second one has to switch GL_CULL_FACE off
    // again, because the first left it on.
    renderer->culling = false;
    drawTriangle(TEXTURE_NO, 1.0f, 0);
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), glGetError());
}

TEST_F(DrawParamAndroidGL, BlendFactorsFollowCompositionPremultipliedAlphaAndBlendMode) {
    struct Row {
        int composition;
        bool premultiplied;
        int blendMode;
        GLenum srcRGB, dstRGB, srcAlpha, dstAlpha;
    };
    // Compositions 1 and 2 are special; the other values here, such as 3 or -1, count as normal.
    // For those the source factor is GL_ONE only with premultiplied alpha and blend mode 0: {0,
    // true, 0} expects GL_ONE, but {0, true, 1} expects GL_SRC_ALPHA.
    const Row rows[] = {
        // additive, whatever the premultiplied alpha and blend mode
        {1, false, 0, GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE},
        {1, true, 0, GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE},
        {1, true, 2, GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE},
        {1, false, 7, GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE},
        // multiplicative
        {2, false, 0, GL_ZERO, GL_SRC_COLOR, GL_ZERO, GL_ONE},
        {2, false, 1, GL_ZERO, GL_SRC_COLOR, GL_ZERO, GL_ONE},
        {2, true, 0, GL_DST_COLOR, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE},
        {2, true, 2, GL_DST_COLOR, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE},
        // normal and any other composition, blend mode 0
        {0, false, 0, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA},
        {3, false, 0, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA},
        {0, true, 0, GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA},
        {-1, true, 0, GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA},
        // normal, blend modes 1 and 2
        {0, false, 1, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA},
        {0, true, 1, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA},
        {0, false, 2, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA},
        {0, true, 2, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA},
        // normal, any other blend mode: source colour weighted by alpha
        {0, true, 3, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA},
        {0, false, 3, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA},
        {5, true, -1, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA},
    };
    for (const Row& row : rows) {
        // No row expects either of these factors, so one that the draw failed to set would show up
        // in the checks below.
        glBlendFunc(GL_SRC_ALPHA_SATURATE, GL_DST_ALPHA);
        renderer->setPremultipliedAlpha(row.premultiplied);
        ASSERT_TRUE(renderer->setTextureBlendMode(TEXTURE_NO, row.blendMode));
        drawTriangle(TEXTURE_NO, 1.0f, row.composition);

        const std::string where = "composition " + std::to_string(row.composition) + ", premultiplied " +
                                  std::to_string(row.premultiplied) + ", blend mode " +
                                  std::to_string(row.blendMode);
        EXPECT_EQ(static_cast<GLint>(row.srcRGB), integerState(GL_BLEND_SRC_RGB_OES)) << where;
        EXPECT_EQ(static_cast<GLint>(row.dstRGB), integerState(GL_BLEND_DST_RGB_OES)) << where;
        EXPECT_EQ(static_cast<GLint>(row.srcAlpha), integerState(GL_BLEND_SRC_ALPHA_OES)) << where;
        EXPECT_EQ(static_cast<GLint>(row.dstAlpha), integerState(GL_BLEND_DST_ALPHA_OES)) << where;
    }
}

TEST_F(DrawParamAndroidGL, VertexColorCombinesBaseTextureOpacityScaleAndPremultipliedAlpha) {
    struct Case {
        const char* name;
        bool premultiplied;
        // setBaseColor takes alpha first and setTextureColor takes it last; the fields follow
        // those two orders.
        float baseAlpha, baseRed, baseGreen, baseBlue;
        float r, g, b, a;
        float scale;
        float opacity;
        // Alpha is base alpha x texture alpha x opacity. Each colour is base x texture x scale,
        // times that alpha when premultiplied. In the last row alpha is 0.5 x 0.5 x 0.5 = 0.125
        // and red is 0.5 x 1 x 1 x 0.125 = 0.0625. Scale leaves alpha alone.
        float expected[4];
    };
    // clang-format off
    const Case cases[] = {
        {"blue texture colour, straight alpha", false, 1, 1, 1, 1, 0, 0, 1, 1, 1, 0.5f, {0, 0, 1, 0.5f}},
        {"blue texture colour, premultiplied", true, 1, 1, 1, 1, 0, 0, 1, 1, 1, 0.5f, {0, 0, 0.5f, 0.5f}},
        {"scale 2 is not clamped", false, 1, 1, 1, 1, 0.75f, 0.5f, 0.25f, 1, 2, 1, {1.5f, 1.0f, 0.5f, 1.0f}},
        {"scale with premultiplied alpha", true, 1, 1, 1, 1, 0.75f, 0.5f, 0.25f, 1, 2, 0.5f,
         {0.75f, 0.5f, 0.25f, 0.5f}},
        {"base colour times texture colour", false, 0.5f, 0.5f, 1, 0.25f, 1, 0.5f, 1, 0.5f, 1, 0.5f,
         {0.5f, 0.5f, 0.25f, 0.125f}},
        {"base colour, premultiplied", true, 0.5f, 0.5f, 1, 0.25f, 1, 0.5f, 1, 0.5f, 1, 0.5f,
         {0.0625f, 0.0625f, 0.03125f, 0.125f}},
    };
    // clang-format on
    for (const Case& c : cases) {
        renderer->setPremultipliedAlpha(c.premultiplied);
        renderer->setBaseColor(c.baseAlpha, c.baseRed, c.baseGreen, c.baseBlue);
        ASSERT_TRUE(renderer->setTextureColor(TEXTURE_NO, c.r, c.g, c.b, c.a));
        ASSERT_TRUE(renderer->setTextureScale(TEXTURE_NO, c.scale));
        drawTriangle(TEXTURE_NO, c.opacity, 0);

        GLfloat current[4] = {-1, -1, -1, -1};
        glGetFloatv(GL_CURRENT_COLOR, current);
        for (int channel = 0; channel < 4; ++channel) {
            // Exact comparison works because the inputs and their products are short binary
            // fractions, which a float holds without rounding.
            EXPECT_EQ(c.expected[channel], current[channel]) << c.name << ", channel " << channel;
        }
    }
}

TEST_F(DrawParamAndroidGL, TextureCombinerFollowsTheBlendMode) {
    struct Case {
        int blendMode;
        GLenum combineRGB;
        bool usesConstant;
    };
    // Mode 0 multiplies texture and vertex colour, mode 1 adds them and mode 2 mixes them: with
    // the constant at 0.25 the result is 0.25 x texture + 0.75 x vertex colour.
    const Case cases[] = {
        {0, GL_MODULATE, false},
        {1, GL_ADD, false},
        {2, GL_INTERPOLATE, true},
    };
    for (const Case& c : cases) {
        // Settings no mode uses, so every value read back was set by the draw.
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
        glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_REPLACE);
        glTexEnvi(GL_TEXTURE_ENV, GL_SRC0_RGB, GL_CONSTANT);
        glTexEnvi(GL_TEXTURE_ENV, GL_SRC1_RGB, GL_CONSTANT);
        glTexEnvi(GL_TEXTURE_ENV, GL_SRC2_RGB, GL_PREVIOUS);
        glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, GL_REPLACE);
        glTexEnvi(GL_TEXTURE_ENV, GL_SRC0_ALPHA, GL_CONSTANT);
        glTexEnvi(GL_TEXTURE_ENV, GL_SRC1_ALPHA, GL_CONSTANT);

        ASSERT_TRUE(renderer->setTextureBlendMode(TEXTURE_NO, c.blendMode));
        ASSERT_TRUE(renderer->setTextureInterpolate(TEXTURE_NO, 0.25f));
        drawTriangle(TEXTURE_NO, 1.0f, 0);

        const std::string where = "blend mode " + std::to_string(c.blendMode);
        EXPECT_EQ(GL_COMBINE, textureEnvironment(GL_TEXTURE_ENV_MODE)) << where;
        EXPECT_EQ(static_cast<GLint>(c.combineRGB), textureEnvironment(GL_COMBINE_RGB)) << where;
        EXPECT_EQ(GL_TEXTURE, textureEnvironment(GL_SRC0_RGB)) << where;
        EXPECT_EQ(GL_PRIMARY_COLOR, textureEnvironment(GL_SRC1_RGB)) << where;
        // Only mode 2 needs the third source, for its constant colour; the other modes are
        // expected to show GL_PREVIOUS, which is also the value set before the draw.
        EXPECT_EQ(c.usesConstant ? GL_CONSTANT : GL_PREVIOUS, textureEnvironment(GL_SRC2_RGB)) << where;
        EXPECT_EQ(GL_MODULATE, textureEnvironment(GL_COMBINE_ALPHA)) << where;
        EXPECT_EQ(GL_TEXTURE, textureEnvironment(GL_SRC0_ALPHA)) << where;
        EXPECT_EQ(GL_PRIMARY_COLOR, textureEnvironment(GL_SRC1_ALPHA)) << where;
        if (c.usesConstant) {
            GLfloat constantColor[4] = {-1, -1, -1, -1};
            glGetTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, constantColor);
            // The interpolation value fills all four channels, so the weight is the same whether
            // GL takes it from the constant's colour or from its alpha.
            for (int channel = 0; channel < 4; ++channel) {
                EXPECT_EQ(0.25f, constantColor[channel]) << where << ", channel " << channel;
            }
        }
    }
}

TEST_F(DrawParamAndroidGL, UnknownBlendModeSetsOnlyTheCombineMode) {
    ASSERT_TRUE(renderer->setTextureBlendMode(TEXTURE_NO, 1));
    drawTriangle(TEXTURE_NO, 1.0f, 0);
    // Changes two settings behind the renderer's back. The draw with mode 3 has to bring back
    // GL_COMBINE, but leaves GL_REPLACE for alpha and the GL_ADD that the first draw set for
    // colour.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, GL_REPLACE);

    ASSERT_TRUE(renderer->setTextureBlendMode(TEXTURE_NO, 3));
    drawTriangle(TEXTURE_NO, 1.0f, 0);
    EXPECT_EQ(GL_COMBINE, textureEnvironment(GL_TEXTURE_ENV_MODE));
    EXPECT_EQ(GL_ADD, textureEnvironment(GL_COMBINE_RGB));
    EXPECT_EQ(GL_REPLACE, textureEnvironment(GL_COMBINE_ALPHA));
}

TEST_F(DrawParamAndroidGL, NumberWithoutSettingsDrawsWithDefaultsAndNoTexture) {
    const int generated = renderer->generateModelTextureNo();  // 9999 in textures, no settings
    // 20 lies in both tables but has no settings, generated has only its placeholder name, 1000
    // and INT_MAX lie past the ends, and the other two are negative.
    const int numbers[] = {20, generated, 1000, -1, INT_MIN, INT_MAX};
    for (int textureNo : numbers) {
        // A real texture is bound first, so a binding of 0 afterwards shows that the draw removed
        // it.
        glBindTexture(GL_TEXTURE_2D, texture);
        glBlendFunc(GL_SRC_ALPHA_SATURATE, GL_DST_ALPHA);
        glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, GL_REPLACE);
        drawTriangle(textureNo, 0.5f, 0);

        const std::string where = "texture number " + std::to_string(textureNo);
        EXPECT_EQ(0, integerState(GL_TEXTURE_BINDING_2D)) << where;
        GLfloat current[4] = {-1, -1, -1, -1};
        glGetFloatv(GL_CURRENT_COLOR, current);
        // White times opacity 0.5 with premultiplied alpha, the default, gives 0.5 in the colour
        // channels as well as in alpha; the same default explains GL_ONE as source factor below.
        EXPECT_EQ(0.5f, current[0]) << where;
        EXPECT_EQ(0.5f, current[2]) << where;
        EXPECT_EQ(0.5f, current[3]) << where;
        EXPECT_EQ(GL_ONE, integerState(GL_BLEND_SRC_RGB_OES)) << where;
        EXPECT_EQ(GL_MODULATE, textureEnvironment(GL_COMBINE_RGB)) << where;
    }
    // The 64 comes from the generate call; drawing with unknown numbers lengthens neither table.
    EXPECT_EQ(64, renderer->getTextureCount());
    EXPECT_EQ(32, renderer->textureInfoList.size());
}

TEST_F(DrawParamAndroidGL, SetupDrawSetsClockwiseFrontAndAnisotropyOfEveryTexture) {
    GLuint second = createTwoRowTexture();
    renderer->setTexture(4, second);
    // Counter-clockwise is GL's own default, set here so that the change to GL_CW can be seen.
    glFrontFace(GL_CCW);

    renderer->setupDraw();  // anisotropy -1: filtering left alone
    EXPECT_EQ(GL_CW, integerState(GL_FRONT_FACE));
    GLfloat anisotropy = -1.0f;
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, &anisotropy);
    // 1 is the value a new texture starts with in GL, so setupDraw has not touched it.
    EXPECT_EQ(1.0f, anisotropy);

    renderer->setAnisotropy(4);
    renderer->setupDraw();
    // Anisotropy belongs to each texture object, so both have to be bound in turn to read it. The
    // second texture shows that setupDraw reaches beyond the first one registered.
    for (GLuint name : {texture, second}) {
        glBindTexture(GL_TEXTURE_2D, name);
        anisotropy = -1.0f;
        glGetTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, &anisotropy);
        EXPECT_EQ(4.0f, anisotropy) << "texture " << name;
    }
    EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), glGetError());
    glDeleteTextures(1, &second);
}

// ---------------------------------------------------------------------------
// Pixels under the sample host's projection: a 128-unit canvas in a 64 x 48
// view, so 2 canvas units per pixel and a canvas 96 units high.
// ---------------------------------------------------------------------------

const float CANVAS_WIDTH = 128.0f;

// The quad of the pixel tests, in canvas units, and where it lands in pixels:
// columns 16 ... 47, rows 12 ... 35 (top half 12 ... 23 shows the texture's
// top row).
const float QUAD_LEFT = 32.0f, QUAD_TOP = 24.0f, QUAD_RIGHT = 96.0f, QUAD_BOTTOM = 72.0f;
// Background grey, 0.4 of full scale (102 of 255).
const float BACKGROUND = 0.4f;
const Rgba BACKGROUND_PIXEL = {102, 102, 102, 255};

TEST_F(DrawParamAndroidGL, TexturedQuadLandsWhereTheCanvasProjectionPutsIt) {
    useCanvasProjection(CANVAS_WIDTH);
    clearTo(BACKGROUND, BACKGROUND, BACKGROUND);
    renderer->setupDraw();
    drawQuad(QUAD_LEFT, QUAD_TOP, QUAD_RIGHT, QUAD_BOTTOM, TEXTURE_NO, 1.0f, 0);
    const std::vector<std::uint8_t> rows = gl.readPixels();

    // x and y are pixels counted from the top-left corner of the view. Several probes sit on
    // either side of an edge of the quad: column 15 is background and 16 texture, row 35 is
    // texture and 36 background.
    struct Probe {
        int x, y;
        Rgba expected;
        const char* where;
    };
    const Probe probes[] = {
        {16, 12, TOP_TEXEL, "top-left corner pixel"},
        {47, 23, TOP_TEXEL, "last pixel of the top half"},
        {16, 24, BOTTOM_TEXEL, "first pixel of the bottom half"},
        {47, 35, BOTTOM_TEXEL, "bottom-right corner pixel"},
        {15, 12, BACKGROUND_PIXEL, "left of the quad"},
        {48, 20, BACKGROUND_PIXEL, "right of the quad"},
        {30, 11, BACKGROUND_PIXEL, "above the quad"},
        {30, 36, BACKGROUND_PIXEL, "below the quad"},
        {0, 0, BACKGROUND_PIXEL, "top-left of the view"},
        {63, 47, BACKGROUND_PIXEL, "bottom-right of the view"},
    };
    for (const Probe& probe : probes) {
        expectColorNear(probe.expected, pixelAt(rows, probe.x, probe.y), probe.where);
    }
}

TEST_F(DrawParamAndroidGL, CompositionBlendsTheQuadOverTheBackground) {
    // The first case gives red 0.5 x 255 + 0.5 x 102 = 178. Premultiplied additive halves the
    // texel twice, in the vertex colour and through GL_SRC_ALPHA: 0.25 x 255 + 102 = 166.
    // Premultiplied multiplicative gives green 102 x 0.5 x 128 / 255 + 0.5 x 102 = 77.
    struct Case {
        const char* name;
        int composition;
        bool premultiplied;
        Rgba top;     // expected over the texture's top row
        Rgba bottom;  // expected over its bottom row
    };
    // Opacity 0.5 throughout, background 102 grey, texels (255, 128, 0) and (0, 64, 255).
    // clang-format off
    const Case cases[] = {
        {"normal: half texel plus half background", 0, false, {178, 115, 51, 255}, {51, 83, 178, 255}},
        {"normal, premultiplied: the same", 0, true, {178, 115, 51, 255}, {51, 83, 178, 255}},
        {"additive: background plus half texel", 1, false, {230, 166, 102, 255}, {102, 134, 230, 255}},
        {"additive, premultiplied: background plus a quarter texel", 1, true,
         {166, 134, 102, 255}, {102, 118, 166, 255}},
        {"multiplicative: background times texel", 2, false, {102, 51, 0, 255}, {0, 26, 102, 255}},
        {"multiplicative, premultiplied: background times half texel plus half", 2, true,
         {102, 77, 51, 255}, {51, 64, 102, 255}},
    };
    // clang-format on
    for (const Case& c : cases) {
        useCanvasProjection(CANVAS_WIDTH);
        // Every case needs a fresh background, because the blended result depends on what is
        // already in the view.
        clearTo(BACKGROUND, BACKGROUND, BACKGROUND);
        renderer->setPremultipliedAlpha(c.premultiplied);
        renderer->setupDraw();
        drawQuad(QUAD_LEFT, QUAD_TOP, QUAD_RIGHT, QUAD_BOTTOM, TEXTURE_NO, 0.5f, c.composition);
        const std::vector<std::uint8_t> rows = gl.readPixels();

        expectColorNear(c.top, pixelAt(rows, 30, 16), std::string(c.name) + ", top half");
        expectColorNear(c.bottom, pixelAt(rows, 30, 30), std::string(c.name) + ", bottom half");
        expectColorNear(BACKGROUND_PIXEL, pixelAt(rows, 8, 8), std::string(c.name) + ", outside");
    }
}

TEST_F(DrawParamAndroidGL, NumberWithoutSettingsDrawsFlatVertexColor) {
    useCanvasProjection(CANVAS_WIDTH);
    clearTo(BACKGROUND, BACKGROUND, BACKGROUND);
    renderer->setupDraw();
    drawQuad(QUAD_LEFT, QUAD_TOP, QUAD_RIGHT, QUAD_BOTTOM, 20, 1.0f, 0);
    const std::vector<std::uint8_t> rows = gl.readPixels();
    // Both halves are white: with no texture bound, GL passes on the vertex colour, which is white
    // at full opacity here and covers the background.
    expectColorNear({255, 255, 255, 255}, pixelAt(rows, 30, 16), "top half");
    expectColorNear({255, 255, 255, 255}, pixelAt(rows, 30, 30), "bottom half");
}

TEST_F(DrawParamAndroidGL, CullingHidesBackFacingTrianglesOnly) {
    // A triangle over the top-left of the canvas; listed top-left, top-right,
    // bottom-left it winds clockwise on screen (front facing after setupDraw).
    float vertices[] = {16.0f, 16.0f, 112.0f, 16.0f, 16.0f, 80.0f};
    float uvs[] = {0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f};
    unsigned short frontFacing[] = {0, 1, 2};
    // The same three corners with the last two swapped, which reverses the winding without moving
    // the triangle.
    unsigned short backFacing[] = {0, 2, 1};
    struct Case {
        const char* name;
        bool culling;
        unsigned short* indices;
        bool drawn;
    };
    const Case cases[] = {
        {"back facing, culling on", true, backFacing, false},
        {"back facing, culling off", false, backFacing, true},
        {"front facing, culling on", true, frontFacing, true},
        {"front facing, culling off", false, frontFacing, true},
    };
    for (const Case& c : cases) {
        useCanvasProjection(CANVAS_WIDTH);
        clearTo(0.0f, 0.0f, 0.0f);
        // setupDraw makes clockwise the front side; with GL's default of counter-clockwise the two
        // index lists would change roles.
        renderer->setupDraw();
        renderer->culling = c.culling;
        renderer->drawTexture(TEXTURE_NO, 3, 3, c.indices, vertices, uvs, 1.0f, 0);
        // The centre of pixel (16, 12) is (33, 25) in canvas units. There u is 17 / 96 and v is 9
        // / 64, together below 1 and so inside the triangle, and v below 0.5 selects the top
        // texel.
        const Rgba inside = pixelAt(gl.readPixels(), 16, 12);
        if (c.drawn) {
            expectColorNear(TOP_TEXEL, inside, c.name);
        } else {
            expectColorNear({0, 0, 0, 255}, inside, c.name);
        }
    }
}

}  // namespace
