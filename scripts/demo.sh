#!/usr/bin/env bash
# Starts the standalone fake service with the demo data set and the real client against it, signed
# in, on your display. Everything the client stores goes to a throwaway home with its own session
# bus and keyring, so your own settings, keyring and the program's defaults stay untouched.
# Extra arguments go to the client. MORVIK_DEMO_PORT picks the service's port (default: any free).
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "demo.sh needs a display (DISPLAY or WAYLAND_DISPLAY)" >&2
  exit 1
fi
bash scripts/install-deps.sh
# A build/ copied from another checkout keeps that checkout's paths in its cache, and CMake refuses
# it: such a cache is dropped and the folder configured afresh here (its outputs are rebuilt as
# needed).
if [ -f build/CMakeCache.txt ]; then
  cached="$(sed -n 's/^CMAKE_CACHEFILE_DIR:INTERNAL=//p' build/CMakeCache.txt)"
  source_dir="$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' build/CMakeCache.txt)"
  if [ "$cached" != "$(pwd -P)/build" ] || [ "$source_dir" != "$(pwd -P)" ]; then
    echo "build/ was configured in ${source_dir:-another folder}; configuring it afresh here" >&2
    rm -rf build/CMakeCache.txt build/CMakeFiles
  fi
fi
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build --target morvik fake-service --parallel "$(nproc)"

demo_home="$(mktemp -d)"
demo_runtime="$(mktemp -d)"
chmod 700 "$demo_runtime"
service_pid=""
cleanup() {
  [ -n "$service_pid" ] && kill "$service_pid" 2>/dev/null || true
  rm -rf "$demo_home" "$demo_runtime"
}
trap cleanup EXIT

build/tests/fake-service --routes tests/fakeservice/demo-routes.json --port "${MORVIK_DEMO_PORT:-0}" \
  >"$demo_home/port" &
service_pid=$!
for _ in $(seq 1 100); do [ -s "$demo_home/port" ] && break; sleep 0.05; done
port="$(head -n1 "$demo_home/port")"
[ -n "$port" ] || { echo "the fake service did not start" >&2; exit 1; }
echo "demo service on http://127.0.0.1:$port"

# A stored session as a signed-in client leaves it: the service address, the user, and the token
# pair (the client moves the pair into the throwaway keyring on start).
mkdir -p "$demo_home/.config/Morvik" "$demo_home/.local/share/keyrings"
cat >"$demo_home/.config/Morvik/Morvik.ini" <<INI
[General]
kelto.baseUrl=http://127.0.0.1:$port
kelto.userId=u-demo
kelto.email=demo@morvik.test
kelto.token=demo-access
kelto.refresh=demo-refresh
INI

export HOME="$demo_home" XDG_CONFIG_HOME="$demo_home/.config" XDG_RUNTIME_DIR="$demo_runtime"
dbus-run-session -- bash -c '
  printf demo | gnome-keyring-daemon --foreground --login --components=secrets >/dev/null 2>&1 &
  keyring=$!
  sleep 0.5
  printf demo | gnome-keyring-daemon --unlock --replace --components=secrets >/dev/null 2>&1 || true
  sleep 0.5
  build/host/morvik "$@"
  status=$?
  kill "$keyring" 2>/dev/null || true
  exit $status
' demo "$@"
