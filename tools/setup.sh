#!/bin/sh
# Installs what the project needs on a Debian machine, builds it, then starts
# the tool ("run", the default) or runs every test ("test"): the plain build, then a
# sanitizer build (build-asan).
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
    # The same program and tests with AddressSanitizer and UndefinedBehaviorSanitizer.
    cmake -S . -B build-asan -DHART_SANITIZE=ON
    cmake --build build-asan -j "$(nproc)"
    (cd build-asan && ctest --output-on-failure -j "$(nproc)")
    ;;
*)
    echo "usage: $0 [run|test]" >&2
    exit 2
    ;;
esac
