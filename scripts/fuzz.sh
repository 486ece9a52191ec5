#!/usr/bin/env bash
# Builds the fuzz targets with clang, libFuzzer and AddressSanitizer + UndefinedBehaviorSanitizer
# into build-fuzz/, then runs each for the given seconds (default 60). Corpora grow in
# build-fuzz/corpus/<target>; findings land in build-fuzz/findings/.
#   bash scripts/fuzz.sh [seconds] [target...]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
shift || true
targets=("$@")
# fuzz_cards, fuzz_markdown and fuzz_screens build the whole view library with clang, so they run
# only when named (the hostile-texts test opens every screen in every test run).
[ ${#targets[@]} -gt 0 ] || targets=(fuzz_sse fuzz_json fuzz_apply)

bash scripts/install-deps.sh
sanitize="-fsanitize=address,undefined,fuzzer-no-link -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DMORVIK_FUZZ=ON -DMORVIK_WERROR=OFF \
  -DCMAKE_CXX_FLAGS="$sanitize" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
cmake --build build-fuzz --target "${targets[@]}" --parallel "$(nproc)"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$PWD/fuzz/lsan.supp"
export QT_QPA_PLATFORM=offscreen
mkdir -p build-fuzz/findings
for target in "${targets[@]}"; do
  corpus="build-fuzz/corpus/$target"
  mkdir -p "$corpus"
  [ -d "fuzz/seeds/$target" ] && cp -n fuzz/seeds/"$target"/* "$corpus"/ 2>/dev/null || true
  echo "== $target: $seconds s"
  "build-fuzz/fuzz/$target" -max_total_time="$seconds" -rss_limit_mb=4096 -max_len=65536 -timeout=30 \
    -artifact_prefix="build-fuzz/findings/$target-" "$corpus"
done
