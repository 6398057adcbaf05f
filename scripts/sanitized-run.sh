#!/usr/bin/env bash
# Runs a sanitizer build of Kelvara on a virtual desktop, snow and then fireworks for a while each, and
# ends each run with SIGTERM as a session's end would. Fails when the program stops early, does not end
# cleanly within 20 s of the signal, or AddressSanitizer or UndefinedBehaviorSanitizer reports anything.
#   bash scripts/sanitized-run.sh build-asan/Kelvara/kelvara [seconds for each weather, 20]
set -euo pipefail
cd "$(dirname "$0")/.."

program=$(realpath "$1")
seconds=${2:-20}
scratch=$(mktemp -d)
source scripts/virtual-desktop.sh
trap 'stop_desktop; rm -rf "$scratch"' EXIT

# Leaks are not looked for: the OpenGL driver and the font libraries keep what they loaded to the end.
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=0:exitcode=86
export UBSAN_OPTIONS=print_stacktrace=1

start_desktop
for effect in snow fireworks; do
  start_kelvara "$program" "$effect"
  echo "sanitized kelvara: $effect for $seconds s"
  sleep "$seconds"
  if ! kill -0 "$kelvara_pid" 2>/dev/null; then
    echo "sanitized kelvara stopped early during the $effect:" >&2
    cat "$scratch/kelvara.log" >&2
    exit 1
  fi
  kill -TERM "$kelvara_pid"
  # Up to 20 s for the quit path, which saves the snowmen.
  for _ in $(seq 200); do
    kill -0 "$kelvara_pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$kelvara_pid" 2>/dev/null; then
    echo "sanitized kelvara did not end within 20 s of SIGTERM during the $effect" >&2
    kill -KILL "$kelvara_pid"
    exit 1
  fi
  status=0
  wait "$kelvara_pid" || status=$?
  if [ "$status" -ne 0 ] || grep -qE 'ERROR: AddressSanitizer|runtime error:|SUMMARY: (Address|UndefinedBehavior)Sanitizer' \
    "$scratch/kelvara.log"; then
    echo "sanitized kelvara ended with status $status during the $effect:" >&2
    cat "$scratch/kelvara.log" >&2
    exit 1
  fi
  echo "sanitized kelvara: the $effect ran and ended cleanly"
done
