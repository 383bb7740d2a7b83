#!/usr/bin/env bash
# Runs the Windows executable under Wine against a private sound server whose devices carry
# the built-in names, and checks what it writes and the exit status it ends with.
# Usage: wine_run_check.sh path/to/audio-passthrough.exe
set -euo pipefail

if ! command -v wine >/dev/null; then
  echo "Windows checks skipped: Wine is not installed (scripts/setup --windows installs it)"
  exit 0
fi

exe=$(realpath "$1")

work=$(mktemp -d "$(dirname "$exe")/wine-check.XXXXXX")
pulse_pid=
program_pid=

stop_everything() {
  if [ -n "$program_pid" ]; then kill "$program_pid" 2>/dev/null || true; fi
  if [ -d "${WINEPREFIX:-}" ]; then timeout 60 wineserver -k 2>/dev/null || true; fi
  if [ -n "$pulse_pid" ]; then
    kill "$pulse_pid" 2>/dev/null || true
    wait "$pulse_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap stop_everything EXIT

# Everything Wine and the sound server keep goes into the private folder.
export HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" PULSE_RUNTIME_PATH="$work/pulse"
export PULSE_SERVER="unix:$work/pulse/native"
export WINEPREFIX="$work/prefix" WINEARCH=win32 WINEDEBUG=-all
# Without a display Wine's message boxes return at once instead of waiting for a click.
unset DISPLAY WAYLAND_DISPLAY
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" "$PULSE_RUNTIME_PATH"
chmod 700 "$XDG_RUNTIME_DIR" "$PULSE_RUNTIME_PATH"

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Polls until the command succeeds; gives up after the given number of seconds.
wait_until() {
  local seconds=$1
  shift
  local deadline=$((SECONDS + seconds))
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.2
  done
}

start_sound_server() {
  cat >"$work/daemon.pa" <<'EOF'
load-module module-native-protocol-unix auth-anonymous=1
load-module module-null-sink sink_name=speakers sink_properties=device.description="Speakers/HP\ (IDT\ High\ Definition\ Audio\ CODEC)"
load-module module-null-sink sink_name=mic_signal sink_properties=device.description="Mic\ signal"
load-module module-remap-source source_name=front_mic master=mic_signal.monitor source_properties=device.description="Front\ Mic\ (IDT\ High\ Definition\ Audio\ CODEC)"
EOF
  pulseaudio -n -F "$work/daemon.pa" --daemonize=no --exit-idle-time=-1 --use-pid-file=no \
    --log-target="file:$work/pulse.log" &
  pulse_pid=$!
  wait_until 30 pactl info >/dev/null 2>&1 || fail "the sound server did not start: $(cat "$work/pulse.log")"
}

make_wine_prefix() {
  # No Mono or Gecko: nothing here needs them, and fetching them is not possible.
  WINEDLLOVERRIDES="mscoree,mshtml=" timeout 300 wineboot --init >"$work/wineboot.log" 2>&1 ||
    fail "wineboot failed: $(cat "$work/wineboot.log")"
  timeout 120 wineserver -w || fail "the Wine prefix did not settle"
}

# The normal run: both routes, the connection, the prompt. The key test of Wine's console
# (conhost) never reads a terminal that no program waits on, so a key through a
# pseudo-terminal never reaches _kbhit; the run is ended by its process id instead.
check_passthrough_run() {
  local out="$work/run.out"
  wine "$exe" </dev/null >"$out" 2>"$work/run.err" &
  program_pid=$!
  wait_until 60 grep -q "Close the window to exit or hit any key" "$out" ||
    fail "no prompt within 60 s; standard output was: $(cat "$out")"
  kill "$program_pid"
  wait "$program_pid" 2>/dev/null || true
  program_pid=

  # Wine's DirectShow lists a device by its sound-server description cut to 31 characters,
  # so both built-in names match. Wine 8's audio capture filter has no pins: "Capture" is
  # not found, that failure is reported, and there is nothing to connect.
  local trace=0123456789101112131415161718192021222324252627282930
  local expected
  expected=$(cat <<EOF
$trace
Front Mic (IDT High Definition  Front Mic (IDT High Definition 
Front Mic (IDT High Definition  found
Device initiation successful...
Addition of Front Mic (IDT High Definition  successful...
$trace
Speakers/HP (IDT High Definitio Speakers/HP (IDT High Definitio
Speakers/HP (IDT High Definitio found
Device initiation successful...
Addition of Speakers/HP (IDT High Definitio successful...
Input Pin Enumeration successful...
Output Pin Enumeration successful...
Audio Input Pin (rendered) found
You must be listening to something!!!
Close the window to exit or hit any key
EOF
)
  diff -u <(printf '%s\n' "$expected") <(tr -d '\r' <"$out") ||
    fail "the pass-through run wrote other lines than expected (above)"
  echo "ok: the pass-through run under Wine"
}

# A failing start-up step ends the run with its whole 32-bit code. Switching off Wine's
# device enumerator DLL makes CoCreateInstance fail with E_ACCESSDENIED (0x80070005); cmd
# shows the code in full, and Wine hands its low byte to the Unix caller.
check_startup_failure_status() {
  local batch="$work/status.bat"
  printf '@"%s"\r\n@echo exit code %%ERRORLEVEL%%\r\n' "$(winepath -w "$exe")" >"$batch"
  local status=0
  WINEDLLOVERRIDES="devenum=d" timeout 60 wine cmd /c "$(winepath -w "$batch")" \
    </dev/null >"$work/status.out" 2>"$work/status.err" || status=$?
  diff -u <(echo "exit code -2147024891") <(tr -d '\r' <"$work/status.out") ||
    fail "the failed start-up wrote other lines than expected (above)"
  [ "$status" -eq 5 ] || fail "the failed start-up ended with status $status, not 5"
  echo "ok: a failed start-up ends with its whole result code under Wine"
}

start_sound_server
make_wine_prefix
check_passthrough_run
check_startup_failure_status
