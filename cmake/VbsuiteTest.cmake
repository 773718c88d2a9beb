# vbsuite_add_test(NAME name COMMAND cmd args... [ENV VAR=value ...] [LABELS ...] [TIMEOUT s])
# Every test runs with a fresh VBSUITE_HOME of its own, so nothing a test does touches the real home,
# and with the offscreen platform so window tests need no display.
function(vbsuite_add_test)
  cmake_parse_arguments(T "" "NAME;TIMEOUT;WORKING_DIRECTORY" "COMMAND;ENV;LABELS" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  if(NOT T_WORKING_DIRECTORY)
    set(T_WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  endif()
  add_test(NAME ${T_NAME}
           COMMAND ${PROJECT_SOURCE_DIR}/cmake/with-fresh-home.sh ${T_COMMAND}
           WORKING_DIRECTORY ${T_WORKING_DIRECTORY})
  set_tests_properties(${T_NAME} PROPERTIES
    TIMEOUT ${T_TIMEOUT}
    ENVIRONMENT "LANG=C.UTF-8;LC_ALL=C.UTF-8;QT_QPA_PLATFORM=offscreen;VBSUITE_SOURCE_DIR=${PROJECT_SOURCE_DIR};VBSUITE_BIN_DIR=${PROJECT_BINARY_DIR}/bin;${T_ENV}")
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
