/*
 * Checks an off-screen OpenGL ES 1 context by drawing with plain GL calls and reading the pixels
 * back through the object that owns the context. The fixture tests expect gl to be open already at
 * VIEW_WIDTH by VIEW_HEIGHT, while the last two tests use a local object that never opens. A
 * refused request is expected to return false and leave the size as it was.
 */
#include <GLES/gl.h>
#include <gtest/gtest.h>

#include "support/HeadlessGLFixture.h"
#include "tools/headless/HeadlessGL.h"

namespace {

using kinemo::headless::HeadlessGL;
using kinemo::test::Rgba;

class HeadlessGLContext : public kinemo::test::HeadlessGLFixture {};

TEST_F(HeadlessGLContext, OpensGles1PbufferOfRequestedSize) {
    EXPECT_TRUE(gl.isOpen());
    EXPECT_EQ(VIEW_WIDTH, gl.getWidth());
    EXPECT_EQ(VIEW_HEIGHT, gl.getHeight());
    EXPECT_EQ("", gl.getErrorMessage());
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(VIEW_WIDTH, viewport[2]);
    EXPECT_EQ(VIEW_HEIGHT, viewport[3]);
}

TEST_F(HeadlessGLContext, ReadPixelsAnswersRowsFromTheTopDown) {
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // GL rows count from the bottom: the highest row is the top of the picture.
    glEnable(GL_SCISSOR_TEST);
    // The strip covers x 0 to 2 of the highest GL row, so in the answered rows (0, 0) is red and
    // (3, 0) is the first pixel outside it. glClear obeys the scissor box, which keeps the rest
    // black.
    glScissor(0, VIEW_HEIGHT - 1, 3, 1);
    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);

    const std::vector<std::uint8_t> rows = gl.readPixels();
    ASSERT_EQ(static_cast<std::size_t>(VIEW_WIDTH * VIEW_HEIGHT * 4), rows.size());
    const Rgba topLeft = pixelAt(rows, 0, 0);
    const Rgba topAfterStrip = pixelAt(rows, 3, 0);
    const Rgba bottomLeft = pixelAt(rows, 0, VIEW_HEIGHT - 1);
    EXPECT_EQ(255, topLeft.r) << topLeft;
    EXPECT_EQ(255, topLeft.a) << topLeft;
    EXPECT_EQ(0, topAfterStrip.r) << topAfterStrip;
    EXPECT_EQ(0, bottomLeft.r) << bottomLeft;
}

TEST_F(HeadlessGLContext, ResizeKeepsTheContextAndItsTextures) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    // glGenTextures only reserves the name; glIsTexture answers true once the name has been bound,
    // so the check after the resize depends on this call.
    glBindTexture(GL_TEXTURE_2D, texture);

    ASSERT_TRUE(gl.resize(10, 5)) << gl.getErrorMessage();
    EXPECT_EQ(10, gl.getWidth());
    EXPECT_EQ(5, gl.getHeight());
    EXPECT_TRUE(glIsTexture(texture));
    EXPECT_EQ(static_cast<std::size_t>(10 * 5 * 4), gl.readPixels().size());
}

TEST_F(HeadlessGLContext, ResizeToEmptySizeFailsAndKeepsTheSurface) {
    EXPECT_FALSE(gl.resize(0, 5));
    EXPECT_NE("", gl.getErrorMessage());
    EXPECT_EQ(VIEW_WIDTH, gl.getWidth());
    EXPECT_EQ(static_cast<std::size_t>(VIEW_WIDTH * VIEW_HEIGHT * 4), gl.readPixels().size());
}

TEST_F(HeadlessGLContext, ClosingOneContextLeavesAnotherUsable) {
    {
        HeadlessGL second;
        ASSERT_TRUE(second.open(4, 4)) << second.getErrorMessage();
        second.close();
    }
    // GL calls go to whichever context is current on the thread, and second was opened in between,
    // so gl is made current again before drawing.
    ASSERT_TRUE(gl.makeCurrent()) << gl.getErrorMessage();
    glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    const Rgba pixel = pixelAt(gl.readPixels(), 5, 5);
    EXPECT_EQ(255, pixel.g) << pixel;
}

TEST(HeadlessGL, OpenOfEmptySizeFailsWithMessage) {
    HeadlessGL gl;
    EXPECT_FALSE(gl.open(0, 10));
    EXPECT_FALSE(gl.isOpen());
    EXPECT_NE("", gl.getErrorMessage());
    EXPECT_TRUE(gl.readPixels().empty());
}

TEST(HeadlessGL, ClosedObjectRefusesResizeAndMakeCurrent) {
    HeadlessGL gl;
    EXPECT_FALSE(gl.resize(4, 4));
    EXPECT_FALSE(gl.makeCurrent());
    // Closing an object that was never opened must be harmless and leave the width at 0.
    gl.close();
    EXPECT_EQ(0, gl.getWidth());
}

}  // namespace
