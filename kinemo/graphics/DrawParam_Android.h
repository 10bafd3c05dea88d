#pragma once

#include "kinemo/graphics/DrawParam.h"

namespace kinemo {

// The OpenGL ES 1.x renderer of one model. It maps the model's texture numbers
// to GL texture objects, prepares GL state once per draw pass (setupDraw) and
// draws one textured triangle mesh per drawTexture call. Every GL call
// happens on the thread that owns the current GL context.
//
// textures and textureInfoList are indexed by the same texture numbers; they
// are lengthened together by setTexture, while generateModelTextureNo
// lengthens only textures.
class DrawParam_Android : public DrawParam {
public:
    // textures entry of a number handed out by generateModelTextureNo that has
    // no GL texture yet.
    static constexpr unsigned int GENERATED_NO_TEXTURE = 9999;

    DrawParam_Android();
    // Deletes textures; the base deletes the TextureInfos. GL texture objects
    // are not deleted: they belong to whoever created them.
    ~DrawParam_Android() override;

    // Sets the front face to clockwise and, when anisotropy > 0, the maximum
    // anisotropy of every texture in textures.
    void setupDraw() override;

    // Draws indexCount indices (three per triangle, GL_UNSIGNED_SHORT) with
    // the blend factors, vertex colour and texture combiner of textureNo's
    // settings, the opacity and the colour composition, in one glDrawElements.
    // A texture number without a TextureInfo, or outside the tables, draws
    // with the default settings and no texture (GL name 0); the first such
    // draw of each number prints a warning, since the host most likely bound
    // its texture to another number or not at all. vertexCount is not used.
    // No GL state is restored afterwards.
    void drawTexture(int textureNo, int indexCount, int vertexCount, unsigned short* indexArray,
                     float* vertexArray, float* uvArray, float opacity, int colorCompositionType) override;

    // The first textures entry from fixedTextureCount up that is 0, marked
    // GENERATED_NO_TEXTURE; when there is none, textures is doubled in length
    // and its first new entry is marked and answered. -1 when textures cannot
    // be lengthened.
    int generateModelTextureNo() override;

    // For a number within textures: its entry becomes 0 and its TextureInfo,
    // if any, is deleted. The GL texture object is left alone.
    void releaseModelTextureNo(int textureNo) override;

    // Binds GL texture object glTextureName to textureNo and gives the number
    // fresh default settings (colour, scale, interpolation, blend mode). Both
    // tables are lengthened to textureNo + 1 when shorter. A negative number,
    // or one the tables cannot be lengthened to, changes nothing.
    void setTexture(int textureNo, unsigned int glTextureName);

    // Length of textures: texture numbers 0 ... getTextureCount() - 1 have an entry.
    int getTextureCount() const;
    // The textures entry of textureNo: a GL texture name, 0 for none,
    // GENERATED_NO_TEXTURE for a generated number; 0 outside the table.
    unsigned int getTextureName(int textureNo) const;

private:
    bool lengthenTables(int length);
    void applyCulling() const;
    void applyBlendFunction(int colorCompositionType, int blendMode) const;
    void applyVertexColor(const TextureInfo& info, float opacity) const;
    static void applyTextureCombiner(const TextureInfo& info);
    void warnOnceTextureNotSet(int textureNo);

    // Per texture number its GL texture object name (0 none, 9999 generated
    // without texture), owned; 32 entries of 0 at first, from the global
    // temporary memory. Null only when it could not be allocated.
    LDVector<unsigned int>* textures;
    // Texture numbers drawn without a texture that were warned about already;
    // storage from the global temporary memory.
    LDVector<int> warnedTextureNos;
};

}  // namespace kinemo
