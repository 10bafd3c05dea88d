/*
 * Checks the settings half of DrawParam: the base colour and flags that apply to the whole object,
 * and the TextureInfo kept for each texture number. SettingsOnlyDrawParam takes the place of a
 * renderer; its addTextureInfo puts default settings under a number, and the texture setters
 * answer true only for such a number. Base colour values are clamped to the range 0 to 1, texture
 * values are stored as given.
 */
#include <gtest/gtest.h>

#include <climits>

#include "kinemo/Kinemo.h"
#include "kinemo/graphics/DrawParam.h"
#include "kinemo/memory/UtMemory.h"
#include "support/LibraryTest.h"

namespace {

using kinemo::DrawParam;
using kinemo::TextureInfo;

// DrawParam without a graphics interface: drawTexture draws nothing.
class SettingsOnlyDrawParam : public DrawParam {
public:
    void drawTexture(int, int, int, unsigned short*, float*, float*, float, int) override {}

    // Gives textureNo default settings, as a renderer binding a texture does.
    void addTextureInfo(int textureNo) {
        textureInfoList[textureNo] = new (kinemo::UtMemory::tmpMemoryParam) TextureInfo();
    }
};

class DrawParamTest : public kinemo::test::LibraryTest {
protected:
    void SetUp() override {
        LibraryTest::SetUp();
        drawParam = new (kinemo::UtMemory::tmpMemoryParam) SettingsOnlyDrawParam();
        // A fatal failure here makes gtest skip the test body but still run TearDown, where
        // deleting a null drawParam does nothing.
        ASSERT_NE(nullptr, drawParam);
    }
    void TearDown() override {
        delete drawParam;
        LibraryTest::TearDown();
    }

