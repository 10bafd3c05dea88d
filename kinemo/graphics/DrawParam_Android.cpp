/*
 * Draws textured triangle meshes through the fixed-function pipeline of OpenGL ES 1.x and keeps
 * the table from texture numbers to GL names. A number gets its texture through setTexture;
 * generateModelTextureNo only reserves an entry, which releaseModelTextureNo frees again. In each
 * pass setupDraw comes first, because the front face it sets decides which triangles the culling
 * in drawTexture removes. drawTexture then looks up the number's settings and derives blending,
 * vertex colour and combiner from them.
 */
#include "kinemo/graphics/DrawParam_Android.h"

#include <EGL/egl.h>
#include <GLES/gl.h>
#include <GLES/glext.h>

#include "kinemo/memory/UtMemory.h"
#include "kinemo/util/UtDebug.h"

namespace kinemo {

namespace {

// Longest texture table: its storage in bytes (pointers being the larger
// element) must fit a signed 32-bit size, so no size computation overflows.
const int MAX_TEXTURE_COUNT = static_cast<int>(0x7FFFFFFFu / sizeof(TextureInfo*));

// glBlendFuncSeparateOES is an extension entry point: looked up once, on the
// first draw, while a context is current. Null when the driver lacks it.
PFNGLBLENDFUNCSEPARATEOESPROC blendFuncSeparateFunction = nullptr;
// Kept apart from the pointer because null is also a valid answer: without this flag a driver
// lacking the extension would be asked again on every draw.
bool blendFuncSeparateResolved = false;

PFNGLBLENDFUNCSEPARATEOESPROC getBlendFuncSeparate() {
    if (!blendFuncSeparateResolved) {
        blendFuncSeparateFunction =
            reinterpret_cast<PFNGLBLENDFUNCSEPARATEOESPROC>(eglGetProcAddress("glBlendFuncSeparateOES"));
        blendFuncSeparateResolved = true;
    }
    return blendFuncSeparateFunction;
}

// Sets the four blend factors; a driver without separate alpha factors gets
// the colour factors for both.
void setBlendFactors(GLenum srcRGB, GLenum dstRGB, GLenum srcAlpha, GLenum dstAlpha) {
    PFNGLBLENDFUNCSEPARATEOESPROC blendFuncSeparate = getBlendFuncSeparate();
    if (blendFuncSeparate != nullptr) {
        blendFuncSeparate(srcRGB, dstRGB, srcAlpha, dstAlpha);
    } else {
        glBlendFunc(srcRGB, dstRGB);
    }
}

void setTexEnv(GLenum name, GLenum value) {
    glTexEnvi(GL_TEXTURE_ENV, name, static_cast<GLint>(value));
}

}  // namespace

DrawParam_Android::DrawParam_Android()
    : textures(new (UtMemory::tmpMemoryParam) LDVector<unsigned int>(
          UtMemory::tmpMemoryParam, DEFAULT_FIXED_TEXTURE_COUNT, DEFAULT_FIXED_TEXTURE_COUNT, true)),
      warnedTextureNos(UtMemory::tmpMemoryParam) {}

DrawParam_Android::~DrawParam_Android() {
    delete textures;
    textures = nullptr;
}

int DrawParam_Android::getTextureCount() const {
    return textures == nullptr ? 0 : textures->size();
}

unsigned int DrawParam_Android::getTextureName(int textureNo) const {
    // The unsigned comparison covers both ends: -1 becomes 4294967295 and fails it just as a
    // number past the end does.
    if (static_cast<unsigned int>(textureNo) >= static_cast<unsigned int>(getTextureCount())) {
        return 0;
    }
    return (*textures)[textureNo];
}

// Grows the tables and never shrinks them. The results of updateSize are not looked at, so success
// is read from the sizes afterwards.
bool DrawParam_Android::lengthenTables(int length) {
    if (textures == nullptr || length > MAX_TEXTURE_COUNT) {
        return false;
    }
    if (textures->size() < length) {
        textures->updateSize(length, 0u, false);
    }
    if (textureInfoList.size() < length) {
        textureInfoList.updateSize(length, nullptr, false);
    }
    return textures->size() >= length && textureInfoList.size() >= length;
}

// Tests the limit before adding 1 to textureNo, so the sum cannot overflow. With 8-byte pointers
// the limit is 0x7FFFFFFF / 8 = 268435455.
void DrawParam_Android::setTexture(int textureNo, unsigned int glTextureName) {
    if (textureNo < 0) {
        return;
    }
    // A generated number lies within textures but may lie beyond
    // textureInfoList, so each table is lengthened on its own.
    if (textureNo >= MAX_TEXTURE_COUNT || !lengthenTables(textureNo + 1)) {
        UtDebug::error("texture number %d cannot be set @DrawParam_Android#setTexture()", textureNo);
        return;
    }
    (*textures)[textureNo] = glTextureName;
    // Settings made for the previous texture do not carry over, and pointers to the old
    // TextureInfo dangle after the delete.
    TextureInfo* freshInfo = new (UtMemory::tmpMemoryParam) TextureInfo();
    delete textureInfoList[textureNo];
    textureInfoList[textureNo] = freshInfo;
}

int DrawParam_Android::generateModelTextureNo() {
    const int count = getTextureCount();
    const int firstGenerated = fixedTextureCount > 0 ? fixedTextureCount : 0;
    for (int textureNo = firstGenerated; textureNo < count; ++textureNo) {
        if ((*textures)[textureNo] == 0) {
            (*textures)[textureNo] = GENERATED_NO_TEXTURE;
            return textureNo;
        }
    }
    // No free entry: double the table and hand out its first new entry.
    const int newTextureNo = count > firstGenerated ? count : firstGenerated;
    if (newTextureNo >= MAX_TEXTURE_COUNT || textures == nullptr) {
        return -1;
    }
    // Comparing with half the limit keeps count * 2 from overflowing. With 32 entries, all taken,
    // the new number is 32 and the length 64; with fixedTextureCount at 100 the new number is 100,
    // so the length becomes 101.
    const int doubledCount = count <= MAX_TEXTURE_COUNT / 2 ? count * 2 : MAX_TEXTURE_COUNT;
    const int newCount = doubledCount > newTextureNo ? doubledCount : newTextureNo + 1;
    textures->updateSize(newCount, 0u, false);
    if (textures->size() < newCount) {
        return -1;
    }
    (*textures)[newTextureNo] = GENERATED_NO_TEXTURE;
    return newTextureNo;
}

void DrawParam_Android::releaseModelTextureNo(int textureNo) {
    if (static_cast<unsigned int>(textureNo) >= static_cast<unsigned int>(getTextureCount())) {
        return;
    }
    (*textures)[textureNo] = 0;
    // A generated number that never got a texture may lie past the end of textureInfoList, hence
    // the second range check.
    if (static_cast<unsigned int>(textureNo) < static_cast<unsigned int>(textureInfoList.size())) {
        delete textureInfoList[textureNo];
        textureInfoList[textureNo] = nullptr;
    }
}

void DrawParam_Android::setupDraw() {
    glFrontFace(GL_CW);
    if (anisotropy <= 0) {
        return;
    }
    const float maxAnisotropy = static_cast<float>(anisotropy);
    const int count = getTextureCount();
    // Anisotropy is stored in the texture object, so each entry is bound in turn; a texture set
    // later gets the value only at the next setupDraw.
    for (int textureNo = 0; textureNo < count; ++textureNo) {
        glBindTexture(GL_TEXTURE_2D, (*textures)[textureNo]);
        glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, maxAnisotropy);
    }
}

