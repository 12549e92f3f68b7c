#!/bin/sh
# scripts/install-deps.sh against a pretend package database: dpkg-query,
# apt-get, sudo and id are stand-ins earlier on PATH, so the script's
# decisions can be seen without touching the machine. Each case gives every
# package a status; the stand-ins log each apt-get and sudo call.
# Usage: test_install_deps.sh <path to install-deps.sh>
set -u
script=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"

# The package status as dpkg-query prints it: the -f format with ${Status}
# replaced and its backslash escapes applied, once per installed
# architecture (a line "pkg<TAB>status" per architecture in the database);
# no line at all: the package is unknown, an error as dpkg-query gives it.
cat >"$work/bin/dpkg-query" <<'STUB'
#!/usr/bin/env bash
format='${Status}'
pkg=
for arg in "$@"; do
  case $arg in
    -W|--show) ;;
    -f=*) format=${arg#-f=} ;;
    --showformat=*) format=${arg#--showformat=} ;;
    -*) echo "dpkg-query stand-in: unexpected option $arg" >&2; exit 99 ;;
    *) pkg=$arg ;;
  esac
done
found=0
while IFS='	' read -r name status; do
  [ "$name" = "$pkg" ] || continue
  found=1
  printf '%b' "${format//'${Status}'/$status}"
done <"$FAKE_DPKG_DB"
if [ "$found" -eq 0 ]; then
  echo "dpkg-query: no packages found matching $pkg" >&2
  exit 1
fi
STUB
cat >"$work/bin/apt-get" <<'STUB'
#!/bin/sh
echo "apt-get $*" >>"$FAKE_LOG"
STUB
cat >"$work/bin/sudo" <<'STUB'
#!/bin/sh
echo "sudo $1" >>"$FAKE_LOG"
exec "$@"
STUB
cat >"$work/bin/id" <<'STUB'
#!/bin/sh
echo "$FAKE_UID"
STUB
chmod +x "$work/bin/"*

build_pkgs="cmake ninja-build g++ qt6-base-dev qt6-serialport-dev fonts-wqy-microhei"
test_pkgs="xvfb xdotool x11-utils imagemagick openbox desktop-file-utils python3 clang libclang-rt-14-dev"

failures=0
fail() {
  echo "FAIL: $case_name: $*"
  failures=$((failures + 1))
}

# run_case <name> <uid> <mode> <expected log> <special package status lines...>
# Every package not given a status of its own is "install ok installed".
run_case() {
  case_name=$1 uid=$2 mode=$3 expected=$4
  shift 4
  : >"$work/db"
  for pkg in $build_pkgs $test_pkgs; do
    special=no
    for line in "$@"; do
      [ "${line%%	*}" = "$pkg" ] && special=yes
    done
    [ "$special" = yes ] || printf '%s\tinstall ok installed\n' "$pkg" >>"$work/db"
  done
  for line in "$@"; do
    case $line in
      *'	') ;;                      # no status at all: unknown to dpkg
      *) printf '%s\n' "$line" >>"$work/db" ;;
    esac
  done
  : >"$work/log"
  out=$(PATH="$work/bin:$PATH" FAKE_DPKG_DB="$work/db" FAKE_LOG="$work/log" FAKE_UID=$uid \
    bash "$script" "$mode" 2>&1)
  code=$?
  [ "$code" -eq 0 ] || fail "exit code $code: $out"
  got=$(cat "$work/log")
  if [ "$got" != "$expected" ]; then
    fail "expected calls:
$expected
got:
$got
output: $out"
  fi
}

T='	'

# Installed in every sense that matters: the files are there and configured;
# triggers still to run or a hold change nothing about that.
for status in "install ok installed" "install ok triggers-pending" \
  "install ok triggers-awaited" "hold ok installed" "deinstall ok installed"; do
  for uid in 0 1000; do
    run_case "$status, uid $uid" "$uid" test "" "openbox${T}${status}" "cmake${T}${status}"
  done
done
# A package installed for two architectures reports two statuses.
run_case "two architectures" 1000 test "" \
  "g++${T}install ok installed" "g++${T}install ok triggers-pending"
# Only the build packages are asked about without "test".
run_case "test package missing, build mode" 1000 build "" "openbox${T}"

# Not usable: never installed, removed with its settings kept, half-way
# through unpacking or configuring, or marked as needing a reinstall. Each
# goes to apt-get, which finishes or redoes the job; as root without sudo.
for status in "" "install ok not-installed" "deinstall ok config-files" \
  "install ok half-installed" "install ok unpacked" "install ok half-configured" \
  "install reinstreq installed"; do
  run_case "openbox '$status', root" 0 test \
    "apt-get update -qq
apt-get install -y -qq --no-install-recommends openbox" "openbox${T}${status}"
done
run_case "two missing, not root" 1000 test \
  "sudo apt-get
apt-get update -qq
sudo apt-get
apt-get install -y -qq --no-install-recommends g++ xvfb" \
  "g++${T}install ok unpacked" "xvfb${T}" "cmake${T}install ok triggers-pending"
run_case "build package missing, build mode" 0 build \
  "apt-get update -qq
apt-get install -y -qq --no-install-recommends qt6-base-dev" "qt6-base-dev${T}deinstall ok config-files"

if [ "$failures" -ne 0 ]; then
  echo "$failures case(s) failed"
  exit 1
fi
echo "all cases passed"
