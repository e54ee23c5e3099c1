#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each on its seed corpus; all of them
# together for at most FUZZ_SECONDS (default 150). Any crash or sanitizer report fails.
set -euo pipefail
cd "$(dirname "$0")/.."
total=${FUZZ_SECONDS:-150}
# One file a unit here, unlike the other builds: a core file that compiles only because the
# file before it in its batch included what it uses fails in this build.
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O1 -gline-tables-only" \
  -DTARNWICK_BUILD_FUZZERS=ON -DTARNWICK_UNITY_BUILD=OFF >/dev/null
cmake --build build-fuzz -j "$(nproc)"

targets=()
for t in build-fuzz/fuzz/fuzz_*; do [ -f "$t" ] && [ -x "$t" ] && targets+=("$t"); done
per=$(( total / ${#targets[@]} ))
[ "$per" -ge 5 ] || per=5
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
passed=0
for t in "${targets[@]}"; do
  name=$(basename "$t")
  corpus="$work/$name"
  mkdir -p "$corpus"
  seeds="fuzz/corpus/${name#fuzz_}"
  [ -d "$seeds" ] && cp -r "$seeds"/. "$corpus"/
  echo "fuzzing $name for ${per}s"
  if ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
     QT_QPA_PLATFORM=offscreen "$t" -max_total_time="$per" -timeout=10 -rss_limit_mb=4096 \
     -artifact_prefix="$work/" "$corpus" >"$work/$name.log" 2>&1; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    tail -n 60 "$work/$name.log"
    for a in "$work"/crash-* "$work"/timeout-* "$work"/oom-*; do [ -e "$a" ] && { echo "input: $a"; base64 "$a" | head -c 4000; echo; }; done
  fi
done
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
