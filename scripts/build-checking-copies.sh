#!/usr/bin/env bash
# Builds the two copies that check the code beyond its tests: the document readers' fuzzers (clang and
# libFuzzer, a build of their own) and the copy with AddressSanitizer and UndefinedBehaviorSanitizer (the
# model's and the application's unit tests, the pixel tests and the program). The sanitizer copy lists
# its tests when they run, not when they build: its tests run in shards (scripts/sanitized-tests.sh).
#   bash scripts/build-checking-copies.sh [jobs]
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=${1:-$(nproc)}

cmake -S . -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELVARA_FUZZ=ON \
      -DKELVARA_LINE_TABLES_ONLY=ON -DKELVARA_BUILD_APP=OFF -DKELVARA_BUILD_TESTS=OFF -DKELVARA_BUILD_BENCH=OFF
cmake --build build-fuzz -j "$jobs" --target kelvara_fuzz_readers kelvara_fuzz_snowplay

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKELVARA_WERROR=ON -DKELVARA_SANITIZE=ON \
      -DKELVARA_LINE_TABLES_ONLY=ON -DKELVARA_BUILD_BENCH=OFF -DCMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE=PRE_TEST
cmake --build build-asan -j "$jobs" --target engine_tests include_check_tests app_tests gpu_tests kelvara
