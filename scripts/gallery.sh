#!/usr/bin/env bash
# Renders every view with fixture data, light and dark, into build/gallery/*.png and writes
# build/gallery/index.html. Offscreen; no service needed. Fails when a picture is blank.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build --target gallery --parallel "$(nproc)"
rm -rf build/gallery
QT_QPA_PLATFORM=offscreen build/tests/gallery --out build/gallery
echo "open build/gallery/index.html"
