#!/usr/bin/env bash
# Installs what is needed, builds Kelvara and runs it.
#
# On an X11 desktop (DISPLAY set) it starts kelvara there; it lives in the tray until you quit it.
# Without a display it makes a small virtual desktop (Xvfb, openbox, xcompmgr and a few xterms), lets it
# snow heavily there for a while (40 s, or the number of seconds given: `bash scripts/run.sh 90`), saves
# a screenshot of the snow settling on those windows and prints the picture's path. KELVARA_RUN_EFFECT
# picks another weather the settings offer for the settings file (rain, fireworks, leaves, sakura, aurora).
# The settings there are fresh, so Kelvara first opens its welcome (the screenshot shows it over the
# desktop); the snow starts once the welcome is closed.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$(nproc)" --target kelvara
program="$PWD/build/Kelvara/kelvara"

if [ -n "${DISPLAY:-}" ]; then
  exec "$program"
fi

seconds=${1:-40}
case "$seconds" in
  ''|*[!0-9]*) echo "usage: bash scripts/run.sh [seconds on the virtual desktop]" >&2; exit 2 ;;
esac
effect=${KELVARA_RUN_EFFECT:-snow}
case "$effect" in
  snow|rain|fireworks|leaves|sakura|aurora) ;;
  *) echo "KELVARA_RUN_EFFECT: unknown weather '$effect'" >&2; exit 2 ;;
esac
shot="$PWD/build/kelvara-$effect.png"
scratch=$(mktemp -d)
pids=()
finish() {
  # Stop what this script started, newest first, each by its own id.
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    kill "${pids[i]}" 2>/dev/null || true
    wait "${pids[i]}" 2>/dev/null || true
  done
  rm -rf "$scratch"
}
trap finish EXIT

# Waits up to 15 s for a program to write its first line into a file.
first_line() {
  for _ in $(seq 150); do
    [ -s "$1" ] && { head -n1 "$1"; return 0; }
    sleep 0.1
  done
  return 1
}

# The virtual screen; -displayfd writes the number it picked once it is ready.
Xvfb -displayfd 3 -screen 0 1440x900x24 -nolisten tcp 3>"$scratch/display" 2>"$scratch/xvfb.log" &
pids+=($!)
number=$(first_line "$scratch/display") || { echo "Xvfb did not start:" >&2; cat "$scratch/xvfb.log" >&2; exit 1; }
export DISPLAY=":$number"
echo "virtual desktop on $DISPLAY"

openbox >/dev/null 2>&1 &
pids+=($!)
xcompmgr >/dev/null 2>&1 &
pids+=($!)
sleep 1
xterm -geometry 70x18+120+260 -title "Notes" >/dev/null 2>&1 &
pids+=($!)
xterm -geometry 50x12+760+420 -title "Terminal" -bg '#20242c' -fg '#d8dee9' >/dev/null 2>&1 &
pids+=($!)
xterm -geometry 40x8+540+120 -title "Clock" -e bash -c 'while :; do clear; date +"%H:%M:%S"; sleep 1; done' \
  >/dev/null 2>&1 &
pids+=($!)
sleep 1

# Kelvara's settings and data in the scratch folder, so nothing of yours is touched: heavy snow.
mkdir -p "$scratch/config/Kelvara" "$scratch/data" "$scratch/run"
chmod 700 "$scratch/run"
printf '[General]\nisOn=true\neffect=%s\namount=1\nheavySnow=true\n' "$effect" >"$scratch/config/Kelvara/Kelvara.conf"
# A session bus of its own, so the virtual desktop's copy is not taken for one already running.
dbus-daemon --session --nofork --print-address=1 >"$scratch/bus" 2>/dev/null &
pids+=($!)
bus=$(first_line "$scratch/bus") || { echo "dbus-daemon did not start" >&2; exit 1; }
DBUS_SESSION_BUS_ADDRESS="$bus" XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data" \
  XDG_RUNTIME_DIR="$scratch/run" "$program" >"$scratch/kelvara.log" 2>&1 &
pids+=($!)

echo "letting the $effect run for $seconds s..."
sleep "$seconds"
if ! kill -0 "${pids[-1]}" 2>/dev/null; then
  echo "kelvara stopped early:" >&2
  cat "$scratch/kelvara.log" >&2
  exit 1
fi
import -window root "$shot"
echo "screenshot of the $effect: $shot"
