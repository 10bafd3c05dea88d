# Toolchain file for the 32-bit x86 build: the host's g++ with -m32, SSE2 for
# every float operation (x87 excess precision would change float results).
#
# Debian's gcc-multilib, which links /usr/include/asm for -m32 compiles,
# conflicts with every cross compiler (the ARM builds need two). g++-12-multilib
# brings the 32-bit libraries without that link, so the build makes its own:
# a folder holding only "asm", pointing at the kernel headers, which are the
# same for 32- and 64-bit x86.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(KINEMO_M32_FLAGS "-m32 -msse2 -mfpmath=sse")
if(NOT EXISTS /usr/include/asm AND EXISTS /usr/include/x86_64-linux-gnu/asm)
  set(KINEMO_M32_SHIM ${CMAKE_BINARY_DIR}/m32-include)
  file(MAKE_DIRECTORY ${KINEMO_M32_SHIM})
  file(CREATE_LINK /usr/include/x86_64-linux-gnu/asm ${KINEMO_M32_SHIM}/asm SYMBOLIC)
  string(APPEND KINEMO_M32_FLAGS " -isystem ${KINEMO_M32_SHIM}")
endif()

set(CMAKE_C_FLAGS_INIT "${KINEMO_M32_FLAGS}")
set(CMAKE_CXX_FLAGS_INIT "${KINEMO_M32_FLAGS}")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-m32")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-m32")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-m32")
