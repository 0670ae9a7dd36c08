# Shared helpers for the library, test and benchmark targets.

include(${CMAKE_CURRENT_LIST_DIR}/QelInstall.cmake)

# A member that hides an inherited one, or a name that shadows a member, is a fault waiting to
# happen in classes that mirror a deep component hierarchy.
set(QEL_WARNINGS -Wall -Wextra -Wshadow -Woverloaded-virtual)

# Precompiled headers: the standard, QtCore and platform headers that nearly every unit includes
# are parsed once per target instead of once per unit. Only headers that change rarely belong
# here: a change to one rebuilds the precompiled header before any unit of the target.
option(QEL_PCH "Precompile the headers that nearly every unit includes" ON)
set(QEL_PCH_HEADERS
  <algorithm> <array> <cmath> <cstdint> <cstring> <functional> <memory> <optional> <utility>
  <vector> <QByteArray> <QString> <QStringList>
  [["platform/core/Types.h"]] [["platform/core/Exceptions.h"]] [["platform/core/Geometry.h"]]
  [["platform/core/SysUtils.h"]] [["platform/core/Streams.h"]])
# Through ccache, precompiled headers go through a launcher of ours (it says why), so every build
# of the tree gets it, from the scripts or not.
if(QEL_PCH AND CMAKE_CXX_COMPILER_LAUNCHER MATCHES "ccache$" AND NOT CMAKE_CXX_COMPILER_LAUNCHER MATCHES "CompilerLauncher")
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CMAKE_CURRENT_LIST_DIR}/CompilerLauncher.sh ${CMAKE_CXX_COMPILER_LAUNCHER})
endif()

# qel_precompile(NAME [headers...] [HEAVY headers...]): the shared precompiled headers, plus the
# given ones, for the target NAME when it has enough units to repay them. Measured on the
# foundation and the cell model, a unit compiles in about a fifth less time with the shared ones,
# and making them costs as much as that saves on about ten units; below fifteen the gain is lost
# in the delay (the target's units wait for its precompiled header). HEAVY names a target's own
# large headers that most of its units include (the grid's class declaration alone costs a unit
# several seconds to parse): with them the precompiled header repays itself from eight units.
function(qel_precompile name)
  cmake_parse_arguments(ARG "" "" "HEAVY" ${ARGN})
  get_target_property(sources ${name} SOURCES)
  list(FILTER sources INCLUDE REGEX "\\.cpp$")
  list(LENGTH sources units)
  set(least_units 15)
  if(ARG_HEAVY)
    set(least_units 8)
  endif()
  if(NOT QEL_PCH OR units LESS least_units)
    return()
  endif()
  target_precompile_headers(${name} PRIVATE ${QEL_PCH_HEADERS} ${ARG_UNPARSED_ARGUMENTS} ${ARG_HEAVY})
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${name} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-fpch-preprocess>)
  endif()
endfunction()

# Unity builds: a library marked UNITY compiles its units eight at a time, one compiler run per
# batch. Each run of the grid's units loads a precompiled header of about 180 MB and instantiates
# the same templates again; batched, the grid's units took about 40 % less compiler time. Names
# private to a unit (anonymous namespaces) must then differ between the units of the library.
option(QEL_UNITY "Compile the large libraries' units in batches" ON)

