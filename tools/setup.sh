#!/bin/sh
# Installs what the project needs on a Debian machine, builds it, then starts
# the tool ("run", the default) or runs every test ("test").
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
    cd build
    exec ctest --output-on-failure -j "$(nproc)"
    ;;
*)
    echo "usage: $0 [run|test]" >&2
    exit 2
    ;;
esac
