#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: the normal
# build, the core under AddressSanitizer+UBSan, the audio stress tests under
# ThreadSanitizer, and short libFuzzer runs.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
jobs=$(nproc)

step() { printf '\n=== %s ===\n' "$*"; }

step "build and test"
scripts/build.sh
ctest --test-dir build --output-on-failure -j "$jobs"

step "core under AddressSanitizer and UBSan"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTESSARINE_CORE_ONLY=ON \
  -DTESSARINE_SANITIZE=address >/dev/null
cmake --build build-asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure -j "$jobs" -LE 'fuzz|realaudio'

step "audio threads under ThreadSanitizer"
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESSARINE_CORE_ONLY=ON \
  -DTESSARINE_SANITIZE=thread >/dev/null
cmake --build build-tsan -j "$jobs"
TSAN_OPTIONS=halt_on_error=1 ctest --test-dir build-tsan --output-on-failure -j "$jobs" -L tsan

step "fuzzers (short runs)"
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTESSARINE_CORE_ONLY=ON -DTESSARINE_FUZZ=ON >/dev/null
cmake --build build-fuzz -j "$jobs"
ctest --test-dir build-fuzz --output-on-failure -j "$jobs" -L fuzz