# qel_add_library(NAME DIRS... [DEPS targets...] [PRIVATE_DEPS targets...] [EXPORT_NAME name]
#                 [PCH headers...] [UNITY])
# One library made of every .cpp below the given directories, static unless BUILD_SHARED_LIBS.
# PRIVATE_DEPS are linked into the programs that use the library, but their headers stay out of
# its users' reach. EXPORT_NAME replaces the QelLib:: name made from NAME. PCH: the library's own
# heavy headers to precompile (see qel_precompile). UNITY: built in batches (see QEL_UNITY).
function(qel_add_library name)
  cmake_parse_arguments(ARG "UNITY" "EXPORT_NAME" "DIRS;DEPS;PRIVATE_DEPS;PCH" ${ARGN})
  set(sources)
  foreach(dir ${ARG_DIRS})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${dir}/*.cpp)
    list(APPEND sources ${found})
  endforeach()
  if(NOT sources)
    # Headers only so far.
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
    qel_package_library(${name} ${ARG_EXPORT_NAME})
    return()
  endif()
  add_library(${name} ${sources})
  qel_package_library(${name} ${ARG_EXPORT_NAME})
  qel_precompile(${name} HEAVY ${ARG_PCH})
  if(ARG_UNITY AND QEL_UNITY)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  endif()
  target_compile_options(${name} PRIVATE ${QEL_WARNINGS})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
endfunction()

# qel_add_qtcore_header_check(NAME DIRS...)
# Compiles every header below the given directories with QtCore as the only Qt module on the
# include path, and fails when one of them reaches QtGui or QtWidgets (also when named through
# the module path, as <QtGui/QImage>), or when one of them warns: public headers stay clean for
# users who build with stricter warnings. Headers that code outside the platform includes must
# need only QtCore; the platform keeps its QtGui headers to itself. The headers compile eight to
# a compiler run, as the large libraries do (`QEL_UNITY`): one run each parsed their shared
# includes again and again, a large share of a clean build. Each header is checked right after
# it is included, so the first header of a run that reaches QtGui is the one named.
function(qel_add_qtcore_header_check name)
  cmake_parse_arguments(ARG "" "" "DIRS" ${ARGN})
  set(sources)
  foreach(dir ${ARG_DIRS})
    file(GLOB_RECURSE headers CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/${dir}/*.h)
    foreach(header ${headers})
      string(MAKE_C_IDENTIFIER ${header} id)
      set(source ${CMAKE_CURRENT_BINARY_DIR}/${name}/${id}.cpp)
      file(CONFIGURE OUTPUT ${source} CONTENT "#include \"${header}\"
#if defined(QTGUIGLOBAL_H) || defined(QTWIDGETSGLOBAL_H)
#error \"${header} reaches QtGui or QtWidgets\"
#endif
")
      list(APPEND sources ${source})
    endforeach()
  endforeach()
  add_library(${name} OBJECT ${sources})
  if(QEL_UNITY)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  endif()
  target_compile_options(${name} PRIVATE ${QEL_WARNINGS} -Werror)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE Qt6::Core)
endfunction()

# qel_add_test(NAME [DEPS targets...] [PGSQL_SERVER] [TEST_FILTER gtest-filter]
#              [X_SERVER_TESTS gtest-filter])
# One GoogleTest program from every .cpp in the calling directory, registered with ctest.
# PGSQL_SERVER: its tests run while the tests' PostgreSQL server runs, and the program finds the
# server's address in the file QEL_PGSQL_SERVER_FILE names; a test that ends with 77 found no
# server and counts as skipped. TEST_FILTER: only the tests it selects are registered.
# X_SERVER_TESTS: the tests it selects run a second time, named X11.*, one after another on the
# tests' X server with its window manager (the program's main finds the display in the file
# that QEL_X_SERVER_FILE names, and ends with 77 where there is none).
function(qel_add_test name)
  cmake_parse_arguments(ARG "PGSQL_SERVER" "TEST_FILTER;X_SERVER_TESTS" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${name} ${sources})
  qel_precompile(${name} <gtest/gtest.h>)
  # Test programs are batched like the large libraries: most of a test unit's time goes into
  # parsing the headers that its neighbours parse again.
  if(QEL_UNITY)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  endif()
  target_compile_options(${name} PRIVATE ${QEL_WARNINGS})
  target_compile_definitions(${name} PRIVATE QEL_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data")
  # The settings the program writes go to a folder of its own run, never the user's.
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest qel_test_settings)
  if(NOT "qel_platform_testing" IN_LIST ARG_DEPS)
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  set(server)
  set(discovery)
  if(ARG_PGSQL_SERVER)
    target_compile_definitions(${name} PRIVATE QEL_PGSQL_SERVER_FILE="${QEL_PGSQL_SERVER_FILE}")
    set(server FIXTURES_REQUIRED pgsql_server SKIP_RETURN_CODE 77)
    # The same cases run on SQLite in another program: the names tell the two runs apart.
    list(APPEND discovery TEST_PREFIX PostgreSQL.)
  endif()
  if(ARG_TEST_FILTER)
    list(APPEND discovery TEST_FILTER ${ARG_TEST_FILTER})
  endif()
  # One variable only: the discovered tests get their properties as a flat list, which would
  # split a second one off. The platform's test mode is switched on by the test mains of the
  # programs that drive windows (platform/testing/TestMain.cpp and the programs' own mains).
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST ${discovery}
    PROPERTIES ${server} ENVIRONMENT QT_QPA_PLATFORM=offscreen)
  if(ARG_X_SERVER_TESTS)
    # One screen for all: the windows of two programs at once would cover each other.
    gtest_discover_tests(${name}
      DISCOVERY_MODE PRE_TEST TEST_PREFIX X11. TEST_FILTER ${ARG_X_SERVER_TESTS}
      PROPERTIES FIXTURES_REQUIRED x_server RESOURCE_LOCK x_server SKIP_RETURN_CODE 77
                 ENVIRONMENT QEL_X_SERVER_FILE=${QEL_X_SERVER_FILE})
  endif()
endfunction()

# qel_add_bench(NAME [DEPS targets...]) from NAME.cpp in the calling directory.
function(qel_add_bench name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  add_executable(${name} ${CMAKE_CURRENT_SOURCE_DIR}/${name}.cpp)
  target_compile_options(${name} PRIVATE ${QEL_WARNINGS})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark)
endfunction()
