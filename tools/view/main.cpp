// kinemo-view: shows a model in a window and lets a person turn its head.
//
//   kinemo-view MODEL [--texture NO=FILE.png...] [--motion FILE.kmotion...] [--loop]
//               [--blink SEED | --no-blink] [--hair FILE.json] [--size WxH]
//               [--nod-param NAME] [--screenshots DIR] [--premultiply]
//
// It plays the motions one after the other, blinks and swings the hair
// strands. Dragging with the left button turns the head: across the drawing
// area's width sweeps "PARAM_ANGLE_X" over its whole range, and up the height
// sweeps the nod parameter (--nod-param) over its range; the dragged values
// hold until the next drag. Keys: space pauses and resumes, the right arrow or
// "." steps one frame (1/60 s) while paused, "m" cross-fades into the next
// motion, "s" saves a screenshot, "q" or Escape quits. The status line shows
// the frames per second and the time the model's update takes per frame.

#include <GLES/gl.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "kinemo/model/KinemoModelAndroid.h"
#include "kinemo/util/UtSystem.h"
#include "tools/common/ToolLibrary.h"
#include "tools/headless/PngFile.h"
#include "tools/player/ModelAnimation.h"
#include "tools/player/ModelPlayer.h"
#include "tools/player/PlayerArguments.h"
#include "tools/view/X11Window.h"

namespace {

using kinemo::tools::ModelAnimation;
using kinemo::tools::ModelPlayer;
using kinemo::tools::PlayerArguments;
using kinemo::tools::ToolLibrary;
using kinemo::tools::X11Window;
using Clock = std::chrono::steady_clock;

// 2 stands for arguments that cannot be parsed, 1 for failures after that, such as a missing
// folder, an unreadable model or no display.
const int EXIT_FAILED = 1;
const int EXIT_USAGE = 2;
const char* const TURN_PARAM = "PARAM_ANGLE_X";
// One step while paused, and the shortest time between frames.
const long long FRAME_MSEC = 1000 / 60;

// The initial values are the defaults, which stay when an option is not given. Viewer keeps a
// reference to this object, so it must outlive the viewer.
struct Options {
    std::string modelPath;
    std::vector<std::string> textures;
    std::string size = "640x640";
    std::string nodParam = "PARAM_NOD";
    std::string screenshotDir = ".";
    bool premultiply = false;
    std::vector<std::string> motions;
    bool loop = false;
    bool crossFade = false;
    long blinkSeed = -1;  // -1: seeded from the clock
    bool noBlink = false;
    std::string hairPath;
};

// Only prints; the caller decides whether to go on and which exit code to return.
void fail(const std::string& text) {
    std::fprintf(stderr, "kinemo-view: %s\n", text.c_str());
}

// A parameter the drag sets: its range, the value when the drag began.
struct DragParam {
    std::string name;
    // While false, currentValue() answers 0 and setDragged() leaves the model alone.
    bool defined = false;
    float minValue = 0.0f;
    float maxValue = 0.0f;
    // The drag's offset is added to this value, so the head does not jump to the pointer when the
    // button goes down.
    float startValue = 0.0f;
};

// Runs the frame loop and holds the state of pause, drag and screenshots. Input handlers change
// this state, and run() acts on it in the next frame; only a drag is also written to the model at
// once. The player, animation, window and options are references and must outlive the viewer.
class Viewer {
public:
    Viewer(ModelPlayer& player, ModelAnimation& animation, X11Window& window, const Options& options)
        : player(player), animation(animation), window(window), options(options) {
        turn.name = TURN_PARAM;
        nod.name = options.nodParam;
        // The ranges are read once, so the model must be loaded before the viewer is constructed.
        for (DragParam* param : {&turn, &nod}) {
            param->defined = player.parameterRange(param->name, &param->minValue, &param->maxValue);
        }
    }

