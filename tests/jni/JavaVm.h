#pragma once

#include <jni.h>

#include <string>

namespace kinemo {
namespace test {

// The process's Java VM for the tests of the host bridge. It is started once,
// on the first call of env(), on the calling thread, with the sample's jar on
// its class path; then the sample's host loads libKinemoSimple.so and the
// surface helper with System.load (DesktopHost.loadLibraries). The VM lives
// until the process ends: a process can start only one.
class JavaVm {
public:
    // The calling thread's JNI environment; null when the VM cannot be started
    // or the libraries cannot be loaded (startError() says why).
    static JNIEnv* env();
    static const std::string& startError();

    // A class of the sample ("kinemo/sample/JniBridge"), as a global reference;
    // null (with a pending exception cleared and described) when not found.
    static jclass findClass(const char* name);

    // When a Java exception is pending: clears it and answers its text (class and
    // message); else "".
    static std::string takeException();
};

}  // namespace test
}  // namespace kinemo
