# Sourced by scripts/test.sh: starts and stops the real servers the tests need on 127.0.0.1.
# Each area adds its server here; the tests read the addresses from the exported variables.
_test_server_pids=()

start_test_servers() {
  local build_dir="$1"
  : "$build_dir"
}

stop_test_servers() {
  for pid in "${_test_server_pids[@]:-}"; do
    [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  done
}
