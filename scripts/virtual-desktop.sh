# Sourced by run.sh and sanitized-run.sh: a small virtual desktop (Xvfb, openbox, xcompmgr and three
# xterms) and Kelvara started on it with its settings and data in a scratch folder.
# The caller sets `scratch` to a folder of its own and calls `stop_desktop` when it ends; every process
# started here is in `pids`, oldest first.
pids=()

# Stops what was started here, newest first, each by its own id.
stop_desktop() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    kill "${pids[i]}" 2>/dev/null || true
    wait "${pids[i]}" 2>/dev/null || true
  done
}

# Waits up to 15 s for a program to write its first line into a file.
first_line() {
  for _ in $(seq 150); do
    [ -s "$1" ] && { head -n1 "$1"; return 0; }
    sleep 0.1
  done
  return 1
}

# The virtual screen, on the display KELVARA_RUN_DISPLAY names (":5" or "5") or else the lowest free one
# (-displayfd writes its number once it is ready), with its window manager, compositor and windows.
start_desktop() {
  local chosen=() number
  if [ -n "${KELVARA_RUN_DISPLAY:-}" ]; then
    [[ "$KELVARA_RUN_DISPLAY" =~ ^:?([0-9]+)$ ]] || {
      echo "KELVARA_RUN_DISPLAY: '$KELVARA_RUN_DISPLAY' is not a display number such as :5" >&2
      return 2
    }
    chosen=(":${BASH_REMATCH[1]}")
  fi
  Xvfb "${chosen[@]}" -displayfd 3 -screen 0 1440x900x24 -nolisten tcp 3>"$scratch/display" 2>"$scratch/xvfb.log" &
  pids+=($!)
  number=$(first_line "$scratch/display") || { echo "Xvfb did not start:" >&2; cat "$scratch/xvfb.log" >&2; return 1; }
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
}

# Starts a Kelvara program on the desktop showing one weather: heavy, and the welcome already seen, so
# the weather starts at once. Its id is `kelvara_pid`, its output in $scratch/kelvara.log.
start_kelvara() {
  local program=$1 effect=$2 bus
  mkdir -p "$scratch/config/Kelvara" "$scratch/data" "$scratch/run"
  chmod 700 "$scratch/run"
  printf '[General]\nhasOnboarded=true\nisOn=true\neffect=%s\namount=1\nheavySnow=true\n' "$effect" \
    >"$scratch/config/Kelvara/Kelvara.conf"
  # A session bus of its own, so the virtual desktop's copy is not taken for one already running.
  dbus-daemon --session --nofork --print-address=1 >"$scratch/bus" 2>/dev/null &
  pids+=($!)
  bus=$(first_line "$scratch/bus") || { echo "dbus-daemon did not start" >&2; return 1; }
  DBUS_SESSION_BUS_ADDRESS="$bus" XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data" \
    XDG_RUNTIME_DIR="$scratch/run" "$program" >"$scratch/kelvara.log" 2>&1 &
  kelvara_pid=$!
  pids+=($kelvara_pid)
}
