#!/usr/bin/env bash
# Runs inside the private D-Bus session started by test.sh.
set -euo pipefail
cd "$(dirname "$0")/.."

# An unlocked login keyring for the secure-store tests; a fresh home keeps the user's own away.
export HOME="$(mktemp -d)"
trap 'rm -rf "$HOME"; [ -n "${XVFB_PID:-}" ] && kill "$XVFB_PID" 2>/dev/null || true' EXIT
mkdir -p "$HOME/.local/share/keyrings"
eval "$(printf '' | gnome-keyring-daemon --unlock --components=secrets 2>/dev/null)" || true
eval "$(gnome-keyring-daemon --start --components=secrets 2>/dev/null)" || true
export GNOME_KEYRING_CONTROL SSH_AUTH_SOCK 2>/dev/null || true

# A virtual display for the tests that start the real program.
for n in $(seq 90 120); do
  if [ ! -e "/tmp/.X$n-lock" ]; then DISPLAY_NUM=$n; break; fi
done
Xvfb ":$DISPLAY_NUM" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
XVFB_PID=$!
export MORVIK_X_DISPLAY=":$DISPLAY_NUM"

ctest --test-dir build --output-on-failure --parallel "$(nproc)" "$@"
