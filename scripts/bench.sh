#!/usr/bin/env bash
# Builds and runs every benchmark; each prints its figures. Every benchmark that shows windows gets
# a virtual display of its own (and the start-up one a session bus), so none depends on the
# caller's display and one that fails leaves the others running.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
cmake --build build --target benchmarks morvik fake-service --parallel "$(nproc)"

# Runs the command with DISPLAY set to a fresh Xvfb display that ends with it.
with_display() {
  local display_file xvfb status=0
  display_file=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset 3>"$display_file" >/dev/null 2>&1 &
  xvfb=$!
  for _ in $(seq 1 100); do [ -s "$display_file" ] && break; sleep 0.1; done
  DISPLAY=":$(tr -dc '0-9' <"$display_file")" "$@" || status=$?
  kill "$xvfb" 2>/dev/null || true
  wait "$xvfb" 2>/dev/null || true
  rm -f "$display_file"
  return "$status"
}

export MORVIK_TEST_MODE=1
failed=0
for bench in build/bench/bench_*; do
  [ -f "$bench" ] && [ -x "$bench" ] || continue
  name=$(basename "$bench")
  status=0
  case "$name" in
    # A private session bus, as on a desktop; without one the program would start its own.
    bench_startup) with_display dbus-run-session -- "$bench" "" 10 || status=$? ;;
    bench_client | bench_life | bench_hostile_startup) with_display bash scripts/bench-client.sh "$bench" || status=$? ;;
    bench_chatview | bench_campaign | bench_integrations | bench_settings) with_display "$bench" || status=$? ;;
    # Views are laid out without a display.
    bench_conversation | bench_leftpanel | bench_work | bench_activity | bench_network | bench_trips | bench_computer | bench_dashboard | bench_scale | bench_big_lists) QT_QPA_PLATFORM=offscreen "$bench" || status=$? ;;
    *) "$bench" || status=$? ;;
  esac
  if [ "$status" != 0 ]; then
    echo "$name failed ($status)" >&2
    failed=1
  fi
done
exit "$failed"
