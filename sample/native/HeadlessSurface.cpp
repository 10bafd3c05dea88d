// The native half of kinemo.sample.HeadlessSurface: the desktop host's GL
// surface, a headless OpenGL ES 1.x pbuffer (tools/headless), plus the two
// things a desktop host needs besides the bridge: pinning the library's user
// clock and saving the current frame as a PNG file. Every call runs on the
// thread that opened the surface.

#include <jni.h>

#include <string>

#include "kinemo/util/UtSystem.h"
#include "tools/headless/HeadlessGL.h"
#include "tools/headless/PngFile.h"

namespace {

kinemo::headless::HeadlessGL& surface() {
    static kinemo::headless::HeadlessGL gl;
    return gl;
}

// Why the last open or savePng failed; "" after success.
std::string& lastError() {
    static std::string message;
    return message;
}

}  // namespace

extern "C" {

JNIEXPORT jboolean JNICALL Java_kinemo_sample_HeadlessSurface_open(JNIEnv*, jclass, jint width, jint height) {
    const bool opened = surface().open(width, height);
    lastError() = surface().getErrorMessage();
    return opened ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT void JNICALL Java_kinemo_sample_HeadlessSurface_close(JNIEnv*, jclass) {
    surface().close();
}

JNIEXPORT void JNICALL Java_kinemo_sample_HeadlessSurface_setUserTimeMSec(JNIEnv*, jclass,
                                                                          jlong milliseconds) {
    kinemo::UtSystem::setUserTimeMSec(milliseconds);
}

JNIEXPORT jboolean JNICALL Java_kinemo_sample_HeadlessSurface_savePng(JNIEnv* env, jclass, jstring path) {
    if (path == nullptr) {
        lastError() = "no file name";
        return JNI_FALSE;
    }
    if (!surface().isOpen()) {
        lastError() = "the surface is not open";
        return JNI_FALSE;
    }
    const char* pathChars = env->GetStringUTFChars(path, nullptr);
    if (pathChars == nullptr) return JNI_FALSE;  // OutOfMemoryError pending
    const std::string fileName(pathChars);
    env->ReleaseStringUTFChars(path, pathChars);

    std::string message;
    const bool written = kinemo::headless::PngFile::write(
        fileName, surface().getWidth(), surface().getHeight(), surface().readPixels(), &message);
    lastError() = written ? std::string() : message;
    return written ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jstring JNICALL Java_kinemo_sample_HeadlessSurface_getErrorMessage(JNIEnv* env, jclass) {
    return env->NewStringUTF(lastError().c_str());
}

}  // extern "C"
