#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tools/common/ToolLibrary.h"
#include "tools/player/PlayerArguments.h"

namespace kinemo {

class KinemoModelAndroid;

namespace tools {

// A model as the viewing tools play it: loaded with its textures (PNG files),
// its parameters set each frame from the command line, and drawn with the
// host bridge's projection (the canvas width fills the view, y down, one
// canvas unit the same size on both axes) on an opaque white background.
//
// Loading and checking come first and need no GL context (loadModel,
// readTexture, definesParameter); uploadTextures and draw need the GL context
// current. Errors come back as text that names the input.
class ModelPlayer {
public:
    // A texture read from a PNG file, for one texture number of the model.
    struct Texture {
        int textureNo = 0;
        std::string path;
        int width = 0;
        int height = 0;
        std::vector<std::uint8_t> pixels;  // RGBA rows from the top
        unsigned int glName = 0;           // 0 until uploaded
    };

    explicit ModelPlayer(ToolLibrary& library);
    ~ModelPlayer();

    ModelPlayer(const ModelPlayer&) = delete;
    ModelPlayer& operator=(const ModelPlayer&) = delete;

    // Loads the model file at path; false with *error naming the file and the
    // loader's code and reason.
    bool loadModel(const std::string& path, std::string* error);

    // Reads the PNG file at path for textureNo; with premultiply its colours
    // are multiplied by its alpha. False with *error naming the file.
    bool readTexture(int textureNo, const std::string& path, bool premultiply, std::string* error);
    // readTexture for each texture of the command line; false with *error
    // ("--texture NO: ...") for the first that fails.
    bool readTextures(const std::vector<PlayerArguments::TextureArgument>& textures, bool premultiply,
                      std::string* error);

    // Whether the model's file defines a parameter of that name.
    bool definesParameter(const std::string& name) const;
    // The range of the parameter of that name the model's file defines; false
    // when it defines none.
    bool parameterRange(const std::string& name, float* minValue, float* maxValue) const;

    // Uploads every texture read and binds it to its texture number (GL
    // context current).
    void uploadTextures();

    // Sets the model's premultiplied-alpha mode.
    void setPremultipliedAlpha(bool premultiplied);
    bool isPremultipliedAlpha() const;

    // The model (owned by the player); null before loadModel succeeded.
    KinemoModelAndroid* getModel() { return model; }

    // The model's update, then the frame drawn into the current GL surface of
    // width x height pixels. Answers the time the update took, in milliseconds.
    double updateAndDraw(int width, int height);

    // The library's lines printed since the last call (for example the
    // missing-parent message of a frame), each ending with a line break.
    std::string takeLog() { return library.takeLog(); }

private:
    ToolLibrary& library;
    KinemoModelAndroid* model;  // owned
    struct Parameter {
        std::string name;
        float minValue;
        float maxValue;
    };
    std::vector<Parameter> parameters;  // as the model's file defines them
    std::vector<Texture> textures;
};

}  // namespace tools
}  // namespace kinemo
