#pragma once

// Base fixture of the tests that drive libKinemoSimple.so through a real JVM:
// the VM (JavaVm) calls the static native methods of kinemo.sample.JniBridge,
// and the sample's surface helper (kinemo.sample.HeadlessSurface) gives each
// test a fresh headless GL surface, current on the test's thread, whose
// pixels and state the test reads with GL.
//
// The bridge's state (its model, the library's init count) lives as long as
// the process; every test loads the model it needs first.

#include <GLES/gl.h>
#include <gtest/gtest.h>
#include <jni.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "jni/JavaVm.h"
#include "jni/OutputCapture.h"

namespace kinemo {
namespace test {

// One pixel read back from the surface, 0 ... 255 per channel.
struct Rgba {
    int r, g, b, a;
    bool operator==(const Rgba& other) const {
        return r == other.r && g == other.g && b == other.b && a == other.a;
    }
};

inline std::ostream& operator<<(std::ostream& out, const Rgba& pixel) {
    return out << "(" << pixel.r << ", " << pixel.g << ", " << pixel.b << ", " << pixel.a << ")";
}

const Rgba WHITE = {255, 255, 255, 255};

class JniBridgeFixture : public ::testing::Test {
public:
    // Surface size of every test unless it opens another, in pixels.
    static constexpr int VIEW_WIDTH = 256;
    static constexpr int VIEW_HEIGHT = 64;

protected:
    void SetUp() override {
        env = JavaVm::env();
        ASSERT_NE(env, nullptr) << JavaVm::startError();
        bridge = JavaVm::findClass("kinemo/sample/JniBridge");
        surfaceClass = JavaVm::findClass("kinemo/sample/HeadlessSurface");
        ASSERT_NE(bridge, nullptr);
        ASSERT_NE(surfaceClass, nullptr);
        openSurfaceOrSkip(VIEW_WIDTH, VIEW_HEIGHT);
    }

    void TearDown() override {
        if (env == nullptr) return;
        if (surfaceClass != nullptr) callStatic(surfaceClass, "setUserTimeMSec", "(J)V", jlong{0});
        env->DeleteGlobalRef(bridge);
        env->DeleteGlobalRef(surfaceClass);
    }

    // ---- The surface helper ---------------------------------------------------

    void openSurfaceOrSkip(int width, int height) {
        jmethodID open = env->GetStaticMethodID(surfaceClass, "open", "(II)Z");
        const bool opened = env->CallStaticBooleanMethod(surfaceClass, open, width, height);
        ASSERT_EQ(JavaVm::takeException(), "");
        if (!opened) {
            GTEST_SKIP() << "no OpenGL ES 1 surface can be made here: test skipped";
        }
        surfaceWidth = width;
        surfaceHeight = height;
    }

    void pinUserTime(long long milliseconds) {
        callStatic(surfaceClass, "setUserTimeMSec", "(J)V", static_cast<jlong>(milliseconds));
    }

    // ---- The five entry points, called through the JVM -------------------------

    void surfaceCreated() { callStatic(bridge, "nativeOnSurfaceCreated", "()V"); }

    void loadModel(const std::vector<std::uint8_t>& bytes) {
        jbyteArray array = byteArray(bytes);
        loadModelArray(array, static_cast<jint>(bytes.size()));
        env->DeleteLocalRef(array);
    }
    void loadModelArray(jbyteArray data, jint size) {
        callStatic(bridge, "nativeLoadKinemoModel", "([BI)V", data, size);
    }

    // pixels are Java ints 0xAARRGGBB.
    void loadTexture(int textureNo, const std::vector<std::uint32_t>& pixels, int width, int height) {
        jintArray array = intArray(pixels);
        loadTextureArray(textureNo, array, width, height);
        env->DeleteLocalRef(array);
    }
    void loadTextureArray(int textureNo, jintArray pixels, int width, int height) {
        callStatic(bridge, "nativeLoadTexture", "(I[III)V", static_cast<jint>(textureNo), pixels,
                   static_cast<jint>(width), static_cast<jint>(height));
    }

