#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kinemo {
namespace headless {

// An OpenGL ES 1.x rendering context that needs no display server: an EGL
// display of Mesa's surfaceless platform, a GLES 1 context and a pbuffer
// surface of a chosen size, current on the thread that opened it.
//
// Used by the GL tests, the command-line tools, the benchmarks and the
// sample's desktop host. Not copyable; one object owns one context.
//
// The EGL display is one per process and stays initialised until the process
// ends: terminating it would unload the driver, after which the allocations
// the driver keeps could no longer be told apart from the program's own in
// leak checks. A later open() finds it ready.
class HeadlessGL {
public:
    HeadlessGL();
    // Releases the context and the surface (close()).
    ~HeadlessGL();

    HeadlessGL(const HeadlessGL&) = delete;
    HeadlessGL& operator=(const HeadlessGL&) = delete;

    // Opens the display, a GLES 1 context and a pbuffer of width x height
    // pixels (both at least 1) and makes them current on the calling thread.
    // Answers false when any step fails; then nothing stays open and
    // getErrorMessage() says which step failed and the EGL error code.
    // An object that is already open is closed first.
    bool open(int width, int height);

    // Replaces the pbuffer by one of width x height pixels, keeping the
    // context (and so its textures and state), and makes it current.
    // Answers false (message in getErrorMessage()) when not open or when the
    // new surface cannot be made; the old surface then stays current.
    bool resize(int width, int height);

    // Makes this object's context and surface current on the calling thread.
    bool makeCurrent();

    // Releases context and surface (the display stays initialised). Does
    // nothing when not open.
    void close();

    bool isOpen() const { return context != nullptr; }
    // Size of the pbuffer in pixels; 0 when not open.
    int getWidth() const { return width; }
    int getHeight() const { return height; }
    // Why the last open(), resize() or makeCurrent() failed; "" after success.
    const std::string& getErrorMessage() const { return errorMessage; }

    // Reads the whole pbuffer after finishing all drawing: getWidth() x
    // getHeight() pixels of 4 bytes (R, G, B, A), rows from the top of the
    // picture down. Empty when not open.
    std::vector<std::uint8_t> readPixels() const;

private:
    bool fail(const char* step);
    bool openDisplay();
    bool chooseConfig();
    bool createContext();
    bool createSurface(int surfaceWidth, int surfaceHeight, void** surfaceOut);

    // EGL handles, kept as void* so that this header needs no EGL headers.
    void* display;  // EGLDisplay of the surfaceless platform; one per process, never terminated
    void* config;   // EGLConfig chosen for GLES 1 pbuffers; not owned
    void* context;  // EGLContext, owned; null when not open
    void* surface;  // EGLSurface (pbuffer), owned; null when not open
    int width;      // pbuffer width in pixels
    int height;     // pbuffer height in pixels
    std::string errorMessage;
};

}  // namespace headless
}  // namespace kinemo
