# Nearly every source parses the same standard, GoogleTest and Qt headers;
# a precompiled header per target parses them once instead. Only headers of
# the standard library and of third parties go in here: a header of our own
# would rebuild a whole target whenever it changed.
#
# qvx_precompile_headers() is called once, after every folder is added, and
# gives each target with enough sources the headers it can see: the standard
# set always, GoogleTest where the target links it, and each Qt module's set
# where the target links that module (directly or through our libraries).

set(QVX_PCH_STANDARD
    <algorithm> <array> <atomic> <cfloat> <chrono> <cmath> <condition_variable> <cstdint> <cstdio> <cstdlib>
    <cstring> <filesystem> <fstream> <functional> <future> <limits> <map> <memory> <mutex> <numbers> <numeric>
    <optional> <set> <span> <sstream> <string> <thread> <utility> <vector>)
set(QVX_PCH_GTEST <gtest/gtest.h>)
set(QVX_PCH_QT_CORE <QObject> <QString> <QStringList> <QList> <QVariant>)
set(QVX_PCH_QT_GUI <QColor> <QFont> <QImage> <QPainter> <QPen>)
set(QVX_PCH_QT_WIDGETS <QApplication> <QDialog> <QLabel> <QPushButton> <QWidget>)
set(QVX_PCH_QT_TEST <QTest>)

# A target that compiles fewer units than this (a group of sources is one
# unit) gains nothing from a header of its own: measured here, the header
# saves a unit about a second of processor time (it spares the parsing but
# costs the mapping of its 200 MB) and costs 10 to 50 seconds to make.
set(QVX_PCH_MIN_UNITS 20)

# Every library a target links, directly or through the libraries it links.
function(qvx_linked_libraries target out)
  set(seen)
  get_target_property(pending ${target} LINK_LIBRARIES)
  if(NOT pending)
    set(pending)
  endif()
  while(pending)
    list(POP_FRONT pending library)
    if(library MATCHES "^\\$<" OR library IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${library})
    if(TARGET ${library})
      get_target_property(aliased ${library} ALIASED_TARGET)
      if(aliased)
        list(APPEND pending ${aliased})
      endif()
      get_target_property(interface ${library} INTERFACE_LINK_LIBRARIES)
      if(interface)
        list(APPEND pending ${interface})
      endif()
    endif()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

function(qvx_precompile_target target)
  get_target_property(type ${target} TYPE)
  if(NOT type MATCHES "^(EXECUTABLE|SHARED_LIBRARY|STATIC_LIBRARY|MODULE_LIBRARY)$")
    return()
  endif()
  get_target_property(existing ${target} PRECOMPILE_HEADERS)
  if(existing)
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  get_target_property(folder ${target} SOURCE_DIR)
  list(FILTER sources INCLUDE REGEX "\\.cpp$")
  set(units)
  foreach(source IN LISTS sources)
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY "${folder}")
    get_source_file_property(group "${source}" TARGET_DIRECTORY ${target} UNITY_GROUP)
    if(group)
      list(APPEND units "${group}")
    else()
      list(APPEND units "${source}")
    endif()
  endforeach()
  list(REMOVE_DUPLICATES units)
  list(LENGTH units unit_count)
  if(unit_count LESS QVX_PCH_MIN_UNITS)
    return()
  endif()

  qvx_linked_libraries(${target} libraries)
  set(headers ${QVX_PCH_STANDARD})
  if("GTest::gtest" IN_LIST libraries OR "GTest::GTest" IN_LIST libraries)
    list(APPEND headers ${QVX_PCH_GTEST})
  endif()
  if("Qt6::Core" IN_LIST libraries)
    list(APPEND headers ${QVX_PCH_QT_CORE})
  endif()
  if("Qt6::Gui" IN_LIST libraries)
    list(APPEND headers ${QVX_PCH_QT_GUI})
  endif()
  if("Qt6::Widgets" IN_LIST libraries)
    list(APPEND headers ${QVX_PCH_QT_WIDGETS})
  endif()
  if("Qt6::Test" IN_LIST libraries)
    list(APPEND headers ${QVX_PCH_QT_TEST})
  endif()
  target_precompile_headers(${target} PRIVATE ${headers})
endfunction()

function(qvx_precompile_folder folder)
  get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    qvx_precompile_target(${target})
  endforeach()
  get_property(subfolders DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
  foreach(subfolder IN LISTS subfolders)
    qvx_precompile_folder(${subfolder})
  endforeach()
endfunction()

# The sanitizer presets build without them, so that there every source
# compiles only with the headers it includes itself.
option(QVX_PRECOMPILED_HEADERS "Precompile the common standard and third-party headers of each target" ON)

function(qvx_precompile_headers)
  if(QVX_PRECOMPILED_HEADERS)
    # The folders find Qt for themselves; its targets must be seen from here
    # too for the walk through each target's libraries.
    find_package(Qt6 QUIET COMPONENTS Core Gui Widgets Test)
    qvx_precompile_folder(${CMAKE_SOURCE_DIR})
  endif()
endfunction()
