// Writes the sample puppet for the Java sample: the face model (a face mesh on
// a warp deformer keyed on "PARAM_ANGLE_X") and its texture as a PNG file with
// straight alpha, as the sample's host decodes textures and the bridge draws
// them (premultiplied alpha off).
//
//   kinemo_sample_puppet OUTPUT_DIR     writes OUTPUT_DIR/face.kmodel and face_texture.png

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "tools/headless/PngFile.h"
#include "tools/writer/FaceModelWriter.h"
#include "tools/writer/ModelWriter.h"

namespace {

const int TEXTURE_SIZE = 256;

// The painted texture holds premultiplied colours; a PNG file holds straight ones.
std::vector<std::uint8_t> straightAlpha(std::vector<std::uint8_t> pixels) {
    for (std::size_t i = 0; i + 3 < pixels.size(); i += 4) {
        const int alpha = pixels[i + 3];
        for (int channel = 0; channel < 3; ++channel) {
            pixels[i + channel] =
                alpha == 0 ? 0 : static_cast<std::uint8_t>((pixels[i + channel] * 255 + alpha / 2) / alpha);
        }
    }
    return pixels;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: kinemo_sample_puppet OUTPUT_DIR\n");
        return 2;
    }
    const std::filesystem::path outputDir(argv[1]);
    std::error_code error;
    std::filesystem::create_directories(outputDir, error);
    if (error) {
        std::fprintf(stderr, "cannot create %s: %s\n", argv[1], error.message().c_str());
        return 1;
    }

    kinemo::ModelWriter writer;
    kinemo::writeFaceModel(writer);
    const std::string modelPath = (outputDir / "face.kmodel").string();
    if (!writer.ok() || !writer.saveTo(modelPath)) {
        std::fprintf(stderr, "cannot write %s %s\n", modelPath.c_str(), writer.errorMessage().c_str());
        return 1;
    }

    const std::string texturePath = (outputDir / "face_texture.png").string();
    std::string message;
    if (!kinemo::headless::PngFile::write(texturePath, TEXTURE_SIZE, TEXTURE_SIZE,
                                          straightAlpha(kinemo::paintFaceTexture(TEXTURE_SIZE)), &message)) {
        std::fprintf(stderr, "cannot write %s: %s\n", texturePath.c_str(), message.c_str());
        return 1;
    }
    std::printf("sample puppet: %s (%d bytes), %s (%d x %d)\n", modelPath.c_str(), writer.getSize(),
                texturePath.c_str(), TEXTURE_SIZE, TEXTURE_SIZE);
    return 0;
}
