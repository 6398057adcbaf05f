#!/usr/bin/env bash
# Installs what is needed, builds everything with warnings as errors and runs every test;
# then builds the model's and the drawing rooms' tests and the program with AddressSanitizer and
# UndefinedBehaviorSanitizer and runs them.
#
# KELVARA_DESKTOP_REPEAT=N instead runs only the desktop tests (those with a real X server, window
# manager, compositor or D-Bus daemon of their own: label "desktop"), side by side, each N times in a
# row, and stops there: a test that fails once in N shows. Not part of the usual run.
set -euo pipefail
cd "$(dirname "$0")/.."

repeat=${KELVARA_DESKTOP_REPEAT:-}
if [[ -n "$repeat" && ! "$repeat" =~ ^[1-9][0-9]*$ ]]; then
    echo "KELVARA_DESKTOP_REPEAT must be a count of runs, not '$repeat'" >&2
    exit 2
fi

bash scripts/install-deps.sh

# Every C++ file of the repository, tracked or new, is formatted by the repository's .clang-format.
bash scripts/check-format.sh
# Every room includes only the rooms its CMakeLists.txt allows, and those lists point down.
bash scripts/check-includes.sh

jobs=$(nproc)
# Line tables only (-g1) in every build here: full debug information is a quarter of the compile time and
# most of the link's input, and nothing here runs in a debugger.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELVARA_WERROR=ON -DKELVARA_LINE_TABLES_ONLY=ON
cmake --build build -j "$jobs"
# The review sheet of every picture (build/art/contact-sheet.png).
cmake --build build -j "$jobs" --target art-contact-sheet
if [[ -n "$repeat" ]]; then
    ctest --test-dir build --output-on-failure -j "$jobs" --timeout 600 -L desktop --repeat until-fail:"$repeat"
    exit
fi
ctest --test-dir build --output-on-failure -j "$jobs" --timeout 600

# The document readers' fuzzers and the copy with AddressSanitizer and UndefinedBehaviorSanitizer.
bash scripts/build-checking-copies.sh "$jobs"
fuzz_corpus=$(mktemp -d)
trap 'rm -rf "$fuzz_corpus"' EXIT

# The document readers under libFuzzer, both at once, for a bounded time.
mkdir "$fuzz_corpus/readers" "$fuzz_corpus/snowplay"
build-fuzz/fuzz/kelvara_fuzz_readers -max_total_time=20 -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
      "$fuzz_corpus/readers" fuzz/corpus/readers >"$fuzz_corpus/readers.log" 2>&1 &
readers=$!
build-fuzz/fuzz/kelvara_fuzz_snowplay -max_total_time=20 -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
      "$fuzz_corpus/snowplay" fuzz/corpus/snowplay >"$fuzz_corpus/snowplay.log" 2>&1 &
snowplay=$!
fuzzed=0
wait "$readers" || fuzzed=1
cat "$fuzz_corpus/readers.log"
wait "$snowplay" || fuzzed=1
cat "$fuzz_corpus/snowplay.log"
[ "$fuzzed" -eq 0 ]

# The model, the drawing rooms and the program itself under AddressSanitizer and
# UndefinedBehaviorSanitizer: the model's tests, the application's unit tests (the GPU layer, the drawers,
# the weather view and the overlay controller among them), the pixel tests of the drawing on a virtual
# desktop, and the program on a virtual desktop, snow and then fireworks, each ended by SIGTERM.
bash scripts/sanitized-tests.sh build-asan "$jobs"
bash scripts/sanitized-run.sh build-asan/Kelvara/kelvara 20
