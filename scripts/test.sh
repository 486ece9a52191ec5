#!/usr/bin/env bash
# Builds Morvik and runs every test. The tests get a private D-Bus session with an unlocked
# keyring (for the secure store) and a virtual X display (for the real-window checks).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/step.sh
bash scripts/build.sh
BUILD_DIR=build
[ "${MORVIK_SANITIZE:-0}" != 1 ] || BUILD_DIR=build-asan
# Every benchmark builds (none runs here), so a change that breaks one fails the whole run; the
# sanitizer pass leaves them to the plain one.
if [ $# -eq 0 ] && [ "${MORVIK_SANITIZE:-0}" != 1 ]; then
  step "benchmarks" cmake --build "$BUILD_DIR" --target benchmarks --parallel "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
fi
# Every tracked source is in the repository's format.
check_format() { git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror; }
step "format" check_format
# Every header compiles alone, checked here with the whole machine and before the suite: only what
# changed since the last pass is compiled, and the suite's headers_alone test then finds nothing
# left to do. A header that fails is reported there, with the other tests.
step "headers alone" cmake --build "$BUILD_DIR" --target morvik_headers_alone --parallel "$(nproc)" || true
# A fresh home and runtime folder keep the user's own keyring and settings out of the tests;
# they are set before the bus starts so services it activates see them too.
export HOME="$(mktemp -d)"
export XDG_RUNTIME_DIR="$(mktemp -d)"
export XDG_CONFIG_HOME="$HOME/.config"
chmod 700 "$XDG_RUNTIME_DIR"
mkdir -p "$HOME/.local/share/keyrings" "$XDG_CONFIG_HOME"
trap 'rm -rf "$HOME" "$XDG_RUNTIME_DIR"' EXIT
step "tests" dbus-run-session -- bash scripts/test-session.sh "$@"
# The whole suite (no arguments, as CI runs it) ends with a short fuzz run: 20 s per target.
if [ $# -eq 0 ] && [ "${MORVIK_SKIP_FUZZ:-0}" != 1 ]; then
  step "fuzz" bash scripts/fuzz.sh 20
fi
