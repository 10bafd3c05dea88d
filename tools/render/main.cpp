// kinemo-render: draws a model headless, frame by frame, on a pinned animation
// clock, into numbered PNG files, a contact sheet and optionally an animated GIF.
//
//   kinemo-render MODEL --texture NO=FILE.png... --frames N --fps F --size WxH --out DIR
//                 [--motion FILE.kmotion...] [--loop] [--blink SEED] [--hair FILE.json]
//                 [--param NAME=VALUE|NAME=FROM:TO...] [--gif] [--premultiply]
//
// Each frame, in this order: the motions write their parameters, then the
// --param settings, then the eyes blink and the hair strands follow, then the
// model updates and draws.
//
// Every input is read and checked before the first frame is drawn; an error
// names the input and the run stops with exit status 1 without writing frames
// (a failure while writing removes what the run wrote). Frame k is drawn at
// k * 1000 / F milliseconds of animation time (the library's clock, pinned),
// so the same inputs give the same frames on every run.

#include <GLES/gl.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "kinemo/model/KinemoModelAndroid.h"
#include "kinemo/util/UtSystem.h"
#include "tools/common/ToolLibrary.h"
#include "tools/headless/HeadlessGL.h"
#include "tools/headless/PngFile.h"
#include "tools/player/ModelAnimation.h"
#include "tools/player/ModelPlayer.h"
#include "tools/player/PlayerArguments.h"
#include "tools/render/ContactSheet.h"
#include "tools/render/GifFile.h"

namespace {

using kinemo::tools::ContactSheet;
using kinemo::tools::GifFile;
using kinemo::tools::ModelAnimation;
using kinemo::tools::ModelPlayer;
using kinemo::tools::PlayerArguments;
using kinemo::tools::ToolLibrary;

// The run failed on an input, the GL context or writing; EXIT_USAGE stands for a command line that
// cannot be understood.
const int EXIT_FAILED = 1;
const int EXIT_USAGE = 2;
const int MAX_SIDE = 8192;
const int MAX_FRAMES = 100000;
const char* const SHEET_NAME = "sheet.png";
const char* const GIF_NAME = "animation.gif";

struct Options {
    std::string modelPath;
    std::vector<std::string> textures;
    int frames = 0;
    double fps = 30.0;
    std::string size;
    std::string outDir;
    std::vector<std::string> params;
    std::vector<std::string> motions;
    bool loop = false;
    bool crossFade = false;
    long blinkSeed = -1;  // -1: no blinking
    std::string hairPath;
    bool gif = false;
    bool premultiply = false;
    int sheetEvery = 1;  // the contact sheet holds frames 0, sheetEvery, 2 * sheetEvery, ...
};

void fail(const std::string& text) {
    std::fprintf(stderr, "kinemo-render: %s\n", text.c_str());
}

// A progress bar on a terminal, else one line per tenth of the frames.
class Progress {
public:
    explicit Progress(int total) : total(total), terminal(isatty(STDERR_FILENO) != 0), lastTenth(0) {}

