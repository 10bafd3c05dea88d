#pragma once

#include <string>
#include <vector>

namespace kinemo {
namespace tools {

// Parsers of the viewing tools' option values. Each answers false with *message
// saying what the value should look like.
class PlayerArguments {
public:
    // "NO=FILE.png": a texture number (0 or more) and a file.
    static bool parseTexture(const std::string& text, int* textureNo, std::string* path,
                             std::string* message);

    // A texture of the command line: its number and its file.
    struct TextureArgument {
        int number = 0;
        std::string path;
    };
    // Every "--texture NO=FILE.png" given, in order; false with *message
    // ("--texture: ..." or "--texture NO: given twice") for a bad one or a
    // number given twice.
    static bool parseTextures(const std::vector<std::string>& texts, std::vector<TextureArgument>* textures,
                              std::string* message);

    // "WxH": both 1 ... maxSide pixels.
    static bool parseSize(const std::string& text, int maxSide, int* width, int* height,
                          std::string* message);

    // A parameter setting: "NAME=VALUE" (from equals to) or "NAME=FROM:TO",
    // swept over the frames.
    struct ParamSetting {
        std::string name;
        float from = 0.0f;
        float to = 0.0f;
        // The value at frame k of count: from + (to - from) k / (count - 1); from
        // for a single frame.
        float valueAt(int k, int count) const;
    };
    static bool parseParam(const std::string& text, ParamSetting* setting, std::string* message);
};

}  // namespace tools
}  // namespace kinemo
