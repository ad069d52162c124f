#!/bin/sh
# Builds the tool and the bench programs, then prints the performance table:
# start-up against a bare Qt window, memory of the window, its idle CPU and wakeups a second
# after an online test (beside the bare window), link transaction times against the timing
# floor, and memory over 1,000 link transactions (about 6 minutes).
set -eu
cd "$(dirname "$0")/.."
cmake -S . -B build >/dev/null
cmake --build build -j "$(nproc)" --target hart barewindow linkbench transmitter-sim >/dev/null
python3 bench/startup.py build "$@"
echo
build/bench/linkbench
