# cmake -DBUILD_DIR=... -DSOURCE_DIR=... -DWORK_DIR=... -DGENERATOR=... -DCXX=... -DBUILD_TYPE=...
#   [-DCXX_FLAGS=...] [-DLINKER_FLAGS=...] -P InstallAndUse.cmake
# The outside programs are compiled and linked with the library's own flags (a sanitizer build
# needs its runtime in them too).
# Uses QelLib from outside as a user would: pulled into a project with add_subdirectory, and
# installed from BUILD_DIR into WORK_DIR/prefix.

include(${CMAKE_CURRENT_LIST_DIR}/RunCommand.cmake)

# Configures and builds the CMake project in SOURCE against the installed package.
function(build_outside_project source binary)
  run(${CMAKE_COMMAND} -S ${source} -B ${binary} -G ${GENERATOR}
    -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_BUILD_TYPE=${BUILD_TYPE}
    "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}" "-DCMAKE_EXE_LINKER_FLAGS=${LINKER_FLAGS}"
    -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_FIND_PACKAGE_NO_PACKAGE_REGISTRY=ON)
  run(${CMAKE_COMMAND} --build ${binary})
endfunction()

file(REMOVE_RECURSE ${WORK_DIR})

# Pulled in with add_subdirectory, QelLib configures without the packages of its tests,
# benchmarks and demo.
run(${CMAKE_COMMAND} -S ${SOURCE_DIR}/tests/package/subproject -B ${WORK_DIR}/subproject
  -G ${GENERATOR} -DCMAKE_CXX_COMPILER=${CXX} -DQEL_SOURCE_DIR=${SOURCE_DIR}
  "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}" "-DCMAKE_EXE_LINKER_FLAGS=${LINKER_FLAGS}"
  -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON
  -DCMAKE_DISABLE_FIND_PACKAGE_ZXing=ON)

set(prefix ${WORK_DIR}/prefix)
run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})

build_outside_project(${SOURCE_DIR}/examples ${WORK_DIR}/examples)
build_outside_project(${SOURCE_DIR}/tests/package/consumer ${WORK_DIR}/consumer)
run(${WORK_DIR}/consumer/qel_consumer)

# The same program built with nothing but the compiler and pkg-config.
file(GLOB_RECURSE pc_file ${prefix}/qellib.pc)
get_filename_component(pc_dir ${pc_file} DIRECTORY)
set(ENV{PKG_CONFIG_PATH} ${pc_dir})
execute_process(COMMAND pkg-config --cflags --libs qellib
  OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
separate_arguments(flags UNIX_COMMAND "${CXX_FLAGS} ${LINKER_FLAGS} ${flags}")
# The compiler launcher (ccache) that CMake takes from the environment serves this build too.
run($ENV{CMAKE_CXX_COMPILER_LAUNCHER} ${CXX} -std=c++20 -fPIC ${SOURCE_DIR}/tests/package/consumer/main.cpp ${flags}
  -o ${WORK_DIR}/qel_consumer_pkgconfig)
# Unlike CMake, the bare compiler records no run path to shared libraries of the prefix.
get_filename_component(lib_dir ${pc_dir} DIRECTORY)
set(ENV{LD_LIBRARY_PATH} ${lib_dir})
run(${WORK_DIR}/qel_consumer_pkgconfig)
