#!/usr/bin/env bash
# Makes the README's pictures of both programs, docs/armpanel.png and
# docs/armpanel_en.png: each program runs on an X server of its own (Xvfb,
# 1280 x 1024), under openbox so that its title bar shows, and the window is
# cut out of a picture of the screen. Installs whatever is missing first.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/install-deps.sh" test

build="$here/build/release"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" --target armpanel armpanel_en >/dev/null
mkdir -p "$here/docs"

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

shoot() {
  local program=$1 out=$2
  pids=()
  # Xvfb picks a free display itself and writes its number to fd 3.
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" \
    >"$work/xvfb.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 100); do
    grep -q . "$work/display" 2>/dev/null && break
    sleep 0.1
  done
  export DISPLAY=":$(cat "$work/display")"
  export XDG_RUNTIME_DIR="$work"
  if command -v openbox >/dev/null; then
    openbox >/dev/null 2>&1 &
    pids+=($!)
    for _ in $(seq 100); do
      xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
      sleep 0.1
    done
  fi
  QT_QPA_PLATFORM=xcb "$build/src/$program" &
  local app=$!
  pids+=($app)
  local win=""
  for _ in $(seq 100); do
    win=$(xdotool search --onlyvisible --pid "$app" 2>/dev/null | tail -1 || true)
    [ -n "$win" ] && break
    sleep 0.1
  done
  if [ -z "$win" ]; then
    echo "screenshots: $program showed no window" >&2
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
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  echo "screenshots: wrote $out"
}

shoot armpanel "$here/docs/armpanel.png"
shoot armpanel_en "$here/docs/armpanel_en.png"