void DrawParam_Android::drawTexture(int textureNo, int indexCount, int /*vertexCount*/,
                                    unsigned short* indexArray, float* vertexArray, float* uvArray,
                                    float opacity, int colorCompositionType) {
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    applyCulling();

    const TextureInfo defaultInfo;
    const TextureInfo* info = getTextureInfo(textureNo);
    // The GL name is read only when the number has settings, so the 9999 mark of a generated
    // number without them is not bound; 0 is.
    const unsigned int glTextureName = info != nullptr ? getTextureName(textureNo) : 0;
    if (info == nullptr) {
        warnOnceTextureNotSet(textureNo);
        info = &defaultInfo;
    }
    applyBlendFunction(colorCompositionType, info->blendMode);
    applyVertexColor(*info, opacity);
    applyTextureCombiner(*info);
    glBindTexture(GL_TEXTURE_2D, glTextureName);

    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glEnableClientState(GL_VERTEX_ARRAY);
    // Two floats per vertex, tightly packed. With no buffer object bound, GL reads these arrays
    // from the caller's memory during glDrawElements, so they must stay valid until it returns.
    glTexCoordPointer(2, GL_FLOAT, 0, uvArray);
    glVertexPointer(2, GL_FLOAT, 0, vertexArray);
    glDrawElements(GL_TRIANGLES, indexCount, GL_UNSIGNED_SHORT, indexArray);
}

