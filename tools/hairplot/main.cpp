// Draws how one hair strand swings after a step of its source parameter, at
// 30, 60 and 144 frames per second: the upper panel with one simulation step per
// frame, the lower one with a fixed step of 1/120 s. Writes one PNG file.
//
//   kinemo_hairplot [output.png]     (default: out/hairplot/hair_swing.png)

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "kinemo/Kinemo.h"
#include "tools/hairplot/PlotImage.h"
#include "tools/hairplot/SwingRun.h"
#include "tools/headless/PngFile.h"

namespace {

using kinemo::hairplot::Colour;
using kinemo::hairplot::PlotImage;
using kinemo::hairplot::SwingSample;

// The margins leave a plot 720 - 56 - 16 = 648 pixels wide and 230 - 30 - 28 = 172 pixels high in
// each panel, so one second covers 216 pixels.
const int WIDTH = 720;
const int PANEL_HEIGHT = 230;
const int MARGIN_LEFT = 56;
const int MARGIN_RIGHT = 16;
const int MARGIN_TOP = 30;
const int MARGIN_BOTTOM = 28;
const double SECONDS = 3.0;
const float FIXED_STEP = 1.0f / 120.0f;

const Colour BACKGROUND = {255, 255, 255};
const Colour AXIS = {60, 60, 60};
const Colour GRID = {222, 222, 222};

// Both sample lists start empty and are filled in main; drawPanel then picks one of them for its
// panel.
struct Run {
    int framesPerSecond;
    Colour colour;
    std::vector<SwingSample> perFrame;
    std::vector<SwingSample> fixed;
};

// Takes the largest angle by magnitude, because the vertical scale is symmetric around zero. An
// empty list gives 0.
float peakAngle(const std::vector<SwingSample>& samples) {
    float peak = 0.0f;
    for (const SwingSample& sample : samples) peak = std::max(peak, std::fabs(sample.angleDegrees));
    return peak;
}

// One panel: axes, grid every 0.5 s and every gridDegrees, the three curves and
// a legend. top is the panel's first pixel row.
void drawPanel(PlotImage& image, int top, const std::string& title, const std::vector<Run>& runs, bool fixed,
               float rangeDegrees, float gridDegrees) {
    const int left = MARGIN_LEFT;
    const int right = WIDTH - MARGIN_RIGHT;
    const int plotTop = top + MARGIN_TOP;
    const int plotBottom = top + PANEL_HEIGHT - MARGIN_BOTTOM;
    const auto xOf = [&](double seconds) {
        return left + static_cast<int>(std::lround(seconds / SECONDS * (right - left)));
    };
    // Pixel rows grow downward, so positive angles are subtracted from the middle. In the upper
    // panel the plot spans rows 30 to 202 around 116; with a range of 20, +20 degrees lands on row
    // 30 and -20 on row 202.
    const auto yOf = [&](float degrees) {
        const double middle = (plotTop + plotBottom) / 2.0;
        return static_cast<int>(std::lround(middle - degrees / rangeDegrees * (plotBottom - plotTop) / 2.0));
    };

    image.drawText(left, top + 8, title, AXIS, 2);
    // Three seconds give ticks 0 to 6; the even ones are labelled 0 S, 1, 2 and 3.
    for (int tick = 0; tick <= static_cast<int>(SECONDS * 2); ++tick) {
        const int x = xOf(tick * 0.5);
        image.drawLine(x, plotTop, x, plotBottom, GRID);
        if (tick % 2 == 0) {
            const std::string label = std::to_string(tick / 2) + (tick == 0 ? " S" : "");
            image.drawText(x - 2, plotBottom + 6, label, AXIS, 1);
        }
    }
    // The extra half degree keeps the topmost line even if the additions round slightly upward.
    // The range is a multiple of the grid step, so the loop meets zero exactly: -20, -10, 0, 10,
    // 20.
    for (float degrees = -rangeDegrees; degrees <= rangeDegrees + 0.5f; degrees += gridDegrees) {
        const int y = yOf(degrees);
        image.drawLine(left, y, right, y, degrees == 0.0f ? AXIS : GRID);
        char label[16];
        std::snprintf(label, sizeof(label), "%+.0f", degrees);
        image.drawText(left - 6 - PlotImage::textWidth(label, 1), y - 3, degrees == 0.0f ? "0" : label, AXIS,
                       1);
    }
    image.drawText(4, plotTop - 12, "DEG", AXIS, 1);
    // Drawn after the grid, whose lines start at this column and would otherwise paint over the
    // axis.
    image.drawLine(left, plotTop, left, plotBottom, AXIS);

    // Reserves 90 pixels for each of three entries, at x = 434, 524 and 614; a fourth run would
    // need a wider reserve.
    int legendX = right - 3 * 90;
    for (const Run& run : runs) {
        const std::vector<SwingSample>& samples = fixed ? run.fixed : run.perFrame;
        // Each segment joins a sample to the one before it, so fewer than two samples draw no
        // curve.
        for (std::size_t i = 1; i < samples.size(); ++i) {
            image.drawLine(xOf(samples[i - 1].seconds), yOf(samples[i - 1].angleDegrees),
                           xOf(samples[i].seconds), yOf(samples[i].angleDegrees), run.colour);
        }
        image.drawText(legendX, top + 10, std::to_string(run.framesPerSecond) + " FPS", run.colour, 2);
        legendX += 90;
    }
}

}  // namespace

