#!/usr/bin/env bash
# Builds the panel and starts it. The Chinese edition by default; pass "en"
# (or "armpanel_en") for the English one. Any further arguments are ignored.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/install-deps.sh" build

build="$here/build/release"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" --target armpanel armpanel_en

program=armpanel
case "${1:-}" in
  en|english|armpanel_en) program=armpanel_en ;;
esac
exec "$build/src/$program"
