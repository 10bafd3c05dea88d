// The Kinemo demo: starts the library and shows which version runs, writes a
// small puppet with the model writer (a face mesh on a warp deformer keyed on
// "PARAM_ANGLE_X", with a texture painted here), loads it as a host does and
// draws it into a headless OpenGL ES 1 pbuffer with the head turned to -30, 0
// and 30. Writes the model file, its texture and the three frames as PNG files.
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
#include "kinemo/type/LDString.h"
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
// downward, white background.
std::vector<std::uint8_t> drawFrame(HeadlessGL& gl, KinemoModelAndroid& model, float angle) {
    model.setParamFloat("PARAM_ANGLE_X", angle);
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
        std::vector<std::uint8_t> frame = drawFrame(gl, *model, angle);
        const std::filesystem::path framePath = outputDir / frameName(angle);
        if (!writePng(framePath, FRAME_SIZE, FRAME_SIZE, frame)) {
            written = false;
            continue;
        }
        std::printf("frame    PARAM_ANGLE_X = %3g: %s\n", (double)angle, fullPath(framePath).c_str());
    }

    delete model;
    glDeleteTextures(1, &textureName);
    gl.close();
    if (!written) return 1;
    std::printf("The three frames are in %s\n", fullPath(outputDir).c_str());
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
