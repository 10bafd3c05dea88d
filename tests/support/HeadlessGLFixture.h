#pragma once

// Base fixture of the tests that draw with OpenGL ES 1.x: opens a headless
// GLES 1 context with a pbuffer before each test and skips the test, saying
// why, when no such context can be made on this machine. Include it only
// from files ending in GLTest.cpp (they are linked with the headless helper).

#include <GLES/gl.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "tools/headless/HeadlessGL.h"

namespace kinemo {
namespace test {

// One pixel read back from the pbuffer, 0 ... 255 per channel.
struct Rgba {
    int r, g, b, a;
};

inline std::ostream& operator<<(std::ostream& out, const Rgba& pixel) {
    return out << "(" << pixel.r << ", " << pixel.g << ", " << pixel.b << ", " << pixel.a << ")";
}

class HeadlessGLFixture : public ::testing::Test {
protected:
    // Pbuffer size of every test of the fixture, in pixels.
    static constexpr int VIEW_WIDTH = 64;
    static constexpr int VIEW_HEIGHT = 48;

    void SetUp() override { openContextOrSkip(VIEW_WIDTH, VIEW_HEIGHT); }

    void openContextOrSkip(int width, int height) {
        if (!gl.open(width, height)) {
            GTEST_SKIP() << "no OpenGL ES 1 context can be made here (" << gl.getErrorMessage()
                         << "): GL test skipped";
        }
        const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
        if (version == nullptr || std::strncmp(version, "OpenGL ES-CM 1.", 15) != 0) {
            GTEST_SKIP() << "the context is not OpenGL ES 1.x (GL_VERSION \"" << (version ? version : "null")
                         << "\"): GL test skipped";
        }
    }

    // The pixel at column x, row y counted from the top of the picture.
    Rgba pixelAt(const std::vector<std::uint8_t>& rows, int x, int y) const {
        const std::size_t offset = (static_cast<std::size_t>(y) * gl.getWidth() + x) * 4;
        return Rgba{rows[offset], rows[offset + 1], rows[offset + 2], rows[offset + 3]};
    }

    kinemo::headless::HeadlessGL gl;
};

}  // namespace test
}  // namespace kinemo
