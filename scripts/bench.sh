#!/usr/bin/env bash
# End-to-end scale benchmark: the simulator with 100,000 boosters in 2,000 accounts, the real
# client logged in as the super user under Xvfb, and four figures:
#   (a) Login pressed -> the tree holds every booster,
#   (b) site states for all boosters applied (from the reply's arrival at the client),
#   (c) the client's VmRSS once the tree and the site states are in,
#   (d) the lag of the last of a burst of booster reports sent in one write,
#   (e) the longest event-loop turn while the lists and site states were handled and during the
#       burst (the client logs every turn above 20 ms with the timing trace on).
# TALVEX_BENCH_TRACE=1 also prints every reply and long turn from Login pressed on.
# The client logs its reply timings with TALVEX_TRACE_TIMING=1; the simulator sends the burst on
# SIGUSR1 (--burst N). Everything started here is stopped on the way out.
# Usage: scripts/bench.sh [ACCOUNTS:FOLDERS:BOOSTERS] (default 2000:5:50)
#        scripts/bench.sh --scale   one run each for 10,000 / 100,000 / 300,000 / 1,000,000 boosters
#                                   and a table of (a)-(c), per booster as well (for the README)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
if [ "${1:-}" = "--scale" ]; then
  rows=()
  for generate in 200:5:50 2000:5:50 6000:5:50 20000:5:50; do
    out=$(bash "$0" "$generate") || { echo "bench: the run for $generate failed:" >&2; echo "$out" >&2; exit 1; }
    echo "$out"
    boosters=$(( ${generate%%:*} * ${generate##*:} ))
    tree=$(sed -n 's/^bench: (a) Login pressed -> tree with all boosters: \([0-9]*\) ms.*/\1/p' <<<"$out")
    states=$(sed -n 's/^bench: (b) site states applied: \([0-9]*\) ms.*/\1/p' <<<"$out")
    rss=$(sed -n 's/^bench: (c) client VmRSS with the tree and site states in: \([0-9]*\) kB.*/\1/p' <<<"$out")
    turn=$(sed -n 's/^bench: (e) longest event-loop turn: \([0-9]*\) ms while.*/\1/p' <<<"$out")
    rows+=("$(awk -v n="$boosters" -v t="$tree" -v s="$states" -v r="$rss" -v e="$turn" 'BEGIN {
      printf "| %d | %d | %.2f | %d | %.0f | %.2f | %d |", n, t, t * 1000 / n, s, r / 1024, r * 1024 / n, e }')")
  done
  echo
  echo "| boosters | Enter -> tree (ms) | per 1,000 boosters (ms) | site states (ms) | RSS (MB) | RSS per booster (bytes) | longest turn (ms) |"
  echo "|---:|---:|---:|---:|---:|---:|---:|"
  printf '%s\n' "${rows[@]}"
  exit 0
fi
generate=${1:-2000:5:50}
burst=${TALVEX_BENCH_BURST:-1000}
if ! [[ "$generate" =~ ^([0-9]+):([0-9]+):([0-9]+)$ ]]; then
  echo "bench: usage: scripts/bench.sh [ACCOUNTS:FOLDERS:BOOSTERS]" >&2
  exit 2
fi
boosters=$((BASH_REMATCH[1] * BASH_REMATCH[3]))
dir=${TALVEX_BUILD_DIR:-build}
case "$dir" in /*) bin="$dir/bin" ;; *) bin="$root/$dir/bin" ;; esac
for program in talvex-sim talvex-client; do
  if [ ! -x "$bin/$program" ]; then
    echo "bench: $bin/$program is missing; build first (scripts/build.sh)." >&2
    exit 1
  fi
done

# The desktop pieces the driver needs: installed when missing and allowed, else named.
pkgs=(xvfb dbus-x11 at-spi2-core python3-pyatspi python3-gi)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  if ! { "${sudo_cmd[@]}" apt-get update -qq &&
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"; }; then
    echo "bench: missing packages: ${missing[*]}" >&2
    exit 1
  fi
fi
ui_dir=${TALVEX_UI_TOOLS:-/work/shared/tools}
if [ ! -f "$ui_dir/ui.py" ]; then
  echo "bench: $ui_dir/ui.py is missing (set TALVEX_UI_TOOLS)." >&2
  exit 1
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/talvex-bench.XXXXXX")
sim_pid=""
driver_pid=""
cleanup() {
  for pid in $driver_pid $sim_pid; do
    if kill -0 "$pid" 2>/dev/null; then
      kill "$pid" 2>/dev/null || true
      wait "$pid" 2>/dev/null || true
    fi
  done
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

simlog="$work/sim.log"
(cd "$work" && exec "$bin/talvex-sim" --listen 127.0.0.1 --port 0 --quiet --site-interval 0 \
  --generate "$generate" --burst "$burst") >"$simlog" 2>&1 &
sim_pid=$!
port=""
for _ in $(seq 600); do
  port=$(sed -n 's/^listening on \([0-9][0-9]*\).*/\1/p' "$simlog" | head -n1)
  [ -n "$port" ] && break
  kill -0 "$sim_pid" 2>/dev/null || break
  sleep 0.1
done
if [ -z "$port" ]; then
  echo "bench: the simulator did not start:" >&2
  cat "$simlog" >&2
  exit 1
fi
# Waits for the generation line too (it comes after "listening on").
for _ in $(seq 100); do
  grep -q '^generated ' "$simlog" && break
  sleep 0.1
done
grep '^generated ' "$simlog" | sed 's/; their password.*//; s/^/bench: /'

# The client runs from a copy, so its settings file beside the program is the bench's own.
mkdir -p "$work/client"
cp "$bin/talvex-client" "$work/client/"
printf '[Set]\nUserName=admin\nServerIp=127.0.0.1\nServerPort=%s\nRemoteMode=1\n' "$port" \
  >"$work/client/ClientConfig.ini"

# A display number no other X server holds.
n=$((200 + $$ % 300))
while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
display=":$n"
/usr/bin/python3 - "$ui_dir" "$work" "$display" "$sim_pid" "$simlog" "$burst" "$boosters" <<'PY' &
import os, re, signal, subprocess, sys, time
ui_dir, work, display, sim_pid, simlog, burst = sys.argv[1:7]
sim_pid, burst = int(sim_pid), int(burst)
sys.path.insert(0, ui_dir)
import ui

trace = os.path.join(work, 'client.err')
line_re = re.compile(r'reply (\w\w) cut (\d+) done (\d+) \((\d+) characters\)')

def replies():
    with open(trace, errors='replace') as f:
        return [(m.group(1).upper(), int(m.group(2)), int(m.group(3)), int(m.group(4)))
                for m in map(line_re.search, f) if m]

def wait(cond, what, timeout=600):
    end = time.time() + timeout
    while time.time() < end:
        got = cond()
        if got:
            return got
        time.sleep(0.05)
    raise SystemExit('bench: timed out waiting for ' + what)

signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))  # runs the clean-up below
session = ui.Session(display)
client = None
try:
    env = dict(session.env, TALVEX_TRACE_TIMING='1', QT_LOGGING_RULES='talvex.timing.info=true\ntalvex.mainwindow.info=true')
    client = subprocess.Popen([os.path.join(work, 'client', 'talvex-client')], cwd=os.path.join(work, 'client'),
                              env=env, stdout=subprocess.DEVNULL, stderr=open(trace, 'w'))
    app = ui.app()
    login = ui.window(app, 'Login', timeout=30)
    ui.set_text(ui.find(login, 'password text'), 'admin')
    button = ui.find(login, 'push button', 'Login')
    pressed = time.time() * 1000
    ui.press(button)

    # (a) the second part of the all-accounts list builds the whole tree.
    def tree():
        parts = [r for r in replies() if r[0] == '15']
        return parts[1] if len(parts) >= 2 else None
    part2 = wait(tree, 'the tree')
    held = [int(m.group(1)) for m in map(re.compile(r'tree holds (\d+) boosters').search, open(trace, errors='replace')) if m]
    expected = int(sys.argv[7])
    if not held or held[-1] < expected:  # the seeded demo accounts add a few
        raise SystemExit('bench: the tree holds %s boosters, fewer than %d' % (held[-1] if held else 'no', expected))
    # (b) the site states requested once the tree is in; the simulator sends them only then.
    def states():
        got = [r for r in replies() if r[0] == '12' and r[1] >= part2[2]]
        return got if got and sum(r[3] for r in got) > 0 else None
    got = wait(states, 'the site states')
    time.sleep(1.0)  # further parts of the same answer, if it came in several
    got = [r for r in replies() if r[0] == '12' and r[1] >= part2[2]]
    with open('/proc/%d/status' % client.pid) as f:
        rss = next(l.split(':', 1)[1].strip() for l in f if l.startswith('VmRSS'))

    # (d) the burst: the simulator says when it wrote it.
    before = len(open(simlog, errors='replace').read().splitlines())
    os.kill(sim_pid, signal.SIGUSR1)
    def sent():
        for l in open(simlog, errors='replace').read().splitlines()[before:]:
            m = re.search(r'burst of (\d+) reports to #\d+ sent at (\d+) ms', l)
            if m:
                return int(m.group(1)), int(m.group(2))
    count, sent_at = wait(sent, 'the burst', 60)
    def handled():
        got = [r for r in replies() if r[0] == '01' and r[1] >= sent_at]
        return got if len(got) >= count else None
    reports = wait(handled, 'the reports', 300)

    turn_re = re.compile(r'event loop turn (\d+) ms ended (\d+)')
    turns = [(int(m.group(1)), int(m.group(2))) for m in map(turn_re.search, open(trace, errors='replace')) if m]
    def longest(first, last):
        inside = [t for t in turns if t[1] > first and t[1] - t[0] <= last]
        return max(inside) if inside else (0, 0)
    if os.environ.get('TALVEX_BENCH_TRACE') == '1':
        for r in replies():
            if r[1] >= pressed and r[2] <= got[-1][2]:
                print('bench: trace: reply %s (%d characters) cut at %d ms, handled at %d ms'
                      % (r[0], r[3], r[1] - pressed, r[2] - pressed))
        for l in open(trace, errors='replace'):
            if 'site states: read in' in l or 'tree holds' in l:
                print('bench: trace: ' + l.split(': ', 1)[-1].strip())
        for t in turns:
            if t[1] >= pressed:
                print('bench: trace: event loop turn of %d ms ended at %d ms' % (t[0], t[1] - pressed))
    print('bench: (a) Login pressed -> tree with all boosters: %d ms (reply 15 part 2: %d characters, '
          'handler %d ms; %d boosters in the tree)' % (part2[2] - pressed, part2[3], part2[2] - part2[1], held[-1]))
    print('bench: (b) site states applied: %d ms from the reply being complete at the client '
          '(%d reply/replies, %d characters); %d ms from Login pressed'
          % (got[-1][2] - got[0][1], len(got), sum(r[3] for r in got), got[-1][2] - pressed))
    print('bench: (c) client VmRSS with the tree and site states in: %s' % rss)
    print('bench: (d) burst of %d reports: last one handled %d ms after the simulator wrote them '
          '(first handled after %d ms)' % (count, reports[count - 1][2] - sent_at, reports[0][2] - sent_at))
    tree_turn = longest(min(r[1] for r in replies() if r[0] == '15'), got[-1][2])
    burst_turn = longest(sent_at, reports[count - 1][2] + 50)
    print('bench: (e) longest event-loop turn: %d ms while the lists and site states were handled, '
          '%d ms during the burst' % (tree_turn[0], burst_turn[0]))
finally:
    if client:
        client.kill()
        client.wait()
    # The accessibility bus launcher leaves its own bus daemon behind when killed.
    launchers = {p.pid for p in session.procs}
    for entry in os.listdir('/proc'):
        try:
            if entry.isdigit() and int(open('/proc/%s/stat' % entry).read().rsplit(')', 1)[1].split()[1]) in launchers:
                os.kill(int(entry), signal.SIGTERM)
        except (OSError, ValueError, IndexError):
            pass
    session.close()
PY
driver_pid=$!
wait "$driver_pid"
