#!/usr/bin/env bash
# Builds and runs the whole test suite: scripts/test.sh [preset]   (debug by default; asan, release)
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-debug}"

bash scripts/install-deps.sh
cmake --preset "$preset"
cmake --build --preset "$preset" --parallel "$(nproc)"
ctest --preset "$preset" --parallel "$(nproc)"
