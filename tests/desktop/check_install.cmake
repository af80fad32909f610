# Installs the build into a scratch DESTDIR and checks what lands there: the stripped program,
# the desktop entry, the AppStream metadata, the icons and, when the tool exists, the icon
# cache. cmake -D BUILD_DIR=... -D STAGE=... -D BINDIR=... -D DATADIR=... -D PROGRAM=...
# -D ICON_SIZES=<list> -P check_install.cmake
file(REMOVE_RECURSE "${STAGE}")
file(MAKE_DIRECTORY "${STAGE}")
set(ENV{DESTDIR} "${STAGE}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix /usr
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${rc}):\n${out}")
endif()

set(root "${STAGE}/usr")
set(expected
    "${BINDIR}/${PROGRAM}"
    "${DATADIR}/applications/app.zelkor.pos.desktop"
    "${DATADIR}/metainfo/app.zelkor.pos.metainfo.xml"
    "${DATADIR}/icons/hicolor/scalable/apps/app.zelkor.pos.svg")
foreach(size IN LISTS ICON_SIZES)
  list(APPEND expected "${DATADIR}/icons/hicolor/${size}x${size}/apps/app.zelkor.pos.png")
endforeach()
find_program(icon_cache_tool gtk-update-icon-cache)
if(icon_cache_tool)
  list(APPEND expected "${DATADIR}/icons/hicolor/icon-theme.cache")
endif()
foreach(relative IN LISTS expected)
  if(NOT EXISTS "${root}/${relative}")
    message(FATAL_ERROR "not installed: ${root}/${relative}\n${out}")
  endif()
endforeach()

# Stripped: no symbol table and no debug sections left in the program.
find_program(readelf NAMES readelf)
if(NOT readelf)
  message(FATAL_ERROR "readelf is needed to look at the installed program")
endif()
execute_process(COMMAND "${readelf}" --section-headers --wide "${root}/${BINDIR}/${PROGRAM}"
                RESULT_VARIABLE rc OUTPUT_VARIABLE sections ERROR_VARIABLE sections)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "readelf failed on the installed program:\n${sections}")
endif()
foreach(section IN ITEMS .symtab .debug_info .debug_line)
  string(FIND "${sections}" " ${section} " found)
  if(NOT found EQUAL -1)
    message(FATAL_ERROR "the installed program still has ${section}: it is not stripped")
  endif()
endforeach()
file(REMOVE_RECURSE "${STAGE}")
message(STATUS "installed into a scratch DESTDIR: ${expected}")
