#pragma once

#include <jni.h>

// The native half of the Java class kinemo.sample.JniBridge: the five entry
// points its static native methods bind to. They run on the Java side's GL
// rendering thread, with that thread's OpenGL ES 1.x context current, in this
// order: nativeOnSurfaceCreated (starts the library), nativeLoadKinemoModel,
// nativeLoadTexture once per texture image, nativeOnSurfaceChanged, then
// nativeOnDrawFrame once per frame.
//
// The bridge keeps one model (owned) and the name of the GL texture object it
// created last. Everything it says goes to the platform log with tag "jni" and
// priority 4 (info). Arguments from Java are checked before anything is read:
// a null array, a negative size or one longer than the array is logged and the
// call does nothing.
extern "C" {

// Logs "nativeOnSurfaceCreated", starts the library (Kinemo::init; from the
// second surface on the library reports that it is already running) and logs
// the context's GL version, vendor, renderer and extensions.
JNIEXPORT void JNICALL Java_kinemo_sample_JniBridge_nativeOnSurfaceCreated(JNIEnv* env, jclass type);

// Loads the model file held in data[0 ... size - 1] and makes the result the
// current model; the model it replaces is deleted. A load that fails leaves no
// current model. The loaded model draws with straight (not premultiplied) alpha.
JNIEXPORT void JNICALL Java_kinemo_sample_JniBridge_nativeLoadKinemoModel(JNIEnv* env, jclass type,
                                                                          jbyteArray data, jint size);

// Uploads width x height pixels (rows from the top, each an int 0xAARRGGBB) as a
// new GL texture object with nearest minification and linear magnification
// filters, binds it to the current model's texture number textureNo and tints
// the model's texture 1 with (0, 0, 1, 1) in blend mode 1 (add). The pixels are
// converted in place to GL's byte order R, G, B, A; the Java array may or may
// not show the conversion, depending on whether the VM handed out a copy.
JNIEXPORT void JNICALL Java_kinemo_sample_JniBridge_nativeLoadTexture(JNIEnv* env, jclass type,
                                                                      jint textureNo, jintArray pixels,
                                                                      jint width, jint height);

// Sets the viewport to width x height pixels and a projection under which the
// current model's canvas width fills the view's width, y growing downward, one
// canvas unit as long on both axes. A width of 0 or less keeps the projection.
JNIEXPORT void JNICALL Java_kinemo_sample_JniBridge_nativeOnSurfaceChanged(JNIEnv* env, jclass type,
                                                                           jint width, jint height);

// Clears to opaque white, turns the current model's head ("PARAM_ANGLE_X") on
// a sine wave of the user clock (between -30 and 30 degrees, period 3 s), then
// updates and draws the model.
JNIEXPORT void JNICALL Java_kinemo_sample_JniBridge_nativeOnDrawFrame(JNIEnv* env, jclass type);

}  // extern "C"
