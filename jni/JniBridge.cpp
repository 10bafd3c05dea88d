#include "jni/JniBridge.h"

#include <GLES/gl.h>
#include <android/log.h>

#include <cmath>
#include <cstdarg>
#include <cstdint>

#include "kinemo/Kinemo.h"
#include "kinemo/model/KinemoModelAndroid.h"
#include "kinemo/util/UtSystem.h"

using kinemo::KinemoModelAndroid;

namespace {

const char* const LOG_TAG = "jni";
const double PI = 3.14159265358979323846;

// The model the entry points work on; owned. Null until a model is loaded and
// after a load that failed.
KinemoModelAndroid* currentModel = nullptr;
// Name of the GL texture object nativeLoadTexture created last; 0 before the first.
unsigned int lastTextureName = 0;

void logInfo(const char* format, ...) __attribute__((format(printf, 1, 2)));

void logInfo(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    __android_log_vprint(ANDROID_LOG_INFO, LOG_TAG, format, arguments);
    va_end(arguments);
}

void logGLString(const char* label, GLenum name) {
    const GLubyte* value = glGetString(name);
    logInfo("GL %s = %s\n", label, value != nullptr ? reinterpret_cast<const char*>(value) : "(none)");
}

// The elements of a Java primitive array, reached with GetPrimitiveArrayCritical
// for the lifetime of the object and given back with JNI_ABORT, so nothing is
// copied back into the Java array. Between the two no JNI function may be
// called. get() is null when the VM cannot hand out the elements.
class CriticalElements {
public:
    CriticalElements(JNIEnv* env, jarray array)
        : env(env), array(array), elements(env->GetPrimitiveArrayCritical(array, nullptr)) {}
    ~CriticalElements() {
        if (elements != nullptr) env->ReleasePrimitiveArrayCritical(array, elements, JNI_ABORT);
    }
    CriticalElements(const CriticalElements&) = delete;
    CriticalElements& operator=(const CriticalElements&) = delete;

    void* get() const { return elements; }

private:
    JNIEnv* env;
    jarray array;
    void* elements;
};

// 0xAARRGGBB to 0xAABBGGRR: alpha and green stay, blue and red swap places, so
// that on a little-endian machine the bytes lie in memory as R, G, B, A.
void convertToRgbaBytes(std::uint32_t* pixels, int count) {
    for (int i = 0; i < count; ++i) {
        const std::uint32_t pixel = pixels[i];
        pixels[i] = (pixel & 0xFF00FF00u) | ((pixel & 0xFFu) << 16) | ((pixel >> 16) & 0xFFu);
    }
}

// Whether a texture of width x height pixels can be read from an array of
// arrayLength ints; logs why not.
bool checkPixelArray(int width, int height, jsize arrayLength) {
    if (width < 0 || height < 0) {
        logInfo("nativeLoadTexture skipped: negative size %d x %d", width, height);
        return false;
    }
    const long long pixelCount = static_cast<long long>(width) * height;
    if (pixelCount > 0x7FFFFFFF) {
        logInfo("nativeLoadTexture skipped: %d x %d pixels are too many", width, height);
        return false;
    }
    if (pixelCount > arrayLength) {
        logInfo("nativeLoadTexture skipped: %d x %d pixels need %lld ints, the array holds %d", width, height,
                pixelCount, static_cast<int>(arrayLength));
        return false;
    }
    return true;
}

// Replaces the current model by model (may be null), deleting the one it replaces.
void replaceCurrentModel(KinemoModelAndroid* model) {
    delete currentModel;
    currentModel = model;
}

}  // namespace

