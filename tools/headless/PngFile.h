#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kinemo {
namespace headless {

// 8-bit RGBA pictures in PNG files, through libpng. Pixels are 4 bytes
// (R, G, B, A), rows from the top of the picture down, as
// HeadlessGL::readPixels answers them and as textures are uploaded.
class PngFile {
public:
    // Writes width x height pixels (both at least 1; rgbaRows holds
    // width * height * 4 bytes) to path, replacing the file. Answers false and
    // sets *errorMessage (when not null) on a bad size or a write failure.
    static bool write(const std::string& path, int width, int height,
                      const std::vector<std::uint8_t>& rgbaRows, std::string* errorMessage);

    // Reads any PNG (palette, grey, 16-bit, with or without alpha) converted
    // to 8-bit RGBA. Answers false and sets *errorMessage (when not null) when
    // the file cannot be opened or is not a readable PNG; the outputs are
    // then unchanged.
    static bool read(const std::string& path, int* width, int* height, std::vector<std::uint8_t>* rgbaRows,
                     std::string* errorMessage);
};

}  // namespace headless
}  // namespace kinemo
