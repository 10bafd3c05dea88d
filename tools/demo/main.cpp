// The Kinemo demo: starts the library and shows which version runs, writes a
// small puppet with the model writer (a face mesh on a warp deformer keyed on
// "PARAM_ANGLE_X", with a texture painted here), loads it as a host does and
// draws it into a headless OpenGL ES 1 pbuffer with the head turned to -30, 0
// and 30. Writes the model file, its texture and the three frames as PNG files.
// Then it writes a motion file that sways the head, plays it on the puppet
// through a motion queue with the animation clock stepped frame by frame, and
// writes every frame of the sway as a PNG file.
//
//   kinemo_demo [output directory]      (default: out/demo/ in the repository)

#include <GLES/gl.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "kinemo/Kinemo.h"
#include "kinemo/model/KinemoModelAndroid.h"
#include "kinemo/motion/KinemoMotion.h"
#include "kinemo/motion/MotionQueueManager.h"
#include "kinemo/type/LDString.h"
#include "kinemo/util/UtSystem.h"
#include "tools/headless/HeadlessGL.h"
#include "tools/headless/PngFile.h"
#include "tools/writer/FaceModelWriter.h"
#include "tools/writer/ModelWriter.h"

namespace {

using kinemo::KinemoModelAndroid;
using kinemo::headless::HeadlessGL;
using kinemo::headless::PngFile;

// Frame size in pixels; the canvas width fills the frame.
const int FRAME_SIZE = 512;
const int TEXTURE_SIZE = 512;
const float HEAD_ANGLES[] = {-30.0f, 0.0f, 30.0f};

// The head sway: PARAM_ANGLE_X over to 30, back through 0 to -30 and home at
// 10 frames per second (1.3 s), fading in over 500 ms and out over 300 ms.
const char HEAD_SWAY_MOTION[] =
    "# Head sway of the demo puppet\n"
    "$fps=10\n"
    "$fadein=500\n"
    "$fadeout=300\n"
    "PARAM_ANGLE_X=0,10,20,30,20,10,0,-10,-20,-30,-20,-10,0\n";
// The demo's frame step while the motion plays, in ms (25 frames per second).
const int MOTION_FRAME_MSEC = 40;
// Where the pinned animation clock starts (0 would mean "not pinned").
const long long MOTION_START_MSEC = 1000;

std::string fullPath(const std::filesystem::path& path) {
    std::error_code error;
    std::filesystem::path full = std::filesystem::absolute(path, error);
    return (error ? path : full).lexically_normal().string();
}

bool writePng(const std::filesystem::path& path, int width, int height,
              const std::vector<std::uint8_t>& pixels) {
    std::string message;
    if (!PngFile::write(path.string(), width, height, pixels, &message)) {
        std::fprintf(stderr, "cannot write %s: %s\n", path.string().c_str(), message.c_str());
        return false;
    }
    return true;
}

// Undoes the premultiplication of the painted texture, so that its PNG shows
// the colours as an image viewer expects them.
std::vector<std::uint8_t> straightAlpha(std::vector<std::uint8_t> pixels) {
    for (std::size_t i = 0; i + 3 < pixels.size(); i += 4) {
        int alpha = pixels[i + 3];
        for (int channel = 0; channel < 3; ++channel) {
            pixels[i + channel] =
                alpha == 0 ? 0 : (std::uint8_t)((pixels[i + channel] * 255 + alpha / 2) / alpha);
        }
    }
    return pixels;
}

// Writes the face model file; answers false (after saying why) when it cannot.
bool writeModelFile(const std::filesystem::path& path) {
    kinemo::ModelWriter writer;
    kinemo::writeFaceModel(writer);
    if (!writer.ok()) {
        std::fprintf(stderr, "the model writer failed: %s\n", writer.errorMessage().c_str());
        return false;
    }
    if (!writer.saveTo(path.string())) {
        std::fprintf(stderr, "cannot write %s\n", path.string().c_str());
        return false;
    }
    std::printf(
        "model    %s (%d bytes): part PARTS_01_FACE, warp deformer D_FACE_WARP (%d x %d cells) keyed on "
        "PARAM_ANGLE_X -30, 0, 30, mesh D_FACE (%d triangles)\n",
        fullPath(path).c_str(), writer.getSize(), kinemo::FACE_GRID_CELLS, kinemo::FACE_GRID_CELLS,
        2 * kinemo::FACE_MESH_QUADS * kinemo::FACE_MESH_QUADS);
    return true;
}

// Uploads the painted face as a GL texture and binds it to the model's texture number.
unsigned int uploadTexture(KinemoModelAndroid& model, const std::vector<std::uint8_t>& pixels) {
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, TEXTURE_SIZE, TEXTURE_SIZE, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 pixels.data());
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    model.setTexture(kinemo::FACE_TEXTURE_NO, name);
    return name;
}

