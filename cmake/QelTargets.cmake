# Shared helpers for the library, test and benchmark targets.

include(${CMAKE_CURRENT_LIST_DIR}/QelInstall.cmake)

# A member that hides an inherited one, or a name that shadows a member, is a fault waiting to
# happen in classes that mirror a deep component hierarchy.
set(QEL_WARNINGS -Wall -Wextra -Wshadow -Woverloaded-virtual)

# qel_add_library(NAME DIRS... [DEPS targets...])
# One library made of every .cpp below the given directories, static unless BUILD_SHARED_LIBS.
function(qel_add_library name)
  cmake_parse_arguments(ARG "" "" "DIRS;DEPS" ${ARGN})
  set(sources)
  foreach(dir ${ARG_DIRS})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${dir}/*.cpp)
    list(APPEND sources ${found})
  endforeach()
  if(NOT sources)
    # Headers only so far.
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
    qel_package_library(${name})
    return()
  endif()
  add_library(${name} ${sources})
  qel_package_library(${name})
  target_compile_options(${name} PRIVATE ${QEL_WARNINGS})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# qel_add_test(NAME [DEPS targets...])
# One GoogleTest program from every .cpp in the calling directory, registered with ctest.
function(qel_add_test name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${name} ${sources})
  target_compile_options(${name} PRIVATE ${QEL_WARNINGS})
  target_compile_definitions(${name} PRIVATE QEL_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data")
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest)
  if(NOT "qel_platform_testing" IN_LIST ARG_DEPS)
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QEL_TEST_MODE=1")
endfunction()

# qel_add_bench(NAME [DEPS targets...]) from NAME.cpp in the calling directory.
function(qel_add_bench name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  add_executable(${name} ${CMAKE_CURRENT_SOURCE_DIR}/${name}.cpp)
  target_compile_options(${name} PRIVATE ${QEL_WARNINGS})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark)
endfunction()
