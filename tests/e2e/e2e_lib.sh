# Shared helpers of the whole-program tests. Each test sources this file.
set -euo pipefail

fail() { echo "FAIL: $*" >&2; exit 1; }

need() {
  # need COMMAND PACKAGE: a missing tool fails the test and names the package.
  command -v "$1" >/dev/null 2>&1 || fail "'$1' is missing: install the Debian package $2"
}

need xdotool xdotool
need unshare util-linux
need ip iproute2
need import imagemagick
[ -n "${DISPLAY:-}" ] || fail "no X display: run under xvfb-run (Debian package xvfb)"
[ -x "${PARTIVOX_APP:-}" ] || fail "the built program is missing: PARTIVOX_APP=${PARTIVOX_APP:-}"

E2E_TMP=$(mktemp -d /tmp/partivox-e2e.XXXXXX)
APP_PID=""
HOLD_PID=""

cleanup() {
  if app_running; then
    kill -9 "$APP_PID" 2>/dev/null || true
  fi
  [ -n "$HOLD_PID" ] && kill "$HOLD_PID" 2>/dev/null || true
  rm -rf "$E2E_TMP"
}
trap cleanup EXIT

# start_app: starts the program with a fresh HOME (and no XDG_CONFIG_HOME, so its files go
# to $HOME/.config/Partivox) in a network namespace that holds only loopback, so its
# discovery broadcast and update check reach nothing.
start_app() {
  mkdir -p "$E2E_TMP/home"
  if [ -z "$HOLD_PID" ]; then
    "$PARTIVOX_CLOSE_WINDOW" --hold &
    HOLD_PID=$!
    sleep 0.2
    kill -0 "$HOLD_PID" 2>/dev/null || fail "cannot reach the X display"
  fi
  env -u XDG_CONFIG_HOME HOME="$E2E_TMP/home" unshare --net bash -c 'ip link set lo up && exec "$0"' "$PARTIVOX_APP" \
    >"$E2E_TMP/app.out" 2>"$E2E_TMP/app.err" &
  APP_PID=$!
}

# wait_for_window NAME [TENTHS]: prints the id of the first visible window of the program
# started here with that exact name, waiting up to TENTHS tenths of a second (default 200).
# Other tests may show windows of the same name on the same display at the same time.
wait_for_window() {
  local name=$1 tries=${2:-200} id="" pattern
  pattern="^$(printf '%s' "$name" | sed 's/[][?*+.()^$|{}\\]/\\&/g')\$"
  for _ in $(seq 1 "$tries"); do
    id=$(own_windows --name "$pattern" | head -n 1 || true)
    [ -n "$id" ] && { echo "$id"; return 0; }
    app_running || fail "the program ended while waiting for window '$name'"
    sleep 0.1
  done
  echo "no window named '$name' appeared" >&2
  return 1
}

# own_windows CONDITIONS...: the visible windows of the program started here that meet all
# the conditions (the framework marks each window with its process id).
own_windows() {
  [ -n "$APP_PID" ] || return 0
  xdotool search --all --onlyvisible --pid "$APP_PID" "$@" 2>/dev/null || true
}

# app_running: true while the program runs (an ended one may linger as a zombie until waited for).
app_running() {
  [ -n "$APP_PID" ] || return 1
  local state
  state=$(ps -o stat= -p "$APP_PID" 2>/dev/null || true)
  [ -n "$state" ] && [ "${state:0:1}" != Z ]
}

# wait_for_exit SECONDS: waits for the program to end and sets EXIT_CODE; false on time-out.
# Call it directly, not in $(...): only this shell can collect the exit code.
wait_for_exit() {
  local limit=$1
  for _ in $(seq 1 $((limit * 10))); do
    if ! app_running; then
      EXIT_CODE=0
      wait "$APP_PID" || EXIT_CODE=$?
      APP_PID=""
      return 0
    fi
    sleep 0.1
  done
  return 1
}

request_close() {
  "$PARTIVOX_CLOSE_WINDOW" "$1" || fail "could not send the close request"
}

# ask_to_quit WINDOW: sends the window's close request and prints the id of the question
# that opens. A request sent while the program is still starting may go unanswered, so it
# is sent again a few times.
ask_to_quit() {
  local dialog
  for _ in 1 2 3 4 5; do
    request_close "$1"
    # A person does not click the instant a window appears: let it settle (lay out, paint).
    dialog=$(wait_for_window "Quit Partivox?" 30) && { sleep 0.5; echo "$dialog"; return 0; }
  done
  fail "the close request never opened the quit question"
}
