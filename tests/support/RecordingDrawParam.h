#pragma once

#include <vector>

#include "kinemo/graphics/DrawParam.h"

namespace kinemo {
namespace test {

// A renderer without GL that counts setupDraw calls and records what every
// drawTexture call was handed (the arrays by address, not copied).
class RecordingDrawParam : public DrawParam {
public:
    struct TextureCall {
        int textureNo;
        int indexCount;
        int vertexCount;
        unsigned short* indexArray;  // not owned
        float* vertexArray;          // not owned
        float* uvArray;              // not owned
        float opacity;
        int colorCompositionType;
        bool culling;  // the culling switch at the time of the call
    };

    void setupDraw() override { ++setupDrawCount; }

    void drawTexture(int textureNo, int indexCount, int vertexCount, unsigned short* indexArray,
                     float* vertexArray, float* uvArray, float opacity, int colorCompositionType) override {
        textureCalls.push_back(TextureCall{textureNo, indexCount, vertexCount, indexArray, vertexArray,
                                           uvArray, opacity, colorCompositionType, culling});
    }

    int setupDrawCount = 0;
    std::vector<TextureCall> textureCalls;
};

}  // namespace test
}  // namespace kinemo
