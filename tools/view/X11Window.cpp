/*
 * Puts an OpenGL ES 1 surface and a line of text into one X11 window and turns the X event queue
 * into simple events that a frame loop can poll. open() must have succeeded before poll(), swap()
 * or setStatus() is called, because these use the display, GC and EGL handles unchecked. GL and
 * Xlib text each get a child window of their own, so a buffer swap does not paint over the text.
 * poll() also answers exposure of the status area, so the caller has to keep polling for covered
 * text to come back. When open() fails halfway, the handles made so far stay in the members and
 * the destructor releases them.
 */
#include "tools/view/X11Window.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <cstdio>
#include <cstdlib>

namespace kinemo {
namespace tools {

namespace {

Display* xDisplay(void* display) {
    return static_cast<Display*>(display);
}

// eglGetError() returns the error of the thread's last EGL call and resets it, so call this
// directly after the failing step, before any other EGL call.
std::string eglFailure(const char* step) {
    char text[96];
    std::snprintf(text, sizeof(text), "%s failed (EGL error 0x%04X)", step, (unsigned)eglGetError());
    return text;
}

}  // namespace

// Null, zero and the EGL_NO_ values mean "not created"; the destructor relies on them after a
// partial open().
X11Window::X11Window()
    : display(nullptr),
      window(0),
      drawArea(0),
      statusArea(0),
      gc(nullptr),
      closeAtom(0),
      eglDisplay(EGL_NO_DISPLAY),
      eglContext(EGL_NO_CONTEXT),
      eglSurface(EGL_NO_SURFACE),
      width(0),
      height(0),
      dragging(false) {}

X11Window::~X11Window() {
    if (eglDisplay != EGL_NO_DISPLAY) {
        // A context that is still current is only marked for deletion, so it is released from the
        // thread before it is destroyed.
        eglMakeCurrent(eglDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (eglSurface != EGL_NO_SURFACE) eglDestroySurface(eglDisplay, eglSurface);
        if (eglContext != EGL_NO_CONTEXT) eglDestroyContext(eglDisplay, eglContext);
        eglTerminate(eglDisplay);
    }
    // The X connection goes last because the EGL display was made from it. Destroying the top
    // window also destroys both child windows, so they need no calls of their own.
    if (display != nullptr) {
        if (gc != nullptr) XFreeGC(xDisplay(display), static_cast<GC>(gc));
        if (window != 0) XDestroyWindow(xDisplay(display), window);
        XCloseDisplay(xDisplay(display));
    }
}

// Call it once per object: the handles are assigned without releasing earlier ones. message is
// written on each failure and must not be null.
bool X11Window::open(const std::string& title, int areaWidth, int areaHeight, std::string* message) {
    width = areaWidth;
    height = areaHeight;
    display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        const char* name = std::getenv("DISPLAY");
        *message = std::string("cannot open the X display \"") + (name != nullptr ? name : "") + "\"";
        return false;
    }
    Display* x = xDisplay(display);
    const int screen = DefaultScreen(x);
    // The status line adds to the height asked for: 640x640 gives a 640x660 window, with drawing
    // in rows 0 to 639 and text in rows 640 to 659.
    window = XCreateSimpleWindow(x, RootWindow(x, screen), 0, 0, width, height + STATUS_HEIGHT, 0,
                                 BlackPixel(x, screen), BlackPixel(x, screen));
    drawArea = XCreateSimpleWindow(x, window, 0, 0, width, height, 0, 0, WhitePixel(x, screen));
    statusArea = XCreateSimpleWindow(x, window, 0, height, width, STATUS_HEIGHT, 0, 0, BlackPixel(x, screen));
    XStoreName(x, window, title.c_str());
    // A window of fixed size: the drawing area is the frame size asked for.
    XSizeHints* hints = XAllocSizeHints();
    // Equal minimum and maximum sizes ask the window manager not to resize the window; width and
    // height are not updated after open().
    hints->flags = PMinSize | PMaxSize;
    hints->min_width = hints->max_width = width;
    hints->min_height = hints->max_height = height + STATUS_HEIGHT;
    XSetWMNormalHints(x, window, hints);
    XFree(hints);
    // Keys are selected on the top window and on the drawing area. X delivers a press to the
    // innermost window under the pointer that selects it, so each press still arrives once.
    XSelectInput(x, window, KeyPressMask | StructureNotifyMask);
    // X grabs the pointer while a button is held, so motion and release are reported even outside
    // the area, and positions can then be negative or beyond its size.
    XSelectInput(x, drawArea, ButtonPressMask | ButtonReleaseMask | Button1MotionMask | KeyPressMask);
    XSelectInput(x, statusArea, ExposureMask);
    Atom closeProtocol = XInternAtom(x, "WM_DELETE_WINDOW", False);
    closeAtom = closeProtocol;
    // With this protocol set, the window manager's close button sends a ClientMessage, which
    // poll() reports, instead of cutting the X connection.
    XSetWMProtocols(x, window, &closeProtocol, 1);
    gc = XCreateGC(x, statusArea, 0, nullptr);
    XSetForeground(x, static_cast<GC>(gc), WhitePixel(x, screen));
    XMapWindow(x, drawArea);
    XMapWindow(x, statusArea);
    XMapWindow(x, window);
    XFlush(x);

    // The platform call states that x is an X11 display; plain eglGetDisplay() leaves EGL to work
    // out the platform from the pointer.
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    eglDisplay = getPlatformDisplay != nullptr ? getPlatformDisplay(EGL_PLATFORM_X11_KHR, x, nullptr)
                                               : eglGetDisplay(reinterpret_cast<EGLNativeDisplayType>(x));
    if (eglDisplay == EGL_NO_DISPLAY || !eglInitialize(eglDisplay, nullptr, nullptr)) {
        *message = eglFailure("eglInitialize on the X display");
        return false;
    }
    eglBindAPI(EGL_OPENGL_ES_API);
    // Attribute and value pairs, ended by EGL_NONE. The colour sizes are minimums, and no depth
    // buffer is asked for.
    const EGLint configAttributes[] = {EGL_SURFACE_TYPE,
                                       EGL_WINDOW_BIT,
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
    EGLint count = 0;
    // eglChooseConfig() also succeeds when no config matches, hence the test of count; the message
    // then shows 0x3000, EGL's code for success.
    if (!eglChooseConfig(eglDisplay, configAttributes, &config, 1, &count) || count < 1) {
        *message = eglFailure("eglChooseConfig (RGBA8 window, OpenGL ES 1)");
        return false;
    }
    const EGLint contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, 1, EGL_NONE};
    eglContext = eglCreateContext(eglDisplay, config, EGL_NO_CONTEXT, contextAttributes);
    if (eglContext == EGL_NO_CONTEXT) {
        *message = eglFailure("eglCreateContext (OpenGL ES 1)");
        return false;
    }
    eglSurface =
        eglCreateWindowSurface(eglDisplay, config, static_cast<EGLNativeWindowType>(drawArea), nullptr);
    if (eglSurface == EGL_NO_SURFACE) {
        *message = eglFailure("eglCreateWindowSurface");
        return false;
    }
    if (!eglMakeCurrent(eglDisplay, eglSurface, eglSurface, eglContext)) {
        *message = eglFailure("eglMakeCurrent");
        return false;
    }
    return true;
}

// Takes events off the queue until one is worth reporting or the queue is empty, so NONE means
// that nothing is pending. XPending() does not block and also sends buffered requests.
X11Window::Event X11Window::poll() {
    Event event;
    Display* x = xDisplay(display);
    while (event.kind == Event::Kind::NONE && XPending(x) > 0) {
        XEvent xEvent;
        XNextEvent(x, &xEvent);
        switch (xEvent.type) {
            case ButtonPress:
                // This break leaves only the switch: the loop goes on with the next event. The
                // wheel, which X reports as further buttons, is dropped here.
                if (xEvent.xbutton.button != Button1) break;
                dragging = true;
                event.kind = Event::Kind::PRESS;
                event.x = xEvent.xbutton.x;
                event.y = xEvent.xbutton.y;
                break;
            case MotionNotify:
                if (!dragging) break;
                // Only the latest of a run of motions matters.
                while (XCheckTypedWindowEvent(x, drawArea, MotionNotify, &xEvent)) {
                }
                // xEvent now holds the last motion found, as a failed check leaves it unchanged:
                // queued motions at x 10, 14 and 19 give one DRAG at 19.
                event.kind = Event::Kind::DRAG;
                event.x = xEvent.xmotion.x;
                event.y = xEvent.xmotion.y;
                break;
            case ButtonRelease:
                if (xEvent.xbutton.button != Button1 || !dragging) break;
                dragging = false;
                event.kind = Event::Kind::RELEASE;
                event.x = xEvent.xbutton.x;
                event.y = xEvent.xbutton.y;
                break;
            case KeyPress: {
                KeySym symbol = NoSymbol;
                char text[8] = {};
                const int length = XLookupString(&xEvent.xkey, text, sizeof(text), &symbol, nullptr);
                // The named keys are tested first because the right arrow yields no character.
                // KEY_RIGHT lies above any byte value, so it cannot clash with a character. Shift
                // alone leaves key at 0 and is not reported.
                if (symbol == XK_Right) {
                    event.key = KEY_RIGHT;
                } else if (symbol == XK_Escape) {
                    event.key = KEY_ESCAPE;
                } else if (length == 1) {
                    event.key = (unsigned char)text[0];
                }
                if (event.key != 0) event.kind = Event::Kind::KEY;
                break;
            }
            case Expose:
                // count is the number of Expose events still to follow, so a run of them redraws
                // the text once, at the last.
                if (xEvent.xexpose.count == 0) drawStatus();
                break;
            case ClientMessage:
                if ((unsigned long)xEvent.xclient.data.l[0] == closeAtom) event.kind = Event::Kind::CLOSE;
                break;
            default:
                break;
        }
    }
    return event;
}

void X11Window::swap() {
    eglSwapBuffers(eglDisplay, eglSurface);
}

// The text is kept because drawStatus() needs it again on exposure. An unchanged text returns
// early and costs no X requests.
void X11Window::setStatus(const std::string& text) {
    if (text == status) return;
    status = text;
    drawStatus();
}

void X11Window::drawStatus() {
    Display* x = xDisplay(display);
    // XDrawString() paints only the glyphs' own pixels, so the old text must be cleared first. Its
    // y is the baseline, here 20 - 6 = 14 pixels below the top of the status area.
    XClearWindow(x, statusArea);
    XDrawString(x, statusArea, static_cast<GC>(gc), 6, STATUS_HEIGHT - 6, status.c_str(), (int)status.size());
    XFlush(x);
}

}  // namespace tools
}  // namespace kinemo
