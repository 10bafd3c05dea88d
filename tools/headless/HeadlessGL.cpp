/*
 * Builds an EGL context in a fixed order, display, config, context, surface, where each step uses
 * the handles stored by the ones before it. A step that fails leaves its reason in errorMessage
 * and answers false, and open() then hands whatever was already made to close(). Resizing swaps
 * only the surface, and reading back turns GL's row order over for the caller. Drawing and reading
 * act on the context current on the calling thread, so with several objects makeCurrent() has to
 * come first.
 */
#include "tools/headless/HeadlessGL.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES/gl.h>

#include <cstdio>
#include <cstring>

namespace kinemo {
namespace headless {

namespace {

// Whether the space-separated extension list names the extension.
bool hasExtension(const char* extensionList, const char* extension) {
    if (extensionList == nullptr) {
        return false;
    }
    const std::size_t nameLength = std::strlen(extension);
    const char* cursor = extensionList;
    // A hit inside a longer name does not count. Looking for EGL_KHR_image in "EGL_KHR_image_base
    // EGL_KHR_image", the first hit is followed by an underscore and skipped, and the second ends
    // the string and is accepted.
    while ((cursor = std::strstr(cursor, extension)) != nullptr) {
        const bool startsWord = cursor == extensionList || cursor[-1] == ' ';
        const char after = cursor[nameLength];
        if (startsWord && (after == ' ' || after == '\0')) {
            return true;
        }
        cursor += nameLength;
    }
    return false;
}

}  // namespace

HeadlessGL::HeadlessGL()
    : display(nullptr), config(nullptr), context(nullptr), surface(nullptr), width(0), height(0) {}

HeadlessGL::~HeadlessGL() {
    close();
}

// Must run straight after the failing call, since eglGetError reports on the latest EGL call of
// this thread and resets the code. It answers false so that callers can return its result
// directly.
bool HeadlessGL::fail(const char* step) {
    char message[160];
    std::snprintf(message, sizeof message, "%s failed (EGL error 0x%04X)", step,
                  static_cast<unsigned int>(eglGetError()));
    errorMessage = message;
    return false;
}

bool HeadlessGL::open(int surfaceWidth, int surfaceHeight) {
    close();
    errorMessage.clear();
    if (surfaceWidth < 1 || surfaceHeight < 1) {
        errorMessage = "pbuffer size must be at least 1 x 1 pixels";
        return false;
    }
    if (!openDisplay()) {
        return false;
    }
    void* newSurface = nullptr;
    // The steps run from left to right and stop at the first failure. close() copes with the
    // handles that are still null and leaves errorMessage alone, so the reason survives the
    // cleanup.
    if (!chooseConfig() || !createContext() || !createSurface(surfaceWidth, surfaceHeight, &newSurface)) {
        close();
        return false;
    }
    // Stored before makeCurrent(), which reads the member; from here on close() also releases the
    // surface.
    surface = newSurface;
    width = surfaceWidth;
    height = surfaceHeight;
    if (!makeCurrent()) {
        close();
        return false;
    }
    return true;
}

bool HeadlessGL::openDisplay() {
    // Without a display this asks for the client extensions. EGL answers null if it does not
    // support such a query, which hasExtension treats as a missing extension.
    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (!hasExtension(clientExtensions, "EGL_MESA_platform_surfaceless")) {
        errorMessage = "EGL has no surfaceless platform (EGL_MESA_platform_surfaceless missing)";
        return false;
    }
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay == nullptr) {
        errorMessage = "eglGetPlatformDisplayEXT is not available";
        return false;
    }
    EGLDisplay surfacelessDisplay =
        getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (surfacelessDisplay == EGL_NO_DISPLAY) {
        return fail("eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA)");
    }
    EGLint major = 0;
    EGLint minor = 0;
    if (!eglInitialize(surfacelessDisplay, &major, &minor)) {
        return fail("eglInitialize");
    }
    // Set only once initialisation has succeeded, because a non-null display is what tells close()
    // that there is something to release.
    display = surfacelessDisplay;
    return true;
}

bool HeadlessGL::chooseConfig() {
    if (!eglBindAPI(EGL_OPENGL_ES_API)) {
        return fail("eglBindAPI(EGL_OPENGL_ES_API)");
    }
    // Attribute and value pairs.
    // clang-format off
    const EGLint configAttributes[] = {
        EGL_SURFACE_TYPE, EGL_PBUFFER_BIT,
        EGL_RENDERABLE_TYPE, EGL_OPENGL_ES_BIT,
        EGL_RED_SIZE, 8,
        EGL_GREEN_SIZE, 8,
        EGL_BLUE_SIZE, 8,
        EGL_ALPHA_SIZE, 8,
        EGL_NONE,
    };
    // clang-format on
    EGLConfig chosen = nullptr;
    EGLint configCount = 0;
    if (!eglChooseConfig(display, configAttributes, &chosen, 1, &configCount)) {
        return fail("eglChooseConfig");
    }
    // eglChooseConfig succeeds even when nothing matches, so the count needs its own check and
    // message; there is no EGL error code to report.
    if (configCount < 1) {
        errorMessage = "no EGL config with GLES 1 pbuffers and 8-bit RGBA";
        return false;
    }
    config = chosen;
    return true;
}

bool HeadlessGL::createContext() {
    const EGLint contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, 1, EGL_NONE};
    EGLContext newContext = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
    if (newContext == EGL_NO_CONTEXT) {
        return fail("eglCreateContext(GLES 1)");
    }
    context = newContext;
    return true;
}

