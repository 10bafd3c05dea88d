/*
 * Loads a model file, lists the parameters it defines, decodes PNG files into memory and draws the
 * model through OpenGL ES 1. A caller loads the model and reads the textures first, then makes a
 * GL context current, uploads, and calls updateAndDraw once a frame. The parameter list comes from
 * the loaded model, so name and range lookups find nothing before a load has succeeded. The model
 * learns its GL texture names in uploadTextures alone, so a model loaded later needs that call
 * again.
 */
#include "tools/player/ModelPlayer.h"

#include <GLES/gl.h>

#include <chrono>

#include "kinemo/id/ParamID.h"
#include "kinemo/model/KinemoModelAndroid.h"
#include "kinemo/model/ModelImpl.h"
#include "kinemo/model/ParamDefFloat.h"
#include "kinemo/model/ParamDefSet.h"
#include "kinemo/type/LDVector.h"
#include "tools/common/InputFile.h"
#include "tools/headless/PngFile.h"

namespace kinemo {
namespace tools {

ModelPlayer::ModelPlayer(ToolLibrary& library) : library(library), model(nullptr) {}

ModelPlayer::~ModelPlayer() {
    delete model;
    for (Texture& texture : textures) {
        // A name of 0 marks a texture that was never uploaded, so this loop makes no GL call for a
        // player that stopped before uploadTextures.
        if (texture.glName != 0) glDeleteTextures(1, &texture.glName);
    }
}

bool ModelPlayer::loadModel(const std::string& path, std::string* error) {
    std::vector<std::uint8_t> bytes;
    std::string message;
    if (!InputFile::read(path, &bytes, &message)) {
        *error = path + ": cannot read the model: " + message;
        return false;
    }
    // The file is loaded into a fresh model, so a failure leaves the earlier model and its
    // parameter list as they were.
    KinemoModelAndroid* loaded = new KinemoModelAndroid();
    ToolLibrary::LoadReport report = library.load(*loaded, bytes);
    if (report.code != 0) {
        delete loaded;
        *error = path + ": the model does not load: " + std::to_string(report.code) + " (" +
                 ToolLibrary::describeLoadCode(report.code) + "): " + report.reason;
        return false;
    }
    delete model;
    model = loaded;
    parameters.clear();
    ParamDefSet* definitions = model->getModelImpl()->getParamDefSet();
    LDVector<ParamDefFloat*>* list = definitions != nullptr ? definitions->getParamDefList() : nullptr;
    for (int i = 0; list != nullptr && i < list->size(); ++i) {
        ParamDefFloat* definition = (*list)[i];
        if (definition != nullptr && definition->getParamID() != nullptr) {
            parameters.push_back(
                {definition->getParamID()->c_str(), definition->getMinValue(), definition->getMaxValue()});
        }
    }
    return true;
}

bool ModelPlayer::readTextures(const std::vector<PlayerArguments::TextureArgument>& textures,
                               bool premultiply, std::string* error) {
    std::string message;
    for (const PlayerArguments::TextureArgument& texture : textures) {
        if (!readTexture(texture.number, texture.path, premultiply, &message)) {
            *error = "--texture " + std::to_string(texture.number) + ": " + message;
            return false;
        }
    }
    return true;
}

bool ModelPlayer::readTexture(int textureNo, const std::string& path, bool premultiply, std::string* error) {
    Texture texture;
    texture.textureNo = textureNo;
    texture.path = path;
    std::string message;
    if (!headless::PngFile::read(path, &texture.width, &texture.height, &texture.pixels, &message)) {
        *error = path + ": not a readable PNG file: " + message;
        return false;
    }
    if (premultiply) {
        // Adding 127 before the division rounds to the nearest level: colour 100 at alpha 50 gives
        // (5000 + 127) / 255 = 20, where plain division would give 19. Alpha 255 leaves a colour
        // unchanged and alpha 0 makes it 0.
        for (std::size_t i = 0; i + 3 < texture.pixels.size(); i += 4) {
            const unsigned alpha = texture.pixels[i + 3];
            for (int channel = 0; channel < 3; ++channel) {
                texture.pixels[i + channel] =
                    (std::uint8_t)((texture.pixels[i + channel] * alpha + 127) / 255);
            }
        }
    }
    textures.push_back(std::move(texture));
    return true;
}

bool ModelPlayer::definesParameter(const std::string& name) const {
    float minValue, maxValue;
    return parameterRange(name, &minValue, &maxValue);
}

bool ModelPlayer::parameterRange(const std::string& name, float* minValue, float* maxValue) const {
    // The model's lookups find the last definition of a name.
    for (auto parameter = parameters.rbegin(); parameter != parameters.rend(); ++parameter) {
        if (parameter->name == name) {
            *minValue = parameter->minValue;
            *maxValue = parameter->maxValue;
            return true;
        }
    }
    return false;
}

void ModelPlayer::uploadTextures() {
    for (Texture& texture : textures) {
        if (texture.glName == 0) glGenTextures(1, &texture.glName);
        glBindTexture(GL_TEXTURE_2D, texture.glName);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, texture.width, texture.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     texture.pixels.data());
        // Just level 0 is uploaded, while GL's default minifying filter expects mipmaps; without
        // this line the texture would count as incomplete and not be applied.
        glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        if (model != nullptr) model->setTexture(texture.textureNo, texture.glName);
    }
}

void ModelPlayer::setPremultipliedAlpha(bool premultiplied) {
    if (model != nullptr) model->setPremultipliedAlpha(premultiplied);
}

bool ModelPlayer::isPremultipliedAlpha() const {
    return model != nullptr && model->isPremultipliedAlpha();
}

// Needs a loaded model and a width above 0, which divides in the projection. The time covers the
// model's update alone, not the GL calls that follow.
double ModelPlayer::updateAndDraw(int width, int height) {
    const auto start = std::chrono::steady_clock::now();
    model->update();
    const double updateMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    const float canvasWidth = model->getCanvasWidth();
    // Passing the larger value as bottom makes y grow downwards. A canvas 1000 units wide in a
    // view of 400 x 600 pixels gets a height of 1000 * 600 / 400 = 1500 units, so one unit is 0.4
    // pixels on both axes.
    glOrthof(0.0f, canvasWidth, canvasWidth * (float)height / (float)width, 0.0f, 0.5f, -0.5f);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    model->draw();
    return updateMs;
}

}  // namespace tools
}  // namespace kinemo
