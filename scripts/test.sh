#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: the CTest suite inside
# a private D-Bus session with an unlocked keyring, then the fuzz targets for a bounded
# time. Extra arguments go to ctest (e.g. -L unit).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
bash scripts/install-deps.sh
# Sources as .clang-format writes them, before anything is built.
bash scripts/check-format.sh

jobs=$(nproc)
cmake -S . -B build-tests -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARNWICK_SHARED_LIBS=ON
cmake --build build-tests -j "$jobs"

# The keyring and the engine's state live in a throw-away HOME.
khome=$(mktemp -d)
trap 'rm -rf "$khome"' EXIT
HOME=$khome CTEST_ARGS="$*" ROOT="$root" JOBS="$jobs" dbus-run-session -- bash -c '
  set -e
  eval "$(printf %s ci-pass | gnome-keyring-daemon --unlock --components=secrets)"
  export GNOME_KEYRING_CONTROL
  ctest --test-dir "$ROOT/build-tests" --output-on-failure -j "$JOBS" $CTEST_ARGS
'

if [ -z "$*" ] && [ -d fuzz ] && ls fuzz/fuzz_*.cpp >/dev/null 2>&1; then
  bash scripts/fuzz.sh
fi
