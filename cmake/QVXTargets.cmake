# ctest starts the costliest suites first, so that on a machine with few
# cores the long ones do not start last and run alone. The figures are
# relative running times; a suite not named here runs after these. (ctest
# keeps measured times in the build folder after a run; a fresh clone has
# none, so these decide there.)
set(QVX_TEST_COST_QVXDataStoreTests 100)
set(QVX_TEST_COST_QVXExCalcLibTests 90)
set(QVX_TEST_COST_QVXTestControllersTests 60)
set(QVX_TEST_COST_StravoTests 50)
set(QVX_TEST_COST_QVXVKTRTests 40)
set(QVX_TEST_COST_QVXDomainObjectsTests 30)

# qvx_add_tests(<target> SOURCES ... LIBS ...)
# One GoogleTest executable per library, run by ctest with a fresh QVX_HOME.
function(qvx_add_tests target)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} QVXTestSupport GTest::gtest GTest::gmock Threads::Threads)
  add_test(NAME ${target} COMMAND ${target} --gtest_color=no)
  set_tests_properties(${target} PROPERTIES TIMEOUT 600)
  if(DEFINED QVX_TEST_COST_${target})
    set_tests_properties(${target} PROPERTIES COST ${QVX_TEST_COST_${target}})
  endif()
endfunction()
