#pragma once

#include <cstdint>
#include <vector>

namespace kinemo {
namespace tools {

// All frames of a run in one picture: thumbnails in rows, left to right and
// top to bottom in frame order, on a dark grey ground.
//
// Layout: frames of width x height pixels shrink by the whole factor
// f = ceil(width / MAX_CELL_WIDTH) (1 for frames up to MAX_CELL_WIDTH wide),
// each thumbnail pixel the rounded mean of its f x f frame pixels; a cell is
// width / f x height / f pixels (rounded down). ceil(sqrt(count)) cells a row;
// GAP pixels of ground around every cell. Cell k starts at
// x = GAP + (k % columns) (cellWidth + GAP), y = GAP + (k / columns) (cellHeight + GAP).
class ContactSheet {
public:
    static constexpr int MAX_CELL_WIDTH = 256;
    static constexpr int GAP = 4;
    static constexpr std::uint8_t GROUND = 64;  // red, green and blue of the ground; opaque

    // Starts a sheet for count frames of width x height pixels.
    ContactSheet(int width, int height, int count);

    // Puts frame k (RGBA rows from the top, width x height pixels) in its cell.
    void place(int k, const std::vector<std::uint8_t>& frame);

    int getWidth() const { return sheetWidth; }
    int getHeight() const { return sheetHeight; }
    // RGBA rows from the top.
    const std::vector<std::uint8_t>& getPixels() const { return pixels; }

private:
    int frameWidth, frameHeight;
    int factor;
    int cellWidth, cellHeight;
    int columns;
    int sheetWidth, sheetHeight;
    std::vector<std::uint8_t> pixels;
};

}  // namespace tools
}  // namespace kinemo
