/*
 * Writes an animated GIF through libgif as a stream: open writes the header and the looping
 * extension, add quantizes a frame and appends it, and close finishes the file. The open handle is
 * the state they share: add refuses to run without it, while close then has nothing to do and
 * succeeds. One object writes one file at a time, so close comes before another open.
 */
#include "tools/render/GifFile.h"

#include <gif_lib.h>

namespace kinemo {
namespace tools {

namespace {

const int COLOUR_COUNT = 256;

std::string gifError(int code) {
    const char* text = GifErrorString(code);
    return text != nullptr ? text : "unknown GIF error " + std::to_string(code);
}

// The application extension that makes viewers loop the animation forever.
bool putLoopForever(GifFileType* gif) {
    static const GifByteType NETSCAPE[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
    static const GifByteType LOOP_FOREVER[] = {1, 0, 0};
    return EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
           EGifPutExtensionBlock(gif, sizeof(NETSCAPE), NETSCAPE) == GIF_OK &&
           EGifPutExtensionBlock(gif, sizeof(LOOP_FOREVER), LOOP_FOREVER) == GIF_OK &&
           EGifPutExtensionTrailer(gif) == GIF_OK;
}

bool putFrame(GifFileType* gif, int width, int height, const std::vector<std::uint8_t>& frame, int delay) {
    const std::size_t count = (std::size_t)width * height;
    std::vector<GifByteType> red(count), green(count), blue(count), indices(count);
    for (std::size_t i = 0; i < count; ++i) {
        red[i] = frame[4 * i];
        green[i] = frame[4 * i + 1];
        blue[i] = frame[4 * i + 2];
    }
    int mapSize = COLOUR_COUNT;
    GifColorType colours[COLOUR_COUNT] = {};
    if (GifQuantizeBuffer((unsigned)width, (unsigned)height, &mapSize, red.data(), green.data(), blue.data(),
                          indices.data(), colours) != GIF_OK) {
        return false;
    }
    GraphicsControlBlock control = {};
    // A frame covers the whole screen without transparency, so the picture before it can be left
    // in place. The delay counts in hundredths of a second.
    control.DisposalMode = DISPOSE_DO_NOT;
    control.UserInputFlag = false;
    control.DelayTime = delay;
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType extension[4];
    EGifGCBToExtension(&control, extension);
    // This extension applies to the image that follows it, so it goes before the image descriptor.
    if (EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, sizeof(extension), extension) != GIF_OK) return false;

    // The map is made with all 256 entries rather than mapSize, since libgif accepts only powers
    // of two as a map size; entries the quantizer did not fill stay black from the zero
    // initialisation.
    ColorMapObject* map = GifMakeMapObject(COLOUR_COUNT, colours);
    if (map == nullptr) return false;
    bool ok = EGifPutImageDesc(gif, 0, 0, width, height, false, map) == GIF_OK;
    for (int y = 0; ok && y < height; ++y)
        ok = EGifPutLine(gif, &indices[(std::size_t)y * width], width) == GIF_OK;
    GifFreeMapObject(map);
    return ok;
}

}  // namespace

GifFile::GifFile() : gif(nullptr), width(0), height(0), delay(0) {}

GifFile::~GifFile() {
    if (gif != nullptr) {
        int error = 0;
        // A destructor has nowhere to report a failure; callers who need the result call close
        // first.
        EGifCloseFile(gif, &error);
    }
}

bool GifFile::open(const std::string& path, int frameWidth, int frameHeight, int delayCentiseconds,
                   std::string* message) {
    int error = 0;
    gif = EGifOpenFileName(path.c_str(), false, &error);
    if (gif == nullptr) {
        *message = gifError(error);
        return false;
    }
    width = frameWidth;
    height = frameHeight;
    delay = delayCentiseconds;
    // Extensions belong to GIF89a, and the version has to be chosen before the screen descriptor,
    // which writes the file header.
    EGifSetGifVersion(gif, true);
    if (EGifPutScreenDesc(gif, width, height, 8, 0, nullptr) != GIF_OK || !putLoopForever(gif)) {
        *message = gifError(gif->Error);
        return false;
    }
    return true;
}

bool GifFile::add(const std::vector<std::uint8_t>& frame, std::string* message) {
    if (gif == nullptr || !putFrame(gif, width, height, frame, delay)) {
        *message = gif != nullptr ? gifError(gif->Error) : "the GIF file is not open";
        return false;
    }
    return true;
}

bool GifFile::close(std::string* message) {
    if (gif == nullptr) return true;
    int error = 0;
    const int result = EGifCloseFile(gif, &error);
    // Cleared whatever the result, so neither the destructor nor another call closes the handle
    // twice.
    gif = nullptr;
    if (result != GIF_OK) {
        *message = gifError(error);
        return false;
    }
    return true;
}

}  // namespace tools
}  // namespace kinemo
