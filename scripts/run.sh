#!/usr/bin/env bash
# Builds Morvik and starts it. Extra arguments go to the program.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
exec build/host/morvik "$@"
