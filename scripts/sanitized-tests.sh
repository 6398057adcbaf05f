#!/usr/bin/env bash
# Runs the application's unit tests and the drawing's pixel tests of a sanitizer build: the unit tests in
# as many shards side by side as there are jobs (off screen), then the pixel tests, which start their own
# virtual desktop. Prints a failing shard's whole output.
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

shards=()
for ((shard = 0; shard < jobs; shard++)); do
  QT_QPA_PLATFORM=offscreen GTEST_TOTAL_SHARDS=$jobs GTEST_SHARD_INDEX=$shard \
    "$build/tests/app_tests" --gtest_brief=1 >"$logs/app-$shard.log" 2>&1 &
  shards+=($!)
done
failed=0
for ((shard = 0; shard < jobs; shard++)); do
  if ! wait "${shards[shard]}"; then
    echo "sanitized app_tests, shard $((shard + 1)) of $jobs, failed:" >&2
    cat "$logs/app-$shard.log" >&2
    failed=1
  fi
done
[ "$failed" -eq 0 ] || exit 1
grep -h '^\[  PASSED  \]' "$logs"/app-*.log | awk '{ n += $4 } END { print "sanitized app_tests: " n " tests passed" }'

"$build/tests/gpu_tests" --gtest_brief=1