// One frame as a host draws it: the canvas width fills the view, y grows
// downward, white background. The parameters are set already.
std::vector<std::uint8_t> drawFrame(HeadlessGL& gl, KinemoModelAndroid& model) {
    model.update();
    glViewport(0, 0, FRAME_SIZE, FRAME_SIZE);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    const float canvasWidth = model.getCanvasWidth();
    glOrthof(0.0f, canvasWidth, canvasWidth * FRAME_SIZE / FRAME_SIZE, 0.0f, 0.5f, -0.5f);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    model.draw();
    glFinish();
    return gl.readPixels();
}

std::string frameName(float angle) {
    char name[32];
    std::snprintf(name, sizeof(name), "angle_%d.png", (int)angle);
    return name;
}

// Writes the head sway motion file, plays it on the model from the head's rest
// position through a queue, one frame every MOTION_FRAME_MSEC of a pinned clock
// until the queue has finished, and writes each frame. False when a file could
// not be written or read.
bool playMotion(HeadlessGL& gl, KinemoModelAndroid& model, const std::filesystem::path& outputDir) {
    const std::filesystem::path motionPath = outputDir / "head_sway.kmotion";
    std::FILE* file = std::fopen(motionPath.string().c_str(), "wb");
    if (file == nullptr || std::fwrite(HEAD_SWAY_MOTION, 1, sizeof(HEAD_SWAY_MOTION) - 1, file) !=
                               sizeof(HEAD_SWAY_MOTION) - 1) {
        std::fprintf(stderr, "cannot write %s\n", motionPath.string().c_str());
        if (file != nullptr) std::fclose(file);
        return false;
    }
    std::fclose(file);

    kinemo::KinemoMotion* motion =
        kinemo::KinemoMotion::loadMotion(kinemo::LDString(motionPath.string().c_str(), nullptr));
    if (motion == nullptr) {
        std::fprintf(stderr, "loading %s failed with result %u\n", motionPath.string().c_str(),
                     kinemo::Kinemo::getError());
        return false;
    }
    std::printf("motion   %s: %d frames at %g fps (%d ms), fade-in %d ms, fade-out %d ms\n",
                fullPath(motionPath).c_str(), motion->getMaxLength(), (double)motion->getFPS(),
                motion->getLoopDurationMSec(), motion->getFadeIn(), motion->getFadeOut());

    kinemo::MotionQueueManager queue;
    kinemo::UtSystem::setUserTimeMSec(MOTION_START_MSEC);
    queue.startMotion(motion, true);  // the queue deletes the motion when it has finished
    bool written = true;
    int frameNo = 0;
    for (long long time = MOTION_START_MSEC; !queue.isFinished(); time += MOTION_FRAME_MSEC, ++frameNo) {
        kinemo::UtSystem::setUserTimeMSec(time);
        // The host's own pose comes first in every frame (here the head at rest);
        // the motion blends over it with its fade weight.
        model.setParamFloat("PARAM_ANGLE_X", 0.0f);
        queue.updateParam(&model);
        const float angle = model.getParamFloat("PARAM_ANGLE_X");
        std::vector<std::uint8_t> frame = drawFrame(gl, model);
        char name[32];
        std::snprintf(name, sizeof(name), "motion_%02d.png", frameNo);
        const std::filesystem::path framePath = outputDir / name;
        if (!writePng(framePath, FRAME_SIZE, FRAME_SIZE, frame)) {
            written = false;
            continue;
        }
        std::printf("frame    %5lld ms, PARAM_ANGLE_X = %6.2f: %s\n", time - MOTION_START_MSEC, (double)angle,
                    fullPath(framePath).c_str());
    }
    kinemo::UtSystem::setUserTimeMSec(0);
    return written;
}

