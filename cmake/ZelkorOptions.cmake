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
if(ZELKOR_TSAN)
  target_compile_options(zelkor_options INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
  target_link_options(zelkor_options INTERFACE -fsanitize=thread)
endif()

# Sources of a directory, found again whenever a file is added or removed.
function(zelkor_sources out dir)
  file(GLOB found CONFIGURE_DEPENDS "${dir}/*.cpp")
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# One static library per layer: its own folder's sources, the project options. Position
# independent, since the program's command module (a shared object) is made of them; a name
# defined in the library is still bound inside it, as in an executable.
function(zelkor_library name dir)
  zelkor_sources(srcs "${dir}")
  add_library(${name} STATIC ${srcs})
  set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  target_compile_options(${name} PRIVATE -fno-semantic-interposition)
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

# A library's public headers, seen by the libraries and tests that link it and by nothing else.
# The build tree gets one folder per library holding links named <prefix>/<header> to the
# headers of the library's own folder (not its subfolders, which are libraries of their own),
# and that folder is the library's only include root. src/ itself is on no include path, so a
# header of a layer the library does not link is not found: a forbidden include fails to compile.
# HEADERS names the headers when the folder holds those of more than one library.
function(zelkor_public_headers target prefix dir)
  cmake_parse_arguments(PARSE_ARGV 3 arg "" "" HEADERS)
  set(root "${PROJECT_BINARY_DIR}/layer_headers/${target}")
  file(REMOVE_RECURSE "${root}")
  file(MAKE_DIRECTORY "${root}/${prefix}")
  if(arg_HEADERS)
    set(headers ${arg_HEADERS})
  else()
    file(GLOB headers CONFIGURE_DEPENDS RELATIVE "${dir}" "${dir}/*.h")
  endif()
  foreach(header IN LISTS headers)
    file(CREATE_LINK "${dir}/${header}" "${root}/${prefix}/${header}" SYMBOLIC)
  endforeach()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE "${root}")
  else()
    target_include_directories(${target} PUBLIC "${root}")
  endif()
endfunction()
