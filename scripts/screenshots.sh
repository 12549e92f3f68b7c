#!/usr/bin/env bash
# Makes the README's pictures of both programs, docs/armpanel.png and
# docs/armpanel_en.png: each program runs on an X server of its own
# (scripts/xserver.sh: Xvfb, 1280 x 1024), under openbox so that its title
# bar shows, and the window is cut out of a picture of the screen. Installs
# whatever is missing first.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)

# shoot <program> <out>: on the display this script was started on (it runs
# itself again with --shoot inside xserver.sh).
app=''
stop_app() {
  if [ -n "$app" ]; then
    kill "$app" 2>/dev/null || true
    wait "$app" 2>/dev/null || true
  fi
}
shoot() {
  local program=$1 out=$2
  QT_QPA_PLATFORM=xcb "$program" &
  app=$!
  trap stop_app EXIT # before the X server goes
  local win=""
  for _ in $(seq 100); do
    win=$(xdotool search --onlyvisible --pid "$app" 2>/dev/null | tail -1 || true)
    [ -n "$win" ] && break
    sleep 0.1
  done
  if [ -z "$win" ]; then
    echo "screenshots: ${program##*/} showed no window" >&2
    return 1
  fi
  sleep 1 # let it finish painting
  # The outer rectangle: the client area plus the frame the window manager
  # reports (none without one).
  local x y w h l=0 r=0 t=0 b=0
  x=$(xwininfo -id "$win" | awk '/Absolute upper-left X/ {print $NF}')
  y=$(xwininfo -id "$win" | awk '/Absolute upper-left Y/ {print $NF}')
  w=$(xwininfo -id "$win" | awk '/Width:/ {print $NF}')
  h=$(xwininfo -id "$win" | awk '/Height:/ {print $NF}')
  read -r l r t b < <(xprop -id "$win" _NET_FRAME_EXTENTS 2>/dev/null |
    sed -n 's/.*= *\([0-9]*\), *\([0-9]*\), *\([0-9]*\), *\([0-9]*\).*/\1 \2 \3 \4/p') || true
  l=${l:-0} r=${r:-0} t=${t:-0} b=${b:-0}
  import -window root -crop "$((w + l + r))x$((h + t + b))+$((x - l))+$((y - t))" +repage "$out"
  stop_app
  echo "screenshots: wrote $out"
}

if [ "${1:-}" = --shoot ]; then
  shoot "$2" "$3"
  exit
fi

"$here/scripts/install-deps.sh" test

build="$here/build/release"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" --target armpanel armpanel_en >/dev/null
mkdir -p "$here/docs"

XDG_RUNTIME_DIR=$(mktemp -d)
export XDG_RUNTIME_DIR
trap 'rm -rf "$XDG_RUNTIME_DIR"' EXIT
wm=()
command -v openbox >/dev/null && wm=(--wm)

for program in armpanel armpanel_en; do
  "$here/scripts/xserver.sh" --screen 1280x1024 "${wm[@]}" -- \
    bash "$here/scripts/screenshots.sh" --shoot "$build/src/$program" "$here/docs/$program.png"
done
