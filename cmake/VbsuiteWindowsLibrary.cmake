# vbsuite_add_windows_library(NAME PROGRAM program SOURCES files... [LIBS targets...]
#                             [TEST_COMMAND_LINE args...] [TEST_WINDOWS args...])
# (TEST_COMMAND_LINE is required when the tests are built; TEST_WINDOWS may be empty: the program
# alone then opens the windows.)
#
# A program's windows (and its end of the host's wire) in a shared library NAME.so beside the
# program, which loads it with vb::loadWindowsEntry (shared/startup/windows_library.h) only when a
# window opens or the host is served, so that its command-line forms load QtCore alone.
#
# - The library is built hidden and exports only its extern "C" entry points (declared with
#   __attribute__((visibility("default")))); everything linked into it (LIBS, the suite's static
#   libraries) stays private to it, and it must resolve every symbol itself (--no-undefined).
# - The program is given the library's file name as the compile definition NAME_LIBRARY in capitals
#   (fern32_gui: FERN32_GUI_LIBRARY="fern32_gui.so"), is linked with the dynamic loader, and is
#   built after the library. Define the program before calling this.
# - With the tests, the test PROGRAM_windows_library (shared/startup/windows_library_test.sh) checks
#   that the program needs no window, GUI or D-Bus library, that PROGRAM TEST_COMMAND_LINE works
#   without NAME.so beside it, and that PROGRAM TEST_WINDOWS says in one line that the library is
#   missing or damaged and exits 1.
function(vbsuite_add_windows_library name)
  cmake_parse_arguments(W "" "PROGRAM" "SOURCES;LIBS;TEST_COMMAND_LINE;TEST_WINDOWS" ${ARGN})
  if(W_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "vbsuite_add_windows_library(${name}): unexpected arguments ${W_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT W_PROGRAM OR NOT W_SOURCES)
    message(FATAL_ERROR "vbsuite_add_windows_library(${name}): PROGRAM and SOURCES are required")
  endif()
  if(NOT TARGET ${W_PROGRAM})
    message(FATAL_ERROR "vbsuite_add_windows_library(${name}): define the program ${W_PROGRAM} first")
  endif()

  add_library(${name} SHARED ${W_SOURCES})
  set_property(GLOBAL APPEND PROPERTY VBSUITE_WINDOWS_LIBRARIES ${name}) # installed in lib/vbsuite
  target_link_libraries(${name} PRIVATE ${W_LIBS})
  target_link_options(${name} PRIVATE -Wl,--exclude-libs,ALL -Wl,--no-undefined)
  set_target_properties(${name} PROPERTIES
    PREFIX ""
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)

  string(TOUPPER "${name}_LIBRARY" define)
  string(MAKE_C_IDENTIFIER "${define}" define)
  target_compile_definitions(${W_PROGRAM} PRIVATE "${define}=\"$<TARGET_FILE_NAME:${name}>\"")
  target_link_libraries(${W_PROGRAM} PRIVATE ${CMAKE_DL_LIBS})
  add_dependencies(${W_PROGRAM} ${name})

  if(VBSUITE_BUILD_TESTS)
    if(NOT W_TEST_COMMAND_LINE)
      message(FATAL_ERROR "vbsuite_add_windows_library(${name}): TEST_COMMAND_LINE is required with the tests")
    endif()
    vbsuite_add_test(NAME ${W_PROGRAM}_windows_library
      COMMAND sh ${PROJECT_SOURCE_DIR}/shared/startup/windows_library_test.sh
              $<TARGET_FILE:${W_PROGRAM}> $<TARGET_FILE_NAME:${name}>
              -- ${W_TEST_COMMAND_LINE} -- ${W_TEST_WINDOWS})
  endif()
endfunction()
