/*
 * Writes and reads PNG files through libpng's simplified png_image interface, with 8-bit RGBA rows
 * from the top down in memory. Both directions share one size limit and report failure by
 * answering false, with a message if the caller asked for one.
 */
#include "tools/headless/PngFile.h"

#include <png.h>

#include <cstring>

namespace kinemo {
namespace headless {

namespace {

// Largest picture accepted in either direction: 1 GiB of RGBA pixels.
constexpr std::uint64_t MAX_PICTURE_BYTES = std::uint64_t(1) << 30;

void setError(std::string* errorMessage, const std::string& message) {
    if (errorMessage != nullptr) {
        *errorMessage = message;
    }
}

// Works in 64 bits because 40000 x 40000 pixels already need 6.4 billion bytes, more than 32 bits
// hold.
std::uint64_t pictureBytes(std::uint64_t width, std::uint64_t height) {
    return width * height * 4;
}

}  // namespace

bool PngFile::write(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgbaRows,
                    std::string* errorMessage) {
    // The sign test comes first, as a negative int would turn into a huge unsigned value. The size
    // limit also keeps the row stride below within 32 bits.
    if (width < 1 || height < 1 || pictureBytes(width, height) > MAX_PICTURE_BYTES) {
        setError(errorMessage, "bad picture size for " + path);
        return false;
    }
    if (rgbaRows.size() != pictureBytes(width, height)) {
        setError(errorMessage, "pixel buffer does not hold width x height RGBA pixels for " + path);
        return false;
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    const png_int_32 rowStride = width * 4;
    if (!png_image_write_to_file(&image, path.c_str(), 0, rgbaRows.data(), rowStride, nullptr)) {
        setError(errorMessage, "cannot write " + path + ": " + image.message);
        png_image_free(&image);
        return false;
    }
    return true;
}

bool PngFile::read(const std::string& path, int* width, int* height, std::vector<std::uint8_t>* rgbaRows,
                   std::string* errorMessage) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        setError(errorMessage, "cannot read " + path + ": " + image.message);
        png_image_free(&image);
        return false;
    }
    // The header alone gives the size, so an oversized picture is refused before its pixels are
    // allocated.
    const std::uint64_t byteCount = pictureBytes(image.width, image.height);
    if (image.width < 1 || image.height < 1 || byteCount > MAX_PICTURE_BYTES) {
        setError(errorMessage, "picture too large in " + path);
        png_image_free(&image);
        return false;
    }
    // Set between the two read calls, this makes libpng convert other layouts, such as grey or
    // palette pictures, to RGBA.
    image.format = PNG_FORMAT_RGBA;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(byteCount));
    const png_int_32 rowStride = static_cast<png_int_32>(image.width * 4);
    if (!png_image_finish_read(&image, nullptr, pixels.data(), rowStride, nullptr)) {
        setError(errorMessage, "cannot decode " + path + ": " + image.message);
        png_image_free(&image);
        return false;
    }
    *width = static_cast<int>(image.width);
    *height = static_cast<int>(image.height);
    // The outputs are assigned only after decoding has succeeded, so a failed read leaves the
    // caller's values as they were.
    rgbaRows->swap(pixels);
    return true;
}

}  // namespace headless
}  // namespace kinemo