    // Each round empties the event queue, waits until a frame is due, moves the animation clock,
    // sets the parameters, then updates, draws and swaps. It ends only when handle() answers
    // false.
    int run() {
        Clock::time_point last = Clock::now();
        Clock::time_point statusTime = last;
        int framesSinceStatus = 0;
        double updateMsSum = 0.0;
        while (true) {
            for (X11Window::Event event = window.poll(); event.kind != X11Window::Event::Kind::NONE;
                 event = window.poll()) {
                if (!handle(event)) return 0;
            }
            const Clock::time_point now = Clock::now();
            const long long elapsed =
                std::chrono::duration_cast<std::chrono::milliseconds>(now - last).count();
            // Too early for a frame: after 5 ms it sleeps the other 11 of FRAME_MSEC's 16 (1000 /
            // 60 in whole numbers). It then goes back to polling instead of drawing, so input that
            // arrived during the sleep counts for the coming frame.
            if (elapsed < FRAME_MSEC) {
                std::this_thread::sleep_for(std::chrono::milliseconds(FRAME_MSEC - elapsed));
                continue;
            }
            last = now;
            // The clock follows real time and not the number of frames, so a frame that took 40 ms
            // moves the animation by 40 ms. last advances during a pause too, so the paused time
            // is dropped and resuming does not jump.
            if (!paused) animationMSec += elapsed;
            // Set before the animation and the model's update run, so that the whole frame has one
            // time.
            kinemo::UtSystem::setUserTimeMSec(animationMSec);
            // A paused frame without a step skips the animation but is still updated and drawn.
            // Dragging works in a pause all the same, because handle() applies the drag itself.
            if (!paused || stepped) {
                animation.playMotions(*player.getModel());
                // The order matters: the drag comes after the motions so that it overrides what
                // they set, and before blinking and hair so that these run with the dragged values
                // in place.
                applyDrag();
                animation.playBlinkAndHair(*player.getModel());
                stepped = false;
            }
            updateMsSum += player.updateAndDraw(window.getWidth(), window.getHeight());
            reportLibraryLines(player.takeLog());
            ++framesSinceStatus;
            // Must come before the swap, since the back buffer's contents are undefined after
            // eglSwapBuffers().
            if (screenshotWanted) saveScreenshot();
            window.swap();

            const double statusSeconds = std::chrono::duration<double>(now - statusTime).count();
            // Rates are averaged over at least half a second to stay readable. With an even 16 ms
            // per frame, the 32nd frame reaches 0.512 s and shows 62.5 fps. The frame count was
            // raised just above, so the divisions never see zero.
            if (statusSeconds >= 0.5) {
                char text[160];
                // snprintf() cuts the line at 159 characters, so a long motion file name loses its
                // end and does not overrun the buffer.
                std::snprintf(text, sizeof(text), "%.1f fps   update %.3f ms   %s=%.1f %s=%.1f   %s%s",
                              framesSinceStatus / statusSeconds, updateMsSum / framesSinceStatus, TURN_PARAM,
                              currentValue(turn), nod.name.c_str(), currentValue(nod), motionText().c_str(),
                              paused ? "   paused" : "");
                window.setStatus(text);
                statusTime = now;
                framesSinceStatus = 0;
                updateMsSum = 0.0;
            }
        }
    }

private:
    // The library's messages (a missing parent repeats every frame), each
    // distinct one once.
    void reportLibraryLines(const std::string& log) {
        if (log.empty()) return;
        std::istringstream lines(log);
        std::string line;
        while (std::getline(lines, line)) {
            const std::string message = ToolLibrary::messagesOf(line);
            // insert().second is true only for a message not yet in the set, so a line that comes
            // back in 100 frames is printed once. Lines for which messagesOf() gives nothing are
            // skipped.
            if (!message.empty() && reported.insert(message).second) fail("the library printed: " + message);
        }
    }

