#!/bin/sh
# Installs what the project still lacks on a Debian machine, builds it, then starts
# the tool ("run", the default: builds only the tool and the simulator) or runs every
# test ("test"): the plain build, then a sanitizer build (build-asan), then the fuzz
# targets (build-fuzz).
set -eu
cd "$(dirname "$0")/.."
what=${1:-run}

case "$what" in
run|test) ;;
*)
    echo "usage: $0 [run|test]" >&2
    exit 2
    ;;
esac

# Only the packages dpkg does not report as installed; none missing means no package
# manager, no root and no network.
missing=
while read -r pkg; do
    case "$pkg" in '' | '#'*) continue ;; esac
    status=$(dpkg-query -W -f='${db:Status-Status}' "$pkg" 2>/dev/null || true)
    if [ "$status" != installed ]; then missing="$missing $pkg"; fi
done <tools/debian-packages.txt
if [ -n "$missing" ]; then
    echo "setup.sh: installing$missing" >&2
    sudo=
    if [ "$(id -u)" -ne 0 ]; then sudo=sudo; fi
    $sudo apt-get update
    # shellcheck disable=SC2086 # one word a package
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $missing
fi

case "$what" in
run)
    # A configured build re-runs CMake by itself when a CMakeLists.txt changes.
    if [ ! -f build/CMakeCache.txt ]; then cmake -S . -B build; fi
    cmake --build build -j "$(nproc)" --target hart transmitter-sim
    exec build/mainwindow/hart
    ;;
test)
    cmake -S . -B build
    cmake --build build -j "$(nproc)"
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
esac
