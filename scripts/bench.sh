#!/usr/bin/env bash
# Builds and runs every benchmark; each prints its figures. The start-up benchmark gets its own
# virtual display and session bus.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
cmake --build build --target benchmarks --parallel "$(nproc)"

display_file=$(mktemp)
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$display_file" >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true; rm -f "$display_file"' EXIT
for _ in $(seq 1 100); do [ -s "$display_file" ] && break; sleep 0.1; done
display=":$(tr -dc '0-9' <"$display_file")"

export MORVIK_TEST_MODE=1
for bench in build/bench/bench_*; do
  [ -f "$bench" ] && [ -x "$bench" ] || continue
  case "$(basename "$bench")" in
    # A private session bus, as on a desktop; without one the program would start its own.
    bench_startup) dbus-run-session -- "$bench" "$display" 10 ;;
    # Views are laid out without a display.
    bench_conversation | bench_leftpanel | bench_work) QT_QPA_PLATFORM=offscreen "$bench" ;;
    *) "$bench" ;;
  esac
done
