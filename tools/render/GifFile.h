#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct GifFileType;

namespace kinemo {
namespace tools {

// An animated GIF file written through libgif, frame by frame: every frame
// reduced to its own 256 colours (libgif's median cut, no dithering, so the
// same frames give the same file), shown for a fixed delay, looping forever.
class GifFile {
public:
    GifFile();
    // Closes a file still open.
    ~GifFile();

    GifFile(const GifFile&) = delete;
    GifFile& operator=(const GifFile&) = delete;

    // Starts the file at path for frames of width x height pixels, each shown
    // for delayCentiseconds. False with *message on failure.
    bool open(const std::string& path, int width, int height, int delayCentiseconds, std::string* message);
    // Adds a frame (width x height RGBA pixels, rows from the top; alpha is
    // ignored). False with *message on failure.
    bool add(const std::vector<std::uint8_t>& frame, std::string* message);
    // Ends the file. False with *message on failure; after a failure of any
    // step the file is incomplete, and the caller removes it.
    bool close(std::string* message);

private:
    GifFileType* gif;  // owned; null when not open
    int width;
    int height;
    int delay;
};

}  // namespace tools
}  // namespace kinemo
