# Toolchain file for the 32-bit ARM build (armeabi-v7a devices): Debian's
# arm-linux-gnueabihf cross compiler for ARMv7-A with NEON and hard-float calls.
# Tests run under qemu-user with the target's libraries from
# /usr/arm-linux-gnueabihf, so ctest works on an x86 machine.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR armv7-a)

set(KINEMO_CROSS_ROOT /usr/arm-linux-gnueabihf)
set(CMAKE_C_COMPILER arm-linux-gnueabihf-gcc)
set(CMAKE_CXX_COMPILER arm-linux-gnueabihf-g++)
# NEON does not handle subnormals (flush to zero), so GCC vectorises float code
# for it only under -funsafe-math-optimizations, which the project never uses:
# float arithmetic stays on VFP, which follows IEEE 754 like SSE2.
set(KINEMO_ARMV7_FLAGS "-march=armv7-a -mfpu=neon -mfloat-abi=hard -ffp-contract=off")
set(CMAKE_C_FLAGS_INIT "${KINEMO_ARMV7_FLAGS}")
set(CMAKE_CXX_FLAGS_INIT "${KINEMO_ARMV7_FLAGS}")

set(CMAKE_FIND_ROOT_PATH ${KINEMO_CROSS_ROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_CROSSCOMPILING_EMULATOR qemu-arm -L ${KINEMO_CROSS_ROOT})