// Records the number before printing, and nothing removes it later, so a number that is bound,
// released and drawn bare again stays silent.
void DrawParam_Android::warnOnceTextureNotSet(int textureNo) {
    for (int i = 0; i < warnedTextureNos.size(); ++i) {
        if (warnedTextureNos[i] == textureNo) return;
    }
    warnedTextureNos.push_back(textureNo);
    UtDebug::warning(
        "Warning: texture number %d has no texture : it draws untextured until setTexture(%d, ...) binds one "
        "@DrawParam_Android#drawTexture()",
        textureNo, textureNo);
}

void DrawParam_Android::applyCulling() const {
    if (culling) {
        glEnable(GL_CULL_FACE);
    } else {
        glDisable(GL_CULL_FACE);
    }
}

// Types 1 and 2 pass GL_ZERO and GL_ONE as alpha factors, which leave the target's alpha as it was
// when the driver has separate factors.
void DrawParam_Android::applyBlendFunction(int colorCompositionType, int blendMode) const {
    switch (colorCompositionType) {
        case 1:  // additive
            setBlendFactors(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
            return;
        case 2:  // multiplicative
            if (premultipliedAlpha) {
                // The target is scaled by colour + 1 - alpha: colour 0.2 with alpha 0.5 gives 0.7,
                // and a fully transparent pixel, 0 + 1 - 0, leaves the target unchanged.
                setBlendFactors(GL_DST_COLOR, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
            } else {
                setBlendFactors(GL_ZERO, GL_SRC_COLOR, GL_ZERO, GL_ONE);
            }
            return;
        default: {  // normal: only premultiplied textures in modulate mode add their colour unweighted
            const GLenum srcRGB = (blendMode == 0 && premultipliedAlpha) ? GL_ONE : GL_SRC_ALPHA;
            setBlendFactors(srcRGB, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            return;
        }
    }
}

// scale changes the colour only, not alpha. With red 0.8, info.a 0.5 and opacity 0.5, all other
// factors 1, alpha is 0.25 and premultiplied red 0.2.
void DrawParam_Android::applyVertexColor(const TextureInfo& info, float opacity) const {
    float red = baseRed * info.r;
    float green = baseGreen * info.g;
    float blue = baseBlue * info.b;
    const float alpha = baseAlpha * info.a * opacity;
    if (info.scale != 1.0f) {
        red *= info.scale;
        green *= info.scale;
        blue *= info.scale;
    }
    if (premultipliedAlpha) {
        red *= alpha;
        green *= alpha;
        blue *= alpha;
    }
    glColor4f(red, green, blue, alpha);
}

void DrawParam_Android::applyTextureCombiner(const TextureInfo& info) {
    setTexEnv(GL_TEXTURE_ENV_MODE, GL_COMBINE);
    switch (info.blendMode) {
        case 0:  // texture x vertex colour
            setTexEnv(GL_COMBINE_RGB, GL_MODULATE);
            setTexEnv(GL_SRC0_RGB, GL_TEXTURE);
            setTexEnv(GL_SRC1_RGB, GL_PRIMARY_COLOR);
            break;
        case 1:  // texture + vertex colour
            setTexEnv(GL_COMBINE_RGB, GL_ADD);
            setTexEnv(GL_SRC0_RGB, GL_TEXTURE);
            setTexEnv(GL_SRC1_RGB, GL_PRIMARY_COLOR);
            break;
        case 2: {  // texture x i + vertex colour x (1 - i)
            const GLfloat share = info.interpolate;
            // All four components carry the weight, because the third combiner source is read
            // through its alpha by default. With i = 0.25, texture 0.8 and vertex colour 0.4 give
            // 0.2 + 0.3 = 0.5.
            const GLfloat constantColor[4] = {share, share, share, share};
            glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, constantColor);
            setTexEnv(GL_TEXTURE_ENV_MODE, GL_COMBINE);
            setTexEnv(GL_COMBINE_RGB, GL_INTERPOLATE);
            setTexEnv(GL_SRC0_RGB, GL_TEXTURE);
            setTexEnv(GL_SRC1_RGB, GL_PRIMARY_COLOR);
            setTexEnv(GL_SRC2_RGB, GL_CONSTANT);
            break;
        }
        default:  // unknown modes keep the functions of the previous draw
            return;
    }
    // For modes 0 to 2 alpha is texture alpha x vertex alpha, which is how the opacity in the
    // vertex colour reaches the blend factors.
    setTexEnv(GL_COMBINE_ALPHA, GL_MODULATE);
    setTexEnv(GL_SRC0_ALPHA, GL_TEXTURE);
    setTexEnv(GL_SRC1_ALPHA, GL_PRIMARY_COLOR);
}

}  // namespace kinemo
