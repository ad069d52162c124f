#!/bin/sh
# Installs what the project needs on a Debian machine, builds it, then starts
# the tool ("run", the default) or runs every test ("test"): the plain build, then a
# sanitizer build (build-asan), then the fuzz targets (build-fuzz).
set -eu
cd "$(dirname "$0")/.."
what=${1:-run}

sudo=
if [ "$(id -u)" -ne 0 ]; then sudo=sudo; fi
$sudo apt-get update
$sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends \
    $(grep -v '^#' tools/debian-packages.txt)

cmake -S . -B build
cmake --build build -j "$(nproc)"

case "$what" in
run)
    exec build/mainwindow/hart
    ;;
test)
    (cd build && ctest --output-on-failure -j "$(nproc)")
    # The same program and tests with AddressSanitizer and UndefinedBehaviorSanitizer; a debug
    # build compiles faster and keeps Qt's own range assertions.
    cmake -S . -B build-asan -DHART_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
    cmake --build build-asan -j "$(nproc)"
    (cd build-asan && ctest --output-on-failure -j "$(nproc)")
    # The fuzz targets, under libFuzzer for a bounded time each, side by side.
    cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++-14 -DHART_FUZZ=ON -DCMAKE_BUILD_TYPE=Debug
    cmake --build build-fuzz -j "$(nproc)" --target fuzzers
    (cd build-fuzz && ctest --output-on-failure -j "$(nproc)" -L fuzz)
    ;;
*)
    echo "usage: $0 [run|test]" >&2
    exit 2
    ;;
esac
