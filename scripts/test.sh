#!/usr/bin/env bash
# Installs what is missing, builds everything with tests, starts the loopback servers the tests need,
# and runs every test through CTest. Exits non-zero on any failure.
#   scripts/test.sh             the full run (as CI runs it)
#   scripts/test.sh --sanitize  core tests under AddressSanitizer and UndefinedBehaviorSanitizer
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
"$root/scripts/install_deps.sh"

sanitize=0
[ "${1:-}" = "--sanitize" ] && sanitize=1

if [ $sanitize -eq 1 ]; then
  dir="${BUILD_DIR:-$root/build/sanitize}" type=Debug
  options=(-DCORVANE_SANITIZE=ON -DCORVANE_TEST_EACH=OFF -DCORVANE_BUILD_INCLUDE_CHECK=OFF)
  export LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
  # UBSan only prints and carries on by default: a finding has to fail its test, with a stack.
  export UBSAN_OPTIONS="suppressions=$root/scripts/ubsan.supp:halt_on_error=1:print_stacktrace=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
  # ASan's strstr check measures the whole haystack on every call: libspeechd splits the speech
  # server's voice list (thousands of lines) with strstr, and listing the voices took over five
  # minutes instead of a second. Our code calls no strstr.
  export ASAN_OPTIONS="intercept_strstr=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
else
  # Line tables only: backtraces keep their file and line, and the build is a third faster and
  # a third the size. The libraries stay at -O2: GCC gives some warnings only there (-Warray-bounds
  # and others), and the program as scripts/run.sh builds it fails on them. -O1 would compile them
  # a fifth to a quarter faster without those warnings. The test sources are compiled unoptimised
  # (cmake/corvane.cmake).
  # The benchmarks are built beside the tests, unoptimised, so that none can rot; CI never runs them.
  dir="${BUILD_DIR:-$root/build/test}" type=RelWithDebInfo
  options=(-DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DCORVANE_TEST_EACH=OFF
    -DCORVANE_BENCH=ON -DCORVANE_BENCH_CHECK=ON -DCORVANE_BUILD_INCLUDE_CHECK=OFF)
fi
# The whole tree's includes are checked in one run below, before the build: the build's own check
# (one interpreter a target, about 230, each one before any compiling starts) is left out.

# The configures and the checks that need no build run side by side: each is one process, and on
# a small machine the build's cores would otherwise wait for them one after another.
jobs_started=()
job_names=()
# Starts a command in the background under a name; finish_jobs waits for all and fails if one did.
start_job() {
  local name=$1
  shift
  "$@" &
  jobs_started+=($!)
  job_names+=("$name")
}
finish_jobs() {
  local failed=0 i
  for i in "${!jobs_started[@]}"; do
    if ! wait "${jobs_started[$i]}"; then
      echo "== ${job_names[$i]}: FAILED" >&2
      failed=1
    fi
  done
  jobs_started=()
  job_names=()
  return $failed
}

# Configuring checks who links whom (cmake/layers.cmake). The README's other builds configure too,
# so neither can rot unseen: the program alone as scripts/run.sh builds it, and the benchmarks
# without the tests.
echo "== configure and layer check; configure as scripts/run.sh and with the benchmarks; format, co_await, waitFor and class name checks"
start_job "configure and layer check" \
  env CONFIGURE_ONLY=1 BUILD_TYPE=$type BUILD_DIR="$dir" "$root/scripts/build.sh" "${options[@]}"
start_job "configure as scripts/run.sh" \
  env CONFIGURE_ONLY=1 BUILD_TYPE=Release BUILD_DIR="$root/build/configure-run" "$root/scripts/build.sh" \
  -DCORVANE_TESTS=OFF
start_job "configure with the benchmarks" \
  env CONFIGURE_ONLY=1 BUILD_TYPE=Release BUILD_DIR="$root/build/configure-bench" "$root/scripts/build.sh" \
  -DCORVANE_TESTS=OFF -DCORVANE_BENCH=ON
start_job "format check" "$root/scripts/format.sh" --check
start_job "co_await check" "$root/scripts/check_coawait.sh"
start_job "waitFor check" "$root/scripts/check_waitfor.sh"
start_job "class name check" "$root/scripts/check_class_names.py"
finish_jobs
# Reads what the tests' tree's configure wrote.
echo "== include check"
"$root/scripts/check_includes.py" "$dir"

BUILD_TYPE=$type BUILD_DIR="$dir" "$root/scripts/build.sh" "${options[@]}"

# Loopback servers the tests talk to; each is stopped when the script ends.
source "$root/scripts/test_servers.sh"
trap stop_test_servers EXIT
start_test_servers "$dir"

# Each test binary runs whole, its tests shuffled in an order drawn for this run; a failing binary's
# output begins with its seed and ends with the line that repeats its order (CONTRIBUTING.md, Tests).
echo "== tests"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$dir" --output-on-failure --parallel "$(nproc)" --timeout 600