    SettingsOnlyDrawParam* drawParam = nullptr;
};

TEST_F(DrawParamTest, StartsWithDefaultSettingsAndThirtyTwoEmptyTextureNumbers) {
    EXPECT_EQ(32, drawParam->fixedTextureCount);
    EXPECT_EQ(1.0f, drawParam->baseAlpha);
    EXPECT_EQ(1.0f, drawParam->baseRed);
    EXPECT_EQ(1.0f, drawParam->baseGreen);
    EXPECT_EQ(1.0f, drawParam->baseBlue);
    EXPECT_FALSE(drawParam->culling);
    EXPECT_TRUE(drawParam->isPremultipliedAlpha());
    EXPECT_EQ(-1, drawParam->getAnisotropy());
    ASSERT_EQ(32, drawParam->textureInfoList.size());
    for (int textureNo = 0; textureNo < 32; ++textureNo) {
        EXPECT_EQ(nullptr, drawParam->textureInfoList[textureNo]) << textureNo;
    }
}

TEST_F(DrawParamTest, TextureInfoStartsNeutral) {
    const TextureInfo info;
    EXPECT_EQ(1.0f, info.a);
    EXPECT_EQ(1.0f, info.r);
    EXPECT_EQ(1.0f, info.g);
    EXPECT_EQ(1.0f, info.b);
    EXPECT_EQ(1.0f, info.scale);
    EXPECT_EQ(1.0f, info.interpolate);
    EXPECT_EQ(0, info.blendMode);
}

TEST_F(DrawParamTest, SetBaseColorTakesAlphaFirstAndClampsEachValue) {
    struct Case {
        float alpha, red, green, blue;
        float storedAlpha, storedRed, storedGreen, storedBlue;
    };
    // Each row gives the four arguments, then the four values kept. In the first, alpha 2 becomes
    // 1 and red -1 becomes 0 while 0.5 stays; in the second all four differ, so swapped channels
    // would show.
    const Case cases[] = {
        {2.0f, -1.0f, 0.5f, 0.5f, 1.0f, 0.0f, 0.5f, 0.5f},
        {0.25f, 0.5f, 0.75f, 1.0f, 0.25f, 0.5f, 0.75f, 1.0f},
        {-0.5f, 1.5f, -100.0f, 100.0f, 0.0f, 1.0f, 0.0f, 1.0f},
        {0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f},
    };
    for (const Case& c : cases) {
        drawParam->setBaseColor(c.alpha, c.red, c.green, c.blue);
        EXPECT_EQ(c.storedAlpha, drawParam->baseAlpha) << c.alpha;
        EXPECT_EQ(c.storedRed, drawParam->baseRed) << c.red;
        EXPECT_EQ(c.storedGreen, drawParam->baseGreen) << c.green;
        EXPECT_EQ(c.storedBlue, drawParam->baseBlue) << c.blue;
    }
}

TEST_F(DrawParamTest, PlainAccessorsStoreWhatTheyAreGiven) {
    drawParam->setPremultipliedAlpha(false);
    drawParam->setAnisotropy(0);
    EXPECT_FALSE(drawParam->isPremultipliedAlpha());
    EXPECT_EQ(0, drawParam->getAnisotropy());
    drawParam->setAnisotropy(8);
    EXPECT_EQ(8, drawParam->getAnisotropy());
}

TEST_F(DrawParamTest, TextureSettersAnswerFalseAndChangeNothingWithoutTextureInfo) {
    drawParam->addTextureInfo(3);
    // Only number 3 has settings. 0, 2, 4 and 31 are empty places in the list, 2 and 4 being
    // direct neighbours of 3; 32, 1000 and INT_MAX lie past its end, and the last two are
    // negative.
    const int numbersWithoutInfo[] = {0, 2, 4, 31, 32, 1000, INT_MAX, -1, INT_MIN};
    for (int textureNo : numbersWithoutInfo) {
        EXPECT_FALSE(drawParam->enabledTextureInfo(textureNo)) << textureNo;
        EXPECT_FALSE(drawParam->setTextureColor(textureNo, 0.0f, 0.0f, 1.0f, 1.0f)) << textureNo;
        EXPECT_FALSE(drawParam->setTextureScale(textureNo, 2.0f)) << textureNo;
        EXPECT_FALSE(drawParam->setTextureInterpolate(textureNo, 0.5f)) << textureNo;
        EXPECT_FALSE(drawParam->setTextureBlendMode(textureNo, 2)) << textureNo;
    }
    const TextureInfo* untouched = drawParam->textureInfoList[3];
    EXPECT_EQ(1.0f, untouched->r);
    EXPECT_EQ(1.0f, untouched->scale);
    EXPECT_EQ(1.0f, untouched->interpolate);
    EXPECT_EQ(0, untouched->blendMode);
    // A refused number past the end must not lengthen the list.
    EXPECT_EQ(32, drawParam->textureInfoList.size());
}

TEST_F(DrawParamTest, TextureSettersStoreUnclampedValuesIntoTheTextureInfo) {
    drawParam->addTextureInfo(5);
    ASSERT_TRUE(drawParam->enabledTextureInfo(5));
    // Unlike in setBaseColor, alpha comes last here: red 2, green -1, blue 0.25, alpha 3.
    EXPECT_TRUE(drawParam->setTextureColor(5, 2.0f, -1.0f, 0.25f, 3.0f));
    EXPECT_TRUE(drawParam->setTextureScale(5, -4.0f));
    EXPECT_TRUE(drawParam->setTextureInterpolate(5, 1.5f));
    EXPECT_TRUE(drawParam->setTextureBlendMode(5, 7));

    const TextureInfo* info = drawParam->textureInfoList[5];
    EXPECT_EQ(2.0f, info->r);
    EXPECT_EQ(-1.0f, info->g);
    EXPECT_EQ(0.25f, info->b);
    EXPECT_EQ(3.0f, info->a);
    EXPECT_EQ(-4.0f, info->scale);
    EXPECT_EQ(1.5f, info->interpolate);
    EXPECT_EQ(7, info->blendMode);
}

TEST_F(DrawParamTest, BaseCannotGenerateTextureNumbersAndSetupDrawDoesNothing) {
    // The base class has no numbers to give out and answers -1. Its release leaves the settings of
    // number 1 in place, so enabledTextureInfo stays true.
    EXPECT_EQ(-1, drawParam->generateModelTextureNo());
    drawParam->addTextureInfo(1);
    drawParam->releaseModelTextureNo(1);
    EXPECT_TRUE(drawParam->enabledTextureInfo(1));
    drawParam->setupDraw();
    EXPECT_TRUE(drawParam->enabledTextureInfo(1));
}

}  // namespace
