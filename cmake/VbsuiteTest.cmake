# vbsuite_add_test(NAME name COMMAND cmd args... [ENV VAR=value ...] [LABELS ...] [TIMEOUT s])
# Every test runs with a fresh VBSUITE_HOME of its own, so nothing a test does touches the real home,
# and with the offscreen platform so window tests need no display.
function(vbsuite_add_test)
  _vbsuite_register_test(offscreen ${ARGN})
endfunction()

# vbsuite_add_display_test(NAME name COMMAND cmd args... [ENV ...] [LABELS ...] [TIMEOUT s])
# A test on a real display: a virtual X server of its own (xvfb-run -a) with a window manager
# started first, so windows get frames, activation and keyboard focus as on a desktop. For the few
# faults of focus and layout that the offscreen platform cannot show; keep such tests short.
function(vbsuite_add_display_test)
  _vbsuite_register_test(display ${ARGN})
endfunction()

function(_vbsuite_register_test kind)
  cmake_parse_arguments(T "" "NAME;TIMEOUT;WORKING_DIRECTORY" "COMMAND;ENV;LABELS" ${ARGN})
  if(NOT T_TIMEOUT)
    if(kind STREQUAL "display")
      set(T_TIMEOUT 120)
    else()
      set(T_TIMEOUT 300)
    endif()
  endif()
  if(NOT T_WORKING_DIRECTORY)
    set(T_WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  endif()
  set(env "LANG=C.UTF-8;LC_ALL=C.UTF-8;VBSUITE_SOURCE_DIR=${PROJECT_SOURCE_DIR};VBSUITE_BIN_DIR=${PROJECT_BINARY_DIR}/bin")
  if(kind STREQUAL "display")
    set(wrapper ${PROJECT_SOURCE_DIR}/cmake/with-fresh-home.sh --display)
    list(APPEND T_LABELS display)
  else()
    set(wrapper ${PROJECT_SOURCE_DIR}/cmake/with-fresh-home.sh)
    string(APPEND env ";QT_QPA_PLATFORM=offscreen")
  endif()
  add_test(NAME ${T_NAME} COMMAND ${wrapper} ${T_COMMAND} WORKING_DIRECTORY ${T_WORKING_DIRECTORY})
  set_tests_properties(${T_NAME} PROPERTIES TIMEOUT ${T_TIMEOUT} ENVIRONMENT "${env};${T_ENV}")
  if(T_LABELS)
    set_tests_properties(${T_NAME} PROPERTIES LABELS "${T_LABELS}")
  endif()
endfunction()

# vbsuite_add_gtest(name SOURCES ... LIBS ...): a GoogleTest program registered as one ctest test.
function(vbsuite_add_gtest name)
  cmake_parse_arguments(G "" "" "SOURCES;LIBS;ENV" ${ARGN})
  add_executable(${name} ${G_SOURCES})
  target_link_libraries(${name} PRIVATE ${G_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/tests)
  vbsuite_add_test(NAME ${name} COMMAND $<TARGET_FILE:${name}> ENV ${G_ENV})
endfunction()

# vbsuite_add_display_gtest(name SOURCES ... LIBS ...): a GoogleTest program run on a real display.
function(vbsuite_add_display_gtest name)
  cmake_parse_arguments(G "" "TIMEOUT" "SOURCES;LIBS;ENV" ${ARGN})
  add_executable(${name} ${G_SOURCES})
  target_link_libraries(${name} PRIVATE ${G_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/tests)
  vbsuite_add_display_test(NAME ${name} COMMAND $<TARGET_FILE:${name}> ENV ${G_ENV} TIMEOUT ${G_TIMEOUT})
endfunction()
