/*
 * Starts one Java VM on demand inside the test process and turns Java exceptions into C++ strings.
 * The first call of env() runs startVm(), which opens the JVM library, creates the VM and has the
 * sample load its native libraries. The outcome is kept for the rest of the process: a failed
 * start is not tried again, and its reason stays in startErrorText.
 */
#include "jni/JavaVm.h"

#include <dlfcn.h>

#include <vector>

namespace kinemo {
namespace test {

namespace {

std::string startErrorText;

using CreateJavaVmFunction = jint (*)(JavaVM**, void**, void*);

// Declared early because startVm() needs it before env() has its value: takeException() would call
// env() again while its static is still being initialised.
std::string takePendingException(JNIEnv* jni);

JNIEnv* startVm() {
    // libjvm.so is opened here rather than linked, so that listing the tests
    // does not start a JVM's worth of static initialisers.
    void* jvmLibrary = dlopen(KINEMO_JVM_LIBRARY, RTLD_NOW | RTLD_GLOBAL);
    if (jvmLibrary == nullptr) {
        startErrorText = std::string("cannot open ") + KINEMO_JVM_LIBRARY + ": " + dlerror();
        return nullptr;
    }
    auto createJavaVm = reinterpret_cast<CreateJavaVmFunction>(dlsym(jvmLibrary, "JNI_CreateJavaVM"));
    if (createJavaVm == nullptr) {
        startErrorText = "libjvm.so has no JNI_CreateJavaVM";
        return nullptr;
    }
    std::vector<std::string> optionTexts = {
        std::string("-Djava.class.path=") + KINEMO_SAMPLE_JAR,
        std::string("-Dkinemo.bridge.library=") + KINEMO_BRIDGE_LIBRARY,
        std::string("-Dkinemo.surface.library=") + KINEMO_SURFACE_LIBRARY,
        "-Djava.awt.headless=true",
        // A small heap and one collector thread: the tests allocate little.
        "-Xmx64m",
        "-XX:+UseSerialGC",
        // The JVM leaves SIGINT, SIGTERM and SIGQUIT to the test program.
        "-Xrs",
        // The JVM checks the JNI calls of the bridge and of the tests (a call
        // inside a critical region, a pending exception, a wrong release).
        "-Xcheck:jni",
    };
    // Each option points into optionTexts, so those strings must stay alive and unmoved until
    // createJavaVm returns.
    std::vector<JavaVMOption> options(optionTexts.size());
    for (std::size_t i = 0; i < optionTexts.size(); ++i) {
        options[i].optionString = const_cast<char*>(optionTexts[i].c_str());
        options[i].extraInfo = nullptr;
    }
    JavaVMInitArgs arguments;
    arguments.version = JNI_VERSION_10;
    arguments.nOptions = static_cast<jint>(options.size());
    arguments.options = options.data();
    // An option the JVM does not know makes the start fail instead of being dropped silently.
    arguments.ignoreUnrecognized = JNI_FALSE;

    JavaVM* vm = nullptr;
    JNIEnv* env = nullptr;
    const jint result = createJavaVm(&vm, reinterpret_cast<void**>(&env), &arguments);
    if (result != JNI_OK) {
        startErrorText = "JNI_CreateJavaVM failed with " + std::to_string(result);
        return nullptr;
    }
    jclass host = env->FindClass("kinemo/sample/DesktopHost");
    jmethodID loadLibraries =
        host != nullptr ? env->GetStaticMethodID(host, "loadLibraries", "()V") : nullptr;
    // A failed lookup skips the call but leaves its exception pending, so the check below reports
    // a missing class or method as well as a failed load.
    if (loadLibraries != nullptr) env->CallStaticVoidMethod(host, loadLibraries);
    const std::string exception = takePendingException(env);
    if (!exception.empty()) {
        startErrorText = "loading the libraries failed: " + exception;
        return nullptr;
    }
    env->DeleteLocalRef(host);
    return env;
}

}  // namespace

JNIEnv* JavaVm::env() {
    // A JNIEnv is valid only on its own thread, here the one that made the first call.
    static JNIEnv* env = startVm();
    return env;
}

const std::string& JavaVm::startError() {
    return startErrorText;
}

jclass JavaVm::findClass(const char* name) {
    JNIEnv* jni = env();
    if (jni == nullptr) return nullptr;
    jclass local = jni->FindClass(name);
    if (local == nullptr) {
        takeException();
        return nullptr;
    }
    // The local reference is traded for a global one, which the caller must release with
    // DeleteGlobalRef.
    jclass global = static_cast<jclass>(jni->NewGlobalRef(local));
    jni->DeleteLocalRef(local);
    return global;
}

std::string JavaVm::takeException() {
    JNIEnv* jni = env();
    return jni != nullptr ? takePendingException(jni) : std::string();
}

namespace {

std::string takePendingException(JNIEnv* jni) {
    if (!jni->ExceptionCheck()) return "";
    jthrowable thrown = jni->ExceptionOccurred();
    // Cleared before the lookups below, which JNI does not allow while an exception is pending;
    // thrown still holds the object.
    jni->ExceptionClear();
    jclass objectClass = jni->FindClass("java/lang/Object");
    jmethodID toString = jni->GetMethodID(objectClass, "toString", "()Ljava/lang/String;");
    jstring text = static_cast<jstring>(jni->CallObjectMethod(thrown, toString));
    std::string answer = "(exception without text)";
    if (text != nullptr) {
        const char* chars = jni->GetStringUTFChars(text, nullptr);
        if (chars != nullptr) {
            answer = chars;
            jni->ReleaseStringUTFChars(text, chars);
        }
        jni->DeleteLocalRef(text);
    }
    // toString() may itself throw; then text is null, the fallback answer stands, and the new
    // exception is dropped here.
    jni->ExceptionClear();
    jni->DeleteLocalRef(objectClass);
    jni->DeleteLocalRef(thrown);
    return answer;
}

}  // namespace

}  // namespace test
}  // namespace kinemo
