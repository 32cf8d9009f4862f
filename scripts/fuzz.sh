#!/usr/bin/env bash
# Builds one fuzz target with clang's libFuzzer, AddressSanitizer and UBSan,
# and runs it for the given time over a corpus seeded from fuzz/seeds/TARGET.
# Usage: scripts/fuzz.sh config|decode|png|bmp SECONDS
set -euo pipefail
cd "$(dirname "$0")/.."
target=${1:?target: config, decode, png or bmp}
seconds=${2:?seconds to run}
[ -d "fuzz/seeds/$target" ] || { echo "no such target: $target" >&2; exit 2; }
scripts/deps.sh clang libclang-rt-14-dev

sanitize="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_C_FLAGS="$sanitize -fsanitize=fuzzer-no-link" \
  -DCMAKE_CXX_FLAGS="$sanitize -fsanitize=fuzzer-no-link" -DCMAKE_EXE_LINKER_FLAGS="$sanitize" \
  -DORVANE_BUILD_TESTS=OFF -DORVANE_BUILD_BENCH=OFF -DORVANE_FUZZ=ON >/dev/null
cmake --build build-fuzz --target "fuzz_$target"

# The corpus grows across runs; crashes land in build-fuzz/crashes.
corpus=build-fuzz/corpus/$target
mkdir -p "$corpus" build-fuzz/crashes
# libvips keeps caches for the whole run (no leak check) and warns on every bad file.
export ASAN_OPTIONS=detect_leaks=0:allocator_may_return_null=1 UBSAN_OPTIONS=print_stacktrace=1 VIPS_WARNING=0
exec "build-fuzz/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=4096 -print_final_stats=1 \
  -artifact_prefix=build-fuzz/crashes/ "$corpus" "fuzz/seeds/$target"
