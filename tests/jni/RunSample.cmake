# Runs the run-sample script on a model and its texture for two frames with the
# clock pinned, as the README shows it, and checks that both frames were written.
#   cmake -DRUN_SAMPLE=... -DMODEL=... -DTEXTURE=... -DOUTPUT_DIR=... -P RunSample.cmake
file(REMOVE_RECURSE ${OUTPUT_DIR})
execute_process(
  COMMAND ${RUN_SAMPLE} ${MODEL} ${TEXTURE}
    --frames 2 --start-ms 750 --step-ms 1500 --out ${OUTPUT_DIR}
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "run-sample ended with ${status}")
endif()
foreach(frame frame_0000.png frame_0001.png)
  if(NOT EXISTS ${OUTPUT_DIR}/${frame})
    message(FATAL_ERROR "run-sample wrote no ${frame}")
  endif()
endforeach()
message(STATUS "run-sample wrote ${OUTPUT_DIR}/frame_0000.png and frame_0001.png")
