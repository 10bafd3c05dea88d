/*
 * Shrinks frames by averaging blocks of pixels and places them as a grid in one RGBA image. The
 * constructor fixes the layout and paints the ground; place then overwrites one cell per call, in
 * whatever order, for k from 0 to count - 1 and a frame of the size given at construction.
 */
#include "tools/render/ContactSheet.h"

#include <algorithm>
#include <cmath>

namespace kinemo {
namespace tools {

ContactSheet::ContactSheet(int width, int height, int count) : frameWidth(width), frameHeight(height) {
    // Rounds up: a width of 640 gives (640 + 255) / 256 = 3 and cells 213 wide, so the last frame
    // column is left out of the thumbnail.
    factor = std::max(1, (width + MAX_CELL_WIDTH - 1) / MAX_CELL_WIDTH);
    cellWidth = std::max(1, width / factor);
    cellHeight = std::max(1, height / factor);
    columns = std::max(1, (int)std::ceil(std::sqrt((double)count)));
    // sqrt of a perfect square may come out a little above it.
    while (columns > 1 && (columns - 1) * (columns - 1) >= count) --columns;
    const int rows = std::max(1, (count + columns - 1) / columns);
    sheetWidth = GAP + columns * (cellWidth + GAP);
    sheetHeight = GAP + rows * (cellHeight + GAP);
    pixels.assign((std::size_t)sheetWidth * sheetHeight * 4, GROUND);
    for (std::size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;
}

void ContactSheet::place(int k, const std::vector<std::uint8_t>& frame) {
    const int left = GAP + (k % columns) * (cellWidth + GAP);
    const int top = GAP + (k / columns) * (cellHeight + GAP);
    const unsigned area = (unsigned)(factor * factor);
    for (int y = 0; y < cellHeight; ++y) {
        for (int x = 0; x < cellWidth; ++x) {
            unsigned sums[4] = {0, 0, 0, 0};
            for (int dy = 0; dy < factor; ++dy) {
                const std::uint8_t* row =
                    &frame[((std::size_t)(y * factor + dy) * frameWidth + x * factor) * 4];
                for (int dx = 0; dx < factor; ++dx) {
                    for (int c = 0; c < 4; ++c) sums[c] += row[dx * 4 + c];
                }
            }
            std::uint8_t* out = &pixels[((std::size_t)(top + y) * sheetWidth + left + x) * 4];
            // Adding half the area rounds to the nearest level: with factor 3 a sum of 1205 gives
            // (1205 + 4) / 9 = 134, not 133.
            for (int c = 0; c < 4; ++c) out[c] = (std::uint8_t)((sums[c] + area / 2) / area);
        }
    }
}

}  // namespace tools
}  // namespace kinemo
