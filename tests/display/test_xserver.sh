#!/bin/sh
# What scripts/xserver.sh promises the display tests and the screenshots:
# the command runs on a live server of the asked size (under a window manager
# with --wm) and its exit code comes back; once the job is done, or the
# script is told to stop, the server is gone; a wrong call or a server that
# does not start is an error of its own.
#   test_xserver.sh <xserver.sh>
script=$1
work=$(mktemp -d)
# Servers a broken script left running are stopped here (only those this
# test saw started).
trap 'cat "$work"/server* 2>/dev/null | xargs -r kill 2>/dev/null; rm -rf "$work"' EXIT
failures=0

ok() { echo "ok: $1"; }
bad() {
    echo "FAIL: $1"
    failures=$((failures + 1))
}

# The screen's size as the server reports it, and the display used.
cat >"$work/look.sh" <<'EOF'
#!/bin/sh
echo "$DISPLAY" >"$1/display"
pgrep -P "$PPID" -x Xvfb >"$1/server" # the script started it
xwininfo -root | awk '/Width:/ {w = $NF} /Height:/ {h = $NF} END {print w "x" h}' >"$1/size"
xprop -root _NET_SUPPORTING_WM_CHECK >"$1/wm" 2>&1
exit 7
EOF

# Every run of the script is bounded: a script that hangs fails its case.
bounded() { timeout -k 5 30 bash "$script" "$@"; }

# ended PID: the exit code of the script started as PID, once it has ended;
# 124 if it does not within 20 s (it and its server are then killed).
ended() {
    for _ in $(seq 400); do
        if ! kill -0 "$1" 2>/dev/null; then
            wait "$1"
            return
        fi
        sleep 0.05
    done
    kill -KILL "$1" $server 2>/dev/null
    return 124
}

# The server's process no longer runs. (Its display number may already
# serve another run's server.)
gone() { [ -n "$1" ] && ! kill -0 "$1" 2>/dev/null; }

bounded --screen 800x600 -- sh "$work/look.sh" "$work"
code=$?
cat "$work/server" >>"$work/servers"
[ "$code" -eq 7 ] && ok "the command's exit code comes back" || bad "exit code $code, not 7"
[ "$(cat "$work/size")" = 800x600 ] && ok "the screen has the asked size" ||
    bad "the screen is $(cat "$work/size"), not 800x600"
grep -q 'window id' "$work/wm" && bad "a window manager ran without --wm" ||
    ok "no window manager without --wm"
display=$(cat "$work/display")
case $display in :[0-9]*) ok "DISPLAY is $display" ;; *) bad "DISPLAY was '$display'" ;; esac
gone "$(cat "$work/server")" && ok "the server is gone after the command" ||
    bad "the server on $display still runs"

bounded --wm -- sh "$work/look.sh" "$work"
cat "$work/server" >>"$work/servers"
[ "$(cat "$work/size")" = 1280x1024 ] && ok "the screen is 1280x1024 by default" ||
    bad "the default screen is $(cat "$work/size")"
grep -q 'window id' "$work/wm" && ok "--wm: a window manager manages the screen" ||
    bad "--wm: no window manager: $(cat "$work/wm")"
gone "$(cat "$work/server")" && ok "server and window manager gone" || bad "the server still runs"

# Without a command: the display on a line, kept until the input closes, or
# until a stop request. start_kept starts it with its input and output on
# pipes of this test (descriptor 3 holds its input open) and reads the line.
mkfifo "$work/in" "$work/out"
start_kept() {
    bash "$script" <"$work/in" >"$work/out" &
    pid=$!
    exec 3>"$work/in"
    display=''
    read -r display <"$work/out"
    server=$(pgrep -P "$pid" -x Xvfb)
    echo "$server" >>"$work/servers"
}

start_kept
DISPLAY=$display xprop -root >/dev/null 2>&1 && ok "without a command: $display is up" ||
    bad "without a command: no server on '$display'"
exec 3>&-
ended "$pid"
code=$?
[ "$code" -eq 0 ] && ok "the input closed: it ends with 0" || bad "the input closed: exit code $code"
gone "$server" && ok "the input closed: the server is gone" || bad "the server on $display still runs"

start_kept
kill -TERM "$pid"
ended "$pid"
code=$?
exec 3>&-
[ "$code" -eq 143 ] && ok "a stop request ends it (143)" || bad "a stop request gave $code"
gone "$server" && ok "stopped: the server is gone" || bad "stopped: the server on $display still runs"

bounded --screen big -- true 2>/dev/null
code=$?
[ "$code" -eq 2 ] && ok "a wrong screen is a wrong call (2)" || bad "a wrong screen gave $code"

mkdir "$work/bin"
printf '#!/bin/sh\necho "no screens found" >&2\nexit 1\n' >"$work/bin/Xvfb"
chmod +x "$work/bin/Xvfb"
out=$(PATH="$work/bin:$PATH" timeout -k 5 60 bash "$script" -- true 2>&1)
code=$?
[ "$code" -eq 3 ] && ok "a server that does not start gives 3" || bad "a failed server gave $code"
printf '%s\n' "$out" | grep -q "no screens found" && ok "with the server's log" ||
    bad "the server's log was not shown: $out"

if [ "$failures" -ne 0 ]; then
    echo "$failures case(s) failed"
    exit 1
fi
echo "all cases passed"
