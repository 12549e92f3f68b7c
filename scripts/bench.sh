#!/usr/bin/env bash
# Builds the benchmarks in Release and runs them all, printing one table:
# each figure beside its floor, measured in the same run, with the ratio, the
# target and whether it was met. Takes about two minutes (the replay alone
# waits 20 s at speed 20 and 32 s at the start-up speed) and needs about
# 1 GB of free disk in the build folder for the generated import files,
# which are removed afterwards.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/install-deps.sh" build
if [ ! -x /usr/bin/time ]; then # head's peak memory is read through it
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends time
fi

build="$here/build/bench"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON \
  -DARMPANEL_BENCH=ON >/dev/null
cmake --build "$build" --target bench_latency bench_replay bench_import bench_startup >/dev/null

export QT_QPA_PLATFORM=offscreen
export QT_LOGGING_RULES="qt.qpa.*=false"
XDG_RUNTIME_DIR=$(mktemp -d)
export XDG_RUNTIME_DIR
results=$(mktemp)
trap 'rm -rf "$results" "$XDG_RUNTIME_DIR"' EXIT

for bench in latency replay import startup; do
  echo "running bench_$bench ..." >&2
  args=()
  [ "$bench" = import ] && args=(--folder "$build")
  if ! "$build/bench/bench_$bench" "${args[@]}" >>"$results" 2>"$build/bench_$bench.log"; then
    echo "bench_$bench failed; see $build/bench_$bench.log" >&2
    printf 'row\tbench_%s\tfailed\t-\t-\t-\tMISSED\n' "$bench" >>"$results"
  fi
done

cpu=$(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//')
echo
echo "Machine: $(nproc) cores, $cpu; $(uname -sr); Qt $(pkg-config --modversion Qt6Core 2>/dev/null || echo '?')"
echo
echo "| figure | measured | floor | ratio | target | verdict |"
echo "|---|---|---|---|---|---|"
awk -F'\t' '$1 == "row" { printf "| %s | %s | %s | %s | %s | %s |\n", $2, $3, $4, $5, $6, $7 }' "$results"
echo
awk -F'\t' '$1 == "note" { print "- " $2 }' "$results"
