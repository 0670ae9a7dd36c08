# cmake -DSOURCE_DIR=... -DWORK_DIR=... -DCXX=... -DCXX_FLAGS_OF_TYPE=... -DPCH=...
#   [-DLAUNCHER=...] -P ReadmeInstall.cmake
# Runs the README's install commands as written, in a copy of the source tree, on what looks to
# the configure like a machine with the build packages only: GoogleTest, ZXing and Google
# Benchmark cannot be found. The configure must build the library and say in one line that
# the tests are off; the installed package must then serve a program that finds it.
#
# The commands stay as written; only the environment differs from a fresh machine:
# - DESTDIR puts the install under WORK_DIR/root, so /opt/qellib of the commands becomes
#   WORK_DIR/root/opt/qellib;
# - a toolchain file (CMAKE_TOOLCHAIN_FILE in the environment) hides the test packages, and
#   gives the copy the calling build's compiler, launcher and flags, so that ccache serves the
#   units that build compiled wherever the two folders' layouts agree;
# - the copy builds only what the package installs: the demo and the examples, which the test
#   build has built and run already, stay off.

include(${CMAKE_CURRENT_LIST_DIR}/RunCommand.cmake)

# The sh block that follows the marker line in the README.
file(READ ${SOURCE_DIR}/README.md readme)
string(FIND "${readme}" "<!-- install commands:" at)
if(at LESS 0)
  message(FATAL_ERROR "the README marks no install commands")
endif()
string(SUBSTRING "${readme}" ${at} -1 rest)
if(NOT rest MATCHES "```sh\n([^`]*)```")
  message(FATAL_ERROR "no sh block follows the README's install-commands mark")
endif()
set(commands "${CMAKE_MATCH_1}")
message(STATUS "the README's install commands:\n${commands}")

# A copy of the tree as a checkout has it: tracked files and new ones, not the build folders.
file(REMOVE_RECURSE ${WORK_DIR})
set(tree ${WORK_DIR}/src)
execute_process(COMMAND git -C ${SOURCE_DIR} ls-files --cached --others --exclude-standard
  OUTPUT_VARIABLE files RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "git cannot list the files of ${SOURCE_DIR}")
endif()
string(REPLACE "\n" ";" files "${files}")
foreach(file ${files})
  if(EXISTS ${SOURCE_DIR}/${file})
    get_filename_component(dir ${tree}/${file} DIRECTORY)
    file(COPY ${SOURCE_DIR}/${file} DESTINATION ${dir} USE_SOURCE_PERMISSIONS)
  endif()
endforeach()

set(toolchain ${WORK_DIR}/machine.cmake)
file(WRITE ${toolchain} "
set(CMAKE_CXX_COMPILER \"${CXX}\")
set(CMAKE_DISABLE_FIND_PACKAGE_GTest ON)
set(CMAKE_DISABLE_FIND_PACKAGE_ZXing ON)
set(CMAKE_DISABLE_FIND_PACKAGE_benchmark ON)
set(CMAKE_CXX_FLAGS_RELEASE \"${CXX_FLAGS_OF_TYPE}\" CACHE STRING \"\")
set(QEL_PCH ${PCH} CACHE BOOL \"\")
set(QEL_BUILD_DEMO OFF CACHE BOOL \"\")
set(QEL_BUILD_EXAMPLES OFF CACHE BOOL \"\")
")
if(LAUNCHER)
  file(APPEND ${toolchain} "set(CMAKE_CXX_COMPILER_LAUNCHER \"${LAUNCHER}\" CACHE STRING \"\")\n")
endif()

set(ENV{CMAKE_TOOLCHAIN_FILE} ${toolchain})
set(ENV{DESTDIR} ${WORK_DIR}/root)
file(WRITE ${WORK_DIR}/install.sh "set -ex\n${commands}")
execute_process(COMMAND bash ${WORK_DIR}/install.sh WORKING_DIRECTORY ${tree}
  OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE status)
file(WRITE ${WORK_DIR}/install.log "${output}")
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the README's install commands failed (${status}); see ${WORK_DIR}/install.log")
endif()
if(NOT output MATCHES "QelLib: tests off: [^\n]*not installed")
  message(FATAL_ERROR "the configure did not say that the tests are off and why; see ${WORK_DIR}/install.log")
endif()
unset(ENV{CMAKE_TOOLCHAIN_FILE})
unset(ENV{DESTDIR})

# The README's find_package lines serve a program outside the tree.
set(prefix ${WORK_DIR}/root/opt/qellib)
run(${CMAKE_COMMAND} -S ${SOURCE_DIR}/tests/package/consumer -B ${WORK_DIR}/consumer -G Ninja
  -DCMAKE_CXX_COMPILER=${CXX} "-DCMAKE_CXX_COMPILER_LAUNCHER=${LAUNCHER}"
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_PREFIX_PATH=${prefix}
  -DCMAKE_FIND_PACKAGE_NO_PACKAGE_REGISTRY=ON)
run(${CMAKE_COMMAND} --build ${WORK_DIR}/consumer)
run(${WORK_DIR}/consumer/qel_consumer)
