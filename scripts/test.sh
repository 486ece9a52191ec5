#!/usr/bin/env bash
# Builds Morvik and runs every test. The tests get a private D-Bus session with a keyring
# (for the secure store) and a virtual X display (for the real-window checks).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
exec dbus-run-session -- bash scripts/test-session.sh "$@"
