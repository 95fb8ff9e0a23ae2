#!/usr/bin/env bash
# Builds the release version and starts it in a window: scripts/run.sh [program options]
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake --preset release
cmake --build --preset release --parallel "$(nproc)"
exec ./build/release/engine/demo/kite_demo "$@"
