/*
 * Holds the renderer-independent drawing state of a model and guards access to its per-texture
 * settings. Each texture setter goes through getTextureInfo, so one lookup decides for all of them
 * whether a number has settings, and a failed lookup leaves everything unchanged. The hooks for
 * drawing setup and texture numbers have neutral bodies here that a renderer can override.
 */
#include "kinemo/graphics/DrawParam.h"

#include "kinemo/memory/UtMemory.h"

namespace kinemo {

namespace {

// Limits a colour component to 0 ... 1: -0.5 becomes 0, 1.7 becomes 1, and 0.3 stays as it is.
float clampUnit(float value) {
    if (value < 0.0f) {
        return 0.0f;
    }
    if (value > 1.0f) {
        return 1.0f;
    }
    return value;
}

}  // namespace

TextureInfo::TextureInfo()
    : a(1.0f), r(1.0f), g(1.0f), b(1.0f), scale(1.0f), interpolate(1.0f), blendMode(0) {}

DrawParam::DrawParam()
    : fixedTextureCount(DEFAULT_FIXED_TEXTURE_COUNT),
      baseAlpha(1.0f),
      baseRed(1.0f),
      baseGreen(1.0f),
      baseBlue(1.0f),
      culling(false),
      premultipliedAlpha(true),
      anisotropy(-1),
      textureInfoList(UtMemory::tmpMemoryParam, DEFAULT_FIXED_TEXTURE_COUNT, DEFAULT_FIXED_TEXTURE_COUNT,
                      true) {}

DrawParam::~DrawParam() {
    for (int textureNo = textureInfoList.size() - 1; textureNo >= 0; --textureNo) {
        delete textureInfoList[textureNo];
        // Cleared because the list itself is destroyed only after this body, and should not hold
        // deleted pointers until then.
        textureInfoList[textureNo] = nullptr;
    }
}

void DrawParam::setupDraw() {}

int DrawParam::generateModelTextureNo() {
    // -1 fails the range test in getTextureInfo, so a texture setter given this number answers
    // false.
    return -1;
}

void DrawParam::releaseModelTextureNo(int) {}

void DrawParam::setBaseColor(float alpha, float red, float green, float blue) {
    baseAlpha = clampUnit(alpha);
    baseRed = clampUnit(red);
    baseGreen = clampUnit(green);
    baseBlue = clampUnit(blue);
}

bool DrawParam::enabledTextureInfo(int textureNo) const {
    return getTextureInfo(textureNo) != nullptr;
}

TextureInfo* DrawParam::getTextureInfo(int textureNo) const {
    // The unsigned comparison covers both ends at once: -1 turns into the largest unsigned value,
    // which is beyond the list size, just as 32 is for a list of 32 entries.
    if (static_cast<unsigned int>(textureNo) >= static_cast<unsigned int>(textureInfoList.size())) {
        return nullptr;
    }
    return textureInfoList[textureNo];
}

bool DrawParam::setTextureColor(int textureNo, float r, float g, float b, float a) {
    TextureInfo* info = getTextureInfo(textureNo);
    if (info == nullptr) {
        return false;
    }
    info->r = r;
    info->g = g;
    info->b = b;
    info->a = a;
    return true;
}

bool DrawParam::setTextureScale(int textureNo, float scale) {
    TextureInfo* info = getTextureInfo(textureNo);
    if (info == nullptr) {
        return false;
    }
    info->scale = scale;
    return true;
}

bool DrawParam::setTextureInterpolate(int textureNo, float value) {
    TextureInfo* info = getTextureInfo(textureNo);
    if (info == nullptr) {
        return false;
    }
    info->interpolate = value;
    return true;
}

bool DrawParam::setTextureBlendMode(int textureNo, int mode) {
    TextureInfo* info = getTextureInfo(textureNo);
    if (info == nullptr) {
        return false;
    }
    info->blendMode = mode;
    return true;
}

}  // namespace kinemo
