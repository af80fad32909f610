# Fails unless PACKAGE's "version", LOCK's "version" and LOCK's root package's "version" are all
# VERSION.
file(READ "${PACKAGE}" package)
file(READ "${LOCK}" lock)
string(JSON package_version GET "${package}" version)
string(JSON lock_version GET "${lock}" version)
string(JSON lock_root_version GET "${lock}" packages "" version)
foreach(found IN ITEMS "${PACKAGE}: ${package_version}" "${LOCK}: ${lock_version}"
                       "${LOCK} (root package): ${lock_root_version}")
  if(NOT found MATCHES ": ${VERSION}$")
    message(FATAL_ERROR "the project's version is ${VERSION}, but ${found}")
  endif()
endforeach()
message(STATUS "the front end's package version is ${VERSION}")
