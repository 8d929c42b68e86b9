# Sourced by scripts/test.sh: starts and stops the real servers the tests need on 127.0.0.1.
# Each area adds its server here; the tests read the addresses from the exported variables.
_test_server_pids=()
_test_server_dirs=()

# A free TCP port on the loopback interface.
_free_port() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

# Waits up to five seconds until something listens on the loopback port.
_wait_for_port() {
  local port="$1"
  for _ in $(seq 50); do
    if python3 -c "import socket; socket.create_connection(('127.0.0.1', $port), 0.2)" 2>/dev/null; then
      return 0
    fi
    sleep 0.1
  done
}

# The push broker: mosquitto (MQTT 5) on a free port with a password file made now in a temporary
# folder. The users 7001 to 7400 (account uids) share one password, so that tests running at the same
# time keep to uids of their own (the account's topics are "p/<uid>/..."). Exports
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
  "$passwd_tool" -b "$dir/passwd" "$user" "$password"
  # The stored hash does not depend on the user name: one hash serves every uid.
  local hash
  hash="$(cut -d: -f2- "$dir/passwd")"
  for uid in $(seq 7002 7400); do
    printf '%s:%s\n' "$uid" "$hash" >>"$dir/passwd"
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
  _wait_for_port "$port"
  export CORVANE_TEST_MQTT_HOST=127.0.0.1 CORVANE_TEST_MQTT_PORT="$port"
  export CORVANE_TEST_MQTT_USER="$user" CORVANE_TEST_MQTT_PASSWORD="$password"
  export CORVANE_TEST_MOSQUITTO="$broker"
  echo "== push broker on 127.0.0.1:$port"
}

# The WebDAV share: lighttpd with mod_webdav and basic authentication on a free port, serving a
# temporary folder. Exports CORVANE_TEST_WEBDAV_URL, CORVANE_TEST_WEBDAV_USER,
# CORVANE_TEST_WEBDAV_PASSWORD and CORVANE_TEST_LIGHTTPD (the server binary, for tests that start
# one of their own). Tests keep to a folder of their own on the share.
_start_webdav_server() {
  local server dir port user password
  server="$(command -v lighttpd || echo /usr/sbin/lighttpd)"
  if [ ! -x "$server" ] || [ ! -e /usr/lib/lighttpd/mod_webdav.so ]; then
    echo "lighttpd with mod_webdav is missing (scripts/install_deps.sh installs it)" >&2
    return 1
  fi
  dir="$(mktemp -d)"
  _test_server_dirs+=("$dir")
  mkdir -p "$dir/share" "$dir/upload"
  port="$(_free_port)"
  user=tester
  password="$(head -c 18 /dev/urandom | base64 | tr -dc 'A-Za-z0-9')"
  printf '%s:{SHA}%s\n' "$user" "$(printf %s "$password" | openssl dgst -binary -sha1 | base64)" >"$dir/htpasswd"
  cat >"$dir/lighttpd.conf" <<CONF
server.modules = ("mod_auth", "mod_authn_file", "mod_webdav")
server.document-root = "$dir/share"
server.bind = "127.0.0.1"
server.port = $port
server.errorlog = "$dir/error.log"
server.upload-dirs = ("$dir/upload")
webdav.activate = "enable"
webdav.is-readonly = "disable"
auth.backend = "htpasswd"
auth.backend.htpasswd.userfile = "$dir/htpasswd"
auth.require = ("/" => ("method" => "basic", "realm" => "corvane", "require" => "valid-user"))
CONF
  "$server" -D -f "$dir/lighttpd.conf" >"$dir/lighttpd.out" 2>&1 &
  _test_server_pids+=("$!")
  _wait_for_port "$port"
  export CORVANE_TEST_WEBDAV_URL="http://127.0.0.1:$port" CORVANE_TEST_WEBDAV_USER="$user"
  export CORVANE_TEST_WEBDAV_PASSWORD="$password" CORVANE_TEST_LIGHTTPD="$server"
  echo "== WebDAV share on 127.0.0.1:$port"
}

# A silent audio output: PulseAudio with one null sink, private to this run, so that speech and
# sound tests play somewhere on machines without a sound card. Exports PULSE_SERVER.
_start_silent_audio() {
  local daemon dir
  daemon="$(command -v pulseaudio || echo /usr/bin/pulseaudio)"
  if [ ! -x "$daemon" ]; then
    echo "pulseaudio is missing (scripts/install_deps.sh installs it)" >&2
    return 1
  fi
  dir="$(mktemp -d)"
  _test_server_dirs+=("$dir")
  cat >"$dir/default.pa" <<CONF
load-module module-null-sink sink_name=silent
set-default-sink silent
load-module module-native-protocol-unix auth-anonymous=1 socket=$dir/native
CONF
  HOME="$dir" XDG_RUNTIME_DIR="$dir" "$daemon" -n -F "$dir/default.pa" --exit-idle-time=-1 \
    --daemonize=no --log-target=file:"$dir/pulse.log" >"$dir/pulse.out" 2>&1 &
  _test_server_pids+=("$!")
  for _ in $(seq 50); do
    [ -S "$dir/native" ] && break
    sleep 0.1
  done
  export PULSE_SERVER="unix:$dir/native"
  echo "== silent audio output at $dir/native"
}

start_test_servers() {
  local build_dir="$1"
  : "$build_dir"
  _start_push_broker
  _start_webdav_server
  _start_silent_audio
}

stop_test_servers() {
  for pid in "${_test_server_pids[@]:-}"; do
    [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  done
  for dir in "${_test_server_dirs[@]:-}"; do
    [ -n "$dir" ] && rm -rf "$dir"
  done
}
