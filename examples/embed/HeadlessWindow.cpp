/*
 * Sets up an off-screen OpenGL ES 1 context through EGL and writes what was drawn in it to a PNG
 * file. openWindow must succeed first: it makes the context current on the calling thread and
 * records the size that saveFrame reads back. saveFrame therefore has to run on that thread while
 * the context is still current. Both report failures on stderr and return false.
 */
#include "HeadlessWindow.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES/gl.h>
#include <png.h>

#include <cstdio>
#include <vector>

namespace {

// Both stay 0 until every step of openWindow has succeeded.
int windowWidth = 0;
int windowHeight = 0;

// eglGetError reports on the latest EGL call of this thread and resets the code, so call this
// straight after the failing step.
bool fail(const char* step) {
    std::fprintf(stderr, "%s failed (EGL error 0x%04X)\n", step, static_cast<unsigned int>(eglGetError()));
    return false;
}

}  // namespace

bool openWindow(int width, int height) {
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay == nullptr) return fail("eglGetProcAddress(eglGetPlatformDisplayEXT)");
    EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr)) return fail("eglInitialize");
    // The bound API is per-thread state that eglCreateContext reads, so it is set before the
    // context is created.
    if (!eglBindAPI(EGL_OPENGL_ES_API)) return fail("eglBindAPI");

    const EGLint configAttributes[] = {EGL_SURFACE_TYPE,
                                       EGL_PBUFFER_BIT,
                                       EGL_RENDERABLE_TYPE,
                                       EGL_OPENGL_ES_BIT,
                                       EGL_RED_SIZE,
                                       8,
                                       EGL_GREEN_SIZE,
                                       8,
                                       EGL_BLUE_SIZE,
                                       8,
                                       EGL_ALPHA_SIZE,
                                       8,
                                       EGL_NONE};
    EGLConfig config = nullptr;
    EGLint configCount = 0;
    // eglChooseConfig can succeed with no matching config, hence the separate test of the count.
    if (!eglChooseConfig(display, configAttributes, &config, 1, &configCount) || configCount < 1) {
        return fail("eglChooseConfig");
    }
    const EGLint contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, 1, EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
    if (context == EGL_NO_CONTEXT) return fail("eglCreateContext");
    const EGLint surfaceAttributes[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    EGLSurface surface = eglCreatePbufferSurface(display, config, surfaceAttributes);
    if (surface == EGL_NO_SURFACE) return fail("eglCreatePbufferSurface");
    if (!eglMakeCurrent(display, surface, surface, context)) return fail("eglMakeCurrent");
    windowWidth = width;
    windowHeight = height;
    return true;
}

bool saveFrame(const char* path) {
    glFinish();
    // Four bytes per pixel, widened before multiplying: 640 x 480 needs 1,228,800 bytes. RGBA rows
    // are multiples of 4 bytes, so GL's default pack alignment adds no padding.
    std::vector<png_byte> pixels(static_cast<size_t>(windowWidth) * windowHeight * 4);
    glReadPixels(0, 0, windowWidth, windowHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(windowWidth);
    image.height = static_cast<png_uint_32>(windowHeight);
    // This format has 8-bit components, so the row stride, counted in components, equals bytes:
    // -2560 for a width of 640.
    image.format = PNG_FORMAT_RGBA;
    // GL reads rows from the bottom up: a negative row stride writes them top down.
    if (!png_image_write_to_file(&image, path, 0, pixels.data(), -windowWidth * 4, nullptr)) {
        std::fprintf(stderr, "cannot write %s: %s\n", path, image.message);
        return false;
    }
    return true;
}
