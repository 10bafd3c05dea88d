// Compares two frames pixel by pixel:
//   kinemo_frame_compare <expected.png> <actual.png>
// Exits 0 when both have the same size and every channel of every pixel is
// equal, 1 otherwise, saying how many pixels differ and by how much. An
// expected frame of a single colour fails too: it shows nothing was drawn.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/headless/PngFile.h"

using kinemo::headless::PngFile;

namespace {

struct Frame {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;
};

bool readFrame(const char* path, Frame* frame) {
    std::string message;
    if (PngFile::read(path, &frame->width, &frame->height, &frame->pixels, &message)) return true;
    std::fprintf(stderr, "cannot read %s: %s\n", path, message.c_str());
    return false;
}

bool isOneColour(const Frame& frame) {
    for (std::size_t i = 4; i < frame.pixels.size(); ++i) {
        if (frame.pixels[i] != frame.pixels[i % 4]) return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <expected.png> <actual.png>\n", argv[0]);
        return 2;
    }
    Frame expected;
    Frame actual;
    if (!readFrame(argv[1], &expected) || !readFrame(argv[2], &actual)) return 1;
    if (expected.width != actual.width || expected.height != actual.height) {
        std::fprintf(stderr, "sizes differ: %d x %d expected, %d x %d drawn\n", expected.width,
                     expected.height, actual.width, actual.height);
        return 1;
    }
    if (isOneColour(expected)) {
        std::fprintf(stderr, "%s is a single colour: nothing was drawn\n", argv[1]);
        return 1;
    }
    int differingPixels = 0;
    int largestDifference = 0;
    for (std::size_t pixel = 0; pixel < expected.pixels.size(); pixel += 4) {
        int pixelDifference = 0;
        for (int channel = 0; channel < 4; ++channel) {
            pixelDifference = std::max(
                pixelDifference, std::abs(expected.pixels[pixel + channel] - actual.pixels[pixel + channel]));
        }
        if (pixelDifference > 0) ++differingPixels;
        largestDifference = std::max(largestDifference, pixelDifference);
    }
    if (differingPixels > 0) {
        std::fprintf(stderr, "%d of %d pixels differ, by up to %d\n", differingPixels,
                     expected.width * expected.height, largestDifference);
        return 1;
    }
    std::printf("%d x %d pixels equal\n", expected.width, expected.height);
    return 0;
}
