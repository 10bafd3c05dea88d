/*
 * Joins the shared model code to a renderer that lives as long as the model. Drawing hands the
 * renderer to modelContext, while texture calls go straight to it. Both check it for null first,
 * so a model without a renderer ignores them.
 */
#include "kinemo/model/KinemoModelAndroid.h"

#include "kinemo/graphics/DrawParam_Android.h"
#include "kinemo/memory/UtMemory.h"
#include "kinemo/model/ModelContext.h"
#include "kinemo/type/LDString.h"

namespace kinemo {

KinemoModelAndroid::KinemoModelAndroid() : AKinemoModel(), drawParam(nullptr) {
    drawParam = new (UtMemory::tmpMemoryParam) DrawParam_Android();
}

KinemoModelAndroid::~KinemoModelAndroid() {
    delete drawParam;
    drawParam = nullptr;
}

KinemoModelAndroid* KinemoModelAndroid::loadModel(const LDString& path) {
    return newLoadedModel<KinemoModelAndroid>(path);
}

KinemoModelAndroid* KinemoModelAndroid::loadModel(const void* data, int size) {
    return newLoadedModel<KinemoModelAndroid>(data, size);
}

void KinemoModelAndroid::draw() {
    // Shows what the last ModelContext::update built; before the first one the draw order is empty
    // and no drawable is drawn.
    if (drawParam != nullptr && modelContext != nullptr) modelContext->draw(*drawParam);
}

int KinemoModelAndroid::generateModelTextureNo() {
    // Without a renderer no number can be given out, which -1 reports.
    return (drawParam != nullptr) ? drawParam->generateModelTextureNo() : -1;
}

void KinemoModelAndroid::releaseModelTextureNo(int no) {
    if (drawParam != nullptr) drawParam->releaseModelTextureNo(no);
}

DrawParam* KinemoModelAndroid::getDrawParam() { return drawParam; }

// Comes before the three setters below: colouring number 0 and then binding a texture to 0 puts
// the colour back to its default.
void KinemoModelAndroid::setTexture(int textureNo, unsigned int glTextureName) {
    if (drawParam != nullptr) drawParam->setTexture(textureNo, glTextureName);
}

void KinemoModelAndroid::setTextureColor(int textureNo, float r, float g, float b, float a) {
    if (drawParam != nullptr) drawParam->setTextureColor(textureNo, r, g, b, a);
}

void KinemoModelAndroid::setTextureInterpolate(int textureNo, float value) {
    if (drawParam != nullptr) drawParam->setTextureInterpolate(textureNo, value);
}

void KinemoModelAndroid::setTextureBlendMode(int textureNo, int mode) {
    if (drawParam != nullptr) drawParam->setTextureBlendMode(textureNo, mode);
}

}  // namespace kinemo
