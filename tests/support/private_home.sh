#!/bin/sh
# Runs one test with a home of its own, so that no test run reads the
# developer's settings or writes into them: HOME, the XDG folders and the
# runtime folder are folders under <folder>, which is emptied and made afresh
# before each run; the session bus address points where no bus listens (so
# nothing reaches the developer's bus, and nothing starts one of its own) and
# no session manager is named.
#   private_home.sh <folder> <command> [arguments...]
# <folder> must be an absolute path whose parent folder is called
# "test-homes": nothing else is ever emptied.
set -eu
if [ $# -lt 2 ]; then
  echo "usage: private_home.sh <folder> <command> [arguments...]" >&2
  exit 2
fi
root=$1
shift
case $root in
  /*/test-homes/?*) ;;
  *)
    echo "private_home.sh: refusing to empty $root: not a folder in a test-homes folder" >&2
    exit 2
    ;;
esac
case ${root#*/test-homes/} in
  */* | . | ..)
    echo "private_home.sh: refusing to empty $root: not a folder in a test-homes folder" >&2
    exit 2
    ;;
esac

rm -rf "$root"
mkdir -p "$root/home" "$root/config" "$root/data" "$root/cache" "$root/state" "$root/runtime"
chmod 700 "$root" "$root/runtime"

HOME=$root/home
XDG_CONFIG_HOME=$root/config
XDG_DATA_HOME=$root/data
XDG_CACHE_HOME=$root/cache
XDG_STATE_HOME=$root/state
XDG_RUNTIME_DIR=$root/runtime
DBUS_SESSION_BUS_ADDRESS=unix:path=$root/runtime/no-session-bus
export HOME XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME XDG_STATE_HOME XDG_RUNTIME_DIR \
  DBUS_SESSION_BUS_ADDRESS
unset SESSION_MANAGER
exec "$@"
