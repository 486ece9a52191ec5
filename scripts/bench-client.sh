#!/usr/bin/env bash
# Runs the client benchmark (build/bench/bench_client, or the benchmark program given) on the
# display of DISPLAY with a throwaway home: its own settings, session bus and unlocked keyring, as
# a signed-in desktop session has them. A second argument names another build of the client to
# measure instead of build/host/morvik.
#   scripts/bench-client.sh [bench_client] [client]
set -euo pipefail
cd "$(dirname "$0")/.."
bench="${1:-build/bench/bench_client}"
[ -n "${DISPLAY:-}" ] || { echo "bench-client.sh needs DISPLAY (scripts/bench.sh gives it one)" >&2; exit 1; }

bench_home="$(mktemp -d)"
bench_runtime="$(mktemp -d)"
chmod 700 "$bench_runtime"
trap 'rm -rf "$bench_home" "$bench_runtime"' EXIT
export HOME="$bench_home" XDG_CONFIG_HOME="$bench_home/.config" XDG_RUNTIME_DIR="$bench_runtime"
mkdir -p "$XDG_CONFIG_HOME" "$bench_home/.local/share/keyrings"
dbus-run-session -- bash -c '
  printf bench | gnome-keyring-daemon --foreground --login --components=secrets >/dev/null 2>&1 &
  keyring=$!
  sleep 0.5
  printf bench | gnome-keyring-daemon --unlock --replace --components=secrets >/dev/null 2>&1 || true
  sleep 0.5
  status=0
  "$1" tests/fakeservice/demo-routes.json ${2:+"$2"} || status=$?
  kill "$keyring" 2>/dev/null || true
  exit $status
' bench "$bench" "${2:-}"
