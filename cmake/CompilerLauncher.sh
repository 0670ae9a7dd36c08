#!/bin/sh
# Compiler launcher of builds through ccache with precompiled headers. Usage: CompilerLauncher.sh
# CCACHE COMPILER ARGS...
# Units built with a precompiled header are cached only when ccache is told that the header's
# macros and time stamps may be trusted (GCC then also needs -fpch-preprocess). The precompiled
# headers themselves are always compiled: one taken from the cache could disagree with the
# headers beside it (seen with several checkouts sharing one cache), and every unit of its target
# then failed with redefinitions. Making one costs seconds a target.
ccache=$1
shift
for arg in "$@"; do
  if [ "$arg" = c++-header ]; then
    exec "$@"
  fi
done
CCACHE_SLOPPINESS=pch_defines,time_macros exec "$ccache" "$@"
