# Finds the JDK for the host bridge and the Java sample: javac and java of JDK 17
# or later, and JNI with the JVM library. FindJNI is given the JDK that owns the
# javac found, so that jni.h, libjvm.so and the java launcher belong together;
# COMPONENTS JVM keeps it from also requiring AWT, which headless JDKs lack.
#
# Sets KINEMO_JDK_HOME and KINEMO_JAVA (the java launcher of that JDK), besides
# FindJava's and FindJNI's variables.
find_package(Java 17 REQUIRED COMPONENTS Development Runtime)
get_filename_component(_kinemo_javac ${Java_JAVAC_EXECUTABLE} REALPATH)
get_filename_component(_kinemo_jdk_bin ${_kinemo_javac} DIRECTORY)
get_filename_component(KINEMO_JDK_HOME ${_kinemo_jdk_bin} DIRECTORY)
set(KINEMO_JAVA ${KINEMO_JDK_HOME}/bin/java)
if(NOT DEFINED JAVA_HOME)
  set(JAVA_HOME ${KINEMO_JDK_HOME})
endif()
find_package(JNI REQUIRED COMPONENTS JVM)