bool HeadlessGL::createSurface(int surfaceWidth, int surfaceHeight, void** surfaceOut) {
    const EGLint surfaceAttributes[] = {EGL_WIDTH, surfaceWidth, EGL_HEIGHT, surfaceHeight, EGL_NONE};
    EGLSurface newSurface = eglCreatePbufferSurface(display, config, surfaceAttributes);
    if (newSurface == EGL_NO_SURFACE) {
        return fail("eglCreatePbufferSurface");
    }
    *surfaceOut = newSurface;
    return true;
}

bool HeadlessGL::resize(int surfaceWidth, int surfaceHeight) {
    errorMessage.clear();
    if (!isOpen()) {
        errorMessage = "resize of a context that is not open";
        return false;
    }
    if (surfaceWidth < 1 || surfaceHeight < 1) {
        errorMessage = "pbuffer size must be at least 1 x 1 pixels";
        return false;
    }
    void* newSurface = nullptr;
    if (!createSurface(surfaceWidth, surfaceHeight, &newSurface)) {
        return false;
    }
    // The old surface is destroyed only after the new one is current, so a failure up to this
    // point leaves the old one in use.
    if (!eglMakeCurrent(display, newSurface, newSurface, context)) {
        // Records the error before the destroy call below can replace the code.
        fail("eglMakeCurrent");
        eglDestroySurface(display, newSurface);
        return false;
    }
    eglDestroySurface(display, surface);
    surface = newSurface;
    width = surfaceWidth;
    height = surfaceHeight;
    return true;
}

bool HeadlessGL::makeCurrent() {
    errorMessage.clear();
    if (!isOpen()) {
        errorMessage = "makeCurrent of a context that is not open";
        return false;
    }
    if (!eglMakeCurrent(display, surface, surface, context)) {
        return fail("eglMakeCurrent");
    }
    return true;
}

void HeadlessGL::close() {
    if (display == nullptr) {
        return;
    }
    // Unbinds only its own context, so another object's context that is current on this thread
    // stays bound. EGL puts off destroying a context or surface while it is current.
    if (eglGetCurrentContext() == context) {
        eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    }
    if (surface != nullptr) {
        eglDestroySurface(display, surface);
    }
    if (context != nullptr) {
        eglDestroyContext(display, context);
    }
    // The display is left initialised: see the class comment.
    display = nullptr;
    config = nullptr;
    context = nullptr;
    surface = nullptr;
    width = 0;
    height = 0;
}

std::vector<std::uint8_t> HeadlessGL::readPixels() const {
    std::vector<std::uint8_t> rows;
    if (!isOpen()) {
        return rows;
    }
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
    std::vector<std::uint8_t> bottomUp(rowBytes * static_cast<std::size_t>(height));
    glFinish();
    // Rows must be packed without padding to match rowBytes: at 3 pixels a row has 12 bytes, which
    // an alignment of 8 would stretch to 16.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    // GL counts rows from the bottom; pictures and PNG files from the top.
    rows.resize(bottomUp.size());
    // With a height of 3, output row 0 comes from GL row 2, row 1 from row 1 and row 2 from row 0.
    for (int row = 0; row < height; ++row) {
        const std::uint8_t* source = bottomUp.data() + rowBytes * static_cast<std::size_t>(height - 1 - row);
        std::memcpy(rows.data() + rowBytes * static_cast<std::size_t>(row), source, rowBytes);
    }
    return rows;
}

}  // namespace headless
}  // namespace kinemo
