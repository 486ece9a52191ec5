#!/usr/bin/env bash
# Runs inside the private D-Bus session started by test.sh.
set -euo pipefail
cd "$(dirname "$0")/.."

# An unlocked login keyring, created with a throwaway password.
printf 'morvik-test' | gnome-keyring-daemon --foreground --login --components=secrets >/dev/null 2>&1 &
KEYRING_PID=$!
# Waits until the keyring owns its bus name (at most 10 s).
wait_for_keyring() {
  for _ in $(seq 1 100); do
    if dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q 'boolean true'; then
      return 0
    fi
    sleep 0.1
  done
}
wait_for_keyring
printf 'morvik-test' | gnome-keyring-daemon --unlock --replace --components=secrets >/dev/null 2>&1 || true
wait_for_keyring

# A virtual display for the tests that start the real program. Xvfb picks a free display number
# itself (taking its lock atomically), so sessions started side by side never share one; it
# writes the number once it accepts connections. Without -noreset it resets whenever its last
# client leaves, and a program started in that moment finds no display.
DISPLAY_FILE=$(mktemp)
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset 3>"$DISPLAY_FILE" >/dev/null 2>&1 &
XVFB_PID=$!
trap 'kill "$XVFB_PID" "$KEYRING_PID" 2>/dev/null || true; pkill -P $$ 2>/dev/null || true; rm -f "$DISPLAY_FILE"' EXIT
for _ in $(seq 1 100); do [ -s "$DISPLAY_FILE" ] && break; sleep 0.1; done
DISPLAY_NUM=$(tr -dc '0-9' <"$DISPLAY_FILE")
export MORVIK_X_DISPLAY=":$DISPLAY_NUM"

BUILD_DIR=build
if [ "${MORVIK_SANITIZE:-0}" = 1 ]; then
  BUILD_DIR=build-asan
  # Qt and the system libraries keep some memory until exit on purpose; leaks are not checked.
  # The system's web engine library frees some objects through a base of another size; that
  # check would stop the web-preview test inside code that is not ours.
  export ASAN_OPTIONS="detect_leaks=0:new_delete_type_mismatch=0:abort_on_error=1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
fi
ctest --test-dir "$BUILD_DIR" --output-on-failure --parallel "$(nproc)" "$@"
