#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test, headless:
# the widget tests use the offscreen platform, and the real-display tests
# start their own Xvfb. Three stages, each in its own build folder:
#   1. the test suite (RelWithDebInfo), build/test
#   2. the same suite under AddressSanitizer + UndefinedBehaviorSanitizer
#      (Debug, so Qt's own assertions are on as well), build/sanitize
#   3. the fuzz targets (clang + libFuzzer), each for a bounded time
#      (ARMPANEL_FUZZ_SECONDS, 30 by default), build/fuzz
# Every stage runs even when an earlier one fails; the exit code is non-zero
# if any failed.
set -uo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/install-deps.sh" test || exit 1
jobs=$(nproc)
fuzz_seconds=${ARMPANEL_FUZZ_SECONDS:-30}
failed=()

stage() { printf '\n==== %s ====\n' "$*"; }

# 1. The suite.
stage "test suite"
build="$here/build/test"
# The benchmarks are built too (not run), so that they keep compiling.
if cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON \
  -DARMPANEL_BENCH=ON >/dev/null &&
  cmake --build "$build"; then
  (cd "$build" && ctest --output-on-failure -j "$jobs") || failed+=("test suite")
else
  failed+=("test suite build")
fi

# 2. The suite under the sanitizers. Leaks are reported, except those of
# system libraries listed in the suppressions; any undefined behaviour stops
# the test at once.
stage "test suite under address and undefined-behaviour sanitizers"
build="$here/build/sanitize"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1"
export LSAN_OPTIONS="suppressions=$here/tests/robustness/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
if cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DARMPANEL_SANITIZE=ON \
  -DBUILD_TESTING=ON >/dev/null && cmake --build "$build"; then
  (cd "$build" && ctest --output-on-failure -j "$jobs") || failed+=("sanitizer suite")
else
  failed+=("sanitizer build")
fi
unset ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS

# 3. The fuzz targets, from the committed corpus; what they find new goes to
# a scratch folder, so the committed corpus stays as it is.
stage "fuzz targets, ${fuzz_seconds}s each"
build="$here/build/fuzz"
if cmake -S "$here" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DARMPANEL_FUZZ=ON -DBUILD_TESTING=OFF >/dev/null &&
  cmake --build "$build" --target fuzz_number fuzz_split; then
  scratch=$(mktemp -d)
  fuzz_failed=0
  pids=()
  for target in number split; do
    mkdir -p "$scratch/$target"
    (cd "$scratch" && "$build/fuzz/fuzz_$target" -max_total_time="$fuzz_seconds" -timeout=10 \
      -print_final_stats=1 "$scratch/$target" "$here/fuzz/corpus/$target" >"$scratch/$target.log" 2>&1) &
    pids+=("$!:$target")
  done
  for entry in "${pids[@]}"; do
    target=${entry#*:}
    if wait "${entry%%:*}"; then
      echo "fuzz_$target: $(grep -E '^#[0-9]+.*DONE' "$scratch/$target.log" | tail -1)"
    else
      tail -40 "$scratch/$target.log"
      echo "fuzz_$target FAILED: the input that broke it is kept in $scratch"
      failed+=("fuzz_$target")
      fuzz_failed=1
    fi
  done
  if [ "$fuzz_failed" -eq 0 ]; then rm -rf "$scratch"; fi
else
  failed+=("fuzz build")
fi

stage "summary"
if [ ${#failed[@]} -ne 0 ]; then
  printf 'FAILED: %s\n' "${failed[@]}"
  exit 1
fi
echo "all stages passed"