    void surfaceChanged(int width, int height) {
        callStatic(bridge, "nativeOnSurfaceChanged", "(II)V", static_cast<jint>(width),
                   static_cast<jint>(height));
    }

    void drawFrame() { callStatic(bridge, "nativeOnDrawFrame", "()V"); }

    // Surface created, model loaded, texture 0 of one opaque blue pixel, surface
    // size known: what a host does before its first frame.
    void startWithModel(const std::vector<std::uint8_t>& model) {
        surfaceCreated();
        loadModel(model);
        loadTexture(0, {0xFF0000FFu}, 1, 1);
        surfaceChanged(surfaceWidth, surfaceHeight);
    }

    // ---- Java arrays ---------------------------------------------------------------

    jbyteArray byteArray(const std::vector<std::uint8_t>& bytes) {
        jbyteArray array = env->NewByteArray(static_cast<jsize>(bytes.size()));
        env->SetByteArrayRegion(array, 0, static_cast<jsize>(bytes.size()),
                                reinterpret_cast<const jbyte*>(bytes.data()));
        return array;
    }
    jintArray intArray(const std::vector<std::uint32_t>& values) {
        jintArray array = env->NewIntArray(static_cast<jsize>(values.size()));
        env->SetIntArrayRegion(array, 0, static_cast<jsize>(values.size()),
                               reinterpret_cast<const jint*>(values.data()));
        return array;
    }

    // ---- Reading the surface -------------------------------------------------------

    // The whole surface, rows from the top of the picture down.
    std::vector<std::uint8_t> readPixels() const {
        glFinish();
        std::vector<std::uint8_t> bottomUp(static_cast<std::size_t>(surfaceWidth) * surfaceHeight * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, surfaceWidth, surfaceHeight, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
        std::vector<std::uint8_t> topDown(bottomUp.size());
        const std::size_t rowBytes = static_cast<std::size_t>(surfaceWidth) * 4;
        for (int row = 0; row < surfaceHeight; ++row) {
            std::copy_n(bottomUp.begin() + (surfaceHeight - 1 - row) * rowBytes, rowBytes,
                        topDown.begin() + row * rowBytes);
        }
        return topDown;
    }

    // The pixel at column x, row y counted from the top of the picture.
    Rgba pixelAt(const std::vector<std::uint8_t>& rows, int x, int y) const {
        const std::size_t offset = (static_cast<std::size_t>(y) * surfaceWidth + x) * 4;
        return Rgba{rows[offset], rows[offset + 1], rows[offset + 2], rows[offset + 3]};
    }

    // The first and last column of row y (from the top) that are not white; -1, -1 when all are.
    std::pair<int, int> nonWhiteColumns(const std::vector<std::uint8_t>& rows, int y) const {
        int first = -1;
        int last = -1;
        for (int x = 0; x < surfaceWidth; ++x) {
            if (pixelAt(rows, x, y) == WHITE) continue;
            if (first < 0) first = x;
            last = x;
        }
        return {first, last};
    }

    JNIEnv* env = nullptr;
    jclass bridge = nullptr;
    jclass surfaceClass = nullptr;
    int surfaceWidth = 0;
    int surfaceHeight = 0;

private:
    template <typename... Arguments>
    void callStatic(jclass type, const char* name, const char* signature, Arguments... arguments) {
        jmethodID method = env->GetStaticMethodID(type, name, signature);
        ASSERT_NE(method, nullptr) << name << signature << ": " << JavaVm::takeException();
        env->CallStaticVoidMethod(type, method, arguments...);
        const std::string exception = JavaVm::takeException();
        EXPECT_EQ(exception, "") << "calling " << name;
    }
};

}  // namespace test
}  // namespace kinemo
