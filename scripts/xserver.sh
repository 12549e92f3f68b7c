#!/usr/bin/env bash
# An X server of its own for one job: Xvfb on a display number it finds free
# itself (-displayfd, so parallel runs never meet), optionally with the
# openbox window manager, and everything stopped again when the job is done.
#
#   xserver.sh [--screen WxH] [--wm] [--] command [arguments...]
#       runs the command with DISPLAY set to the new server and exits with
#       its exit code;
#   xserver.sh [--screen WxH] [--wm]
#       prints the display (":N") on a line of its own once the server (and
#       the window manager) are ready, and keeps them until its standard
#       input closes or it is told to stop (SIGTERM): for a program that
#       drives the server itself, such as the display tests.
#
# The screen is 1280x1024 (24 bits) unless --screen says otherwise. With
# --wm the server is ready once openbox manages the screen. Exits 2 on a
# wrong call and 3 when the server or the window manager did not come up,
# with the server's log on stderr.
set -uo pipefail

screen=1280x1024
wm=0
while [ $# -gt 0 ]; do
  case $1 in
    --screen)
      [ $# -ge 2 ] || { echo "xserver.sh: --screen needs WxH" >&2; exit 2; }
      screen=$2
      shift 2
      ;;
    --wm) wm=1; shift ;;
    --) shift; break ;;
    -*) echo "xserver.sh: unknown option $1" >&2; exit 2 ;;
    *) break ;;
  esac
done
case $screen in
  [1-9]*x[1-9]*) ;;
  *) echo "xserver.sh: the screen must be WxH, not $screen" >&2; exit 2 ;;
esac

patience=20 # seconds, for the server and the window manager to come up
work=$(mktemp -d)
xvfb='' manager='' job=''

stop() {
  for pid in $job $manager $xvfb; do
    kill "$pid" 2>/dev/null
  done
  # Waited for, so that the display is really gone when this script ends.
  for pid in $job $manager $xvfb; do
    wait "$pid" 2>/dev/null
  done
  rm -rf "$work"
}
trap stop EXIT
trap 'exit 143' TERM
trap 'exit 130' INT
trap 'exit 129' HUP

give_up() {
  echo "xserver.sh: $1" >&2
  [ -s "$work/xvfb.log" ] && tail -c 2000 "$work/xvfb.log" >&2
  exit 3
}

# The server writes the number of the display it found free to fd 3, once it
# accepts connections. While it looks, it complains about every display in
# use; that goes to its log, shown only if it fails.
mkfifo "$work/display"
Xvfb -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp -noreset 3>"$work/display" \
  >"$work/xvfb.log" 2>&1 </dev/null &
xvfb=$!
number=''
read -r -t "$patience" number <"$work/display"
[ -n "$number" ] || give_up "Xvfb did not start"
export DISPLAY=":$number"

if [ "$wm" -eq 1 ]; then
  command -v openbox >/dev/null || give_up "openbox is not installed (scripts/install-deps.sh test)"
  openbox >/dev/null 2>&1 </dev/null &
  manager=$!
  # In charge once it has put its check window on the root window.
  managed=0
  for _ in $(seq $((patience * 20))); do
    if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
      managed=1
      break
    fi
    kill -0 "$manager" 2>/dev/null || break
    sleep 0.05
  done
  [ "$managed" -eq 1 ] || give_up "openbox did not take over the screen"
fi

if [ $# -eq 0 ]; then
  echo "$DISPLAY"
  while read -r _; do :; done
  exit 0
fi

# In the background and waited for, so that a stop request is acted on at
# once; the job keeps this script's standard input.
"$@" <&0 &
job=$!
wait "$job"
status=$?
job=''
exit "$status"
