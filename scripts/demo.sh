#!/usr/bin/env bash
# Builds everything, starts the simulator on 127.0.0.1 and the client against it.
# The simulator stops when the client exits.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
bash scripts/build.sh
dir=${TALVEX_BUILD_DIR:-build}
case "$dir" in /*) bin="$dir/bin" ;; *) bin="$root/$dir/bin" ;; esac
for program in talvex-sim talvex-client; do
  if [ ! -x "$bin/$program" ]; then
    echo "demo: $bin/$program is missing; the build did not make it." >&2
    exit 1
  fi
done

# A fixed place for the serial booster's link, so a settings file written once stays right.
work="${TMPDIR:-/tmp}/talvex-demo-$(id -u)"
mkdir -p "$work"
serial="$work/ttyNV0"
simlog="$work/sim.log"
sim_pid=""

stop_sim() {
  if [ -n "$sim_pid" ] && kill -0 "$sim_pid" 2>/dev/null; then
    kill "$sim_pid" 2>/dev/null || true
    wait "$sim_pid" 2>/dev/null || true
  fi
}
trap stop_sim EXIT
trap 'exit 130' INT TERM

# Starts the simulator on port $1 and sets $port once it listens; false when it gave up.
start_sim() {
  "$bin/talvex-sim" --listen 127.0.0.1 --port "$1" --serial "$serial" >"$simlog" 2>&1 &
  sim_pid=$!
  for _ in $(seq 100); do
    if grep -q '^listening on' "$simlog" 2>/dev/null; then
      port=$(sed -n 's/^listening on \([^ ]*:\)\{0,1\}\([0-9][0-9]*\).*/\2/p' "$simlog" | head -n1)
      [ -n "$port" ] && return 0
    fi
    kill -0 "$sim_pid" 2>/dev/null || break
    sleep 0.1
  done
  stop_sim
  sim_pid=""
  return 1
}

port=""
if ! start_sim 5212; then
  echo "demo: port 5212 is taken; the simulator takes a free port instead."
  if ! start_sim 0; then
    echo "demo: the simulator did not start:" >&2
    cat "$simlog" >&2
    exit 1
  fi
fi

# The client keeps its settings beside the program, or per user when that folder is read-only.
if [ -w "$bin" ]; then
  config_dir="$bin"
else
  config_dir="${XDG_CONFIG_HOME:-$HOME/.config}/Talvex/talvex-client"
  mkdir -p "$config_dir"
fi
config="$config_dir/ClientConfig.ini"
if [ ! -e "$config" ]; then
  printf '[Set]\nUserName=demo\nServerIp=127.0.0.1\nServerPort=%s\nRemoteMode=1\nExtraComPorts=%s\n' \
    "$port" "$serial" >"$config"
  echo "demo: wrote $config for the simulator at 127.0.0.1:$port."
else
  stored_port=$(sed -n 's/^[[:space:]]*ServerPort[[:space:]]*=[[:space:]]*\([0-9]*\).*/\1/p' "$config" | head -n1)
  echo "demo: keeping your $config."
  if [ "${stored_port:-5212}" != "$port" ]; then
    echo "demo: note: it names server port ${stored_port:-5212}, the simulator listens on $port." \
      "Remove the file to let the demo write a fresh one."
  fi
fi

echo
echo "Simulator on 127.0.0.1:$port (log: $simlog)."
sed -n 's/^demo login: /  login  /p' "$simlog"
sed -n 's/^serial booster on /  local mode (Config, Local): serial port /p' "$simlog"
echo

# The router page's browser refuses to start its sandbox as root; only then it runs without one.
if [ "$(id -u)" -eq 0 ]; then
  export QTWEBENGINE_DISABLE_SANDBOX=1
fi
cd "$bin"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "demo: no display (\$DISPLAY is empty): running the client under xvfb-run, invisible." \
    "Stop it with Ctrl+C."
  xvfb-run -a "$bin/talvex-client" || true
else
  "$bin/talvex-client" || true
fi
