# Outside libraries, found once for every layer.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(nlohmann_json 3.10 REQUIRED)
find_package(tl-expected REQUIRED)
pkg_check_modules(SODIUM REQUIRED IMPORTED_TARGET libsodium)

if(ZELKOR_BUILD_TESTS)
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()
if(ZELKOR_BUILD_BENCH AND NOT ZELKOR_SANITIZE)
  find_package(benchmark REQUIRED)
endif()
