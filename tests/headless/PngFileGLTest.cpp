/*
 * Checks PNG writing and reading through real files in the test temporary directory. One test
 * sends pixels through write and read and compares them; the others feed bad sizes, a missing file
 * and a broken one, and expect false plus an error text.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tools/headless/PngFile.h"

namespace {

using kinemo::headless::PngFile;

std::string temporaryPath(const char* name) {
    return ::testing::TempDir() + name;
}

TEST(PngFile, WrittenPixelsReadBackUnchanged) {
    const int width = 3;
    const int height = 2;
    std::vector<std::uint8_t> pixels;
    for (int index = 0; index < width * height * 4; ++index) {
        // The 24 values run from 1 to 231, so none wraps in a byte and all differ, which exposes
        // swapped channels or rows. Alpha varies too, starting at 31.
        pixels.push_back(static_cast<std::uint8_t>(index * 10 + 1));
    }
    const std::string path = temporaryPath("kinemo_png_round_trip.png");
    std::string error;
    ASSERT_TRUE(PngFile::write(path, width, height, pixels, &error)) << error;

    int readWidth = 0;
    int readHeight = 0;
    std::vector<std::uint8_t> readPixels;
    ASSERT_TRUE(PngFile::read(path, &readWidth, &readHeight, &readPixels, &error)) << error;
    EXPECT_EQ(width, readWidth);
    EXPECT_EQ(height, readHeight);
    EXPECT_EQ(pixels, readPixels);
    std::remove(path.c_str());
}

TEST(PngFile, WriteRefusesBufferOfWrongLengthOrEmptySize) {
    // A 4 by 4 picture needs 64 bytes at four per pixel; this buffer has 63.
    const std::vector<std::uint8_t> tooShort(4 * 4 * 4 - 1);
    std::string error;
    EXPECT_FALSE(PngFile::write(temporaryPath("kinemo_png_short.png"), 4, 4, tooShort, &error));
    EXPECT_NE("", error);
    // Without clearing, the first message would satisfy the second check.
    error.clear();
    EXPECT_FALSE(PngFile::write(temporaryPath("kinemo_png_empty.png"), 0, 4, {}, &error));
    EXPECT_NE("", error);
}

TEST(PngFile, ReadOfMissingOrBrokenFileFailsAndKeepsOutputs) {
    const std::string brokenPath = temporaryPath("kinemo_png_broken.png");
    std::FILE* broken = std::fopen(brokenPath.c_str(), "wb");
    ASSERT_NE(nullptr, broken);
    // The first four bytes match the PNG signature and the fifth does not.
    std::fputs("\x89PNG not really", broken);
    std::fclose(broken);

    for (const std::string& path : {temporaryPath("kinemo_png_missing.png"), brokenPath}) {
        // Recognisable starting values show whether a failed read touched its outputs.
        int width = -7;
        int height = -7;
        std::vector<std::uint8_t> pixels(3, 42);
        std::string error;
        EXPECT_FALSE(PngFile::read(path, &width, &height, &pixels, &error)) << path;
        EXPECT_NE("", error) << path;
        EXPECT_EQ(-7, width);
        EXPECT_EQ(std::vector<std::uint8_t>(3, 42), pixels);
    }
    std::remove(brokenPath.c_str());
}

}  // namespace
