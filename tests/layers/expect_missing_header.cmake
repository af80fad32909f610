# Builds TARGET in BUILD_DIR and passes only when the build fails because HEADER is not found
# (GCC: "HEADER: No such file or directory", clang: "'HEADER' file not found").
execute_process(COMMAND "${CMAKE_COMMAND}" --build "${BUILD_DIR}" --target "${TARGET}"
                RESULT_VARIABLE rc OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(rc EQUAL 0)
  message(FATAL_ERROR "${TARGET} compiled: ${HEADER} is visible to a layer that may not use it")
endif()
string(FIND "${output}" "${HEADER}: No such file or directory" gcc_missing)
string(FIND "${output}" "'${HEADER}' file not found" clang_missing)
if(gcc_missing EQUAL -1 AND clang_missing EQUAL -1)
  message(FATAL_ERROR "${TARGET} failed, but not on the missing ${HEADER}:\n${output}")
endif()
message(STATUS "${TARGET}: ${HEADER} is not visible, as it should be")
