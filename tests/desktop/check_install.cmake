# Installs the build into a scratch DESTDIR and checks what lands there: the stripped program and
# its stripped command module in the program's run path, the desktop entry, the AppStream
# metadata, the icons and, when the tool exists, the icon cache; and that the program itself
# needs none of the libraries its command module brings. cmake -D BUILD_DIR=... -D STAGE=...
# -D BINDIR=... -D LIBDIR=... -D DATADIR=... -D PROGRAM=... -D MODULE=... -D ICON_SIZES=<list>
# -P check_install.cmake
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
    "${LIBDIR}/zelkor-pos/${MODULE}"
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
foreach(installed IN ITEMS "${BINDIR}/${PROGRAM}" "${LIBDIR}/zelkor-pos/${MODULE}")
  execute_process(COMMAND "${readelf}" --section-headers --wide "${root}/${installed}"
                  RESULT_VARIABLE rc OUTPUT_VARIABLE sections ERROR_VARIABLE sections)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "readelf failed on the installed ${installed}:\n${sections}")
  endif()
  foreach(section IN ITEMS .symtab .debug_info .debug_line)
    string(FIND "${sections}" " ${section} " found)
    if(NOT found EQUAL -1)
      message(FATAL_ERROR "the installed ${installed} still has ${section}: it is not stripped")
    endif()
  endforeach()
endforeach()

# The program finds its module in its own run path, and the libraries of the HTTP client and
# the print service are the module's alone: the program does not load them before main.
execute_process(COMMAND "${readelf}" --dynamic --wide "${root}/${BINDIR}/${PROGRAM}"
                RESULT_VARIABLE rc OUTPUT_VARIABLE dynamic ERROR_VARIABLE dynamic)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "readelf failed on the installed program:\n${dynamic}")
endif()
string(FIND "${dynamic}" "(RUNPATH)            Library runpath: [$ORIGIN/../${LIBDIR}/zelkor-pos]"
       found)
if(found EQUAL -1)
  message(FATAL_ERROR "the installed program's run path is not its module's folder:\n${dynamic}")
endif()
foreach(library IN ITEMS libcurl libcups)
  string(FIND "${dynamic}" "Shared library: [${library}." found)
  if(NOT found EQUAL -1)
    message(FATAL_ERROR "the installed program needs ${library} itself:\n${dynamic}")
  endif()
endforeach()
file(REMOVE_RECURSE "${STAGE}")
message(STATUS "installed into a scratch DESTDIR: ${expected}")
