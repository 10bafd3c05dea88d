# What `cmake --install` puts into a prefix for hosts:
#   include/kinemo/...                  the library's headers, in their folders
#   lib/libkinemo.so.<version>          with the SONAME libkinemo.so.<major>, and libkinemo.a
#   lib/cmake/Kinemo/                   find_package(Kinemo): Kinemo::kinemo (shared),
#                                       Kinemo::kinemo_static, and the version file
#   lib/pkgconfig/kinemo.pc             pkg-config (--static for libkinemo.a's needs)
#   bin/                                the tools that mark themselves with kinemo_install_tool
#   lib/libKinemoSimple.so              the host bridge, when it is built
# Tests, their helpers, the model writer and the headless GL helper stay out.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

# The shared library is linked from the static library's objects, so nothing is
# compiled twice, and with whatever the static library links (the GL libraries):
# they are its own dependencies; a host that calls GL itself links them too.
add_library(kinemo_shared SHARED $<TARGET_OBJECTS:kinemo>)
target_link_libraries(kinemo_shared PRIVATE $<TARGET_PROPERTY:kinemo,LINK_LIBRARIES>)
set_target_properties(kinemo_shared PROPERTIES
  OUTPUT_NAME kinemo
  VERSION ${PROJECT_VERSION}
  SOVERSION ${PROJECT_VERSION_MAJOR}
  EXPORT_NAME kinemo)
set_target_properties(kinemo PROPERTIES EXPORT_NAME kinemo_static)
if(KINEMO_WITH_GL)
  target_compile_definitions(kinemo_shared INTERFACE KINEMO_WITH_GL=1)
endif()

# In the build tree the include root is the repository; an installed host sees
# only include/, which holds kinemo/ alone.
target_include_directories(kinemo_shared INTERFACE
  $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}> $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
set_property(TARGET kinemo PROPERTY INTERFACE_INCLUDE_DIRECTORIES
  $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}> $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
# A host linking libkinemo.a links the GL libraries by name from its own system.
if(KINEMO_WITH_GL)
  set_property(TARGET kinemo PROPERTY INTERFACE_LINK_LIBRARIES
    $<BUILD_INTERFACE:${KINEMO_GLES_LIB}> $<BUILD_INTERFACE:${KINEMO_EGL_LIB}>
    $<INSTALL_INTERFACE:GLESv1_CM> $<INSTALL_INTERFACE:EGL>)
  set(KINEMO_PC_LIBS_PRIVATE "-lGLESv1_CM -lEGL")
  set(KINEMO_PC_CFLAGS "-DKINEMO_WITH_GL=1")
endif()

install(TARGETS kinemo kinemo_shared EXPORT KinemoTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# Every header below kinemo/, also those added later, in its folder.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/kinemo DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
  FILES_MATCHING PATTERN "*.h")

set(KINEMO_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Kinemo)
install(EXPORT KinemoTargets NAMESPACE Kinemo:: DESTINATION ${KINEMO_CMAKE_DIR})
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/KinemoConfig.cmake.in
  ${PROJECT_BINARY_DIR}/KinemoConfig.cmake INSTALL_DESTINATION ${KINEMO_CMAKE_DIR})
# The library keeps its interface within a major version.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/KinemoConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/KinemoConfig.cmake ${PROJECT_BINARY_DIR}/KinemoConfigVersion.cmake
  DESTINATION ${KINEMO_CMAKE_DIR})

# kinemo.pc names its prefix relative to its own folder, so the files work from
# whatever prefix they are installed to.
if(IS_ABSOLUTE ${CMAKE_INSTALL_LIBDIR})
  set(KINEMO_PC_PREFIX ${CMAKE_INSTALL_PREFIX})
  set(KINEMO_PC_LIBDIR ${CMAKE_INSTALL_LIBDIR})
else()
  file(RELATIVE_PATH KINEMO_PC_UP /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
  string(REGEX REPLACE "/$" "" KINEMO_PC_UP ${KINEMO_PC_UP})
  set(KINEMO_PC_PREFIX "\${pcfiledir}/${KINEMO_PC_UP}")
  set(KINEMO_PC_LIBDIR "\${prefix}/${CMAKE_INSTALL_LIBDIR}")
endif()
configure_file(${PROJECT_SOURCE_DIR}/cmake/kinemo.pc.in ${PROJECT_BINARY_DIR}/kinemo.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/kinemo.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# A tool calls kinemo_install_tool(<target>) in its CMakeLists.txt to be installed to bin/.
function(kinemo_install_tool target)
  install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endfunction()
