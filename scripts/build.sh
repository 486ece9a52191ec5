#!/usr/bin/env bash
# Configures and builds everything (warnings are errors) into build/, or with MORVIK_SANITIZE=1
# into build-asan/ with the address and undefined-behaviour sanitizers.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/step.sh
step "install packages" bash scripts/install-deps.sh
if [ "${MORVIK_SANITIZE:-0}" = 1 ]; then
  BUILD_DIR=build-asan
  SANITIZE=ON
else
  BUILD_DIR=build
  SANITIZE=OFF
fi
step "configure $BUILD_DIR" cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release -DMORVIK_SANITIZE="$SANITIZE" >/dev/null
step "build $BUILD_DIR" cmake --build "$BUILD_DIR" --parallel "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
