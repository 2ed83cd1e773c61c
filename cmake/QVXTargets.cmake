# qvx_add_tests(<target> SOURCES ... LIBS ...)
# One GoogleTest executable per library, run by ctest with a fresh QVX_HOME.
function(qvx_add_tests target)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} QVXTestSupport GTest::gtest GTest::gmock Threads::Threads)
  add_test(NAME ${target} COMMAND ${target} --gtest_color=no)
  set_tests_properties(${target} PROPERTIES TIMEOUT 600)
endfunction()
