#!/usr/bin/env bash
# Installs what is needed, builds Kelvara and runs it.
#
# On an X11 desktop (DISPLAY set) it starts kelvara there; it lives in the tray until you quit it.
# Without a display it makes a small virtual desktop (Xvfb, openbox, xcompmgr and a few xterms), lets it
# snow heavily there for a while (40 s, or the number of seconds given: `bash scripts/run.sh 90`), saves
# a screenshot of the snow settling on those windows and prints the picture's path. The virtual desktop
# takes the lowest free display number, or the one KELVARA_RUN_DISPLAY names (":5"). KELVARA_RUN_EFFECT
# picks another weather the settings offer for the settings file (rain, fireworks, leaves, sakura, aurora).
# The settings there mark the welcome as done, so the weather starts at once. The screenshot is compared
# with one of the bare desktop where the weather shows (the window tops for snow, the sky above the windows
# for the others); when they match, the run says so loudly and fails.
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
source scripts/virtual-desktop.sh
finish() {
  stop_desktop
  rm -rf "$scratch"
}
trap finish EXIT

start_desktop
bare="$scratch/bare.png"
import -window root "$bare"
# Kelvara's settings and data are in the scratch folder, so nothing of yours is touched.
start_kelvara "$program" "$effect"

echo "letting the $effect run for $seconds s..."
sleep "$seconds"
if ! kill -0 "$kelvara_pid" 2>/dev/null; then
  echo "kelvara stopped early:" >&2
  cat "$scratch/kelvara.log" >&2
  exit 1
fi

# The share of pixels in a box ("WxH+X+Y") that differ between the bare desktop and the screenshot, in
# hundredths of a percent.
changed_share() {
  local box=$1 count
  convert "$bare" -crop "$box" +repage "$scratch/before.png"
  convert "$shot" -crop "$box" +repage "$scratch/after.png"
  # compare prints the count on stderr and exits 1 when the pictures differ.
  count=$(compare -metric AE -fuzz 5% "$scratch/before.png" "$scratch/after.png" null: 2>&1 || true)
  local w=${box%%x*} rest=${box#*x}
  local h=${rest%%+*}
  echo $((${count%%.*} * 10000 / (w * h)))
}

# Hundredths of a percent, as a percent.
percent() {
  printf '%d.%02d%%' $(($1 / 100)) $(($1 % 100))
}

# The outer box of a window, by its title: "x y width" of the frame, whose top is where snow settles.
frame_of() {
  local id left right top info x y width
  id=$(xdotool search --name "^$1\$" | head -n 1)
  [ -n "$id" ] || { echo "no window called $1 on the virtual desktop" >&2; return 1; }
  info=$(xwininfo -id "$id")
  x=$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info")
  y=$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")
  width=$(sed -n 's/.*Width: *//p' <<<"$info")
  IFS=', ' read -r left right top _ < <(xprop -id "$id" _NET_FRAME_EXTENTS | sed 's/.*= //')
  echo "$((x - left)) $((y - top)) $((width + left + right))"
}

# Where the weather shows: "name box share", the share in hundredths of a percent that must differ from
# the bare desktop. Settled snow covers the band just above each still window's top; the other weathers
# pass through the sky above every window.
places=()
if [ "$effect" = snow ]; then
  for title in Notes Terminal; do
    frame=$(frame_of "$title")
    read -r fx fy fw <<<"$frame"
    places+=("snow-on-the-$title-window ${fw}x6+${fx}+$((fy - 6)) 4000")
  done
else
  top=900
  for title in Notes Terminal Clock; do
    frame=$(frame_of "$title")
    read -r _ fy _ <<<"$frame"
    top=$((fy < top ? fy : top))
  done
  places+=("$effect-in-the-sky 1440x$((top - 10))+0+0 10")
fi

# Fireworks come and go, so a screenshot between two of them is taken again, a second later.
for attempt in 1 2 3 4 5; do
  import -window root "$shot"
  seen=()
  missing=()
  for place in "${places[@]}"; do
    read -r name box needed <<<"$place"
    share=$(changed_share "$box")
    shown="${name//-/ } ($(percent "$share") of it changed)"
    if [ "$share" -ge "$needed" ]; then
      seen+=("$shown")
    else
      missing+=("$shown, $(percent "$needed") expected")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && break
  sleep 1
done
echo "screenshot of the $effect: $shot"
if [ ${#missing[@]} -gt 0 ]; then
  {
    echo "################################################################################"
    echo "# THE SCREENSHOT DOES NOT SHOW THE ${effect^^}: it matches the bare desktop"
    printf '#   %s\n' "${missing[@]}"
    echo "# Kelvara's log:"
    sed 's/^/#   /' "$scratch/kelvara.log"
    echo "################################################################################"
  } >&2
  exit 1
fi
printf 'the screenshot shows %s\n' "${seen[@]}"
