# Warnings and sanitizers applied to every target of the project through zelkor_target().

add_library(zelkor_options INTERFACE)
target_compile_options(zelkor_options INTERFACE -Wall -Wextra -Wpedantic -Wshadow)
if(ZELKOR_WERROR)
  target_compile_options(zelkor_options INTERFACE -Werror)
endif()
if(ZELKOR_SANITIZE)
  target_compile_options(zelkor_options INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_link_options(zelkor_options INTERFACE -fsanitize=address,undefined)
endif()

# Sources of a directory, found again whenever a file is added or removed.
function(zelkor_sources out dir)
  file(GLOB found CONFIGURE_DEPENDS "${dir}/*.cpp")
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# One static library per layer: its own folder's sources, the project options.
function(zelkor_library name dir)
  zelkor_sources(srcs "${dir}")
  add_library(${name} STATIC ${srcs})
  target_link_libraries(${name} PRIVATE zelkor_options)
endfunction()

# One GoogleTest binary per test folder: every *_test.cpp in it.
function(zelkor_test_suite name dir)
  file(GLOB found CONFIGURE_DEPENDS "${dir}/*_test.cpp")
  add_executable(${name} ${found})
  target_link_libraries(${name} PRIVATE zelkor_options GTest::gtest GTest::gtest_main GTest::gmock
                                        ${ARGN})
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT
                       "ZELKOR_TEST_TMP=${CMAKE_BINARY_DIR}/test-tmp")
endfunction()
