# ctest starts the costliest suites first, so that on a machine with few
# cores the long ones do not start last and run alone. The figures are
# relative running times; a suite not named here runs after these. (ctest
# keeps measured times in the build folder after a run; a fresh clone has
# none, so these decide there.)
# The set-up wizard's program tests stream at the simulated unit's own pace
# for minutes while using little of a core: they start first.
set(QVX_TEST_COST_ProvisorTests 200)
set(QVX_TEST_COST_QVXDataStoreTests 100)
set(QVX_TEST_COST_QVXExCalcLibTests 90)
set(QVX_TEST_COST_QVXTestControllersTests 60)
set(QVX_TEST_COST_StravoTests 50)
set(QVX_TEST_COST_QVXVKTRTests 40)
set(QVX_TEST_COST_QVXDomainObjectsTests 30)

# Sources compile in the groups cmake/QVXUnityGroups.txt names
# (scripts/unity-groups chooses and checks them): a group parses and
# generates the shared standard-library, Qt and GoogleTest code once instead
# of once per file. A source the list does not name compiles alone.
option(QVX_UNITY_GROUPS "Compile the sources in their checked groups" ON)
set(QVX_UNITY_GROUPS_FILE "${CMAKE_SOURCE_DIR}/cmake/QVXUnityGroups.txt")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${QVX_UNITY_GROUPS_FILE}")

function(qvx_group_sources target lines)
  list(FILTER lines INCLUDE REGEX "^${target} ")
  set(grouped FALSE)
  foreach(line IN LISTS lines)
    string(REPLACE " " ";" fields "${line}")
    list(GET fields 1 group)
    list(GET fields 2 source)
    if(EXISTS "${CMAKE_SOURCE_DIR}/${source}")
      set_source_files_properties("${CMAKE_SOURCE_DIR}/${source}" TARGET_DIRECTORY ${target}
                                  PROPERTIES UNITY_GROUP "${target}_${group}")
      set(grouped TRUE)
    endif()
  endforeach()
  if(grouped)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
    # Inside a group each source is an included file, where GCC warns about
    # a class with a member of its own file's anonymous namespace.
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
endfunction()

function(qvx_group_folder folder lines)
  get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    qvx_group_sources(${target} "${lines}")
  endforeach()
  get_property(subfolders DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
  foreach(subfolder IN LISTS subfolders)
    qvx_group_folder(${subfolder} "${lines}")
  endforeach()
endfunction()

# Called once, after every folder is added.
function(qvx_unity_groups)
  if(NOT QVX_UNITY_GROUPS OR NOT EXISTS "${QVX_UNITY_GROUPS_FILE}")
    return()
  endif()
  file(STRINGS "${QVX_UNITY_GROUPS_FILE}" lines REGEX "^[A-Za-z]")
  qvx_group_folder(${CMAKE_SOURCE_DIR} "${lines}")
endfunction()

# qvx_add_tests(<target> SOURCES ... LIBS ...)
# One GoogleTest executable per library, run by ctest with a fresh QVX_HOME.
function(qvx_add_tests target)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} QVXTestSupport GTest::gtest GTest::gmock Threads::Threads)
  add_test(NAME ${target} COMMAND ${target} --gtest_color=no)
  set_tests_properties(${target} PROPERTIES TIMEOUT ${QVX_TEST_TIMEOUT})
  if(DEFINED QVX_TEST_COST_${target})
    set_tests_properties(${target} PROPERTIES COST ${QVX_TEST_COST_${target}})
  endif()
endfunction()
