#pragma once

#include <string>

namespace kinemo {
namespace tools {

// A window on an X11 display with an OpenGL ES 1.1 context drawing into its
// upper area (through EGL) and a status line of text below it (Xlib's core
// font), for kinemo-view. Not copyable; one window per object.
class X11Window {
public:
    // What happened in the window, one event at a time.
    struct Event {
        enum class Kind { NONE, PRESS, DRAG, RELEASE, KEY, CLOSE };
        Kind kind = Kind::NONE;
        int x = 0;  // pointer position in the drawing area, pixels from its top left
        int y = 0;
        // KEY: the key's character ('q', ' ', ...), or one of the names below.
        int key = 0;
    };
    static const int KEY_ESCAPE = 27;
    static const int KEY_RIGHT = 0x10001;

    // Height of the status line, in pixels.
    static const int STATUS_HEIGHT = 20;

    X11Window();
    ~X11Window();

    X11Window(const X11Window&) = delete;
    X11Window& operator=(const X11Window&) = delete;

    // Opens the display ($DISPLAY), a window titled title whose drawing area is
    // width x height pixels, and a GLES 1 context current on the calling
    // thread. False with *message saying which step failed.
    bool open(const std::string& title, int width, int height, std::string* message);

    // The next event, without waiting; kind NONE when there is none.
    Event poll();

    // Shows the drawing (eglSwapBuffers).
    void swap();
    // Replaces the text of the status line.
    void setStatus(const std::string& text);

    int getWidth() const { return width; }
    int getHeight() const { return height; }

private:
    void drawStatus();

    void* display;             // Display*, owned
    unsigned long window;      // the top window
    unsigned long drawArea;    // child window that GL draws into
    unsigned long statusArea;  // child window of the status line
    void* gc;                  // GC of the status line
    unsigned long closeAtom;   // WM_DELETE_WINDOW
    void* eglDisplay;
    void* eglContext;
    void* eglSurface;
    int width;
    int height;
    bool dragging;
    std::string status;
};

}  // namespace tools
}  // namespace kinemo
