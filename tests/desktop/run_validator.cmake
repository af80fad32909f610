# Runs one validator on one file:
#   cmake -D PROGRAM=<name> -D PACKAGE=<package> [-D ARGS=<list>] -D FILE=<file>
#         -P run_validator.cmake
# The validator is looked for when the test runs. A missing one prints a line beginning "SKIP:"
# that names its package (the test is marked skipped on it); any finding the validator treats
# as a failure fails the test, with the validator's own output.
find_program(tool NAMES "${PROGRAM}" NO_CACHE)
if(NOT tool)
  message("SKIP: ${PROGRAM} is not installed (package ${PACKAGE}); ${FILE} was not validated")
  return()
endif()
execute_process(COMMAND "${tool}" ${ARGS} "${FILE}" RESULT_VARIABLE rc OUTPUT_VARIABLE out
                ERROR_VARIABLE out)
message("${out}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} refused ${FILE} (exit ${rc})")
endif()
