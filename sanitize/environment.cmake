# The sanitizers' settings for what the sanitizer build runs. CTest includes
# this file before any test, so every test and every program it starts
# inherits them; the build hands the same values to the asset generator.
# Settings already in the environment come after ours and win.
set(HM_LSAN_OPTIONS "suppressions=${CMAKE_CURRENT_LIST_DIR}/lsan.supp:print_suppressions=0")
set(HM_UBSAN_OPTIONS "print_stacktrace=1:halt_on_error=1")
foreach(name LSAN UBSAN)
  if("$ENV{${name}_OPTIONS}" STREQUAL "")
    set(ENV{${name}_OPTIONS} "${HM_${name}_OPTIONS}")
  else()
    set(ENV{${name}_OPTIONS} "${HM_${name}_OPTIONS}:$ENV{${name}_OPTIONS}")
  endif()
endforeach()
