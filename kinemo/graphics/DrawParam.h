#pragma once

#include "kinemo/memory/LDObject.h"
#include "kinemo/type/LDVector.h"

namespace kinemo {

// Drawing settings of one model texture number, chosen by the host. Every
// value is stored as given (unclamped).
class TextureInfo : public LDObject {
public:
    TextureInfo();
    virtual ~TextureInfo() {}

    float a;            // texture colour, alpha; 1.0
    float r;            // texture colour, red; 1.0
    float g;            // texture colour, green; 1.0
    float b;            // texture colour, blue; 1.0
    float scale;        // multiplier of red, green and blue of the final vertex colour; 1.0
    float interpolate;  // share of the texture colour against the vertex colour in blend mode 2; 1.0
    int blendMode;      // texture blend mode: 0 modulate, 1 add, 2 interpolate; 0
};

// Drawing state of one model that does not depend on the graphics interface:
// base colour, premultiplied alpha, anisotropy, the culling switch of the mesh
// being drawn, and per model texture number its TextureInfo. A renderer
// derives from it and draws the meshes (drawTexture).
//
// Texture numbers index textureInfoList; a number outside the list, or one
// whose entry is null, has no settings, and the texture setters answer false
// for it.
class DrawParam : public LDObject {
public:
    // Number of texture numbers a model owns (0 ... 31); generated numbers start here.
    static constexpr int DEFAULT_FIXED_TEXTURE_COUNT = 32;

    DrawParam();
    // Deletes every TextureInfo still in textureInfoList (last to first).
    virtual ~DrawParam();

    // Prepares GL state once per model draw pass; nothing here.
    virtual void setupDraw();

    // Draws one triangle mesh of indexCount indices (three per triangle) into
    // the vertex and texture-coordinate arrays ((x, y) and (u, v) float pairs,
    // one pair per vertex, not owned) with the settings of textureNo, the
    // drawable's opacity (0 ... 1) and its colour composition (0 normal,
    // 1 additive, 2 multiplicative).
    virtual void drawTexture(int textureNo, int indexCount, int vertexCount, unsigned short* indexArray,
                             float* vertexArray, float* uvArray, float opacity, int colorCompositionType) = 0;

    // Hands out a texture number above the model's own; -1 here: numbers
    // cannot be generated without a renderer.
    virtual int generateModelTextureNo();

    // Gives a generated texture number back; nothing here.
    virtual void releaseModelTextureNo(int textureNo);

    // Sets the base colour; note the order, alpha first. Each value is clamped
    // to 0 ... 1 before it is stored.
    virtual void setBaseColor(float alpha, float red, float green, float blue);

    void setPremultipliedAlpha(bool enabled) { premultipliedAlpha = enabled; }
    bool isPremultipliedAlpha() const { return premultipliedAlpha; }
    // Maximum anisotropy of texture filtering; values <= 0 mean off.
    void setAnisotropy(int value) { anisotropy = value; }
    int getAnisotropy() const { return anisotropy; }

    // Whether textureNo lies within textureInfoList and has a TextureInfo.
    // Negative numbers answer false.
    bool enabledTextureInfo(int textureNo) const;

    // Each stores into textureNo's TextureInfo when enabledTextureInfo(textureNo)
    // and answers that; otherwise changes nothing and answers false. Values are
    // stored unclamped.
    bool setTextureColor(int textureNo, float r, float g, float b, float a);
    bool setTextureScale(int textureNo, float scale);
    bool setTextureInterpolate(int textureNo, float value);
    bool setTextureBlendMode(int textureNo, int mode);

    int fixedTextureCount;  // texture numbers below this are the model's own; 32
    float baseAlpha;        // base colour, alpha, 0 ... 1; 1.0
    float baseRed;          // base colour, red, 0 ... 1; 1.0
    float baseGreen;        // base colour, green, 0 ... 1; 1.0
    float baseBlue;         // base colour, blue, 0 ... 1; 1.0
    bool culling;  // whether back faces of the next mesh are culled; set by the mesh before drawTexture
    bool premultipliedAlpha;  // whether textures hold premultiplied colour; true
    int anisotropy;           // maximum anisotropy for texture filtering, <= 0 off; -1
    // Per texture number its settings, owned; null when the number has no
    // texture. 32 null entries at first, storage from the global temporary memory.
    LDVector<TextureInfo*> textureInfoList;

protected:
    // The TextureInfo of textureNo, or null when enabledTextureInfo is false.
    TextureInfo* getTextureInfo(int textureNo) const;
};

}  // namespace kinemo