    std::string motionText() const {
        if (animation.getMotionCount() == 0) return "no motions";
        const int current = animation.getCurrentMotion();
        if (current < 0) return "motion -";
        // Indexes count from 0 but are shown from 1: index 0 of three motions reads "motion 1/3"
        // and the file's name without its folders.
        return "motion " + std::to_string(current + 1) + "/" + std::to_string(animation.getMotionCount()) +
               " " + std::filesystem::path(animation.getMotionPath(current)).filename().string();
    }

    // A parameter the model does not define reads as 0, without asking the model for it.
    float currentValue(const DragParam& param) {
        return param.defined ? player.getModel()->getParamFloat(param.name.c_str()) : 0.0f;
    }

    // Answers false when the viewer should close.
    bool handle(const X11Window::Event& event) {
        using Kind = X11Window::Event::Kind;
        switch (event.kind) {
            case Kind::PRESS:
                dragging = true;
                dragX = event.x;
                dragY = event.y;
                // The drag's end starts equal to its beginning, so the offset is zero until the
                // pointer moves.
                dragToX = event.x;
                dragToY = event.y;
                // Taken afresh at each press, so a second drag continues from the value shown and
                // not from where the first one began.
                turn.startValue = currentValue(turn);
                nod.startValue = currentValue(nod);
                return true;
            case Kind::DRAG:
            case Kind::RELEASE:
                dragToX = event.x;
                dragToY = event.y;
                // Applied while dragging is still true, so that a release also sets dragged.
                // Clearing dragging first would lose a press and release that fall between two
                // frames. A click without movement therefore holds both parameters at their values
                // of that moment.
                applyDrag();
                dragging = event.kind == Kind::DRAG;
                return true;
            case Kind::KEY:
                return handleKey(event.key);
            case Kind::CLOSE:
                return false;
            default:
                return true;
        }
    }

    // Answers false to quit, which handle() passes on to run(). Unknown keys are ignored.
    bool handleKey(int key) {
        switch (key) {
            case 'q':
            case X11Window::KEY_ESCAPE:
                return false;
            case ' ':
                paused = !paused;
                return true;
            case '.':
            case X11Window::KEY_RIGHT:
                // Ignored while playing. Presses that arrive before the next frame add up: three
                // of them move the clock by 48 ms and are drawn as one frame.
                if (paused) {
                    animationMSec += FRAME_MSEC;
                    stepped = true;
                }
                return true;
            case 'm':
                // The test also keeps the modulo from dividing by zero. After the last motion it
                // wraps to the first, so with three motions index 2 leads to 0; an index of -1
                // leads to 0 as well.
                if (animation.getMotionCount() > 0) {
                    animation.startMotion((animation.getCurrentMotion() + 1) % animation.getMotionCount());
                }
                return true;
            case 's':
                // Only a request: run() takes the picture once the next frame is drawn. Several
                // presses before that give one picture.
                screenshotWanted = true;
                return true;
            default:
                return true;
        }
    }

    // Holds the dragged values: the latest drag decides until the next one.
    void applyDrag() {
        // Until the first press the motions alone decide the values. From then on this runs in
        // every animated frame, as a motion may have set the same parameters again.
        if (!dragging && !dragged) return;
        if (dragging) dragged = true;
        // Offsets become shares of the drawing area: 160 pixels to the right in a width of 640 is
        // 0.25. Window rows count downwards, so the vertical difference is reversed to make
        // upwards positive.
        const float across = (float)(dragToX - dragX) / (float)window.getWidth();
        const float up = (float)(dragY - dragToY) / (float)window.getHeight();
        setDragged(turn, across);
        setDragged(nod, up);
    }

    void setDragged(DragParam& param, float share) {
        if (!param.defined) return;
        // For a range of -30 to 30, a start of 10 and a share of -0.25 the value is 10 - 0.25 * 60
        // = -5.
        const float value = param.startValue + share * (param.maxValue - param.minValue);
        player.getModel()->setParamFloat(param.name.c_str(), value);
    }

