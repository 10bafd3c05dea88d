/*
 * Turns the texts of command-line options into checked values. Two strict number parsers do the
 * groundwork: they accept a text only when the whole of it is a usable number, and the option
 * parsers split at a separator and hand them the pieces. Failures come back as false with a
 * message quoting the text or naming the texture number. ParamSetting::valueAt later spreads a
 * parsed sweep over the frames.
 */
#include "tools/player/PlayerArguments.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace kinemo {
namespace tools {

namespace {

bool parseWhole(const std::string& text, long minValue, long maxValue, long* value) {
    // Without this check strtol would read an empty text as 0 and accept a leading sign or space.
    if (text.empty() || text[0] == '+' || text[0] == '-' || text[0] == ' ') return false;
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so an old value would reject
    // a good number.
    errno = 0;
    const long number = std::strtol(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || number < minValue || number > maxValue) return false;
    *value = number;
    return true;
}

bool parseNumber(const std::string& text, float* value) {
    if (text.empty() || text[0] == ' ') return false;
    char* end = nullptr;
    const float number = std::strtof(text.c_str(), &end);
    // Refuses trailing characters as well as "nan", "inf" and numbers too large for a float, such
    // as 1e99, which strtof turns into infinity.
    if (*end != '\0' || !std::isfinite(number)) return false;
    *value = number;
    return true;
}

}  // namespace

bool PlayerArguments::parseTextures(const std::vector<std::string>& texts,
                                    std::vector<TextureArgument>* textures, std::string* message) {
    textures->clear();
    for (const std::string& text : texts) {
        TextureArgument texture;
        std::string problem;
        if (!parseTexture(text, &texture.number, &texture.path, &problem)) {
            *message = "--texture: " + problem;
            return false;
        }
        // Compares the parsed numbers, not the texts, so "1=a.png" and "01=b.png" clash.
        for (const TextureArgument& earlier : *textures) {
            if (earlier.number == texture.number) {
                *message = "--texture " + std::to_string(texture.number) + ": given twice";
                return false;
            }
        }
        textures->push_back(texture);
    }
    return true;
}

bool PlayerArguments::parseTexture(const std::string& text, int* textureNo, std::string* path,
                                   std::string* message) {
    // The first '=' splits, so the file name may contain more of them: "3=a=b.png" is number 3 and
    // file "a=b.png".
    const std::size_t equals = text.find('=');
    long number = 0;
    if (equals == std::string::npos || equals + 1 == text.size() ||
        !parseWhole(text.substr(0, equals), 0, 65535, &number)) {
        *message = "\"" + text + "\" is not NO=FILE.png (a texture number 0 ... 65535 and a PNG file)";
        return false;
    }
    *textureNo = (int)number;
    *path = text.substr(equals + 1);
    return true;
}

bool PlayerArguments::parseSize(const std::string& text, int maxSide, int* width, int* height,
                                std::string* message) {
    const std::size_t cross = text.find('x');
    long w = 0, h = 0;
    if (cross == std::string::npos || !parseWhole(text.substr(0, cross), 1, maxSide, &w) ||
        !parseWhole(text.substr(cross + 1), 1, maxSide, &h)) {
        *message =
            "\"" + text + "\" is not WxH (width and height 1 ... " + std::to_string(maxSide) + " pixels)";
        return false;
    }
    *width = (int)w;
    *height = (int)h;
    return true;
}

bool PlayerArguments::parseParam(const std::string& text, ParamSetting* setting, std::string* message) {
    const std::size_t equals = text.find('=');
    bool ok = equals != std::string::npos && equals > 0;
    if (ok) {
        setting->name = text.substr(0, equals);
        const std::string value = text.substr(equals + 1);
        const std::size_t colon = value.find(':');
        if (colon == std::string::npos) {
            ok = parseNumber(value, &setting->from);
            setting->to = setting->from;
        } else {
            ok = parseNumber(value.substr(0, colon), &setting->from) &&
                 parseNumber(value.substr(colon + 1), &setting->to);
        }
    }
    if (!ok) *message = "\"" + text + "\" is not NAME=VALUE or NAME=FROM:TO (finite numbers)";
    return ok;
}

float PlayerArguments::ParamSetting::valueAt(int k, int count) const {
    // A single frame would divide by count - 1 = 0. For -30 to 30 over 5 frames, frame 1 gets -30
    // + 60 * 1 / 4 = -15 and frame 4 gets 30.
    if (count <= 1) return from;
    return from + (to - from) * (float)k / (float)(count - 1);
}

}  // namespace tools
}  // namespace kinemo