extern "C" {

JNIEXPORT void JNICALL Java_kinemo_sample_JniBridge_nativeOnSurfaceCreated(JNIEnv*, jclass) {
    logInfo("nativeOnSurfaceCreated");
    kinemo::Kinemo::init(nullptr);
    logGLString("Version", GL_VERSION);
    logGLString("Vendor", GL_VENDOR);
    logGLString("Renderer", GL_RENDERER);
    logGLString("Extensions", GL_EXTENSIONS);
}

JNIEXPORT void JNICALL Java_kinemo_sample_JniBridge_nativeLoadKinemoModel(JNIEnv* env, jclass,
                                                                          jbyteArray data, jint size) {
    logInfo("nativeLoadKinemoModel");
    if (data == nullptr) {
        logInfo("nativeLoadKinemoModel skipped: the model array is null");
        return;
    }
    if (size < 0) {
        logInfo("nativeLoadKinemoModel skipped: negative size %d", static_cast<int>(size));
        return;
    }
    const jsize arrayLength = env->GetArrayLength(data);
    if (size > arrayLength) {
        logInfo("nativeLoadKinemoModel skipped: size %d is longer than the array (%d bytes)",
                static_cast<int>(size), static_cast<int>(arrayLength));
        return;
    }
    CriticalElements bytes(env, data);
    if (bytes.get() == nullptr) {
        logInfo("nativeLoadKinemoModel skipped: the VM cannot hand out the model array");
        return;
    }
    replaceCurrentModel(KinemoModelAndroid::loadModel(bytes.get(), size));
    if (currentModel != nullptr) currentModel->setPremultipliedAlpha(false);
}

JNIEXPORT void JNICALL Java_kinemo_sample_JniBridge_nativeLoadTexture(JNIEnv* env, jclass, jint textureNo,
                                                                      jintArray pixels, jint width,
                                                                      jint height) {
    logInfo("nativeLoadTexture");
    if (pixels == nullptr) {
        logInfo("nativeLoadTexture skipped: the pixel array is null");
        return;
    }
    if (!checkPixelArray(width, height, env->GetArrayLength(pixels))) return;
    CriticalElements elements(env, pixels);
    if (elements.get() == nullptr) {
        logInfo("nativeLoadTexture skipped: the VM cannot hand out the pixel array");
        return;
    }
    convertToRgbaBytes(static_cast<std::uint32_t*>(elements.get()), width * height);

    GLuint name = 0;
    glGenTextures(1, &name);
    lastTextureName = name;
    glBindTexture(GL_TEXTURE_2D, name);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, elements.get());
    // The filter enums go in as floats (9728.0 and 9729.0); no mipmaps, default wrap modes.
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, static_cast<GLfloat>(GL_NEAREST));
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, static_cast<GLfloat>(GL_LINEAR));
    logInfo("texture : %d ", static_cast<int>(textureNo));

    if (currentModel != nullptr) {
        currentModel->setTexture(textureNo, name);
        // Always texture 1, whatever number was just loaded: the sample's tinted texture.
        currentModel->setTextureColor(1, 0.0f, 0.0f, 1.0f, 1.0f);
        currentModel->setTextureBlendMode(1, 1);
    }
}

JNIEXPORT void JNICALL Java_kinemo_sample_JniBridge_nativeOnSurfaceChanged(JNIEnv*, jclass, jint width,
                                                                           jint height) {
    glViewport(0, 0, width, height);
    if (currentModel == nullptr) return;
    const float canvasWidth = currentModel->getCanvasWidth();
    const float canvasHeight = currentModel->getCanvasHeight();
    logInfo("Kinemo Model w: %f  h: %f \n", static_cast<double>(canvasWidth),
            static_cast<double>(canvasHeight));
    if (width <= 0) {
        // The projection divides by the width.
        logInfo("nativeOnSurfaceChanged: width %d, the projection is left as it was",
                static_cast<int>(width));
        return;
    }
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    const float bottom = canvasWidth * static_cast<float>(height) / static_cast<float>(width);
    glOrthof(0.0f, canvasWidth, bottom, 0.0f, 0.5f, -0.5f);
}

JNIEXPORT void JNICALL Java_kinemo_sample_JniBridge_nativeOnDrawFrame(JNIEnv*, jclass) {
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    if (currentModel == nullptr) return;

    const double seconds = static_cast<double>(kinemo::UtSystem::getUserTimeMSec()) / 1000.0;
    const float angle = static_cast<float>(std::sin((seconds + seconds) * PI / 3.0) * 30.0);
    currentModel->setParamFloat("PARAM_ANGLE_X", angle, 1.0f);
    currentModel->update();
    currentModel->draw();
}

}  // extern "C"