    void saveScreenshot() {
        // Cleared before anything can fail, so a failed write is reported once and not tried again
        // in each frame.
        screenshotWanted = false;
        const int width = window.getWidth();
        const int height = window.getHeight();
        glFinish();
        std::vector<std::uint8_t> pixels((std::size_t)width * height * 4);
        // Four bytes per pixel keep each row a multiple of 4 bytes long, so GL's default pack
        // alignment adds no padding and the buffer size is exact.
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        // GL's rows run from the bottom up; a picture's from the top down.
        std::vector<std::uint8_t> rows(pixels.size());
        const std::size_t rowBytes = (std::size_t)width * 4;
        // With a height of 640, picture row 0 is copied from GL row 639 and row 639 from GL row 0.
        for (int y = 0; y < height; ++y) {
            std::copy_n(&pixels[(std::size_t)(height - 1 - y) * rowBytes], rowBytes,
                        &rows[(std::size_t)y * rowBytes]);
        }
        char name[48];
        // Raised before use, so the first file is 001, and raised even when the write then fails.
        // The count starts again in each run, so a later run uses the same names in the same
        // folder.
        std::snprintf(name, sizeof(name), "kinemo-view-%03d.png", ++screenshotCount);
        const std::string path = (std::filesystem::path(options.screenshotDir) / name).string();
        std::string message;
        if (kinemo::headless::PngFile::write(path, width, height, rows, &message)) {
            std::printf("kinemo-view: saved %s\n", path.c_str());
            std::fflush(stdout);
        } else {
            fail(path + ": cannot write the screenshot: " + message);
        }
    }

