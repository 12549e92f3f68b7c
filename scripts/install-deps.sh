#!/usr/bin/env bash
# Installs the Debian packages the panel needs, and only those that are
# missing. Usage: scripts/install-deps.sh [build|test]
#   build: what it takes to build and run the program
#   test:  that, plus what the test suite and its real-display tests use
set -euo pipefail

build_pkgs=(cmake ninja-build g++ qt6-base-dev qt6-serialport-dev fonts-wqy-microhei)
test_pkgs=(xvfb xdotool x11-utils imagemagick openbox desktop-file-utils python3 clang libclang-rt-14-dev)

wanted=("${build_pkgs[@]}")
if [ "${1:-build}" = test ]; then
  wanted+=("${test_pkgs[@]}")
fi

# A package counts as installed when dpkg has unpacked and configured it,
# whatever is wanted of it next (install, hold, deinstall): "installed", or
# configured with triggers still to run ("triggers-pending",
# "triggers-awaited"). One that is only unpacked, half-configured,
# half-installed, needs a reinstall or has just its settings left is not
# usable yet; apt-get install finishes or redoes it. dpkg-query prints one
# status per installed architecture, hence one line each.
installed() {
  dpkg-query -W -f='${Status}\n' "$1" 2>/dev/null |
    grep -Eq '^[a-z]+ ok (installed|triggers-pending|triggers-awaited)$'
}

missing=()
for pkg in "${wanted[@]}"; do
  if ! installed "$pkg"; then
    missing+=("$pkg")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
