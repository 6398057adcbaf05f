#!/usr/bin/env bash
# Runs the tests of a sanitizer build: the model's tests and the application's unit tests, each in as
# many shards side by side as there are jobs (the application's off screen), the include check's tests,
# then the drawing's pixel tests, which start their own virtual desktop. One process per shard rather
# than per test: starting a sanitized program costs more than most of its tests. Prints a failing
# shard's whole output.
#   bash scripts/sanitized-tests.sh build-asan [jobs]
set -euo pipefail
cd "$(dirname "$0")/.."

build=$1
jobs=${2:-$(nproc)}
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT

# Leaks are not looked for: Qt, fontconfig and the OpenGL driver keep what they loaded to the end.
export ASAN_OPTIONS=detect_leaks=0
export UBSAN_OPTIONS=print_stacktrace=1

# in_shards NAME [VAR=VALUE ...]: runs $build/tests/NAME in $jobs shards at once, with the given
# environment, and says how many tests passed.
in_shards() {
  local name=$1
  shift
  local shards=() shard failed=0
  for ((shard = 0; shard < jobs; shard++)); do
    timeout 1800 env "$@" GTEST_TOTAL_SHARDS="$jobs" GTEST_SHARD_INDEX="$shard" \
      "$build/tests/$name" --gtest_brief=1 >"$logs/$name-$shard.log" 2>&1 &
    shards+=($!)
  done
  for ((shard = 0; shard < jobs; shard++)); do
    if ! wait "${shards[shard]}"; then
      echo "sanitized $name, shard $((shard + 1)) of $jobs, failed:" >&2
      cat "$logs/$name-$shard.log" >&2
      failed=1
    fi
  done
  [ "$failed" -eq 0 ] || return 1
  grep -h '^\[  PASSED  \]' "$logs/$name"-*.log | awk -v name="$name" '{ n += $4 } END { print "sanitized " name ": " n " tests passed" }'
}

in_shards engine_tests KELVARA_ENGINE_RESOURCES="$PWD/Engine/Resources"
"$build/tests/include_check_tests" --gtest_brief=1
in_shards app_tests QT_QPA_PLATFORM=offscreen
"$build/tests/gpu_tests" --gtest_brief=1
