#!/usr/bin/env bash
# Builds everything and runs every test: first a release build, then the
# whole suite once more under AddressSanitizer and UndefinedBehaviorSanitizer,
# then every fuzz target for 30 s from its seeds (two at a time; a crash
# fails the run).
# Usage: scripts/test.sh [--quick]   (--quick skips the sanitizer and fuzz passes)
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

jobs=$(nproc 2>/dev/null || echo 2)

cmake --preset release >/dev/null
cmake --build --preset release -j "$jobs"
ctest --preset release -j "$jobs"

if [ "${1:-}" != "--quick" ]; then
  cmake --preset asan >/dev/null
  cmake --build --preset asan -j "$jobs"
  ctest --preset asan -j "$jobs"

  bench/fuzz/run.sh --seconds 30 --jobs 2
fi
