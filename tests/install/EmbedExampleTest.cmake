# Steps of the installed-package test, run with cmake -P.
#
# STEP=install: installs BUILD_DIR into SCRATCH/prefix, checks what a host gets
#   there, and runs the demo (DEMO) into SCRATCH/demo for the model, its
#   texture and the reference frame.
# STEP=example: builds the embedding example (SOURCE) as a project of its own in
#   SCRATCH/<FINDER>-<LINKAGE>, finding Kinemo with FINDER (find_package or
#   pkg-config) and linking LINKAGE (shared or static), runs it headless and
#   compares its frame with the demo's (COMPARE).

function(run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${what} failed (${result}):\n${output}")
  endif()
  set(run_output "${output}" PARENT_SCOPE)
endfunction()

function(require_dynamic_entry binary pattern expected)
  run("readelf of ${binary}" readelf -d ${binary})
  string(REGEX MATCH "${pattern}" found "${run_output}")
  if(expected AND NOT found)
    message(FATAL_ERROR "${binary} has no dynamic entry matching ${pattern}:\n${run_output}")
  elseif(NOT expected AND found)
    message(FATAL_ERROR "${binary} has a dynamic entry ${found}")
  endif()
endfunction()

set(prefix ${SCRATCH}/prefix)
set(demo ${SCRATCH}/demo)

if(STEP STREQUAL "install")
  file(REMOVE_RECURSE ${SCRATCH})
  run("cmake --install" ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})

  # A host's include path holds kinemo/ alone, with the library's folders.
  file(GLOB include_entries RELATIVE ${prefix}/include ${prefix}/include/*)
  if(NOT include_entries STREQUAL "kinemo")
    message(FATAL_ERROR "include/ holds ${include_entries}, not kinemo alone")
  endif()
  foreach(required
      include/kinemo/KinemoHost.h include/kinemo/Kinemo.h include/kinemo/model/KinemoModelAndroid.h
      include/kinemo/util/UtDebug.h ${LIBDIR}/libkinemo.a ${LIBDIR}/libkinemo.so
      ${LIBDIR}/cmake/Kinemo/KinemoConfig.cmake ${LIBDIR}/cmake/Kinemo/KinemoConfigVersion.cmake
      ${LIBDIR}/cmake/Kinemo/KinemoTargets.cmake ${LIBDIR}/pkgconfig/kinemo.pc)
    if(NOT EXISTS ${prefix}/${required})
      message(FATAL_ERROR "${required} is not installed")
    endif()
  endforeach()
  require_dynamic_entry(${prefix}/${LIBDIR}/libkinemo.so "SONAME[^\n]*libkinemo\\.so\\.${VERSION_MAJOR}\\]" TRUE)
  # Tests, their helpers, the writer and the headless helper stay out.
  file(GLOB_RECURSE installed RELATIVE ${prefix} ${prefix}/*)
  foreach(file ${installed})
    if(file MATCHES "(kinemo_writer|kinemo_headless|kinemo_tests|kinemo_gl_tests|kinemo_demo|gtest|gmock)")
      message(FATAL_ERROR "${file} is installed")
    endif()
  endforeach()

  run("the demo" ${DEMO} ${demo})

elseif(STEP STREQUAL "example")
  set(build ${SCRATCH}/${FINDER}-${LINKAGE})
  file(REMOVE_RECURSE ${build})
  if(LINKAGE STREQUAL "static")
    set(static ON)
  else()
    set(static OFF)
  endif()
  set(configure ${CMAKE_COMMAND} -S ${SOURCE} -B ${build} -G ${GENERATOR} -DCMAKE_CXX_COMPILER=${CXX}
    -DCMAKE_BUILD_TYPE=Release -DKINEMO_STATIC=${static})
  # Each way finds the package through its own search path only.
  if(FINDER STREQUAL "pkg-config")
    run("configuring the example" ${CMAKE_COMMAND} -E env PKG_CONFIG_PATH=${prefix}/${LIBDIR}/pkgconfig
      ${configure} -DKINEMO_FROM_PKG_CONFIG=ON)
  else()
    run("configuring the example" ${CMAKE_COMMAND} -E env --unset=PKG_CONFIG_PATH
      ${configure} -DCMAKE_PREFIX_PATH=${prefix})
  endif()
  run("building the example" ${CMAKE_COMMAND} --build ${build})

  # The shared build needs libkinemo.so at run time, the static one carries the library.
  if(static)
    require_dynamic_entry(${build}/embed_host "libkinemo" FALSE)
  else()
    require_dynamic_entry(${build}/embed_host "NEEDED[^\n]*libkinemo\\.so\\.${VERSION_MAJOR}\\]" TRUE)
  endif()

  run("the example" ${build}/embed_host ${demo}/face.kmodel ${demo}/face_texture.png ${build}/frame.png)
  if(NOT run_output MATCHES "texture number 0\n")
    message(FATAL_ERROR "the example did not list texture number 0:\n${run_output}")
  endif()
  run("comparing with the demo's frame" ${COMPARE} ${demo}/angle_30.png ${build}/frame.png)
  message(STATUS "${FINDER}, ${LINKAGE}: ${run_output}")
else()
  message(FATAL_ERROR "unknown STEP ${STEP}")
endif()
