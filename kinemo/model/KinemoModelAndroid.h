#pragma once

#include "kinemo/model/AKinemoModel.h"

namespace kinemo {

class DrawParam;
class DrawParam_Android;
class LDString;

// The model for the OpenGL ES 1.x renderer: an AKinemoModel with a
// DrawParam_Android, the texture operations, and the static loaders that create
// a model from a file or from bytes. Drawing and the texture operations must run
// on the thread that owns the current GL context.
class KinemoModelAndroid : public AKinemoModel {
public:
    // As AKinemoModel, then creates the renderer (from the temporary memory).
    KinemoModelAndroid();
    // Deletes the renderer first, then as AKinemoModel.
    ~KinemoModelAndroid() override;

    // A new model loaded from the file at path, or from the model file held in
    // data[0 ... size - 1] (not owned, not kept). On failure the result code
    // (1001, 2000, 2001 or 2002) is stored with Kinemo::setError and the answer is
    // null. The caller owns the model and deletes it with delete.
    static KinemoModelAndroid* loadModel(const LDString& path);
    static KinemoModelAndroid* loadModel(const void* data, int size);

    // Draws the model with the renderer (ModelContext::draw).
    void draw() override;
    // Forwarded to the renderer (DrawParam_Android).
    int generateModelTextureNo() override;
    void releaseModelTextureNo(int no) override;
    // The renderer; owned by the model; null only when memory ran out.
    DrawParam* getDrawParam() override;

    // Binds GL texture object glTextureName (not owned) to the model's texture
    // number textureNo, with fresh default settings for the number.
    void setTexture(int textureNo, unsigned int glTextureName);
    // Settings of a texture number bound with setTexture; a number without a
    // texture is left alone.
    void setTextureColor(int textureNo, float r, float g, float b, float a);
    void setTextureInterpolate(int textureNo, float value);
    void setTextureBlendMode(int textureNo, int mode);

private:
    // The renderer; owned; created by the constructor.
    DrawParam_Android* drawParam;

    KinemoModelAndroid(const KinemoModelAndroid&) = delete;
    KinemoModelAndroid& operator=(const KinemoModelAndroid&) = delete;
};

}  // namespace kinemo
