# Sourced by scripts/test.sh: starts and stops the real servers the tests need on 127.0.0.1.
# Each area adds its server here; the tests read the addresses from the exported variables.
_test_server_pids=()
_test_server_dirs=()

# A free TCP port on the loopback interface.
_free_port() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

# The push broker: mosquitto (MQTT 5) on a free port with a password file made now in a temporary
# folder. The users 7001 to 7020 (account uids) share one password, so that test areas running at the
# same time keep to uids of their own (the account's topics are "p/<uid>/..."). Exports
# CORVANE_TEST_MQTT_HOST/PORT/PASSWORD, CORVANE_TEST_MQTT_USER (7001, the first) and
# CORVANE_TEST_MOSQUITTO (the broker binary, for tests that start a broker of their own to stop and
# restart it).
_start_push_broker() {
  local broker passwd_tool dir port user password
  broker="$(command -v mosquitto || echo /usr/sbin/mosquitto)"
  passwd_tool="$(command -v mosquitto_passwd || echo /usr/bin/mosquitto_passwd)"
  if [ ! -x "$broker" ] || [ ! -x "$passwd_tool" ]; then
    echo "mosquitto is missing (scripts/install_deps.sh installs it)" >&2
    return 1
  fi
  dir="$(mktemp -d)"
  _test_server_dirs+=("$dir")
  port="$(_free_port)"
  user=7001
  password="$(head -c 18 /dev/urandom | base64 | tr -dc 'A-Za-z0-9')"
  : >"$dir/passwd"
  for uid in $(seq 7001 7020); do
    "$passwd_tool" -b "$dir/passwd" "$uid" "$password"
  done
  cat >"$dir/mosquitto.conf" <<CONF
listener $port 127.0.0.1
allow_anonymous false
password_file $dir/passwd
persistence false
set_tcp_nodelay true
log_dest file $dir/mosquitto.log
user $(id -un)
CONF
  "$broker" -c "$dir/mosquitto.conf" >"$dir/mosquitto.out" 2>&1 &
  _test_server_pids+=("$!")
  for _ in $(seq 50); do
    if python3 -c "import socket; socket.create_connection(('127.0.0.1', $port), 0.2)" 2>/dev/null; then
      break
    fi
    sleep 0.1
  done
  export CORVANE_TEST_MQTT_HOST=127.0.0.1 CORVANE_TEST_MQTT_PORT="$port"
  export CORVANE_TEST_MQTT_USER="$user" CORVANE_TEST_MQTT_PASSWORD="$password"
  export CORVANE_TEST_MOSQUITTO="$broker"
  echo "== push broker on 127.0.0.1:$port"
}

start_test_servers() {
  local build_dir="$1"
  : "$build_dir"
  _start_push_broker
}

stop_test_servers() {
  for pid in "${_test_server_pids[@]:-}"; do
    [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  done
  for dir in "${_test_server_dirs[@]:-}"; do
    [ -n "$dir" ] && rm -rf "$dir"
  done
}
