# The tests and benchmarks of QelLib's own build need packages that building and using the
# library does not (GoogleTest, ZXing, Google Benchmark). Their options take ON, OFF or AUTO.
# AUTO, the default of a top-level build, builds a part when its packages are installed and
# otherwise says in one line that it is off and why, so a plain configure on a machine with the
# build packages only (scripts/install-deps.sh build) makes the library. ON insists: a missing
# package stops the configure, which is what scripts/test.sh asks for. The packages are found
# here, once, for the whole tree (some packages' files cannot be read twice in one tree).

# qel_resolve_part(OPTION WHAT INSTALL_GROUP PACKAGES...)
# When OPTION is AUTO, sets it (as a normal variable, the cache keeps AUTO) to ON when every
# package is found, else to OFF with a message naming the missing ones.
macro(qel_resolve_part option what group)
  if(${option} AND NOT "${${option}}" STREQUAL "AUTO")
    foreach(qel_package ${ARGN})
      find_package(${qel_package} REQUIRED)
    endforeach()
  elseif("${${option}}" STREQUAL "AUTO")
    set(qel_missing)
    foreach(qel_package ${ARGN})
      find_package(${qel_package} QUIET)
      if(NOT ${qel_package}_FOUND)
        list(APPEND qel_missing ${qel_package})
      endif()
    endforeach()
    if(qel_missing)
      list(JOIN qel_missing ", " qel_missing)
      message(STATUS "QelLib: ${what} off: ${qel_missing} not installed (scripts/install-deps.sh ${group} installs them; -D${option}=ON insists)")
      set(${option} OFF)
    else()
      set(${option} ON)
    endif()
  endif()
endmacro()
