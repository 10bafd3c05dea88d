#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/ToolRun.h"
#include "tools/headless/PngFile.h"
#include "tools/writer/DDTextureWriter.h"
#include "tools/writer/DeformerRecordWriter.h"
#include "tools/writer/FaceModelWriter.h"
#include "tools/writer/ModelRecordWriter.h"
#include "tools/writer/ModelWriter.h"

namespace kinemo {
namespace test {

// The demo's face puppet for the viewing tools: face.kmodel and its texture
// face.png (straight alpha, as image files hold it) written into folder.
inline void writeFacePuppet(const std::filesystem::path& folder, int textureSize = 128) {
    ModelWriter writer;
    writeFaceModel(writer, 10);
    writeBytes(folder / "face.kmodel", writer.bytes());
    std::vector<std::uint8_t> pixels = paintFaceTexture(textureSize);
    for (std::size_t i = 0; i + 3 < pixels.size(); i += 4) {
        const int alpha = pixels[i + 3];
        for (int c = 0; c < 3; ++c) {
            pixels[i + c] = alpha == 0 ? 0 : (std::uint8_t)((pixels[i + c] * 255 + alpha / 2) / alpha);
        }
    }
    headless::PngFile::write((folder / "face.png").string(), textureSize, textureSize, pixels, nullptr);
}

// A small puppet for blinking and hair, on a canvas of 100 x 100 units with a
// black texture 0 (ink.png): an eye, the square from (10, 10) to (40, 40), that
// shuts to a line at y = 25 as PARAM_EYE_L_OPEN goes from 1 to 0; and a strand,
// a bar 6 units wide and 40 long hanging from (70, 10), on a rotation
// deformer that PARAM_HAIR turns from -60 to 60 degrees. Written into folder as
// blink_hair.kmodel and ink.png.
inline void writeBlinkHairPuppet(const std::filesystem::path& folder) {
    DDTextureDesc eye;
    eye.name = "D_EYE";
    eye.pivots = {{"PARAM_EYE_L_OPEN", {0.0f, 1.0f}}};
    eye.drawOrders = {500, 500};
    eye.opacities = {1.0f, 1.0f};
    eye.indices = {0, 1, 2, 1, 3, 2};
    eye.keyForms = {{10, 25, 40, 25, 10, 25, 40, 25}, {10, 10, 40, 10, 10, 40, 40, 40}};
    eye.uvs = {0, 0, 1, 0, 0, 1, 1, 1};
    BDAffineDesc turn;
    turn.name = "D_HAIR_TURN";
    turn.pivots = {{"PARAM_HAIR", {-30.0f, 30.0f}}};
    turn.affines = {{70.0f, 10.0f, 1.0f, 1.0f, -60.0f}, {70.0f, 10.0f, 1.0f, 1.0f, 60.0f}};
    DDTextureDesc strand = eye;
    strand.name = "D_STRAND";
    strand.parent = "D_HAIR_TURN";
    strand.pivots = {};
    strand.drawOrders = {500};
    strand.opacities = {1.0f};
    strand.keyForms = {{-3, 0, 3, 0, -3, 40, 3, 40}};
    ModelImplDesc model;
    model.params = {{"PARAM_ANGLE_X", -30.0f, 30.0f, 0.0f},
                    {"PARAM_EYE_L_OPEN", 0.0f, 1.0f, 1.0f},
                    {"PARAM_EYE_R_OPEN", 0.0f, 1.0f, 1.0f},
                    {"PARAM_HAIR", -30.0f, 30.0f, 0.0f}};
    PartsDataDesc part;
    part.name = "PARTS_ALL";
    part.deformers = {bdAffine(turn, 10)};
    part.drawables = {ddTexture(eye, 10), ddTexture(strand, 10)};
    model.parts = {part};
    model.canvasWidth = model.canvasHeight = 100;
    ModelWriter writer;
    writeModelFile(writer, model, 10);
    writeBytes(folder / "blink_hair.kmodel", writer.bytes());
    std::vector<std::uint8_t> ink(4 * 4 * 4, 0);
    for (std::size_t i = 3; i < ink.size(); i += 4) ink[i] = 255;
    headless::PngFile::write((folder / "ink.png").string(), 4, 4, ink, nullptr);
}

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // RGBA rows from the top
};

inline Picture readPicture(const std::filesystem::path& path) {
    Picture picture;
    headless::PngFile::read(path.string(), &picture.width, &picture.height, &picture.pixels, nullptr);
    return picture;
}

// Where the face puppet's nose is, as the mean x (pixels from the left) of the
// pixels clearly darker than the skin in the band of rows that holds only the
// nose (0.50 ... 0.545 of the height, inside the outline) of a square frame
// that shows the whole canvas; -1 when there are none. The nose moves with the
// middle of the warp grid, furthest of all features, as the head turns.
inline double noseCentreX(const Picture& picture) {
    double sum = 0.0;
    long count = 0;
    for (int y = picture.height * 50 / 100; y < picture.height * 545 / 1000; ++y) {
        for (int x = picture.width / 4; x < picture.width * 3 / 4; ++x) {
            const std::uint8_t* pixel = &picture.pixels[((std::size_t)y * picture.width + x) * 4];
            if (pixel[0] + pixel[1] + pixel[2] < 560) {
                sum += x;
                ++count;
            }
        }
    }
    return count > 0 ? sum / (double)count : -1.0;
}

// The dark pixels (red below 128) of the picture inside the rectangle of
// fractions (left, top) ... (right, bottom) of its size.
inline int darkPixelsIn(const Picture& picture, double left, double top, double right, double bottom) {
    int count = 0;
    for (int y = (int)(top * picture.height); y < (int)(bottom * picture.height); ++y) {
        for (int x = (int)(left * picture.width); x < (int)(right * picture.width); ++x) {
            count += picture.pixels[((std::size_t)y * picture.width + x) * 4] < 128;
        }
    }
    return count;
}

// Mean x of the dark pixels inside that rectangle, in pixels; -1 when none.
inline double darkCentreXIn(const Picture& picture, double left, double top, double right, double bottom) {
    double sum = 0.0;
    int count = 0;
    for (int y = (int)(top * picture.height); y < (int)(bottom * picture.height); ++y) {
        for (int x = (int)(left * picture.width); x < (int)(right * picture.width); ++x) {
            if (picture.pixels[((std::size_t)y * picture.width + x) * 4] < 128) {
                sum += x;
                ++count;
            }
        }
    }
    return count > 0 ? sum / count : -1.0;
}

}  // namespace test
}  // namespace kinemo
