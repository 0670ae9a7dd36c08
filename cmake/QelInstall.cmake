# The installed package: libraries, headers, the CMake package QelLib and the pkg-config file
# qellib.pc.
#
# Headers keep the tree's layout below include/qellib, and that folder is the include root
# users get, so the headers' own includes ("platform/core/...") resolve unchanged and a program
# writes the same #include "grid/view/QelGrids.h" whether it builds inside the tree, pulls the
# tree in with add_subdirectory or FetchContent, or uses the installed package.

include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(QEL_INSTALL_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR}/qellib)
set(QEL_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/QelLib)

# qel_platform_core -> PlatformCore: the target's name in the QelLib:: namespace.
function(qel_export_name name out)
  string(REGEX REPLACE "^qel_" "" rest ${name})
  string(REPLACE "_" ";" words ${rest})
  set(result "")
  foreach(word ${words})
    string(SUBSTRING ${word} 0 1 first)
    string(SUBSTRING ${word} 1 -1 tail)
    string(TOUPPER ${first} first)
    string(APPEND result ${first}${tail})
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# Called for every library target: gives it its include root and C++ level for users, its
# QelLib:: name (the one given after NAME, else one made from NAME), and a place in the package.
# The test harness (qel_*_testing) stays with the tests.
function(qel_package_library name)
  get_target_property(type ${name} TYPE)
  set(scope PUBLIC)
  if(type STREQUAL "INTERFACE_LIBRARY")
    set(scope INTERFACE)
  endif()
  target_include_directories(${name} ${scope}
    $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}>
    $<INSTALL_INTERFACE:${QEL_INSTALL_INCLUDEDIR}>)
  target_compile_features(${name} ${scope} cxx_std_20)
  if(name MATCHES "_testing$")
    return()
  endif()
  qel_export_name(${name} export_name)
  if(ARGC GREATER 1)
    set(export_name ${ARGV1})
  endif()
  set_target_properties(${name} PROPERTIES EXPORT_NAME ${export_name})
  if(NOT type STREQUAL "INTERFACE_LIBRARY")
    set_target_properties(${name} PROPERTIES
      VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}
      # Installed shared libraries find each other beside themselves.
      INSTALL_RPATH "$ORIGIN")
  endif()
  add_library(QelLib::${export_name} ALIAS ${name})
  set_property(GLOBAL APPEND PROPERTY QEL_PACKAGE_LIBRARIES ${name})
endfunction()

# The libraries' link options (the picture formats' --undefined requests among them) in the form
# of compiler flags.
function(qel_pkgconfig_link_options libraries out)
  set(flags "")
  foreach(library ${libraries})
    get_target_property(options ${library} INTERFACE_LINK_OPTIONS)
    if(options)
      list(TRANSFORM options REPLACE "^LINKER:" "-Wl,")
      list(APPEND flags ${options})
    endif()
  endforeach()
  set(${out} ${flags} PARENT_SCOPE)
endfunction()

# The CMake package: QelLibTargets (the QelLib:: targets), QelLibConfig and its version file.
function(qel_install_cmake_package libraries)
  install(EXPORT QelLibTargets NAMESPACE QelLib:: DESTINATION ${QEL_INSTALL_CMAKEDIR})
  set(QEL_COMPONENTS "")
  foreach(library ${libraries})
    get_target_property(export_name ${library} EXPORT_NAME)
    list(APPEND QEL_COMPONENTS ${export_name})
  endforeach()
  configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/QelLibConfig.cmake.in
    ${PROJECT_BINARY_DIR}/QelLibConfig.cmake INSTALL_DESTINATION ${QEL_INSTALL_CMAKEDIR})
  # Before 1.0 a new minor version may change the interface.
  write_basic_package_version_file(${PROJECT_BINARY_DIR}/QelLibConfigVersion.cmake
    COMPATIBILITY SameMinorVersion)
  install(FILES ${PROJECT_BINARY_DIR}/QelLibConfig.cmake ${PROJECT_BINARY_DIR}/QelLibConfigVersion.cmake
    ${PROJECT_SOURCE_DIR}/cmake/QelQtCharts.cmake
    DESTINATION ${QEL_INSTALL_CMAKEDIR})
endfunction()

# qellib.pc: the link options come first, since a static link must know the --undefined symbols
# before it reads the archives, then the libraries with the highest layer first.
function(qel_install_pkgconfig libraries)
  qel_pkgconfig_link_options("${libraries}" QEL_PC_LIBS)
  set(reversed ${libraries})
  list(REVERSE reversed)
  foreach(library ${reversed})
    get_target_property(type ${library} TYPE)
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      list(APPEND QEL_PC_LIBS "-l${library}")
    endif()
  endforeach()
  list(JOIN QEL_PC_LIBS " " QEL_PC_LIBS)
  # The prefix is found from the file's own place, so an installed tree can be moved.
  file(RELATIVE_PATH QEL_PC_PREFIX /root/${CMAKE_INSTALL_LIBDIR}/pkgconfig /root)
  string(REGEX REPLACE "/$" "" QEL_PC_PREFIX ${QEL_PC_PREFIX})
  configure_file(${PROJECT_SOURCE_DIR}/cmake/qellib.pc.in ${PROJECT_BINARY_DIR}/qellib.pc @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/qellib.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
endfunction()

# qel_install_package(HEADER_DIRS dirs...): install rules for every library registered by
# qel_package_library, for the headers below the given source folders, and both package
# descriptions. Call it once, after every library is defined.
function(qel_install_package)
  cmake_parse_arguments(ARG "" "" "HEADER_DIRS" ${ARGN})
  get_property(libraries GLOBAL PROPERTY QEL_PACKAGE_LIBRARIES)
  install(TARGETS ${libraries} EXPORT QelLibTargets
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
    RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  foreach(dir ${ARG_HEADER_DIRS})
    install(DIRECTORY ${PROJECT_SOURCE_DIR}/${dir} DESTINATION ${QEL_INSTALL_INCLUDEDIR}
      FILES_MATCHING PATTERN "*.h" PATTERN "testing" EXCLUDE)
  endforeach()
  qel_install_cmake_package("${libraries}")
  qel_install_pkgconfig("${libraries}")
endfunction()
