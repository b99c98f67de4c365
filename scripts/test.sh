#!/usr/bin/env bash
# Builds everything and runs every test: first the web build (scripts/web.sh)
# and a release build (gcc), then the whole suite once more under
# AddressSanitizer and UndefinedBehaviorSanitizer (clang), then every fuzz
# target, built in that same tree, for 30 s from its seeds (two at a time; a
# crash fails the run). The browser test plays the
# web build in headless Chromium; it skips, saying so, only where emscripten
# or Chromium cannot be installed.
# Usage: scripts/test.sh [--quick]   (--quick skips the sanitizer and fuzz passes)
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

jobs=$(nproc 2>/dev/null || echo 2)

# The compiler cache (CMakeLists.txt) serves clones in any folder: paths
# under the clone are hashed relative to it.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"
export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-10G}"

if [ -x scripts/web.sh ] && ! scripts/web.sh; then
  # A machine that cannot install emscripten skips the web build (and the
  # browser test says so); a web build that fails anywhere else fails the run.
  if command -v emcc >/dev/null; then exit 1; fi
  echo "test.sh: skipped the web build: emscripten could not be installed"
fi

cmake --preset release >/dev/null
cmake --build --preset release -j "$jobs"
ctest --preset release -j "$jobs"

if [ "${1:-}" != "--quick" ]; then
  cmake --preset asan >/dev/null
  cmake --build --preset asan -j "$jobs"
  # The game in the browser is wasm, out of the sanitizers' sight: that test
  # runs in the release pass only (the driver's own test runs in both).
  ctest --preset asan -j "$jobs" -E '^WebGame[.]'

  bench/fuzz/run.sh --seconds 30 --jobs 2 --bin build/asan/fuzz
fi
