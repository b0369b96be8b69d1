# The sanitizers' settings for what the sanitizer build runs. CTest includes
# this file before any test, so every test and every program it starts
# inherits them; the build hands the same values to the asset generator.
# Settings already in the environment come after ours and win.
set(HM_LSAN_OPTIONS "suppressions=${CMAKE_CURRENT_LIST_DIR}/lsan.supp:print_suppressions=0")
set(HM_UBSAN_OPTIONS "print_stacktrace=1:halt_on_error=1")
set(HM_ASAN_OPTIONS "")
# Mesa unloads its driver when the last GL context goes. The blocks the
# driver's globals still pointed to then look leaked, from frames in no loaded
# module, which no suppression can name. With the driver kept resident they
# stay reachable; ASan must then be told not to insist on coming first.
file(GLOB HM_MESA_DRIVERS /usr/lib/*/dri/swrast_dri.so /usr/lib/dri/swrast_dri.so)
if(HM_MESA_DRIVERS AND "$ENV{LD_PRELOAD}" STREQUAL "")
  list(GET HM_MESA_DRIVERS 0 HM_MESA_DRIVER)
  set(ENV{LD_PRELOAD} "${HM_MESA_DRIVER}")
  set(HM_ASAN_OPTIONS "verify_asan_link_order=0")
endif()
foreach(name LSAN UBSAN ASAN)
  if(HM_${name}_OPTIONS STREQUAL "")
    continue()
  elseif("$ENV{${name}_OPTIONS}" STREQUAL "")
    set(ENV{${name}_OPTIONS} "${HM_${name}_OPTIONS}")
  else()
    set(ENV{${name}_OPTIONS} "${HM_${name}_OPTIONS}:$ENV{${name}_OPTIONS}")
  endif()
endforeach()
