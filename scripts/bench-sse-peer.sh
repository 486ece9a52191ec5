#!/usr/bin/env bash
# Compares the run-stream reader (bench_sse) with a generic JavaScript event-stream parser and
# JSON.parse (bench/sse-peer, Node) on the same generated stream, in back-to-back pairs so both
# see the same machine load; the pairs take turns at going first, so a load that rises or falls
# through a pair favours neither side. Both sides report the median of seven rounds after one
# unmeasured round, and must count the same events. Installs the peer's one package from the npm
# registry into build/sse-peer the first time.
#   scripts/bench-sse-peer.sh [pairs]
set -euo pipefail
cd "$(dirname "$0")/.."
pairs="${1:-4}"
cmake --build build --target bench_sse >/dev/null
peer=build/sse-peer
mkdir -p "$peer"
cp bench/sse-peer/package.json bench/sse-peer/peer.mjs "$peer/"
[ -d "$peer/node_modules/eventsource-parser" ] || (cd "$peer" && npm install --no-audit --no-fund --silent)

stream=$(mktemp)
trap 'rm -f "$stream"' EXIT
build/bench/bench_sse --write "$stream" >/dev/null

# The median MB/s figure, and the event count, of the output line that starts with $2.
rate() { grep "^$2" <<<"$1" | sed -E 's/.*median of [0-9]+ rounds: [0-9.]+ s, ([0-9.]+) MB\/s.*/\1/'; }
events() { grep "^$2" <<<"$1" | sed -E 's/.* ([0-9]+) events,.*/\1/'; }
for pair in $(seq 1 "$pairs"); do
  load=$(cut -d' ' -f1-3 /proc/loadavg)
  if ((pair % 2)); then
    ours=$(build/bench/bench_sse)
    theirs=$(node "$peer/peer.mjs" "$stream")
  else
    theirs=$(node "$peer/peer.mjs" "$stream")
    ours=$(build/bench/bench_sse)
  fi
  if [ "$(events "$ours" 'sse parse:')" != "$(events "$theirs" 'peer parse:')" ]; then
    echo "pair $pair: the two sides read a different number of events" >&2
    exit 1
  fi
  plain=$(awk -v a="$(rate "$ours" 'sse parse:')" -v b="$(rate "$theirs" 'peer parse:')" 'BEGIN { printf "%.1f / %.1f MB/s = %.2fx", a, b, a / b }')
  checked=$(awk -v a="$(rate "$ours" 'sse parse with')" -v b="$(rate "$theirs" 'peer parse with')" 'BEGIN { printf "%.1f / %.1f MB/s = %.2fx", a, b, a / b }')
  echo "pair $pair (load $load): text $plain; bytes with UTF-8 check $checked"
done
