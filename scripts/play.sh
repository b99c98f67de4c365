#!/usr/bin/env bash
# Builds the game and starts it, with its embedded local services.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc 2>/dev/null || echo 2)" --target velmora
exec build/release/apps/velmora/velmora "$@"
