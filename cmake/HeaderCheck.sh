#!/usr/bin/env bash
# Compiler launcher of the every-header-alone check (tests/CMakeLists.txt), run by Ninja in the
# build folder with the compiler's command line. The compiler only checks the syntax and writes
# no object; once a header passes, an empty object takes its place, so Ninja checks the header
# again only when it or something it includes changes (the compiler's dependency file lists
# those).
#
# A pass is also remembered outside the build folder, keyed by the command line (build folder and
# sanitizer flags left out: they change nothing a syntax check sees) and by the content of every
# file the header included last time. A header whose key passed before, in this build folder or
# another, is not compiled again: a fresh build folder, or the sanitizer build after the plain
# one, checks only what changed since the last pass.
#   MORVIK_HEADER_CACHE  where passes are remembered (default: ~/.cache/morvik/headers-alone;
#                        "off" remembers nothing outside the build folder)
set -euo pipefail

build=$PWD
args=()
out=
depfile=
while [ $# -gt 0 ]; do
  case "$1" in
    -o) out=$2; args+=("$1" "$2"); shift 2 ;;
    -MF) depfile=$2; args+=("$1" "$2"); shift 2 ;;
    -fsanitize=* | -fno-sanitize* | -fno-omit-frame-pointer) shift ;;
    *) args+=("$1"); shift ;;
  esac
done

cache=${MORVIK_HEADER_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/morvik/headers-alone}
if [ "$cache" = off ] || [ -z "$out" ] || [ -z "$depfile" ]; then
  "${args[@]}"
  [ -z "$out" ] || : >"$out"
  exit 0
fi

# The command line without the output's names and with the build folder as "@B".
key_line=()
skip=0
for arg in "${args[@]}"; do
  if [ $skip = 1 ]; then skip=0; continue; fi
  case "$arg" in -o | -MF | -MT) skip=1; continue ;; esac
  key_line+=("${arg//$build/@B}")
done
entry="$cache/$(printf '%s\n' "${key_line[@]}" | sha256sum | cut -c1-40)"

# The hash of the files listed in `deps` (one a line, the build folder as "@B"), read now.
content_hash() {
  sed "s|@B|$build|g" "$1" | tr '\n' '\0' | xargs -0 sha256sum 2>/dev/null | sed "s|$build|@B|g" |
    sha256sum | cut -c1-40
}

# The dependency file Ninja expects, written from the remembered list.
write_depfile() {
  { printf '%s:' "$out"; sed "s|@B|$build|g; s|^| |; s|\$| \\\\|" "$entry/deps"; echo; } >"$depfile"
}

if [ -f "$entry/deps" ] && [ -f "$entry/pass-$(content_hash "$entry/deps")" ]; then
  write_depfile
  : >"$out"
  exit 0
fi

"${args[@]}"
: >"$out"
mkdir -p "$entry"
# Every file named in the dependency file, one a line.
deps=$(mktemp "$entry/deps.XXXXXX")
sed 's/\\$//' "$depfile" | tr ' ' '\n' | sed 1d | grep -v '^$' | sed "s|$build|@B|g" >"$deps" || true
mv "$deps" "$entry/deps"
: >"$entry/pass-$(content_hash "$entry/deps")"
