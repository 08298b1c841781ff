# What the app tests share, sourced by each before anything else: a private X server, folders of
# the test's own for the settings and the runtime files, and apps that never outlive the test.

# The calling script runs again inside an X server of its own.
if [ -z "${BOPWELL_APP_TEST_IN_X:-}" ]; then
  exec env BOPWELL_APP_TEST_IN_X=1 xvfb-run -a -s "-screen 0 1280x800x24" "$0" "$@"
fi

places="$(mktemp -d)"
mkdir -m 700 "$places/config" "$places/runtime"
export XDG_CONFIG_HOME="$places/config" XDG_RUNTIME_DIR="$places/runtime"
settings="$XDG_CONFIG_HOME/Bopwell/Bopwell.settings"
# These tests start past the safety notice, as every start after the first does.
mkdir -p "$XDG_CONFIG_HOME/Bopwell"
printf 'seen v1\r\n' > "$XDG_CONFIG_HOME/Bopwell/onboarding_v3_seen"
app_pids=()
# Whatever fails, no app started here outlives the test.
trap 'for p in "${app_pids[@]}"; do kill "$p" 2>/dev/null || true; done; rm -rf "$places"' EXIT

# Starts "$app" in the background with the given arguments; its process id goes into $started.
start_app() {
  "$app" "$@" &
  started=$!
  app_pids+=("$started")
}

# Prints the id of the shown window titled Bopwell, once there is one; fails after 15 s without.
wait_for_window() {
  local window=""
  for _ in $(seq 150); do
    window="$(xdotool search --onlyvisible --name '^Bopwell$' 2>/dev/null | head -n 1 || true)"
    [ -n "$window" ] && { echo "$window"; return 0; }
    sleep 0.1
  done
  echo "no window titled Bopwell appeared" >&2
  return 1
}

# Waits for a process started here to end and puts its exit status into $exit_status; fails when
# it still runs after the given seconds.
wait_for_exit() {
  local pid="$1" seconds="$2"
  for _ in $(seq $((seconds * 10))); do
    if ! kill -0 "$pid" 2>/dev/null; then
      exit_status=0
      wait "$pid" || exit_status=$?
      return 0
    fi
    sleep 0.1
  done
  echo "process $pid still runs after $seconds s" >&2
  return 1
}

# Prints the processor state that the settings file holds now, as "$cli setup decode" shows it, or
# nothing before the app has saved one. JUCE keeps the state in its own Base64: the byte count, a
# dot, then six bits a character, lowest first.
saved_state() {
  [ -f "$settings" ] || return 0
  rm -f "$places/state"
  python3 - "$settings" "$places/state" <<'PY'
import sys
import xml.etree.ElementTree as tree
alphabet = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"
saved = [v.get("val") for v in tree.parse(sys.argv[1]).getroot().iter("VALUE") if v.get("name") == "filterState"]
if saved:
    size, text = saved[0].split(".", 1)
    bits = sum(alphabet.index(c) << (6 * i) for i, c in enumerate(text))
    open(sys.argv[2], "wb").write((bits & ((1 << (8 * int(size))) - 1)).to_bytes(int(size), "little"))
PY
  [ -f "$places/state" ] || return 0
  "$cli" setup decode "$places/state"
}

# The sample paths in the processor state that the settings file holds now, one a line.
saved_sample_paths() {
  saved_state | python3 -c 'import json, sys; text = sys.stdin.read(); text and print("\n".join(json.loads(text)["state"]["samplePaths"]))'
}

# Waits up to 10 s for the saved state to hold the given pack among its samples; fails after that,
# saying what it holds instead.
wait_for_saved_pack() {
  for _ in $(seq 100); do
    saved_sample_paths | grep -qxF "$1" && return 0
    sleep 0.1
  done
  echo "the app never saved a state with $1; it saved: $(saved_sample_paths)" >&2
  return 1
}