int main(int argc, char** argv) {
    const std::string output = argc > 1 ? argv[1] : KINEMO_HAIRPLOT_OUTPUT;
    kinemo::Kinemo::init();

    std::vector<Run> runs = {
        {30, {214, 39, 40}, {}, {}}, {60, {44, 160, 44}, {}, {}}, {144, {31, 119, 180}, {}, {}}};
    float range = 0.0f;
    for (Run& run : runs) {
        run.perFrame = kinemo::hairplot::runSwing(run.framesPerSecond, 0.0f, SECONDS);
        run.fixed = kinemo::hairplot::runSwing(run.framesPerSecond, FIXED_STEP, SECONDS);
        std::printf(
            "%3d fps: largest swing %6.2f degrees with one step per frame, %6.2f with the fixed step\n",
            run.framesPerSecond, peakAngle(run.perFrame), peakAngle(run.fixed));
        // Both panels share one range, so that their curves can be compared by eye.
        range = std::max({range, peakAngle(run.perFrame), peakAngle(run.fixed)});
    }
    // The simulations are finished here; plotting needs only the samples already copied into runs.
    kinemo::Kinemo::dispose();

    // The grid step follows the largest swing, and the range is then rounded up to a whole number
    // of steps: a peak of 23 gives step 10 and range 30, a peak of 45 gives step 20 and range 60.
    const float gridDegrees = range > 40.0f ? 20.0f : (range > 10.0f ? 10.0f : 5.0f);
    range = std::ceil(range / gridDegrees) * gridDegrees;
    PlotImage image(WIDTH, 2 * PANEL_HEIGHT, BACKGROUND);
    drawPanel(image, 0, "ONE STEP PER FRAME", runs, false, range, gridDegrees);
    drawPanel(image, PANEL_HEIGHT, "FIXED STEP 1/120 S", runs, true, range, gridDegrees);

    const std::filesystem::path parent = std::filesystem::path(output).parent_path();
    std::error_code ignored;
    // A bare file name has no parent to create. A failure here is ignored because the write below
    // then reports that the file cannot be written.
    if (!parent.empty()) std::filesystem::create_directories(parent, ignored);
    std::string error;
    if (!kinemo::headless::PngFile::write(output, image.getWidth(), image.getHeight(), image.getPixels(),
                                          &error)) {
        std::fprintf(stderr, "kinemo_hairplot: %s\n", error.c_str());
        return 1;
    }
    std::printf("wrote %s (%d x %d): strand angle over %.0f s after PARAM_X steps from 0 to 0.1\n",
                output.c_str(), image.getWidth(), image.getHeight(), SECONDS);
    return 0;
}