    // Expects count to rise to total, which must be above 0. With 25 frames and no terminal, the
    // first line comes at count 3, where 10 * 3 / 25 = 1, and reads 3/25 frames (10%).
    void done(int count) {
        if (terminal) {
            const int width = 40;
            const int filled = width * count / total;
            std::fprintf(stderr, "\rkinemo-render [%s%s] %d/%d frames", std::string(filled, '#').c_str(),
                         std::string(width - filled, '.').c_str(), count, total);
            if (count == total) std::fputc('\n', stderr);
            std::fflush(stderr);
            return;
        }
        const int tenth = 10 * count / total;
        // With fewer than ten frames one step can pass several tenths; the line then shows the
        // newest, and those passed over are not printed.
        if (tenth > lastTenth) {
            lastTenth = tenth;
            std::fprintf(stderr, "kinemo-render: %d/%d frames (%d%%)\n", count, total, 10 * tenth);
        }
    }

private:
    int total;
    bool terminal;
    int lastTenth;
};

// Widens the number so that names sort in frame order: up to 10000 frames the last index is at
// most 9999 and 4 digits do, while 10001 frames start with frame_00000.png. The cap of 9 digits
// keeps limit within an int.
std::string frameName(int k, int count) {
    int digits = 4;
    for (int limit = 10000; count - 1 >= limit && digits < 9; limit *= 10) ++digits;
    char name[32];
    std::snprintf(name, sizeof(name), "frame_%0*d.png", digits, k);
    return name;
}

// Everything the run will write, removed again when it fails, with the output
// folder when the run made it.
class Written {
public:
    void addFolder(const std::filesystem::path& path) { folder = path; }
    // Called before the file is written, so that a file left half done is removed as well.
    void add(const std::filesystem::path& path) { paths.push_back(path); }
    void removeAll() {
        // The overloads that take an error code do not throw on a file system error, so one path
        // that cannot be removed does not stop the rest.
        std::error_code error;
        for (const auto& path : paths) {
            // Only files: a folder in a frame's place was there before the run.
            if (std::filesystem::is_regular_file(path, error)) std::filesystem::remove(path, error);
        }
        paths.clear();
        // remove() leaves a folder that is not empty alone.
        if (!folder.empty()) std::filesystem::remove(folder, error);
    }

private:
    std::filesystem::path folder;  // empty when it was there before the run
    std::vector<std::filesystem::path> paths;
};

// The library's messages from the frames (for example a missing parent, which
// repeats every frame), each distinct one once.
void reportLibraryLines(const std::string& log) {
    std::set<std::string> seen;
    std::istringstream blocks(log);
    std::string line;
    while (std::getline(blocks, line)) {
        const std::string message = ToolLibrary::messagesOf(line);
        if (message.empty() || !seen.insert(message).second) continue;
        fail("the library printed: " + message);
    }
}

// Runs in stages whose order matters: option texts are parsed, the inputs read and checked, the GL
// context opened, and the output folder touched last. A failing stage returns its exit status at
// once, so a wrong input writes nothing; once output has begun, failures go through
// Written::removeAll.
int render(const Options& options) {
    int width = 0, height = 0;
    std::string message;
    if (!PlayerArguments::parseSize(options.size, MAX_SIDE, &width, &height, &message)) {
        fail("--size: " + message);
        return EXIT_USAGE;
    }
    std::vector<PlayerArguments::ParamSetting> params;
    for (const std::string& text : options.params) {
        params.emplace_back();
        if (!PlayerArguments::parseParam(text, &params.back(), &message)) {
            fail("--param: " + message);
            return EXIT_USAGE;
        }
    }
    std::vector<PlayerArguments::TextureArgument> textures;
    if (!PlayerArguments::parseTextures(options.textures, &textures, &message)) {
        fail(message);
        return EXIT_USAGE;
    }

    // Declared before the player, which keeps a reference to it and must be destroyed first.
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
    // Needs the loaded model's parameter list; an unknown name ends the run here instead of in the
    // middle of the frames.
    for (const auto& setting : params) {
        if (!player.definesParameter(setting.name)) {
            fail("--param " + setting.name + ": " + options.modelPath + " defines no parameter of that name");
            return EXIT_FAILED;
        }
    }
    ModelAnimation animation;
    if (!animation.setUp(options.motions, options.loop, options.crossFade, options.hairPath, player,
                         &message)) {
        fail(message);
        return EXIT_FAILED;
    }
    if (options.blinkSeed >= 0) animation.enableBlink(options.blinkSeed);

    // Opened after the inputs are checked, so input errors are reported on a machine without GL
    // too. The uploads below need this context.
    kinemo::headless::HeadlessGL gl;
    if (!gl.open(width, height)) {
        fail("no headless OpenGL ES 1 context: " + gl.getErrorMessage());
        return EXIT_FAILED;
    }
    player.uploadTextures();
    // Goes with the multiplication done in readTextures: premultiplied colours drawn in straight
    // mode would be multiplied by alpha twice. Without the option the model's own mode stays.
    if (options.premultiply) player.setPremultipliedAlpha(true);
    std::printf("kinemo-render: %s, %d frames of %d x %d pixels at %g frames per second\n",
                options.modelPath.c_str(), options.frames, width, height, options.fps);
    std::printf("kinemo-render: alpha %s\n",
                options.premultiply ? "premultiplied: textures premultiplied at load (--premultiply)"
                : player.isPremultipliedAlpha()
                    ? "premultiplied (the model's setting): textures used as their files hold them"
                    : "straight (the model's setting): textures used as their files hold them");
    if (animation.getMotionCount() > 0) {
        std::printf("kinemo-render: %d motion%s in order%s%s\n", animation.getMotionCount(),
                    animation.getMotionCount() == 1 ? "" : "s", options.crossFade ? ", cross-fading" : "",
                    options.loop ? ", looping" : "");
    }
    if (animation.isBlinking()) std::printf("kinemo-render: eyes blink (seed %ld)\n", options.blinkSeed);
    if (animation.getStrandCount() > 0) {
        std::printf("kinemo-render: %d hair strand%s from %s\n", animation.getStrandCount(),
                    animation.getStrandCount() == 1 ? "" : "s", options.hairPath.c_str());
    }
    std::fflush(stdout);

    const std::filesystem::path outDir(options.outDir);
    std::error_code error;
    // Asked before the folder is created, since afterwards the answer would be true in either
    // case; it decides whether a failed run may remove the folder.
    const bool folderWasThere = std::filesystem::is_directory(outDir, error);
    std::filesystem::create_directories(outDir, error);
    if (error) {
        fail(options.outDir + ": cannot create the folder: " + error.message());
        return EXIT_FAILED;
    }

    Written written;
    if (!folderWasThere) written.addFolder(outDir);
    // The cell count rounds up: 10 frames with a step of 4 give (10 + 3) / 4 = 3 cells, for frames
    // 0, 4 and 8.
    ContactSheet sheet(width, height, (options.frames + options.sheetEvery - 1) / options.sheetEvery);
    GifFile gif;
    const std::filesystem::path gifPath = outDir / GIF_NAME;
    if (options.gif) {
        written.add(gifPath);
        // GIF delays are whole hundredths of a second: 30 frames per second give 3.33, rounded to
        // 3, so the GIF runs slightly faster than the animation clock. Rates above 200 would round
        // to 0 and are raised to 1.
        const int delay = std::max(1, (int)std::lround(100.0 / options.fps));
        if (!gif.open(gifPath.string(), width, height, delay, &message)) {
            fail(gifPath.string() + ": cannot write: " + message);
            written.removeAll();
            return EXIT_FAILED;
        }
    }
    Progress progress(options.frames);
    // Drops what the library printed during loading and set-up, so the report after the loop
    // covers the frames alone.
    library.takeLog();
    for (int k = 0; k < options.frames; ++k) {
        // Computed from k rather than by adding steps, so rounding does not build up: at 30 frames
        // per second, frames 0 to 3 fall 0, 33, 67 and 100 ms after the start. The clock is set
        // first because the motions, blinking and hair below run on it.
        kinemo::UtSystem::setUserTimeMSec(ModelAnimation::CLOCK_START_MSEC +
                                          std::llround(k * 1000.0 / options.fps));
        animation.playMotions(*player.getModel());
        // Written after the motions, so a setting wins over a motion on the same parameter.
        for (const auto& setting : params) {
            player.getModel()->setParamFloat(setting.name.c_str(), setting.valueAt(k, options.frames));
        }
        animation.playBlinkAndHair(*player.getModel());
        player.updateAndDraw(width, height);
        glFinish();
        const std::vector<std::uint8_t> frame = gl.readPixels();
        const std::filesystem::path path = outDir / frameName(k, options.frames);
        written.add(path);
        std::filesystem::path failedPath;
        if (!kinemo::headless::PngFile::write(path.string(), width, height, frame, &message)) {
            failedPath = path;
        } else if (options.gif && !gif.add(frame, &message)) {
            failedPath = gifPath;
        }
        if (!failedPath.empty()) {
            fail(failedPath.string() + ": cannot write: " + message);
            // Comes after the error was printed, because close may overwrite message, and before
            // removeAll, so that the GIF is no longer in use when it is deleted. Without --gif it
            // does nothing.
            gif.close(&message);
            written.removeAll();
            return EXIT_FAILED;
        }
        // With a step of 4, frame 8 goes to cell 2, and frames 9 to 11 are left off the sheet.
        if (k % options.sheetEvery == 0) sheet.place(k / options.sheetEvery, frame);
        progress.done(k + 1);
    }
    reportLibraryLines(library.takeLog());

    const std::filesystem::path sheetPath = outDir / SHEET_NAME;
    written.add(sheetPath);
    if (!kinemo::headless::PngFile::write(sheetPath.string(), sheet.getWidth(), sheet.getHeight(),
                                          sheet.getPixels(), &message)) {
        fail(sheetPath.string() + ": cannot write: " + message);
        gif.close(&message);
        written.removeAll();
        return EXIT_FAILED;
    }
    // The GIF is complete only once closed, so a failure here still undoes the whole run.
    if (options.gif && !gif.close(&message)) {
        fail(gifPath.string() + ": cannot write: " + message);
        written.removeAll();
        return EXIT_FAILED;
    }
    std::printf("kinemo-render: wrote %s ... %s, %s%s in %s\n", frameName(0, options.frames).c_str(),
                frameName(options.frames - 1, options.frames).c_str(), SHEET_NAME,
                options.gif ? (std::string(" and ") + GIF_NAME).c_str() : "", options.outDir.c_str());
    return 0;
}

}  // namespace