int runDemo(const std::filesystem::path& outputDir) {
    std::error_code error;
    std::filesystem::create_directories(outputDir, error);
    if (error) {
        std::fprintf(stderr, "cannot create %s: %s\n", outputDir.string().c_str(), error.message().c_str());
        return 1;
    }
    const std::filesystem::path modelPath = outputDir / "face.kmodel";
    if (!writeModelFile(modelPath)) return 1;

    HeadlessGL gl;
    if (!gl.open(FRAME_SIZE, FRAME_SIZE)) {
        std::fprintf(stderr, "no headless OpenGL ES 1 context: %s\n", gl.getErrorMessage().c_str());
        return 1;
    }
    std::printf("context  %s, %s\n", reinterpret_cast<const char*>(glGetString(GL_VERSION)),
                reinterpret_cast<const char*>(glGetString(GL_RENDERER)));

    KinemoModelAndroid* model =
        KinemoModelAndroid::loadModel(kinemo::LDString(modelPath.string().c_str(), nullptr));
    if (model == nullptr) {
        std::fprintf(stderr, "loading %s failed with result %u\n", modelPath.string().c_str(),
                     kinemo::Kinemo::getError());
        return 1;
    }
    std::vector<std::uint8_t> texture = kinemo::paintFaceTexture(TEXTURE_SIZE);
    unsigned int textureName = uploadTexture(*model, texture);
    const std::filesystem::path texturePath = outputDir / "face_texture.png";
    bool written = writePng(texturePath, TEXTURE_SIZE, TEXTURE_SIZE, straightAlpha(texture));
    if (written)
        std::printf("texture  %s (%d x %d, painted by the demo)\n", fullPath(texturePath).c_str(),
                    TEXTURE_SIZE, TEXTURE_SIZE);

    for (float angle : HEAD_ANGLES) {
        model->setParamFloat("PARAM_ANGLE_X", angle);
        std::vector<std::uint8_t> frame = drawFrame(gl, *model);
        const std::filesystem::path framePath = outputDir / frameName(angle);
        if (!writePng(framePath, FRAME_SIZE, FRAME_SIZE, frame)) {
            written = false;
            continue;
        }
        std::printf("frame    PARAM_ANGLE_X = %3g: %s\n", (double)angle, fullPath(framePath).c_str());
    }

    if (!playMotion(gl, *model, outputDir)) written = false;

    delete model;
    glDeleteTextures(1, &textureName);
    gl.close();
    if (!written) return 1;
    std::printf("The frames are in %s\n", fullPath(outputDir).c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // The first start of a process prints the banner.
    kinemo::Kinemo::init();
    std::printf("Kinemo %s (version number %d)\n", kinemo::Kinemo::getVersionStr(),
                kinemo::Kinemo::getVersionNo());
    std::fflush(stdout);
    const std::filesystem::path outputDir =
        (argc > 1) ? std::filesystem::path(argv[1]) : KINEMO_DEMO_OUTPUT_DIR;
    int status = runDemo(outputDir);
    std::fflush(stdout);
    kinemo::Kinemo::dispose();
    return status;
}
