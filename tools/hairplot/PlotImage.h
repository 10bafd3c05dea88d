#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kinemo {
namespace hairplot {

// An RGB colour, 8 bits a channel.
struct Colour {
    std::uint8_t r, g, b;
};

// A small RGBA raster for line plots: pixels, lines and text in a built-in 5 x 7
// capital font (digits, A-Z and " +-./"; other characters draw as blanks).
// Coordinates are pixels from the top-left corner; whatever falls outside the
// picture is clipped.
class PlotImage {
public:
    PlotImage(int width, int height, Colour background);

    int getWidth() const { return width; }
    int getHeight() const { return height; }
    const std::vector<std::uint8_t>& getPixels() const { return pixels; }

    void setPixel(int x, int y, Colour colour);
    // A line one pixel wide from (x0, y0) to (x1, y1), both ends included.
    void drawLine(int x0, int y0, int x1, int y1, Colour colour);
    // Text with its top-left corner at (x, y), each font pixel scale x scale.
    void drawText(int x, int y, const std::string& text, Colour colour, int scale);
    // Width in pixels that drawText takes for text.
    static int textWidth(const std::string& text, int scale);

private:
    int width;
    int height;
    std::vector<std::uint8_t> pixels;  // width x height x 4 bytes, rows from the top
};

}  // namespace hairplot
}  // namespace kinemo