// Declares the options with their limits, so that render can rely on numbers in range, then parses
// the command line and hands over.
int main(int argc, char** argv) {
    CLI::App app{
        "Draws a model headless into numbered PNG frames, a contact sheet of all frames and, with\n"
        "--gif, an animated GIF. Frame k is drawn at k * 1000 / FPS ms of animation time, so the\n"
        "same inputs give the same frames. Nothing is written when an input is wrong.",
        "kinemo-render"};
    Options options;
    app.add_option("MODEL", options.modelPath, "the model file (.kmodel)")->required();
    app.add_option("--texture", options.textures,
                   "NO=FILE.png: the PNG image for the model's texture number NO (repeat for each texture)");
    // At least one frame is needed: the progress display divides by the total, and the closing
    // message names frame frames - 1.
    app.add_option("--frames", options.frames, "number of frames to draw, 1 ... 100000")
        ->required()
        ->check(CLI::Range(1, MAX_FRAMES));
    // The lower limit keeps out 0 and negative rates, as the frame times and the GIF delay divide
    // by fps.
    app.add_option("--fps", options.fps, "frames per second of animation time (default 30)")
        ->check(CLI::Range(0.001, 1000.0));
    app.add_option("--size", options.size, "WxH: the frame size in pixels; the canvas width fills the width")
        ->required();
    app.add_option("--out", options.outDir,
                   "folder for frame_0000.png ..., sheet.png (the contact sheet) and animation.gif")
        ->required();
    app.add_option("--param", options.params,
                   "NAME=VALUE sets a parameter in every frame; NAME=FROM:TO sweeps it from the first frame "
                   "to the last (repeat for more)");
    app.add_option("--motion", options.motions,
                   "FILE.kmotion: a motion to play; several play one after the other in the order given");
    app.add_flag("--loop", options.loop, "start the motions again after the last one");
    // A step of 0 is refused because the cell count and the choice of frames divide by it.
    app.add_option("--sheet-every", options.sheetEvery,
                   "N: the contact sheet holds every N-th frame, from the first (default 1: every frame)")
        ->check(CLI::Range(1, 100000));
    app.add_flag("--crossfade", options.crossFade,
                 "start each next motion while the one before still plays, over the next one's fade-in, so "
                 "that they cross-fade");
    // Negative seeds are refused, which leaves the default -1 free to mean that no blinking was
    // asked for.
    app.add_option(
           "--blink", options.blinkSeed,
           "SEED: blink the eyes (PARAM_EYE_L_OPEN, PARAM_EYE_R_OPEN) at random times drawn from SEED, "
           "so that runs repeat")
        ->check(CLI::Range(0L, 2147483647L));
    app.add_option("--hair", options.hairPath,
                   "FILE.json: hair strands swung by physics: {\"strands\": [{\"length\", \"airResistance\", "
                   "\"mass\", \"fixedStep\" (s), \"sources\": [{\"kind\": \"x\"|\"y\"|\"gravityAngle\", "
                   "\"parameter\", \"scale\", \"weight\"}], \"targets\": [{\"kind\": "
                   "\"angle\"|\"angularVelocity\", \"parameter\", \"scale\", \"weight\"}]}]}");
    app.add_flag("--gif", options.gif, "also write animation.gif");
    app.add_flag("--premultiply", options.premultiply,
                 "premultiply the textures' colours by their alpha at load and draw in premultiplied-alpha "
                 "mode (default: the model's mode, textures as their files hold them)");
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& help) {
        // CallForHelp derives from ParseError, so it is caught first; otherwise --help would be
        // reported as a usage error. exit prints the help text and returns 0.
        return app.exit(help);
    } catch (const CLI::ParseError& error) {
        fail(error.what());
        std::fprintf(stderr, "Run with --help for more information.\n");
        return EXIT_USAGE;
    }
    return render(options);
}
