# Fails when a file of the logic names a platform header: SDL, OpenGL and its
# loader, OpenAL, X11 or a POSIX/Linux system header. The logic reaches the
# machine only through src/platform/*.h, so that the same code runs on the
# fake platform in the tests and on the real one in the program.
#   cmake -DLIST=<file with one path per line> [-DSTAMP=<file>] -P LayerCheck.cmake
if(NOT DEFINED LIST)
  message(FATAL_ERROR "LayerCheck.cmake: LIST (a file naming the files to check) is required")
endif()
set(forbidden
  "SDL[^ \t]*"  "GL/[^ \t]*" "GLES[^ \t]*" "epoxy/[^ \t]*" "AL/[^ \t]*" "X11/[^ \t]*"
  "unistd\\.h" "fcntl\\.h" "pthread\\.h" "dirent\\.h" "signal\\.h" "spawn\\.h" "dlfcn\\.h"
  "poll\\.h" "sched\\.h" "termios\\.h" "pwd\\.h" "grp\\.h" "sys/[^ \t]*" "linux/[^ \t]*")
list(JOIN forbidden "|" alternatives)
set(pattern "^[ \t]*#[ \t]*include[ \t]*[<\"](${alternatives})[>\"]")

file(STRINGS "${LIST}" files)
set(found "")
foreach(f IN LISTS files)
  if(f STREQUAL "")
    continue()
  endif()
  file(STRINGS "${f}" lines REGEX "^[ \t]*#[ \t]*include")
  foreach(line IN LISTS lines)
    if(line MATCHES "${pattern}")
      string(APPEND found "  ${f}: ${line}\n")
    endif()
  endforeach()
endforeach()
if(NOT found STREQUAL "")
  message(FATAL_ERROR "The logic includes platform headers; only src/platform/sdl may:\n${found}")
endif()
if(DEFINED STAMP)
  file(TOUCH "${STAMP}")
endif()
