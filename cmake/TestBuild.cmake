# Initial cache of the build that scripts/test.sh makes (cmake -C). Line tables only: a failing
# test's backtrace still names files and lines, while full debug information made that build
# folder about 12 GB, more than a CI machine's disk had free, and slowed every link.
set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "-O2 -g1 -DNDEBUG" CACHE STRING "" FORCE)
set(CMAKE_C_FLAGS_RELWITHDEBINFO "-O2 -g1 -DNDEBUG" CACHE STRING "" FORCE)