    ModelPlayer& player;
    ModelAnimation& animation;
    X11Window& window;
    const Options& options;
    DragParam turn, nod;
    // The time given to the library. It grows by real time while playing and by FRAME_MSEC per
    // step in a pause.
    long long animationMSec = ModelAnimation::CLOCK_START_MSEC;
    bool paused = false;
    bool stepped = false;  // a step while paused waits for the next frame
    bool screenshotWanted = false;
    int screenshotCount = 0;
    // True while the left button is held.
    bool dragging = false;
    // Set by the first drag and not cleared again; it keeps the dragged values in force after the
    // release.
    bool dragged = false;
    // Where the button went down, and the latest pointer position, both in pixels of the drawing
    // area.
    int dragX = 0, dragY = 0, dragToX = 0, dragToY = 0;
    std::set<std::string> reported;
};

// Checks the arguments first, then loads the files, and opens the window last, so a wrong path is
// reported without a window flashing up. Returns the program's exit code.
int view(const Options& options) {
    int width = 0, height = 0;
    std::string message;
    if (!PlayerArguments::parseSize(options.size, 4096, &width, &height, &message)) {
        fail("--size: " + message);
        return EXIT_USAGE;
    }
    std::vector<PlayerArguments::TextureArgument> textures;
    if (!PlayerArguments::parseTextures(options.textures, &textures, &message)) {
        fail(message);
        return EXIT_USAGE;
    }
    if (!std::filesystem::is_directory(options.screenshotDir)) {
        fail("--screenshots " + options.screenshotDir + ": not a folder");
        return EXIT_FAILED;
    }

    // Declared before the player that is built on it: locals are destroyed in reverse order, so
    // the library outlives the player.
    ToolLibrary library;
    ModelPlayer player(library);
    if (!player.loadModel(options.modelPath, &message)) {
        fail(message);
        return EXIT_FAILED;
    }
    if (!player.readTextures(textures, options.premultiply, &message)) {
        fail(message);
        return EXIT_FAILED;
    }
    ModelAnimation animation;
    // Takes the player, so it has to follow loadModel().
    if (!animation.setUp(options.motions, options.loop, options.crossFade, options.hairPath, player,
                         &message)) {
        fail(message);
        return EXIT_FAILED;
    }
    if (!options.noBlink) {
        // The mask keeps the clock's low 31 bits, which gives 0 to 2147483647, the same range that
        // --blink accepts.
        animation.enableBlink(options.blinkSeed >= 0 ? options.blinkSeed
                                                     : (long)(kinemo::UtSystem::getTimeMSec() & 0x7FFFFFFF));
    }
    float low = 0.0f, high = 0.0f;
    // Only the answer matters here; the range itself is not used. A model without this parameter
    // is no error, and the horizontal drag is unaffected.
    if (!player.parameterRange(options.nodParam, &low, &high)) {
        std::printf("kinemo-view: the model defines no %s; a vertical drag does nothing\n",
                    options.nodParam.c_str());
    }

    X11Window window;
    if (!window.open("kinemo-view " + options.modelPath, width, height, &message)) {
        fail(message);
        return EXIT_FAILED;
    }
    // Needs the GL context that window.open() made current on this thread, so it cannot move up to
    // readTextures().
    player.uploadTextures();
    if (options.premultiply) player.setPremultipliedAlpha(true);
    std::printf(
        "kinemo-view: %s; drag to turn the head, space pauses, right arrow steps, m plays the next motion, "
        "s saves a screenshot, q quits\n",
        options.modelPath.c_str());
    std::fflush(stdout);
    // The viewer refers to the locals of this function, which stay alive until run() returns.
    return Viewer(player, animation, window, options).run();
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{
        "Shows a model in a window (X11, OpenGL ES 1.1), playing its motions with blinking and hair.\n"
        "Drag with the left button to turn the head (across: PARAM_ANGLE_X, up and down: the nod\n"
        "parameter). Keys: space pause, right arrow or . one frame while paused, m next motion,\n"
        "s screenshot, q or Escape quit.",
        "kinemo-view"};
    Options options;
    app.add_option("MODEL", options.modelPath, "the model file (.kmodel)")->required();
    app.add_option("--texture", options.textures,
                   "NO=FILE.png: the PNG image for the model's texture number NO (repeat for each texture)");
    app.add_option(
        "--motion", options.motions,
        "FILE.kmotion: a motion to play; several play one after the other, m cross-fades to the next");
    app.add_flag("--loop", options.loop, "start the motions again after the last one");
    app.add_flag("--crossfade", options.crossFade,
                 "start each next motion while the one before still plays, over the next one's fade-in, so "
                 "that they cross-fade");
    // The range check keeps a user from passing -1, the value that means "seed from the clock".
    // The pointer is kept so that --no-blink can exclude this option.
    auto* blink =
        app.add_option("--blink", options.blinkSeed, "SEED for the blinking (default: from the clock)")
            ->check(CLI::Range(0L, 2147483647L));
    app.add_flag("--no-blink", options.noBlink, "do not blink")->excludes(blink);
    app.add_option("--hair", options.hairPath,
                   "FILE.json: hair strands swung by physics (see kinemo-render --help)");
    app.add_option("--size", options.size, "WxH: the drawing area in pixels (default 640x640)");
    app.add_option("--nod-param", options.nodParam, "the parameter a vertical drag sets (default PARAM_NOD)");
    app.add_option("--screenshots", options.screenshotDir,
                   "folder for the screenshots kinemo-view-001.png, ... (default: the current folder)");
    app.add_flag(
        "--premultiply", options.premultiply,
        "premultiply the textures' colours by their alpha at load and draw in premultiplied-alpha mode");
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& help) {
        // Help is itself a kind of ParseError in CLI11, so it has to be caught first, or --help
        // would count as a usage error. exit() prints the help text and returns 0.
        return app.exit(help);
    } catch (const CLI::ParseError& error) {
        // A missing MODEL, an unknown option or a seed out of range ends here, before any file is
        // opened.
        fail(error.what());
        std::fprintf(stderr, "Run with --help for more information.\n");
        return EXIT_USAGE;
    }
    return view(options);
}
